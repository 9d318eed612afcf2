#include "core/ConverterRunner.h"

#include <chrono>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

TEST(ConverterRunner, DrainsAFloodOfOutputOnBothStreams)
{
    TempFolder folder;
    std::string converter = folder / "library";
    // 16 MiB on each stream, far beyond what a pipe buffers, then a mark that it ended.
    MakeFakeConverter(converter, "head -c 16777216 /dev/zero\n"
                                 "head -c 16777216 /dev/zero >&2\n"
                                 "touch \"$HERE/finished\"");
    ConverterRunWorker({converter + "/convert", {}, converter, {}});
    EXPECT_TRUE(std::filesystem::exists(converter + "/finished"));
}

TEST(ConverterRunner, MissingConverterEndsAtOnce)
{
    TempFolder folder;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ConverterRunWorker({folder / "library/convert", {"a", "b"}, folder / "library", {}}),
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
    ConverterRunWorker({converter + "/convert", arguments, converter, {{"EXTRA", "1"}}});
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
        ConverterRunWorker(
            {converter + "/convert", {}, converter, {{"MAGICK_CONFIGURE_PATH", converter}}});
    }
    EXPECT_EQ(ReadFile(converter + "/env"), converter);
}
