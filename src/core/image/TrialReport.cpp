#include "core/image/TrialReport.h"

#include <utility>

namespace {

// The searches run on the conversion's thread; a batch runs one conversion a thread.
thread_local TrialReport *current = nullptr;

} // namespace

TrialReport::TrialReport(std::function<void(int trial)> report)
    : report_(std::move(report)), outer_(current)
{
    current = this;
}

TrialReport::~TrialReport()
{
    current = outer_;
}

void CountTrial()
{
    if (current && current->report_)
        current->report_(++current->trials_);
}
