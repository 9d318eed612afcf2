#include "core/image/MemoryBudget.h"

#include <algorithm>
#include <chrono>

#include "core/image/ConverterRunner.h"
#include "core/platform/memory.h"

namespace {

// One conversion's height, measured with brevand-cli --jobs 1 by sampling /proc every
// 10 ms: the program's VmHWM, the converter's VmHWM and the blocks of the converter's
// temporary files, added as they were held at the same moment. 8000 × 5000 PNG, JPEG
// and BMP of noise: 25–27 bytes a pixel (the three peaks apart: 32–34), with --look
// 28; 10000 × 10000 JPEG: 17, where the converter's own limits send it to its files;
// 4000 × 3000 GIF: 21. A 100 × 100 picture: 16 MiB in all, the two programs' start.
constexpr std::uint64_t kBytesPerPixel = 32;
constexpr std::uint64_t kBytesPerConversion = 16ull << 20;

// What a source of unknown size counts as: a camera's 12-megapixel photo.
constexpr std::uint64_t kUnknownPixels = 4000ull * 3000;

// A batch takes at most this share of what is available, and leaves the rest to the
// program's window and whatever else runs.
constexpr std::uint64_t kBudgetShareInQuarters = 3;

// How often a job waiting for room looks at the stop, which tells no one when it comes.
constexpr auto kStopLook = std::chrono::milliseconds(50);

} // namespace

std::uint64_t ConversionMemory(std::optional<std::uint64_t> pixels)
{
    // A header may claim 2³² × 2³² pixels; far past any memory, and no wrap-around.
    constexpr std::uint64_t kMostPixels = std::uint64_t{1} << 48;
    return kBytesPerConversion +
           kBytesPerPixel * std::min(pixels.value_or(kUnknownPixels), kMostPixels);
}

std::uint64_t ConversionMemoryOf(const std::string &path)
{
    const auto size = ReadPixelSize(path);
    return ConversionMemory(size ? std::optional(size->Pixels()) : std::nullopt);
}

std::uint64_t BatchMemoryBudget()
{
    const auto available = AvailableMemory();
    return available ? *available / 4 * kBudgetShareInQuarters : UINT64_MAX;
}

MemoryAdmission::MemoryAdmission(std::size_t count, std::uint64_t budget,
                                 std::function<std::uint64_t(std::size_t)> costOf)
    : count_(count), budget_(budget), costOf_(std::move(costOf))
{
}

std::optional<MemoryAdmission::Turn> MemoryAdmission::Next(const ConverterStop &stop)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (next_ >= count_)
            return std::nullopt;
        if (stop.Stopped()) {
            nextCost_.reset();
            return Turn{next_++, 0, true};
        }
        if (!nextCost_)
            nextCost_ = costOf_(next_);
        if (running_ == 0 || (held_ <= budget_ && *nextCost_ <= budget_ - held_))
            break;
        changed_.wait_for(lock, kStopLook);
    }
    const Turn turn{next_++, *nextCost_, false};
    nextCost_.reset();
    held_ += turn.cost;
    ++running_;
    // Another worker may take the image after this one.
    changed_.notify_all();
    return turn;
}

void MemoryAdmission::Begin(const Turn &turn, const std::function<void()> &begin)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return begun_ == turn.index; });
    lock.unlock();
    begin();
    lock.lock();
    ++begun_;
    changed_.notify_all();
}

void MemoryAdmission::Done(const Turn &turn)
{
    if (turn.stopped)
        return;
    {
        const std::lock_guard lock(mutex_);
        held_ -= turn.cost;
        --running_;
    }
    changed_.notify_all();
}
