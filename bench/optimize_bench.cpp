// Compares "Optimize" in the main window with a bare run of the converter on the same
// large image and arguments, and measures what the user-interface thread spends
// while it waits.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include <sys/resource.h>

#include <QApplication>
#include <QTest>

#include "core/image/ConverterArguments.h"
#include "core/image/ConverterRunner.h"
#include "core/image/PixelImage.h"
#include "core/image/QualityChoice.h"
#include "core/platform/files.h"
#include "support/TestSupport.h"
#include "ui_Unit1.h"
#include "windows/WindowTestSupport.h"

namespace fs = std::filesystem;

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of the children we have waited for: the converter's own work.
double ChildrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval &t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    TempFolder folder;
    const std::string source = folder / "large.png";
    std::printf("making a 4000 x 3000 PNG...\n");
    std::fflush(stdout);
    MakeImage(source, {"-size", "4000x3000", "plasma:", "-blur", "0x1"});

    ProgramWindows windows;
    NoticeCatcher notices;
    windows.form1->ui->edInputFile->setText(QString::fromStdString(source));
    windows.form1->ui->edOutputFile->setText(QString::fromStdString(folder / "optimized.jpg"));

    const int rounds = 5;
    std::vector<double> bare, optimize, ratio, cpuShare, bareWork, optimizeWork;
    // The bare pipeline: the converter with the program's argument list (the first frame
    // of the source), its pixels encoded and written, nothing else.
    const SpawnRequest bareRequest = ConverterRequest(RealConverterFolder(), source, {});
    auto runBare = [&] {
        double work = ChildrenCpu();
        double start = Now();
        ConverterRun run = RunConverter(bareRequest);
        const auto image = ReadConvertedImage(std::move(run.output));
        if (image) {
            fs::remove(folder / "bare.jpg");
            WriteNewFile(folder / "bare.jpg", EncodeForOptions(*image, {}).jpeg.bytes);
        }
        bare.push_back(Now() - start);
        bareWork.push_back(ChildrenCpu() - work);
    };
    for (int round = 0; round < rounds; ++round) {
        // Side by side, each going first in turn, so neither gains from running second.
        if (round % 2 == 0)
            runBare();

        notices.seen.clear();
        // The user has the answer when the notice shows; what the box itself costs is
        // not the wait's.
        double waitEnd = 0, cpuEnd = 0;
        notices.onNotice = [&](const SeenNotice &) {
            waitEnd = Now();
            cpuEnd = ThreadCpuSeconds();
        };
        double work = ChildrenCpu();
        double cpuStart = ThreadCpuSeconds();
        double start = Now();
        QTest::mouseClick(windows.form1->ui->Button5, Qt::LeftButton);
        optimize.push_back(waitEnd - start);
        optimizeWork.push_back(ChildrenCpu() - work);
        cpuShare.push_back(100.0 * (cpuEnd - cpuStart) / (waitEnd - start));
        if (notices.seen.empty() ||
            notices.seen.back().text != QStringLiteral("Image file optimized successfully.")) {
            std::fprintf(stderr, "round %d: the conversion failed\n", round + 1);
            return 1;
        }

        if (round % 2 == 1)
            runBare();
        ratio.push_back(optimize.back() / bare.back());
        std::printf(
            "round %d: bare %.3f s, Optimize %.3f s (%.3f), converter CPU %.3f s and %.3f s, "
            "user-interface thread %.2f %%\n",
            round + 1, bare.back(), optimize.back(), ratio.back(), bareWork.back(),
            optimizeWork.back(), cpuShare.back());
    }
    std::printf(
        "Optimize wall time / bare convert (median of %d, side by side): %.3f (target <= 1.02)\n",
        rounds, Median(ratio));
    std::printf(
        "user-interface thread CPU during the wait (median of %d): %.2f %% (target <= 1 %%)\n",
        rounds, Median(cpuShare));
    // Wall time per second of converter work: what the program adds, with the machine's
    // own swings in speed taken out.
    std::vector<double> overhead;
    for (int round = 0; round < rounds; ++round)
        overhead.push_back((optimize[round] / optimizeWork[round]) /
                           (bare[round] / bareWork[round]));
    std::printf("wall time per converter CPU second, Optimize / bare (median of %d): %.3f\n",
                rounds, Median(overhead));
    std::printf(
        "for reference: ratio of the medians %.3f; converter CPU time, Optimize / bare %.3f\n",
        Median(optimize) / Median(bare), Median(optimizeWork) / Median(bareWork));
    return 0;
}
