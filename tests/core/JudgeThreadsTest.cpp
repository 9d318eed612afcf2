/*
 * Checks that work split over threads gives what one thread gives. The task runner comes first:
 * each index run once, slots not shared, failures passed on. The number of threads a search may
 * take is then read while batch objects come and go in nested scopes. Last, a drawn picture and
 * its JPEG round trip go to both judges, and a reference made for one thread is compared with
 * references made for several, by exact equality and not within a tolerance.
 */
#include "core/image/JudgeThreads.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/image/LookDistance.h"
#include "core/image/PixelImage.h"
#include "core/image/Ssimulacra2.h"
#include "core/image/jpeg/JpegEncoder.h"
#include "core/platform/processors.h"

namespace {

// Every index once, each slot on one thread at a time and below the threads asked for,
// with callers measuring side by side as a batch does.
TEST(JudgeThreads, EachTaskRunsOnceOnASlotOfItsOwn)
{
    constexpr std::size_t kTasks = 200;
    // The counters are local to each call, so callers running this side by side share nothing here
    // but the runner itself.
    const auto check = [](int threads) {
        std::vector<std::atomic<int>> runs(kTasks);
        std::vector<std::atomic<int>> busy(kMostJudgeThreads);
        std::atomic<bool> clash = false;
        const bool ok = RunJudgeTasks(threads, kTasks, [&](std::size_t index, int slot) {
            // Zero threads count as one, so slot 0 is still allowed. A slot out of range returns
            // false, which shows up as a failed run.
            if (slot < 0 || slot >= std::max(threads, 1))
                return false;
            // The increment gives the count from before it: anything but 0 means another task is
            // on this slot right now.
            if (busy[slot]++ != 0)
                clash = true;
            ++runs[index];
            // Giving up the processor while the slot is marked busy lets other tasks run in
            // between, so that a shared slot has a chance to show.
            std::this_thread::yield();
            --busy[slot];
            return true;
        });
        EXPECT_TRUE(ok) << threads;
        EXPECT_FALSE(clash) << threads;
        for (std::size_t index = 0; index < kTasks; ++index)
            EXPECT_EQ(runs[index], 1) << threads << " threads, task " << index;
    };
    for (const int threads : {0, 1, 2, 3, kMostJudgeThreads, 16})
        check(threads);
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 6; ++caller)
        callers.emplace_back([&check, caller] {
            // The count goes up by one each round and wraps after the most, and each caller starts
            // one further on, so runs of different widths overlap.
            for (int round = 0; round < 20; ++round)
                check(1 + (caller + round) % kMostJudgeThreads);
        });
    // The threads hold the check by reference and must end before it goes out of scope; destroying
    // a thread not yet joined would end the program.
    for (auto &caller : callers)
        caller.join();
}

TEST(JudgeThreads, AFailedOrThrowingTaskFailsTheRun)
{
    for (const int threads : {1, 2, kMostJudgeThreads}) {
        EXPECT_FALSE(RunJudgeTasks(threads, 9, [](std::size_t index, int) { return index != 4; }))
            << threads;
        // The exception has to come back as a plain false. One that left a worker thread would end
        // the whole program.
        EXPECT_FALSE(RunJudgeTasks(threads, 9, [](std::size_t index, int) -> bool {
            if (index == 7)
                throw std::bad_alloc();
            return true;
        })) << threads;
        // With no tasks the run succeeds, although this task would fail it if it were called even
        // once.
        EXPECT_TRUE(RunJudgeTasks(threads, 0, [](std::size_t, int) { return false; }));
    }
}

// A search alone uses the cores, up to the most; a batch on every core, one thread each.
TEST(JudgeThreads, ASearchSharesTheCoresWithTheImagesConvertedAtOnce)
{
    const int cores = UsableCores();
    EXPECT_EQ(LookJudgeThreads(), std::min(cores, kMostJudgeThreads));
    {
        const ImagesAtOnce batch(cores);
        EXPECT_EQ(LookJudgeThreads(), 1);
        {
            // Batches add up while they overlap: three more images beside a full batch still leave
            // one thread, never zero.
            const ImagesAtOnce another(3);
            EXPECT_EQ(LookJudgeThreads(), 1);
        }
        EXPECT_EQ(LookJudgeThreads(), 1);
    }
    {
        const ImagesAtOnce pair(2);
        // Two images halve the cores: 8 cores give 4 threads if the most allows it, and a single
        // core gives 1 / 2 = 0, raised to 1.
        EXPECT_EQ(LookJudgeThreads(), std::clamp(cores / 2, 1, kMostJudgeThreads));
    }
    // Each batch gives its share back at the end of its scope, so the count is the first one
    // again.
    EXPECT_EQ(LookJudgeThreads(), std::min(cores, kMostJudgeThreads));
}

