#pragma once

#include <cstddef>
#include <functional>

// The threads the look's judges share to measure one candidate faster: a few helpers made
// once for the whole program, whatever number of pictures is measured at once. A measure
// that asks for threads runs its parts on its own thread and on whichever helpers are
// free, so that a batch measuring several pictures side by side adds at most the helpers
// to its own threads, never helpers for each picture.

// The most threads one measure uses: the judges' parts gain little beyond four.
constexpr int kMostJudgeThreads = 4;

// Runs task(index, slot) for each index below count on up to threads threads (at most
// kMostJudgeThreads), the caller's among them, and returns when all are done; false when
// a task failed or threw. The helpers are made as callers first ask for them and kept:
// the program asks for as many threads as it has cores, up to kMostJudgeThreads, wherever
// it asks. slot is below threads and each slot is on one thread at a time, for scratch
// memory of its own. Tasks are shared out in order; which slot runs which
// one differs from run to run, so a task's result must not depend on its slot.
bool RunJudgeTasks(int threads, std::size_t count,
                   const std::function<bool(std::size_t index, int slot)> &task);
