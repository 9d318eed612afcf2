// The window for many images against brevand-cli on the same folder and options, over
// several rounds: the
// total time, the user-interface thread's share of the run's CPU time, the memory of
// each process (without the converters), and the longest stretch the user-interface
// thread was kept from its events, while it lists and runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// One run of brevand-cli on the folder, its memory sampled as it runs.
struct CliRun {
    double time;
    std::vector<double> memory;
};

CliRun RunCli(const std::string &photos, const std::string &output)
{
    const double start = Now();
    const pid_t cli = fork();
    if (cli == 0) {
        const std::string program = ExecutableFolder() + "brevand-cli";
        execl(program.c_str(), program.c_str(), "-q", photos.c_str(), "-o", output.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    CliRun run{0, {}};
    int status = 0;
    while (waitpid(cli, &status, WNOHANG) == 0) {
        run.memory.push_back(ResidentMb(cli));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run.time = Now() - start;
    return run;
}

struct WindowRun {
    double listed, time, cpu, ui, longest;
    std::vector<double> memory;
    double idle;
};

// One run of the window on the folder, from its listing to its end, on the event loop
// as the program runs it.
WindowRun RunWindow(const std::string &source, const std::string &output)
{
    ProgramWindows windows;
    TFrmBatch *batch = windows.form1->FrmBatch();
    WindowRun run{};
    Stalls stalls;
    const double listing = Now();
    batch->AddSources({QString::fromStdString(source)});
    batch->OutputFolder()->setText(QString::fromStdString(output));
    while (batch->IsListing())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    run.listed = Now() - listing;
    run.idle = ResidentMb(getpid());
    const double start = Now();
    const double cpuBefore = ProcessCpu(), uiBefore = ThreadCpu();
    QEventLoop loop;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout,
                     [&] { run.memory.push_back(ResidentMb(getpid())); });
    sample.start(50);
    QObject::connect(batch, &TFrmBatch::runningChanged, &loop, [&](bool running) {
        if (!running)
            loop.quit();
    });
    QTest::mouseClick(batch->OptimizeButton(), Qt::LeftButton);
    if (batch->Running())
        loop.exec();
    run.time = Now() - start;
    run.cpu = ProcessCpu() - cpuBefore;
    run.ui = ThreadCpu() - uiBefore;
    run.longest = stalls.Longest();
    batch->close();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: batch_window_bench FOLDER_OF_PHOTOS FOLDER_OF_SMALL_FILES "
                             "[ROUNDS]\n");
        return 2;
    }
    const std::string photos = argv[1], small = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    QApplication application(argc, argv);
    TempFolder folder;

    // Eight jobs' encodes meet or miss one another by chance, and each holds some
    // hundred megabytes at its height: one run's peak swings by as much. So each side
    // runs several times, taking turns, and the medians are compared.
    std::vector<double> cliTime, windowTime, cliPeak, windowPeak, cliMedian, windowMedian;
    std::vector<double> uiShare, longest, idle;
    for (int round = 0; round < rounds; ++round) {
        const std::string name = std::to_string(round);
        const CliRun cli = RunCli(photos, folder / ("cli" + name));
        const WindowRun window = RunWindow(photos, folder / ("window" + name));
        cliTime.push_back(cli.time);
        windowTime.push_back(window.time);
        cliPeak.push_back(Largest(cli.memory));
        windowPeak.push_back(Largest(window.memory));
        cliMedian.push_back(Median(cli.memory));
        windowMedian.push_back(Median(window.memory));
        uiShare.push_back(100 * window.ui / window.cpu);
        longest.push_back(window.longest);
        idle.push_back(window.idle);
        std::printf("round %d: brevand-cli %.1f s, at most %.0f MB; the window %.1f s, at most "
                    "%.0f MB\n",
                    round + 1, cli.time, cliPeak.back(), window.time, windowPeak.back());
    }
    std::printf("photos, the median of %d rounds: brevand-cli %.1f s, the window %.1f s (%.3f "
                "times; target <= 1.05)\n",
                rounds, Median(cliTime), Median(windowTime), Median(windowTime) / Median(cliTime));
    std::printf("  user-interface thread %.2f %% of the run's CPU time (target <= 1 %%), "
                "longest stretch %.0f ms\n",
                Median(uiShare), Largest(longest) * 1000);
    std::printf("  memory without the converters: brevand-cli at most %.0f MB, the window at "
                "most %.0f MB (+%.0f MB; target <= 50)\n",
                Median(cliPeak), Median(windowPeak), Median(windowPeak) - Median(cliPeak));
    std::printf("  the median while running: brevand-cli %.0f MB, the window %.0f MB (the window "
                "idle before the run: %.0f MB)\n",
                Median(cliMedian), Median(windowMedian), Median(idle));

    const WindowRun smallRun = RunWindow(small, folder / "small");
    std::printf("small files: listed in %.2f s, run in %.1f s, longest stretch of the "
                "user-interface thread %.0f ms while listing and running\n",
                smallRun.listed, smallRun.time, smallRun.longest * 1000);
    return 0;
}
