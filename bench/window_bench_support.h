#pragma once

// What the window benchmarks measure alike: the time, a process's memory, and how long
// the user-interface thread was kept from its events.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#include <unistd.h>

#include <QTimer>

inline double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A process's resident memory now, in megabytes; this one's unless told.
inline double ResidentMb(pid_t pid = ::getpid())
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// The longest gap between ticks of a timer that asks for one every 5 ms: how long the
// user-interface thread was busy at a stretch.
class Stalls {
public:
    Stalls()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = Now();
            if (last_ > 0)
                longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        timer_.start();
    }
    double Longest() const { return longest_; }

private:
    QTimer timer_;
    double last_ = 0;
    double longest_ = 0;
};
