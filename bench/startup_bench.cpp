// Start-up time to the window shown, and memory once idle, of the program against a
// minimal Qt window, side by side in the same X server. Not a test: the figures are
// printed. Run it with scripts/bench-startup.sh.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

long WindowPid(Display *display, Window window)
{
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

double RssMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

struct Figures {
    double startSeconds = 0;
    double rssMegabytes = 0;
};

// Starts the program, waits for its window to be mapped, lets it settle, reads its
// memory and ends it.
bool Measure(Display *display, std::vector<std::string> command, Figures &figures)
{
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    std::vector<char *> argv;
    for (auto &word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const auto start = Clock::now();
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    bool shown = false;
    while (!shown && Clock::now() - start < std::chrono::seconds(20)) {
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        if (!XPending(display) && poll(&connection, 1, 100) <= 0)
            continue;
        XEvent event;
        XNextEvent(display, &event);
        shown = event.type == MapNotify && WindowPid(display, event.xmap.window) == pid;
    }
    figures.startSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    figures.rssMegabytes = RssMegabytes(pid);
    ::kill(pid, SIGTERM);
    int status;
    ::waitpid(pid, &status, 0);
    return shown;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: startup_bench PROGRAM MINIMAL-WINDOW\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    // The program, a bare window, and a window with one line of text: fonts are a large
    // part of any window that says something.
    const std::vector<std::vector<std::string>> commands = {
        {argv[1]}, {argv[2]}, {argv[2], "--text"}};
    const char *names[] = {"Brevand", "bare window", "window with text"};
    const int rounds = 5;
    std::vector<std::vector<Figures>> figures(commands.size());
    for (int round = 0; round < rounds; ++round) {
        std::printf("round %d:", round + 1);
        // Each goes first in turn, so none gains from warm caches.
        for (std::size_t i = 0; i < commands.size(); ++i) {
            const std::size_t which = (i + round) % commands.size();
            Figures measured;
            if (!Measure(display, commands[which], measured)) {
                std::fprintf(stderr, "round %d: a window did not show\n", round + 1);
                return 1;
            }
            figures[which].push_back(measured);
        }
        for (std::size_t which = 0; which < commands.size(); ++which)
            std::printf(" %s %.3f s %.1f MB;", names[which], figures[which].back().startSeconds,
                        figures[which].back().rssMegabytes);
        std::printf("\n");
    }
    for (std::size_t yardstick : {1, 2}) {
        std::vector<double> start, rss;
        for (int round = 0; round < rounds; ++round) {
            start.push_back(figures[0][round].startSeconds /
                            figures[yardstick][round].startSeconds);
            rss.push_back(figures[0][round].rssMegabytes / figures[yardstick][round].rssMegabytes);
        }
        std::printf("against the %s (median of %d, side by side): start-up to the window shown "
                    "%.3f, idle RSS %.3f (targets <= 1.15)\n",
                    names[yardstick], rounds, Median(start), Median(rss));
    }
    XCloseDisplay(display);
    return 0;
}
