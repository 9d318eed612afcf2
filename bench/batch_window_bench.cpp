// The window for many images against brevand-cli on the same folder and options: the
// total time, the user-interface thread's share of the run's CPU time, the memory of
// each process (without the converters), and the longest stretch the user-interface
// thread was kept from its events, while it lists and runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/platform/files.h"
#include "support/TestSupport.h"
#include "window_bench_support.h"
#include "windows/WindowTestSupport.h"
#include "windows/uFrmBatch.h"

namespace {

double Seconds(const timeval &t)
{
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

double ThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// All CPU time so far: this process's threads and the converters it waited for.
double ProcessCpu()
{
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return Seconds(self.ru_utime) + Seconds(self.ru_stime) + Seconds(children.ru_utime) +
           Seconds(children.ru_stime);
}

double Largest(const std::vector<double> &samples)
{
    return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
}

double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: batch_window_bench FOLDER_OF_PHOTOS FOLDER_OF_SMALL_FILES\n");
        return 2;
    }
    const std::string photos = argv[1], small = argv[2];
    QApplication application(argc, argv);
    TempFolder folder;

    // brevand-cli, its memory sampled as it runs.
    const double cliStart = Now();
    const pid_t cli = fork();
    if (cli == 0) {
        const std::string program = ExecutableFolder() + "brevand-cli";
        const std::string output = folder / "cli";
        execl(program.c_str(), program.c_str(), "-q", photos.c_str(), "-o", output.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    std::vector<double> cliMemory;
    int status = 0;
    while (waitpid(cli, &status, WNOHANG) == 0) {
        cliMemory.push_back(ResidentMb(cli));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double cliTime = Now() - cliStart;

    ProgramWindows windows;
    TFrmBatch *batch = windows.form1->FrmBatch();
    std::vector<double> windowMemory;
    double windowIdle = 0;
    const auto runToEnd = [&](const std::string &source, const std::string &output) {
        Stalls stalls;
        const double listing = Now();
        batch->AddSources({QString::fromStdString(source)});
        batch->OutputFolder()->setText(QString::fromStdString(output));
        while (batch->IsListing())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        const double listed = Now() - listing;
        windowIdle = ResidentMb(getpid());
        const double start = Now();
        const double cpuBefore = ProcessCpu(), uiBefore = ThreadCpu();
        // The event loop as the program runs it, the memory sampled beside it.
        QEventLoop loop;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout,
                         [&] { windowMemory.push_back(ResidentMb(getpid())); });
        sample.start(50);
        QObject::connect(batch, &TFrmBatch::runningChanged, &loop, [&](bool running) {
            if (!running)
                loop.quit();
        });
        QTest::mouseClick(batch->OptimizeButton(), Qt::LeftButton);
        if (batch->Running())
            loop.exec();
        struct Figures {
            double listed, time, cpu, ui, longest;
        };
        return Figures{listed, Now() - start, ProcessCpu() - cpuBefore, ThreadCpu() - uiBefore,
                       stalls.Longest()};
    };
    const auto photosRun = runToEnd(photos, folder / "window");
    std::printf("photos: brevand-cli %.1f s, the window %.1f s (%.3f times; target <= 1.05)\n",
                cliTime, photosRun.time, photosRun.time / cliTime);
    std::printf("  user-interface thread %.2f s of the run's %.1f s of CPU time (%.2f %%; "
                "target <= 1 %%), longest stretch %.0f ms\n",
                photosRun.ui, photosRun.cpu, 100 * photosRun.ui / photosRun.cpu,
                photosRun.longest * 1000);
    const double cliPeak = Largest(cliMemory), windowPeak = Largest(windowMemory);
    std::printf("  memory without the converters: brevand-cli at most %.0f MB, the window at "
                "most %.0f MB (+%.0f MB; target <= 50)\n",
                cliPeak, windowPeak, windowPeak - cliPeak);
    std::printf("  the median while running: brevand-cli %.0f MB, the window %.0f MB (idle "
                "before the run: %.0f MB)\n",
                Median(cliMemory), Median(windowMemory), windowIdle);

    batch->close();
    ProgramWindows fresh;
    batch = fresh.form1->FrmBatch();
    const auto smallRun = runToEnd(small, folder / "small");
    std::printf("small files: listed in %.2f s, run in %.1f s, longest stretch of the "
                "user-interface thread %.0f ms while listing and running\n",
                smallRun.listed, smallRun.time, smallRun.longest * 1000);
    return 0;
}
