#pragma once

#include <functional>

// The look's searches count their trials here, for the conversion that runs them on this
// thread to report; without a conversion listening, counting does nothing.
void CountTrial();

// While it lives, the trials counted on this thread go to report, numbered from 1.
class TrialReport {
public:
    explicit TrialReport(std::function<void(int trial)> report);
    TrialReport(const TrialReport &) = delete;
    TrialReport &operator=(const TrialReport &) = delete;
    ~TrialReport();

private:
    std::function<void(int)> report_;
    int trials_ = 0;
    TrialReport *outer_;
    friend void CountTrial();
};
