#include "core/image/ConverterRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

// For its life, what a converter leaves behind comes to this process when its parent
// ends, so that the test can reap it and see its group gone.
class AdoptOrphans {
public:
    AdoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AdoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    AdoptOrphans(const AdoptOrphans &) = delete;
    AdoptOrphans &operator=(const AdoptOrphans &) = delete;
};

// Whether no process of the group is left, once those that ended are reaped. A survivor
// that was not ended is waited for.
bool GroupGone(pid_t group)
{
    while (::waitpid(-group, nullptr, 0) > 0) {
    }
    return ::kill(-group, 0) != 0 && errno == ESRCH;
}

pid_t GroupOf(const std::string &converter)
{
    return static_cast<pid_t>(std::atol(ReadFile(converter + "/group").c_str()));
}

// The body of a fake converter that says its group in $HERE/group, for its own lines.
std::string SayingItsGroup(const std::string &body)
{
    return "export HERE\necho $$ > \"$HERE/group\"\n" + body;
}

} // namespace

TEST(ConverterRunner, DrainsAFloodOfOutputOnBothStreams)
{
    for (const bool outputApart : {false, true}) {
        TempFolder folder;
        std::string converter = folder / "library";
        // 16 MiB on each stream, far beyond what a pipe buffers, the streams in turn and
        // at once, then a mark that it ended and its last words.
        MakeFakeConverter(converter, "head -c 16777216 /dev/zero\n"
                                     "head -c 16777216 /dev/zero >&2\n"
                                     "head -c 8388608 /dev/zero & head -c 8388608 /dev/zero >&2\n"
                                     "wait; touch \"$HERE/finished\"; echo last words >&2");
        SpawnRequest request{converter + "/convert", {}, converter, {}};
        request.outputApart = outputApart;
        const ConverterRun run = RunConverter(request);
        EXPECT_EQ(run.outcome, ConverterOutcome::Succeeded);
        EXPECT_TRUE(std::filesystem::exists(converter + "/finished"));
        // The data whole and apart; of the messages only their end.
        EXPECT_EQ(run.output.size(), outputApart ? 25165824u : 0u);
        EXPECT_EQ(run.output.find_first_not_of('\0'), std::string::npos);
        EXPECT_EQ(run.messages.size(), kKeptMessageBytes);
        EXPECT_TRUE(run.messages.ends_with("last words\n"));
    }
}

TEST(ConverterRunner, MissingConverterEndsAtOnce)
{
    TempFolder folder;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        RunConverter({folder / "library/convert", {"a", "b"}, folder / "library", {}}).outcome,
        ConverterOutcome::NotStarted);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(ConverterRunner, PassesEachArgumentUnchangedWithoutAShell)
{
    TempFolder folder;
    std::string converter = folder / "library";
    MakeRecordingConverter(converter);
    const std::vector<std::string> arguments = {
        "a b", "$(touch pwned)", "*", "%d", "'\"", "&&", "", "-quality", "ünï 中文 😀", "\\"};
    RunConverter({converter + "/convert", arguments, converter, {{"EXTRA", "1"}}});
    EXPECT_EQ(RecordedArguments(converter), arguments);
    EXPECT_EQ(ReadFile(converter + "/cwd"), converter + "\n");
    EXPECT_FALSE(std::filesystem::exists(converter + "/pwned"));
}

TEST(ConverterRunner, SetsRequestedEnvironmentOverOurOwn)
{
    TempFolder folder;
    std::string converter = folder / "library";
    MakeFakeConverter(converter, "printf '%s' \"$MAGICK_CONFIGURE_PATH\" > \"$HERE/env\"");
    {
        ScopedEnvironment environment;
        environment.Set("MAGICK_CONFIGURE_PATH", "/elsewhere");
        RunConverter(
            {converter + "/convert", {}, converter, {{"MAGICK_CONFIGURE_PATH", converter}}});
    }
    EXPECT_EQ(ReadFile(converter + "/env"), converter);
}

