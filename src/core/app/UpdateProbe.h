#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

// The name the network library is loaded by.
std::string NetworkLibrary();

// Where a probe asks and what it compares the answer with.
struct UpdateProbe {
    std::string url;
    // The executable whose file version is ours.
    std::string executable;
    // As long as the window waits for the answer, and no longer: a server that never
    // stops sending cannot make it read more either.
    std::chrono::milliseconds timeLimit{8000};
    std::size_t bodyLimit = 64 * 1024;
    // The network library, loaded at the first probe: libcurl.
    std::string networkLibrary = NetworkLibrary();
};

// The probe of the program's own update address, against the running executable.
UpdateProbe DefaultUpdateProbe();

// What one probe found. text is the probe's result as the notifications read it:
// empty, "error1", "error2", or the announced version when it differs from ours.
struct UpdateResult {
    enum class Kind {
        NotFinished,   // the wait ended first, or no worker could be started
        CannotConnect, // "error1"
        // "error1" too, for the notifications: the network library cannot be loaded,
        // reason says why
        NoNetworkLibrary,
        BadStatus,      // "error2": any status but 200, redirects included
        NoAnnouncement, // 200, but no "Version=" in the answer
        SameVersion,    // the server announced exactly our version
        NewVersion,     // text holds the announced version
    };
    Kind kind = Kind::NotFinished;
    std::string text;        // 8-bit text in the locale's character set
    std::string reason = {}; // why there is no answer, where more is known than text says
};

// Each probe's own result, written by its worker and read by whoever waits for it.
// Whoever gives up on the probe cancels it, so its transfer ends soon after.
class UpdateResultSlot {
public:
    void Set(UpdateResult result)
    {
        std::lock_guard lock(mutex_);
        result_ = std::move(result);
    }
    UpdateResult Get() const
    {
        std::lock_guard lock(mutex_);
        return result_;
    }
    void Cancel() { cancelled_ = true; }
    bool Cancelled() const { return cancelled_; }

private:
    mutable std::mutex mutex_;
    UpdateResult result_;
    std::atomic<bool> cancelled_ = false;
};

// Fetches the update address once (no cache, no redirects followed) and compares the
// seven characters after "Version=" with our own version text. Runs on a worker thread.
void UpdateCheckWorker(const UpdateProbe &probe, UpdateResultSlot &slot);

// Cancels every probe under way and returns once none is inside the network library,
// or after the limit. For the program's end.
void StopUpdateProbes(std::chrono::milliseconds limit = std::chrono::milliseconds(3000));
