// The libraries loaded while the program runs: once, and with the loader's own reason
// where one cannot be.
#include "core/platform/sharedlibrary.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

struct Zlib {
    const char *(*version)() = nullptr;
};

std::atomic<int> gBinds = 0;

Result<Zlib> BindZlib(const SharedLibrary &library)
{
    ++gBinds;
    Zlib zlib;
    if (!library.Load(zlib.version, "zlibVersion"))
        return Failed("it has no zlibVersion", Outcome::Missing);
    return zlib;
}

TEST(LoadedCalls, ALibraryIsLoadedOnceWhicheverThreadAsksFirst)
{
    const int before = gBinds;
    std::vector<std::thread> threads;
    std::atomic<int> loaded = 0;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            const Result<Zlib> &zlib = LoadedCalls<Zlib>("libz.so.1", BindZlib);
            if (zlib && std::string(zlib->version()).starts_with("1."))
                ++loaded;
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(loaded, 8);
    EXPECT_LE(gBinds - before, 1); // none where an earlier run of the test loaded it
}

// A file that is there but is no library, or no file at all, or a library without the
// calls: the loader's words, or the binder's, each time it is asked.
TEST(LoadedCalls, ALibraryThatCannotBeLoadedSaysWhy)
{
    TempFolder folder;
    const std::string notLibrary = folder / "not-a-library.so";
    WriteFile(notLibrary, std::string(200, '#') + " a text file that only has the name of one\n");
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {notLibrary, notLibrary + ": invalid ELF header"},
        {folder / "missing.so",
         folder / "missing.so" + ": cannot open shared object file: No such file or directory"},
        {"libm.so.6", "it has no zlibVersion"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        for (int time = 0; time < 2; ++time) {
            const Result<Zlib> &zlib = LoadedCalls<Zlib>(row.name, BindZlib);
            EXPECT_FALSE(zlib);
            EXPECT_EQ(zlib.Said(), Outcome::Missing);
            EXPECT_EQ(zlib.Reason(), row.reason);
        }
    }
}

} // namespace