TEST(ConverterRunner, StopEndsTheConverterAndAllItStartedAfterAGraceToCleanUp)
{
    // Each converter touches $HERE/ready once it is under way, and $HERE/finished should
    // it ever end by itself.
    const struct {
        const char *name;
        const char *body;
    } cases[] = {
        {"removes its temporary file on the signal",
         "trap 'rm -f \"$HERE/temporary\"; exit 1' TERM\n"
         "touch \"$HERE/temporary\" \"$HERE/ready\"\nsleep 20 & wait\ntouch \"$HERE/finished\""},
        {"ignores the signal",
         "trap '' TERM\ntouch \"$HERE/ready\"\nsleep 20\ntouch \"$HERE/finished\""},
        {"a wrapper whose converter holds the pipe",
         "sh -c 'touch \"$HERE/ready\"; sleep 20; touch \"$HERE/finished\"'"},
        {"a wrapper whose converter ignores the signal",
         "sh -c 'trap \"\" TERM; touch \"$HERE/ready\"; sleep 20; touch \"$HERE/finished\"'"},
    };
    for (const auto &row : cases) {
        AdoptOrphans adopt;
        TempFolder folder;
        std::string converter = folder / "library";
        MakeFakeConverter(converter, SayingItsGroup(row.body));
        ConverterStop stop;
        std::thread stopper([&] {
            WaitForFile(converter + "/ready", 20);
            stop.Stop();
        });
        SpawnRequest request{converter + "/convert", {}, converter, {}};
        request.outputApart = true;
        const ConverterRun run = RunConverter(request, &stop);
        stopper.join();
        EXPECT_NE(run.outcome, ConverterOutcome::Succeeded) << row.name;
        EXPECT_TRUE(GroupGone(GroupOf(converter))) << row.name;
        EXPECT_FALSE(std::filesystem::exists(converter + "/finished")) << row.name;
        EXPECT_FALSE(std::filesystem::exists(converter + "/temporary")) << row.name;
    }
}

TEST(ConverterRunner, EndsWithTheConverterThoughWhatItLeftBehindHoldsThePipe)
{
    AdoptOrphans adopt;
    TempFolder folder;
    std::string converter = folder / "library";
    MakeFakeConverter(converter, SayingItsGroup(std::string(kOnePixelConverter) +
                                                "(sleep 20; touch \"$HERE/finished\") &\nexit 0"));
    SpawnRequest request{converter + "/convert", {}, converter, {}};
    request.outputApart = true;
    const ConverterRun run = RunConverter(request);
    EXPECT_EQ(run.outcome, ConverterOutcome::Succeeded);
    EXPECT_EQ(run.output, std::string("P5\n1 1\n255\n\200"));
    EXPECT_TRUE(GroupGone(GroupOf(converter)));
    EXPECT_FALSE(std::filesystem::exists(converter + "/finished"));
}

TEST(ConverterRunner, OutputTooLargeToHoldStopsTheConverterAndKeepsTheHeader)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' allocator ends the program where new would throw";
#endif
    TempFolder folder;
    std::string converter = folder / "library";
    const std::string header = "P5\n100000 100000\n255\n";
    MakeFakeConverter(converter,
                      "printf 'P5\\n100000 100000\\n255\\n'\nexec head -c 10000000000 /dev/zero");
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t room = rlim_t(pages) * ::sysconf(_SC_PAGESIZE) + (rlim_t(256) << 20);
    // The run in a process of its own, with room for what this one has now and little more.
    const pid_t child = ::fork();
    if (child == 0) {
        // Never back into the test: what escapes the run ends this process.
        int code = 101;
        try {
            const rlimit limit{room, room};
            ::setrlimit(RLIMIT_AS, &limit);
            SpawnRequest request{converter + "/convert", {}, converter, {}};
            request.outputApart = true;
            const ConverterRun run = RunConverter(request);
            const bool headerKept = run.output.size() <= 64 && run.output.starts_with(header);
            code = headerKept ? static_cast<int>(run.outcome) : 100;
        } catch (...) {
        }
        ::_exit(code);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(ConverterOutcome::OutOfMemory));
}
