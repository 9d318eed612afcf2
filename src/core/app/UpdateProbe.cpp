#include "core/app/UpdateProbe.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <set>

#include <curl/curl.h>

#include "core/app/WebAddresses.h"
#include "core/platform/files.h"
#include "core/platform/network.h"
#include "core/platform/sharedlibrary.h"
#include "core/uFunctions.h"

namespace {

// The few calls of libcurl the probe makes, loaded on first use: most runs of the
// program never check, and the library with its TLS stack is a large part of a start.
struct Curl {
    CURLcode (*global_init)(long);
    CURL *(*easy_init)();
    CURLcode (*easy_setopt)(CURL *, CURLoption, ...);
    CURLcode (*easy_perform)(CURL *);
    CURLcode (*easy_getinfo)(CURL *, CURLINFO, ...);
    void (*easy_cleanup)(CURL *);
    curl_slist *(*slist_append)(curl_slist *, const char *);
    void (*slist_free_all)(curl_slist *);
};

Result<Curl> BindCurl(const SharedLibrary &library)
{
    Curl curl;
    if (!(library.Load(curl.global_init, "curl_global_init") &&
          library.Load(curl.easy_init, "curl_easy_init") &&
          library.Load(curl.easy_setopt, "curl_easy_setopt") &&
          library.Load(curl.easy_perform, "curl_easy_perform") &&
          library.Load(curl.easy_getinfo, "curl_easy_getinfo") &&
          library.Load(curl.easy_cleanup, "curl_easy_cleanup") &&
          library.Load(curl.slist_append, "curl_slist_append") &&
          library.Load(curl.slist_free_all, "curl_slist_free_all")))
        return Failed("libcurl lacks the calls the update check makes", Outcome::Missing);
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return Failed("libcurl could not be set up");
    return curl;
}

// The probes whose workers are inside libcurl now.
class RunningProbes {
public:
    static RunningProbes &Get()
    {
        static RunningProbes probes;
        return probes;
    }

    void Add(UpdateResultSlot *slot)
    {
        std::lock_guard lock(mutex_);
        slots_.insert(slot);
    }
    void Remove(UpdateResultSlot *slot)
    {
        std::lock_guard lock(mutex_);
        slots_.erase(slot);
        if (slots_.empty())
            none_.notify_all();
    }
    void Stop(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        for (UpdateResultSlot *slot : slots_)
            slot->Cancel();
        none_.wait_for(lock, limit, [this] { return slots_.empty(); });
    }

private:
    std::mutex mutex_;
    std::condition_variable none_;
    std::set<UpdateResultSlot *> slots_;
};

class Running {
public:
    explicit Running(UpdateResultSlot &slot) : slot_(slot) { RunningProbes::Get().Add(&slot_); }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;
    ~Running() { RunningProbes::Get().Remove(&slot_); }

private:
    UpdateResultSlot &slot_;
};

struct Body {
    std::string text;
    std::size_t limit;
};

std::size_t Receive(char *data, std::size_t size, std::size_t count, void *context)
{
    auto *body = static_cast<Body *>(context);
    std::size_t length = size * count;
    std::size_t room = body->limit - body->text.size();
    body->text.append(data, std::min(length, room));
    // Returning less than was offered ends the transfer.
    return length <= room ? length : 0;
}

// libcurl asks this while connecting and during the transfer; non-zero ends it.
int Progress(void *context, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const UpdateResultSlot *>(context)->Cancelled() ? 1 : 0;
}

// The connection must not leak into the programs we start (the converter, the
// browser): they would hold it open for their whole life.
curl_socket_t OpenSocket(void *, curlsocktype, curl_sockaddr *address)
{
    return OpenUninheritedSocket(address->family, address->socktype, address->protocol);
}

struct HeaderListFree {
    const Curl *curl;
    void operator()(curl_slist *list) const { curl->slist_free_all(list); }
};
struct EasyCleanup {
    const Curl *curl;
    void operator()(CURL *handle) const { curl->easy_cleanup(handle); }
};

UpdateResult Probe(const UpdateProbe &probe, UpdateResultSlot &slot)
{
    const Result<Curl> &loaded = LoadedCalls(probe.networkLibrary, BindCurl);
    if (!loaded)
        return {UpdateResult::Kind::NoNetworkLibrary, "error1", loaded.Reason()};
    const Curl *curl = &*loaded;
    std::unique_ptr<CURL, EasyCleanup> easy(curl->easy_init(), {curl});
    if (!easy)
        return {UpdateResult::Kind::CannotConnect, "error1"};

    // Always from the server itself: nothing on the way may answer from a cache.
    std::unique_ptr<curl_slist, HeaderListFree> headers(
        curl->slist_append(nullptr, "Cache-Control: no-cache"), {curl});
    headers.reset(curl->slist_append(headers.release(), "Pragma: no-cache"));

    Body body{{}, probe.bodyLimit};
    CURL *handle = easy.get();
    curl->easy_setopt(handle, CURLOPT_URL, probe.url.c_str());
    curl->easy_setopt(handle, CURLOPT_USERAGENT, "Tamarel Update Check");
    curl->easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl->easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl->easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(probe.timeLimit.count()));
    curl->easy_setopt(handle, CURLOPT_BUFFERSIZE, 1024L);
    curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, Receive);
    curl->easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl->easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl->easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, Progress);
    curl->easy_setopt(handle, CURLOPT_XFERINFODATA, &slot);
    curl->easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl->easy_perform(handle);

    long status = 0;
    curl->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // No answer at all; an answer cut short is read as far as it came.
    if (status == 0)
        return {UpdateResult::Kind::CannotConnect, "error1"};
    if (status != 200)
        return {UpdateResult::Kind::BadStatus, "error2"};

    // The answer is text up to its first zero byte.
    std::string text = body.text.substr(0, body.text.find('\0'));
    std::size_t found = text.find("Version=");
    if (found == std::string::npos)
        return {UpdateResult::Kind::NoAnnouncement, ""};
    std::string announced = text.substr(found + 8, 7);
    if (announced == GetFileVersionText(probe.executable))
        return {UpdateResult::Kind::SameVersion, ""};
    return {UpdateResult::Kind::NewVersion, announced};
}

} // namespace

std::string NetworkLibrary()
{
    return BREVAND_CURL_LIBRARY;
}

UpdateProbe DefaultUpdateProbe()
{
    return {UpdateCheckUrl, ExecutablePath()};
}

void UpdateCheckWorker(const UpdateProbe &probe, UpdateResultSlot &slot)
{
    Running running(slot);
    if (slot.Cancelled())
        return;
    UpdateResult result = Probe(probe, slot);
    // An abandoned probe's answer is read by no one.
    if (!slot.Cancelled())
        slot.Set(std::move(result));
}

void StopUpdateProbes(std::chrono::milliseconds limit)
{
    RunningProbes::Get().Stop(limit);
}
