// What each of the look's two judges costs for one trial, on one thread and on several,
// and whether the figures on several are the same to the last bit.
//
//   judges_bench SOURCE [SIDE] [THREADS...]
//       takes the converter's pixels of the source (the middle SIDE × SIDE of them when
//       given and not 0), the look's sample of them as a search measures it, and JPEGs of
//       it at five qualities; prints a JSON line for each thread count (1 first, then
//       those named, else kMostJudgeThreads): the milliseconds to hold the reference and for
//       one trial of each judge (the median of five rounds), and whether each trial's
//       figures and Butteraugli map equal those on one thread

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/image/JudgeThreads.h"
#include "core/image/LookDistance.h"
#include "core/image/PixelImage.h"
#include "core/image/QualityScale.h"
#include "core/image/Ssimulacra2.h"
#include "core/image/jpeg/JpegEncoder.h"
#include "support/TestSupport.h"

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    std::vector<std::optional<double>> scores;
    std::vector<std::optional<double>> distances;
    std::vector<std::optional<std::vector<float>>> maps;
};

constexpr int kRounds = 5;

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    ConvertedImage image = ConverterPixels(argv[1]);
    const int side = argc > 2 ? std::atoi(argv[2]) : 0;
    if (side > 0 && side < std::min(image.pixels.width, image.pixels.height))
        image.pixels = Crop(image.pixels, (image.pixels.width - side) / 2,
                            (image.pixels.height - side) / 2, side, side);
    const LookSample sample = SampleForLook(image.pixels);
    std::vector<PixelImage> trials;
    for (const int quality : {40, 60, 75, 85, 92}) {
        const auto decoded =
            DecodeJpeg(EncodeJpeg(sample.pixels, SettingsFor(image, quality)).bytes);
        if (!decoded)
            return 1;
        trials.push_back(*decoded);
    }
    std::vector<int> counts{1};
    for (int at = 3; at < argc; ++at)
        counts.push_back(std::atoi(argv[at]));
    if (argc <= 3)
        counts.push_back(kMostJudgeThreads);
    std::optional<Figures> alone;
    for (const int threads : counts) {
        const double start = Now();
        const Ssimulacra2Reference score(sample.pixels, threads);
        const double scoreHeld = Now();
        const LookReference look(sample.pixels, threads);
        const double lookHeld = Now();
        Figures figures;
        std::vector<double> scoreTimes, distanceTimes;
        for (int round = 0; round < kRounds; ++round)
            for (const PixelImage &trial : trials) {
                const double before = Now();
                const auto scored = score.Score(trial);
                const double between = Now();
                const auto distance = SampleDistance(look, trial);
                const double after = Now();
                scoreTimes.push_back(between - before);
                distanceTimes.push_back(after - between);
                if (round == 0) {
                    figures.scores.push_back(scored);
                    figures.distances.push_back(distance);
                    figures.maps.push_back(look.Map(trial));
                }
            }
        if (!alone)
            alone = figures;
        const bool same = figures.scores == alone->scores &&
                          figures.distances == alone->distances && figures.maps == alone->maps;
        std::printf("{\"source\": \"%s\", \"width\": %d, \"height\": %d, \"threads\": %d, "
                    "\"hold_ssimulacra2_ms\": %.1f, \"hold_butteraugli_ms\": %.1f, "
                    "\"ssimulacra2_ms\": %.2f, \"butteraugli_ms\": %.2f, \"identical\": %s, "
                    "\"score_q75\": %.9f, \"distance_q75\": %.9f}\n",
                    argv[1], sample.pixels.width, sample.pixels.height, threads,
                    (scoreHeld - start) * 1e3, (lookHeld - scoreHeld) * 1e3,
                    Median(scoreTimes) * 1e3, Median(distanceTimes) * 1e3, same ? "true" : "false",
                    figures.scores[2].value_or(-1000), figures.distances[2].value_or(-1));
        std::fflush(stdout);
    }
    return 0;
}
