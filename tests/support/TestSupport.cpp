#include "TestSupport.h"

#include "main/ConverterRunner.h"
#include "main/OptimizeRun.h"
#include "platform/childprocess_posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <stdlib.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "brevand-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Entries() const
{
    return TempFolderEntries(path_);
}

std::vector<std::string> TempFolderEntries(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::pair<int, std::string> Capture(const std::string &program,
                                    const std::vector<std::string> &arguments)
{
    ChildProcess child = ChildProcess::Start({program, arguments, {}, {}});
    if (!child.Started())
        return {-1, {}};
    std::string output;
    char piece[4096];
    while (std::size_t count = child.ReadOutput(piece, sizeof piece))
        output.append(piece, count);
    int status = child.Wait();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

} // namespace

bool RunRealConverter(const std::vector<std::string> &arguments)
{
    return Capture(BREVAND_CONVERTER, arguments).first == 0;
}

void MakeImage(const std::string &path, const std::vector<std::string> &drawing)
{
    std::vector<std::string> arguments = drawing;
    arguments.push_back(path);
    ASSERT_TRUE(RunRealConverter(arguments)) << path;
}

std::string Identify(const std::string &path, const std::string &format)
{
    // identify reads patterns in names too; it looks through a link of a plain name.
    TempFolder probe;
    std::error_code error;
    fs::create_symlink(fs::absolute(path), probe.Path() / "probe", error);
    return Capture("/usr/bin/identify", {"-format", format, probe / "probe"}).second;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void MakeFakeConverter(const std::string &folder, const std::string &body)
{
    fs::create_directories(folder);
    std::string script = folder + "/convert";
    WriteFile(script, "#!/bin/sh\nHERE=$(dirname \"$0\")\n" + body + "\n");
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

void MakeRecordingConverter(const std::string &folder)
{
    MakeFakeConverter(folder,
                      "pwd > \"$HERE/cwd\"\n"
                      "readlink \"${1%\\[0\\]}\" > \"$HERE/source-link\"\n"
                      "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$HERE/arguments\"");
}

std::vector<std::string> RecordedArguments(const std::string &folder)
{
    std::string text = ReadFile(folder + "/arguments");
    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(text.substr(start, end - start));
    return arguments;
}

std::string RealConverterFolder()
{
    return BREVAND_LIBRARY_DIR;
}

bool WaitForFile(const std::string &path, double seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fs::exists(path);
}

bool OptimizeFiles(const std::string &input, const std::string &output,
                   const ConversionOptions &options, const std::string &converterFolder)
{
    OptimizeRun run(input, output, options, converterFolder);
    return run.Ready() && ConverterRunWorker(run.Request()) == ConverterOutcome::Ended &&
           run.Complete();
}
