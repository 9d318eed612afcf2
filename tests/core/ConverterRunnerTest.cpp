#include "core/image/ConverterRunner.h"

#include <chrono>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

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
