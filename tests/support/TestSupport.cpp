/*
 * Gives the tests their surroundings: temporary folders, child programs whose output is captured,
 * real and fake converters, a local update server and readers for pictures and metadata. Most
 * helpers that run a program go through Capture, which reads all output before it waits for the
 * exit. Fake programs and the server report through files in a folder, and the tests read those
 * back with ReadFile, where a missing file counts as empty. Some objects undo their work when they
 * go, so they must outlive the code that relies on them.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include <linux/capability.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/app/registry.h"
#include "core/image/Conversion.h"
#include "core/image/ConverterArguments.h"
#include "core/image/ConverterRunner.h"
#include "core/image/OptimizeRun.h"
#include "core/platform/childprocess.h"

namespace fs = std::filesystem;

namespace {

// These two let a process pass over file permissions, as root does. Both numbers are below 32, so
// their bits lie in the first of the two data blocks.
constexpr unsigned kPassesPermissions = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// The calling thread's capabilities; capset changes only the calling thread's, and
// threads started later take them over.
bool Capabilities(__user_cap_data_struct (&data)[2])
{
    // Version 3 of this interface fills two data blocks, which is why the parameter is an array of
    // exactly two. The 0 stands for the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

void SetCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Records a failure without throwing or returning, so the destructor can come through here as
    // well.
    if (syscall(SYS_capset, &header, data) != 0)
        ADD_FAILURE() << "capset: " << std::strerror(errno);
}

} // namespace

PermissionsHold::PermissionsHold()
{
    __user_cap_data_struct data[2]{};
    if (!Capabilities(data))
        return;
    // Remembers only the bits that were set, so the destructor gives back no more than was taken.
    // For an ordinary user this is 0, and nothing is changed.
    effective_ = data[0].effective & kPassesPermissions;
    if (effective_ == 0)
        return;
    // Only the effective set loses the bits. The permitted set keeps them, and without that the
    // destructor could not raise them again.
    data[0].effective &= ~kPassesPermissions;
    SetCapabilities(data);
}

PermissionsHold::~PermissionsHold()
{
    // Reads the present state again instead of writing back an old copy, so other changes made
    // meanwhile survive. The object must end on the thread that made it, as capset reaches no
    // other.
    __user_cap_data_struct data[2]{};
    if (effective_ == 0 || !Capabilities(data))
        return;
    data[0].effective |= effective_;
    SetCapabilities(data);
}

TempFolder::TempFolder()
{
    // mkdtemp writes the name it chose over the six X, so it needs a string of our own that it can
    // change.
    std::string pattern = (fs::temp_directory_path() / "brevand-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // With an error code remove_all reports trouble there instead of throwing, which a destructor
    // must not do.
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
    // A directory is listed in no particular order, so the names are sorted to let tests compare
    // them with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::pair<int, std::string> Capture(const std::string &program,
                                    const std::vector<std::string> &arguments)
{
    ChildProcess child = ChildProcess::Start({program, arguments, {}, {}});
    if (!child.Started())
        return {-1, {}};
    std::string output;
    char piece[4096];
    // Reads to the end before waiting. A child that fills the pipe stops until someone reads it,
    // so waiting first could last for ever.
    while (std::size_t count = child.ReadOutput(piece, sizeof piece))
        output.append(piece, count);
    const ChildExit exit = child.Wait();
    // A child that did not exit by itself gives -1, the same as one that never started, but keeps
    // the output it had written.
    return {exit.kind == ChildExit::Kind::Exited ? exit.code : -1, output};
}

bool RunRealConverter(const std::vector<std::string> &arguments)
{
    return Capture(BREVAND_CONVERTER, arguments).first == 0;
}

std::string EditorsSrgbProfile()
{
    const TempFolder folder;
    // The ending .icc makes the converter write the picture's colour profile instead of its
    // pixels.
    if (!RunRealConverter(
            {"/usr/share/libjxl-testdata/jxl/flower/flower.png", folder / "editor.icc"}))
        return {};
    return ReadFile(folder / "editor.icc");
}

void MakeImage(const std::string &path, const std::vector<std::string> &drawing)
{
    std::vector<std::string> arguments = drawing;
    arguments.push_back(path);
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(RunRealConverter(arguments)) << path;
}

std::string WithOrientation(const std::string &jpeg, int orientation)
{
    // The length 0x22 = 34 counts itself (2), the Exif mark (6) and 26 bytes of TIFF data: header
    // 8, entry count 2, one entry 12 and the end mark 4. The text has zero bytes in it, so its
    // length of 28 is given. It is split after \x22 because the E of Exif would be read as another
    // hex digit.
    std::string exif = std::string("\xFF\xE1\x00\x22"
                                   "Exif\0\0"
                                   "MM\x00\x2A\x00\x00\x00\x08"
                                   "\x00\x01"
                                   "\x01\x12\x00\x03\x00\x00\x00\x01",
                                   28) +
                       std::string{'\0', static_cast<char>(orientation), '\0', '\0'} +
                       std::string(4, '\0');
    // The segment goes right behind the two bytes that open a JPEG.
    return jpeg.substr(0, 2) + exif + jpeg.substr(2);
}

std::string Identify(const std::string &path, const std::string &format)
{
    // identify reads patterns in names too; it looks through a link of a plain name.
    TempFolder probe;
    std::error_code error;
    // The target is made absolute because a relative one would be looked up from the probe folder.
    // If the link cannot be made, identify finds no picture there.
    fs::create_symlink(fs::absolute(path), probe.Path() / "probe", error);
    return Capture("/usr/bin/identify", {"-format", format, probe / "probe"}).second;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that could not be opened adds nothing, so the result is an empty string.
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
    // HERE is the script's own folder, so a body can leave its records there whatever the working
    // directory is.
    WriteFile(script, "#!/bin/sh\nHERE=$(dirname \"$0\")\n" + body + "\n");
    // A newly written file is not executable, so the script could not be started without this.
    fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

void MakeRecordingConverter(const std::string &folder)
{
    // Removes a trailing [0] from the first argument to get at the link itself. Each argument ends
    // in a zero byte, the one byte no argument can contain, so spaces and line breaks come through
    // whole.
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
    // Each zero byte closes one argument, so empty ones are kept: "a", zero, zero, "b", zero gives
    // a, an empty string and b.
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
    // A last look for a file that came during the final sleep. With 0 seconds it is the only look.
    return fs::exists(path);
}

bool OptimizeFiles(const std::string &input, const std::string &output,
                   const ConversionOptions &options, const std::string &converterFolder)
{
    return ConvertImage(input, output, options, converterFolder).Optimized();
}

UpdateServer::UpdateServer(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(),
                     {BREVAND_TEST_SOURCE "/support/update_server.py", "--log", folder_ / "log"});
    ChildProcess server = ChildProcess::Start({"/usr/bin/python3", arguments, {}, {}});
    if (!server.Started())
        throw std::runtime_error("update server did not start");
    std::string line;
    char c;
    // The server's first line is its port. Reading it byte by byte waits for the server to say so
    // and stops right at the line break.
    while (server.ReadOutput(&c, 1) == 1 && c != '\n')
        line += c;
    // The number is kept because the process outlives this local object, and the destructor needs
    // it to end the server.
    pid_ = static_cast<int>(server.Id());
    port_ = std::atoi(line.c_str());
    // atoi gives 0 for text that is no number, so an error message lands here and is passed on.
    if (port_ <= 0)
        throw std::runtime_error("update server said: " + line);
    // The pipe closes with the object; the server writes nothing more to it.
}

UpdateServer::~UpdateServer()
{
    ::kill(pid_, SIGKILL);
    // Waiting collects the ended process so that none is left behind as a zombie. It returns soon,
    // as SIGKILL cannot be caught or ignored.
    int status;
    ::waitpid(pid_, &status, 0);
}

std::string UpdateServer::Url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> UpdateServer::Requests() const
{
    std::vector<std::string> lines;
    std::istringstream log(ReadFile(folder_ / "log"));
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

int ClosedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which asks the system to pick a free one. getsockname then tells which it
    // was. The socket never listens, so a connection to that port is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

FakeOpener::FakeOpener()
{
    WriteFile(folder_ / "xdg-open",
              "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + (folder_ / "opened") + "\"\n");
    fs::permissions(folder_ / "xdg-open", fs::perms::owner_all);
    const char *path = std::getenv("PATH");
    // The fake's folder goes first so that its xdg-open is found before a real one. The old path
    // stays behind it for other programs.
    environment_.Set("PATH", folder_.Path().string() + ":" + (path ? path : ""));
}

std::vector<std::string> FakeOpener::Opened(std::size_t count) const
{
    std::vector<std::string> lines;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The opener runs in a process of its own, so its lines may come late. The file is read whole
    // each round, hence the clear. After five seconds the lines found so far are returned, even if
    // fewer than count.
    do {
        lines.clear();
        std::istringstream text(ReadFile(folder_ / "opened"));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        if (lines.size() >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return lines;
}

std::string ProgramPath()
{
    return BREVAND_TEST_BIN "/" BREVAND_TEST_PROGRAM;
}

void WriteStore(const std::string &text)
{
    const fs::path store = TRegistry::StorePath(HKEY_LOCAL_MACHINE);
    // The store's folder may not exist yet, and opening a file for writing does not create it.
    fs::create_directories(store.parent_path());
    WriteFile(store, text);
}

double ThreadCpuSeconds()
{
    // Counts only time this thread spent computing, so sleeping or waiting adds nothing. 2 s and
    // 500000000 ns give 2.5.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

ConvertedImage ConverterPixels(const std::string &source)
{
    // As a run asks for them, and takes them to sRGB where the converter does not.
    const OptimizeRun run(std::filesystem::absolute(source).string(),
                          RuntimeFolder() + "/pixels.jpg", {}, RealConverterFolder());
    if (!run.Ready())
        throw std::runtime_error("no run for " + source + ": " + run.Ready().Reason());
    ConverterRun converted = RunConverter(run.Request());
    // Only the output is moved away, so the converter's messages can still be used in the error
    // below.
    auto image = run.PixelsFrom(std::move(converted.output));
    if (!image)
        throw std::runtime_error("no pixels from the converter for " + source + ": " +
                                 converted.messages);
    return std::move(*image);
}

std::string Exiftool(const std::string &arguments, const std::string &path)
{
    // The arguments stand unquoted so that the shell splits them, while the path is quoted and
    // must hold no single quote itself. Error messages are captured along with the output.
    const std::string command = "exiftool -q -m " + arguments + " '" + path + "' 2>&1";
    std::string output;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char piece[4096];
        for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, pipe)) > 0;)
            output.append(piece, got);
        ::pclose(pipe);
    }
    return output;
}

Tags MetadataOf(const std::string &path)
{
    Tags tags;
    std::string text = Exiftool("-s -G1 -a", path);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        const auto close = line.find(']');
        // The first " : " ends the tag name, so a value that contains another one stays whole.
        const auto colon = line.find(" : ");
        if (line.empty() || line[0] != '[' || close == std::string::npos ||
            colon == std::string::npos)
            continue;
        const std::string group = line.substr(1, close - 1);
        // These groups describe the tool, the file on disk, the JPEG container or values worked
        // out from other tags, not metadata carried along with the picture.
        if (group == "ExifTool" || group == "System" || group == "File" || group == "JFIF" ||
            group == "Composite")
            continue;
        std::string tag = line.substr(close + 1, colon - close - 1);
        tag.erase(0, tag.find_first_not_of(' '));
        tag.erase(tag.find_last_not_of(' ') + 1);
        // The line "[IFD0]   Orientation   : Rotate 90 CW" is stored under "IFD0:Orientation".
        // When a tag is printed twice in one group, the later value replaces the earlier.
        tags[group + ":" + tag] = line.substr(colon + 3);
    }
    return tags;
}
