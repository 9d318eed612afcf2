#include "core/app/UpdateProbe.h"

#include <thread>

#include <gtest/gtest.h>

#include "core/uFunctions.h"
#include "support/TestSupport.h"

using Kind = UpdateResult::Kind;

namespace {

UpdateResult Probe(const std::string &url, const std::string &executable = ProgramPath())
{
    UpdateResultSlot slot;
    UpdateCheckWorker({url, executable}, slot);
    return slot.Get();
}

// The body a server sends, and the kind and text the worker must make of it.
struct BodyCase {
    const char *body;
    Kind kind;
    const char *text;
};

} // namespace

TEST(UpdateProbe, AnnouncedVersionIsComparedWithOurOwn)
{
    const BodyCase cases[] = {
        {"Version=1.0.0.1", Kind::NewVersion, "1.0.0.1"},
        {"Version=1.0.0.0", Kind::SameVersion, ""},
        {"Version=0.9.0.0", Kind::NewVersion, "0.9.0.0"},
        {"Version=1.0.10.0", Kind::NewVersion, "1.0.10."},
        {"Version=2.1", Kind::NewVersion, "2.1"},
        {"Nothing to see here", Kind::NoAnnouncement, ""},
        {"", Kind::NoAnnouncement, ""},
        {"version=1.0.0.1", Kind::NoAnnouncement, ""},
        {"Product=Brevand\\nVersion=1.0.0.1\\nNotes=...", Kind::NewVersion, "1.0.0.1"},
        // The answer ends at its first zero byte.
        {"Hello\\x00Version=1.0.0.1", Kind::NoAnnouncement, ""},
    };
    for (const auto &c : cases) {
        UpdateServer server({"--body", c.body});
        UpdateResult result = Probe(server.Url());
        EXPECT_EQ(result.kind, c.kind) << c.body;
        EXPECT_EQ(result.text, c.text) << c.body;
    }
}

TEST(UpdateProbe, AnswerInSeveralPiecesIsReadWhole)
{
    // The announcement comes after 3000 spaces, so a worker that looked only at the start of the
    // answer would miss it.
    UpdateServer server({"--body", std::string(3000, ' ') + "Version=1.0.0.1", "--pieces", "7"});
    UpdateResult result = Probe(server.Url());
    EXPECT_EQ(result.kind, Kind::NewVersion);
    EXPECT_EQ(result.text, "1.0.0.1");
}

TEST(UpdateProbe, StatusOtherThan200IsError2AndRedirectsAreNotFollowed)
{
    for (const char *status : {"302", "301", "404", "500"}) {
        // The redirect target announces another version and keeps its own log, so an empty log
        // proves that it was never asked. The first server's body is a valid announcement as well,
        // which shows that the status outranks the body.
        UpdateServer target({"--body", "Version=9.9.9.9"});
        UpdateServer server({"--status", status, "--location", target.Url("/elsewhere"), "--body",
                             "Version=1.0.0.1"});
        UpdateResult result = Probe(server.Url());
        EXPECT_EQ(result.kind, Kind::BadStatus) << status;
        EXPECT_EQ(result.text, "error2") << status;
        EXPECT_TRUE(target.Requests().empty()) << status;
    }
}

TEST(UpdateProbe, NoServerIsError1)
{
    UpdateResult result = Probe("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/check");
    EXPECT_EQ(result.kind, Kind::CannotConnect);
    EXPECT_EQ(result.text, "error1");
}

// The windows say no connection either way; the reason tells the library apart.
TEST(UpdateProbe, ANetworkLibraryThatCannotBeLoadedSaysWhy)
{
    TempFolder folder;
    const std::string library = folder / "libcurl.so.4";
    // The file is longer than an ELF header; for a shorter one the loader would complain of the
    // length instead.
    WriteFile(library, std::string(200, '#') + " not a library\n");
    UpdateServer server({"--body", "Version=9.9.9.9"});
    UpdateProbe probe{server.Url(), ProgramPath()};
    probe.networkLibrary = library;
    UpdateResultSlot slot;
    UpdateCheckWorker(probe, slot);
    const UpdateResult result = slot.Get();
    EXPECT_EQ(result.kind, Kind::NoNetworkLibrary);
    EXPECT_EQ(result.text, "error1");
    EXPECT_EQ(result.reason, library + ": invalid ELF header");
    // The server was up, so an empty log shows that the worker gave up before any connection.
    EXPECT_TRUE(server.Requests().empty());
    // The real one loads, and its probes have no reason to give.
    EXPECT_EQ(Probe(server.Url()).reason, "");
}

TEST(UpdateProbe, ServerSeesTheAgentAndAskForAFreshAnswer)
{
    UpdateServer server({"--body", "Version=1.0.0.0"});
    Probe(server.Url());
    // Comparing the whole list also checks that one probe makes exactly one request.
    EXPECT_EQ(server.Requests(),
              std::vector<std::string>{
                  "/check-updates/brevand\tTamarel Update Check\tno-cache\tno-cache"});
}

TEST(UpdateProbe, ServerThatNeverStopsSendingCannotHoldTheWorker)
{
    // Fast: the amount read is bounded.
    UpdateServer flood({"--body", "Version=1.0.0.1", "--forever"});
    UpdateResult result = Probe(flood.Url());
    EXPECT_EQ(result.text, "1.0.0.1");

    // Slow: the time is bounded.
    UpdateServer trickle({"--body", "Version=1.0.0.1", "--trickle"});
    UpdateResultSlot slot;
    UpdateProbe probe{trickle.Url(), ProgramPath(), std::chrono::milliseconds(1500)};
    // The clock starts after the server is up, so its start does not count. The probe's limit is
    // 1.5 seconds, and the 10 allowed leave room for a slow machine.
    auto start = std::chrono::steady_clock::now();
    UpdateCheckWorker(probe, slot);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // What arrived before the time ran out is still read for a version.
    EXPECT_EQ(slot.Get().text, "1.0.0.1");
}

TEST(UpdateProbe, ExecutableWithoutVersionDiffersFromEveryAnnouncement)
{
    UpdateServer server({"--body", "Version=1.0.0.0"});
    UpdateResult result = Probe(server.Url(), "/bin/true");
    // The same announcement gives SameVersion when the test program is the executable.
    EXPECT_EQ(result.kind, Kind::NewVersion);
    EXPECT_EQ(result.text, "1.0.0.0");
}

TEST(FileVersion, ReadFromTheExecutableItself)
{
    TempFolder folder;
    WriteFile(folder / "text.exe", "not a program");
    EXPECT_EQ(GetFileVersionText(ProgramPath()), "1.0.0.0");
    // A single space stands for no version, whether the file is a program without one, plain text
    // or missing.
    EXPECT_EQ(GetFileVersionText("/bin/true"), " ");
    EXPECT_EQ(GetFileVersionText(folder / "text.exe"), " ");
    EXPECT_EQ(GetFileVersionText(folder / "missing"), " ");
}
