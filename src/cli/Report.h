#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/image/Batch.h"

// What brevand-cli tells of a batch, as text for people on standard error and as JSON
// lines for scripts on standard output.

enum class Say { Quiet, Normal, Verbose };

// The batch's reason, with how to do otherwise where the command line has an option
// for it.
std::string ReasonOf(const BatchResult &result);

// "converted", "skipped" or "failed".
const char *OutcomeName(BatchResult::Outcome outcome);

// The lines said of one image: its failure or skip, its warnings and, verbose, its
// conversion. limitKb: the size limit, when one is set.
std::string ImageText(const BatchResult &result, Say say, std::optional<long long> limitKb);

// The image's JSON object, on a line.
std::string ImageJson(const BatchResult &result);

// The last line: what the batch came to, and what the plan left out.
std::string SummaryText(const BatchTally &tally, const BatchPlan &plan);
std::string SummaryJson(const BatchTally &tally, const BatchPlan &plan);
