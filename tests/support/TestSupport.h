#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/image/ConversionOptions.h"
#include "core/image/PixelImage.h"

// A folder of the test's own, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &Path() const { return path_; }
    std::string operator/(const std::string &name) const { return (path_ / name).string(); }

    // Names in the folder, sorted, without "." and "..".
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path path_;
};

// For its life, a folder's permissions hold for this thread and the threads it starts,
// even as root: root's two capabilities that pass them by are out of effect.
class PermissionsHold {
public:
    PermissionsHold();
    ~PermissionsHold();
    PermissionsHold(const PermissionsHold &) = delete;
    PermissionsHold &operator=(const PermissionsHold &) = delete;

private:
    unsigned effective_ = 0;
};

// Runs Debian's converter with these arguments; true when it exits with 0.
bool RunRealConverter(const std::vector<std::string> &arguments);

// The profile of sRGB's own that an editor (GIMP) writes into its sRGB photos, of a few
// hundred bytes, taken from Debian's flower photo; empty where it cannot be.
std::string EditorsSrgbProfile();

// Runs a program: its exit status (-1 when it did not start or did not exit) and what it
// wrote to its standard output.
std::pair<int, std::string> Capture(const std::string &program,
                                    const std::vector<std::string> &arguments);

// Makes an image with the real converter from its own drawing arguments, such as
// {"-size", "64x48", "gradient:red-blue"}.
void MakeImage(const std::string &path, const std::vector<std::string> &drawing);

// What the real converter's identify says of a file for a format string such as "%m %w".
std::string Identify(const std::string &path, const std::string &format);

// The JPEG with an EXIF block holding only an orientation, put right after its start: a
// phone's photo as the camera held it.
std::string WithOrientation(const std::string &jpeg, int orientation);

// The pixels the real converter hands back for a source, as a conversion gets them.
ConvertedImage ConverterPixels(const std::string &source);

std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &text);

// A converter folder holding a shell script named "convert" with the given body.
// The script sees its own folder as $HERE.
void MakeFakeConverter(const std::string &folder, const std::string &body);

// Shell lines for a fake converter: wait until the test creates $HERE/go, at most 20 s,
// so that a converter the program gave up on never outlives the test for long.
inline constexpr char kWaitForGo[] =
    "i=0; while [ ! -e \"$HERE/go\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n";

// Shell lines for a fake converter that hands back one gray pixel, as the real one hands
// back its pixels.
inline constexpr char kOnePixelConverter[] = "printf 'P5\\n1 1\\n255\\n\\200'\n";

// A fake converter that records its arguments (NUL-separated) in $HERE/arguments and
// its working directory in $HERE/cwd, then ends without writing anything.
void MakeRecordingConverter(const std::string &folder);
std::vector<std::string> RecordedArguments(const std::string &folder);

// A converter folder like the program's: Debian's converter and the program's policy.
std::string RealConverterFolder();

// Waits up to the given seconds for a file to appear.
bool WaitForFile(const std::string &path, double seconds);

// What one press of "Optimize" does once the fields passed their checks, without a
// window: true when this run wrote the output.
bool OptimizeFiles(const std::string &input, const std::string &output,
                   const ConversionOptions &options = {},
                   const std::string &converterFolder = RealConverterFolder());

// Names in a folder, sorted.
std::vector<std::string> TempFolderEntries(const std::string &folder);

// The update server's stand-in, started for one test and stopped with the object.
class UpdateServer {
public:
    // Arguments as update_server.py takes them: "--body", "Version=1.0.0.1", ...
    explicit UpdateServer(std::vector<std::string> arguments = {});
    ~UpdateServer();
    UpdateServer(const UpdateServer &) = delete;
    UpdateServer &operator=(const UpdateServer &) = delete;

    std::string Url(const std::string &path = "/check-updates/brevand") const;
    // One line a request: path, User-Agent, Cache-Control and Pragma, tab-separated.
    std::vector<std::string> Requests() const;

private:
    TempFolder folder_;
    int pid_ = -1;
    int port_ = 0;
};

// Puts variables in place for one test and restores them afterwards.
class ScopedEnvironment {
public:
    void Set(const char *name, const std::optional<std::string> &value)
    {
        const char *old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Apply(name, value);
    }
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            Apply(it->first.c_str(), it->second);
    }

private:
    static void Apply(const char *name, const std::optional<std::string> &value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort();

// An "xdg-open" of the test's own, first in PATH while the object lives, that records
// each address it is given.
class FakeOpener {
public:
    FakeOpener();
    FakeOpener(const FakeOpener &) = delete;
    FakeOpener &operator=(const FakeOpener &) = delete;
    // Waits up to a few seconds for count addresses.
    std::vector<std::string> Opened(std::size_t count) const;

private:
    TempFolder folder_;
    ScopedEnvironment environment_;
};

// The built program, which carries the file version.
std::string ProgramPath();

// Puts this text in the settings store's place, as a user or another program would.
void WriteStore(const std::string &text);

// CPU time the calling thread has used.
double ThreadCpuSeconds();

// Runs exiftool, the tool people check details with, with these arguments on a file; its
// lines of output.
std::string Exiftool(const std::string &arguments, const std::string &path);

// A file's metadata as exiftool reads it, "Group:Tag" to value, without what any file has
// (its name, dates on disk, the JPEG's own header).
using Tags = std::map<std::string, std::string>;
Tags MetadataOf(const std::string &path);
