#pragma once

#include <memory>
#include <string>
#include <vector>

// What a run leaves on disk while it lasts, removed when the program is ended from
// outside (SIGTERM at logout, SIGHUP, Ctrl-C) while the object lives: each path in
// turn, files first, then the folders that held them.
class RemovedOnTermination {
public:
    explicit RemovedOnTermination(const std::vector<std::string> &paths);
    RemovedOnTermination(const RemovedOnTermination &) = delete;
    RemovedOnTermination &operator=(const RemovedOnTermination &) = delete;
    ~RemovedOnTermination();

private:
    struct List;
    std::unique_ptr<List> list_;
    int slot_ = -1;
};

// From now on the program, when so ended, removes what is registered and then ends as
// the signal would have ended it.
void CleanUpOnTermination();
