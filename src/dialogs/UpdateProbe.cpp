/*
 * Asks a web address which version is on offer and compares the answer with the version of an
 * executable. UpdateCheckWorker calls Probe, which fetches the text through libcurl into a Body,
 * with Receive holding it to the limit, and puts the outcome in the caller's slot. The tests run
 * in order: no answer, a status other than 200, no announcement, the same version, and last a new
 * one.
 */
#include "UpdateProbe.h"

#include "lib/WebAddresses.h"
#include "lib/uFunctions.h"
#include "platform/files_posix.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace {

struct Body {
    std::string text;
    std::size_t limit;
};

std::size_t Receive(char *data, std::size_t size, std::size_t count, void *context)
{
    auto *body = static_cast<Body *>(context);
    std::size_t length = size * count;
    // The text never grows past the limit, so this cannot go below zero. With a limit of 100 and
    // 90 held, 20 offered bytes find room for 10: those are kept and 0 is returned.
    std::size_t room = body->limit - body->text.size();
    body->text.append(data, std::min(length, room));
    // Returning less than was offered ends the transfer.
    return length <= room ? length : 0;
}

void InitialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

UpdateResult Probe(const UpdateProbe &probe)
{
    InitialiseCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return {UpdateResult::Kind::CannotConnect, "error1"};

    // Always from the server itself: nothing on the way may answer from a cache.
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(
        curl_slist_append(nullptr, "Cache-Control: no-cache"));
    // Released first, because the append returns the head of the same list: with get() here, reset
    // would free the list it then holds.
    headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));

    Body body{{}, probe.bodyLimit};
    CURL *handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, probe.url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Tamarel Update Check");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    // A redirect is not followed, so its 3xx status ends as BadStatus.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which matters when the transfer runs
    // beside other threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(probe.timeLimit.count()));
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, 1024L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(handle);

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // No answer at all; an answer cut short is read as far as it came.
    if (status == 0)
        return {UpdateResult::Kind::CannotConnect, "error1"};
    if (std::to_string(status) != "200")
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

UpdateProbe DefaultUpdateProbe()
{
    return {UpdateCheckUrl, ExecutablePath()};
}

void UpdateCheckWorker(const UpdateProbe &probe, UpdateResultSlot &slot)
{
    slot.Set(Probe(probe));
}