// A photo-like picture: smooth shading, edges and fine noise, in every channel.
PixelImage Scene(int width, int height, int channels)
{
    PixelImage image{width, height, channels, {}};
    // A fixed seed draws the same picture on every run; the unsigned arithmetic below may wrap
    // freely.
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                seed = seed * 1664525u + 1013904223u;
                // The slope differs by channel: (3x + 5y) / 4 in the first, (5x + 3y) / 4 in the
                // third.
                const int shade = (x * (3 + c) + y * (5 - c)) / 4;
                // A checkerboard of cells 37 by 29, every other one 60 brighter: x = 37, y = 0
                // gives 60, x = 37, y = 29 gives 0 again.
                const int edge = ((x / 37 + y / 29) % 2) * 60;
                // The top four bits, so noise from 0 to 15.
                const int noise = static_cast<int>(seed >> 28);
                image.samples.push_back(static_cast<char>((shade + edge + noise) % 256));
            }
    return image;
}

// The picture as a JPEG of it reads back.
PixelImage Encoded(const PixelImage &picture, int quality)
{
    JpegSettings settings;
    settings.quality = quality;
    const EncodedJpeg jpeg = EncodeJpeg(picture, settings);
    // Thrown and not asserted, because a fatal gtest assertion needs a function that returns
    // nothing; gtest reports the exception as a failure of the test.
    if (!jpeg.ok)
        throw std::runtime_error(jpeg.error);
    auto decoded = DecodeJpeg(jpeg.bytes);
    if (!decoded)
        throw std::runtime_error("no JPEG read back");
    return std::move(*decoded);
}

struct Shape {
    int width;
    int height;
    int channels;
};

// Pictures cut in rows and in columns, of odd sides, wide, narrow, gray, and too short
// for bands, each measured on one thread and on several.
const Shape kShapes[] = {
    {512, 512, 3}, {600, 400, 3}, {451, 300, 3}, {301, 517, 3}, {1000, 150, 3},
    {96, 700, 3},  {160, 200, 3}, {400, 296, 1}, {8, 8, 3},
};

TEST(JudgeThreads, ButteraugliOnSeveralThreadsMapsAsOnOne)
{
    for (const Shape &shape : kShapes) {
        const PixelImage reference = Scene(shape.width, shape.height, shape.channels);
        const PixelImage candidate = Encoded(reference, 50);
        const LookReference alone(reference);
        const auto map = alone.Map(candidate);
        const auto powers = alone.Measure(candidate);
        ASSERT_TRUE(map && powers) << shape.width << " × " << shape.height;
        // The bands made on the threads, or one after another on the caller's.
        for (const int threads : {2, 3, kMostJudgeThreads})
            for (const bool madeAlone : {false, true}) {
                const LookReference banded(reference, threads, madeAlone);
                const auto bandedMap = banded.Map(candidate);
                ASSERT_TRUE(bandedMap.has_value()) << shape.width << " × " << shape.height;
                // Differences are counted, so a failure prints one number and not a line for each
                // pixel.
                std::size_t differ = 0;
                for (std::size_t at = 0; at < map->size(); ++at)
                    differ += (*map)[at] != (*bandedMap)[at];
                EXPECT_EQ(differ, 0u)
                    << shape.width << " × " << shape.height << " × " << shape.channels << " on "
                    << threads << " threads, made alone " << madeAlone;
                const auto bandedPowers = banded.Measure(candidate);
                ASSERT_TRUE(bandedPowers.has_value());
                EXPECT_EQ(DistanceOf(*bandedPowers), DistanceOf(*powers));
                // The reference's own pixels, and a candidate it cannot read.
                EXPECT_EQ(banded.Map(reference), alone.Map(reference));
                // One pixel wider than the reference: no map comes back, on the threaded path too.
                EXPECT_FALSE(banded.Map(Scene(shape.width + 1, shape.height, shape.channels)));
            }
    }
}

TEST(JudgeThreads, Ssimulacra2OnSeveralThreadsScoresAsOnOne)
{
    for (const Shape &shape : kShapes) {
        const PixelImage reference = Scene(shape.width, shape.height, shape.channels);
        const Ssimulacra2Reference alone(reference);
        for (const int quality : {30, 90}) {
            const PixelImage candidate = Encoded(reference, quality);
            const auto score = alone.Score(candidate);
            ASSERT_TRUE(score.has_value()) << shape.width << " × " << shape.height;
            // The optionals are compared whole, so a missing score fails as much as one that is
            // off in its last bit.
            for (const int threads : {2, 3, kMostJudgeThreads})
                EXPECT_EQ(Ssimulacra2Reference(reference, threads).Score(candidate), score)
                    << shape.width << " × " << shape.height << " × " << shape.channels << " at "
                    << quality << " on " << threads << " threads";
        }
    }
}

} // namespace
