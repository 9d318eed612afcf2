#include "core/platform/files.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "core/platform/filedescriptor_posix.h"
#include "core/platform/folderfiles_posix.h"

namespace fs = std::filesystem;

std::string ExecutablePath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length))
                      : std::string();
}

std::string ExecutableFolder()
{
    std::string path = ExecutablePath();
    return path.substr(0, path.rfind('/') + 1);
}

std::string RuntimeFolder()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    if (runtime && runtime[0] == '/' && fs::is_directory(runtime, error))
        return runtime;
    fs::path temporary = fs::temp_directory_path(error);
    return error ? std::string("/tmp") : temporary.string();
}

namespace {

// A folder is held by a lock on the folder itself, which ends with the process that
// holds it however that process ends.
FileDescriptor HoldFolder(const std::string &path, bool wait)
{
    FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (folder.Valid() && ::flock(folder.Get(), LOCK_EX | (wait ? 0 : LOCK_NB)) != 0)
        folder.Reset();
    return folder;
}

// Written into every private folder as soon as it is held: a sweep removes only a
// folder that carries it, so a user's folder of a similar name is never touched.
constexpr char kMarkerName[] = ".brevand-run";
constexpr std::string_view kMarkerText =
    "A private folder of a Brevand run; it goes with the run.\n";
// What a run puts in its folders: the marker, the file being written (of any output
// format), the source's link or copy, and the converter's temporary files.
bool MadeByARun(std::string_view name)
{
    return name == kMarkerName || name == "output.jpg" || name == "output.png" ||
           name == "output.webp" || name == "output.avif" || name == "source" ||
           name.starts_with("source.") || name.starts_with("magick-");
}

// A folder made but not yet held may belong to a run that is just starting: left alone
// until it is this old.
constexpr auto kUnheldFolderAge = std::chrono::minutes(1);

bool HasMarker(int folder)
{
    FileDescriptor marker(::openat(folder, kMarkerName, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat about {};
    if (!marker.Valid() || ::fstat(marker.Get(), &about) != 0 || !S_ISREG(about.st_mode) ||
        about.st_uid != ::geteuid() || about.st_size != static_cast<off_t>(kMarkerText.size()))
        return false;
    char text[128];
    const ssize_t got = ::read(marker.Get(), text, sizeof text);
    return got >= 0 && std::string_view(text, static_cast<std::size_t>(got)) == kMarkerText;
}

// What an abandoned run's folder holds: whether its marker, and whether nothing but
// what runs make (files only).
struct FolderContents {
    bool marker = false;
    bool empty = true;
    bool onlyARunsFiles = true;
};

FolderContents ContentsOf(int folder)
{
    FolderContents contents;
    FileDescriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR *entries = listing.Valid() ? ::fdopendir(listing.Get()) : nullptr;
    if (entries == nullptr) {
        contents.onlyARunsFiles = false;
        return contents;
    }
    listing.Release();
    while (const dirent *entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        contents.empty = false;
        struct stat about {};
        if (!MadeByARun(name) ||
            ::fstatat(folder, entry->d_name, &about, AT_SYMLINK_NOFOLLOW) != 0 ||
            !(S_ISREG(about.st_mode) || S_ISLNK(about.st_mode)))
            contents.onlyARunsFiles = false;
    }
    ::closedir(entries);
    contents.marker = HasMarker(folder);
    return contents;
}

// Removes a held private folder with what it holds.
void RemoveHeldFolder(const std::string &path, const FileDescriptor &held)
{
    // Never more: whatever else is there now is not the run's.
    RemoveFilesInFolder(held.Get());
    ::rmdir(path.c_str());
}

} // namespace

struct PrivateFolder::Hold {
    FileDescriptor folder;
};

PrivateFolder::PrivateFolder(const std::string &parent, const std::string &prefix)
{
    std::string base = parent;
    if (!base.empty() && base.back() != '/')
        base += '/';
    // Made under a name of its own, held and marked, and given its name only then, so no
    // other run ever takes it for abandoned.
    std::string pattern = base + prefix + "new-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = std::strerror(errno);
        return;
    }
    FileDescriptor held = HoldFolder(pattern, true);
    const std::string name = base + prefix + pattern.substr(pattern.size() - 6);
    int error = held.Valid() ? 0 : errno;
    if (error == 0) {
        FileDescriptor marker(::openat(held.Get(), kMarkerName,
                                       O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!marker.Valid()) {
            error = errno;
        } else {
            const ssize_t written = ::write(marker.Get(), kMarkerText.data(), kMarkerText.size());
            if (written != static_cast<ssize_t>(kMarkerText.size()))
                error = written < 0 ? errno : ENOSPC;
            if (!marker.Reset() && error == 0)
                error = errno;
        }
    }
    if (error == 0 &&
        ::renameat2(AT_FDCWD, pattern.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0)
        error = errno;
    if (error != 0) {
        error_ = std::strerror(error);
        if (held.Valid())
            RemoveFilesInFolder(held.Get());
        ::rmdir(pattern.c_str());
        return;
    }
    path_ = name;
    hold_ = std::make_unique<Hold>(Hold{std::move(held)});
}

PrivateFolder::~PrivateFolder()
{
    if (Made())
        RemoveHeldFolder(path_, hold_->folder);
}

HeldFile::HeldFile(const std::string &path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat about {};
    if (!file.Valid() || ::fstat(file.Get(), &about) != 0) {
        missing_ = errno == ENOENT;
        error_ = std::strerror(errno);
        return;
    }
    if (!S_ISREG(about.st_mode)) {
        error_ = "not a regular file";
        return;
    }
    // Reads wait for data as usual from here on.
    ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    fd_ = file.Release();
    const std::string byDescriptor =
        "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_);
    stablePath_ = ::access(byDescriptor.c_str(), R_OK) == 0 ? byDescriptor : path;
}

HeldFile::~HeldFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

PlacedFile PlaceFileWithoutReplacing(const std::string &from, const std::vector<std::string> &names)
{
    for (const std::string &name : names) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
            return {name, 0};
        int error = errno;
        // A file system that cannot rename so: a second name for the file, which fails
        // where the name is taken, then the first name goes.
        if (error == EINVAL || error == ENOSYS) {
            if (::link(from.c_str(), name.c_str()) == 0) {
                ::unlink(from.c_str());
                return {name, 0};
            }
            error = errno;
        }
        if (error != EEXIST)
            return {{}, error};
    }
    return {{}, EEXIST};
}

void RemoveAbandonedFolders(const std::string &parent, const std::string &prefix)
{
    std::error_code error;
    const std::string unheld = prefix + "new-";
    for (const auto &entry : fs::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        const bool named = name.size() == prefix.size() + 6 && name.starts_with(prefix);
        const bool unnamed = name.size() == unheld.size() + 6 && name.starts_with(unheld);
        if (!named && !unnamed)
            continue;
        const std::string path = entry.path().string();
        // Held while we look and remove, so a run that finds it at the same time leaves
        // it be; only ours, and only what a run made.
        FileDescriptor held = HoldFolder(path, false);
        struct stat about {};
        if (!held.Valid() || ::fstat(held.Get(), &about) != 0 || about.st_uid != ::geteuid())
            continue;
        const FolderContents contents = ContentsOf(held.Get());
        if (!contents.onlyARunsFiles)
            continue;
        if (!contents.marker) {
            // Made by a run that died before it could mark it, or one just starting.
            const auto age = std::chrono::system_clock::now() -
                             std::chrono::system_clock::from_time_t(about.st_mtime);
            if (unnamed && contents.empty && age > kUnheldFolderAge)
                ::rmdir(path.c_str());
            continue;
        }
        RemoveHeldFolder(path, held);
    }
}

std::string WriteNewFile(const std::string &path, std::string_view data)
{
    FileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!file.Valid())
        return std::strerror(errno);
    int error = 0;
    while (!data.empty() && error == 0) {
        const ssize_t written = ::write(file.Get(), data.data(), data.size());
        if (written > 0)
            data.remove_prefix(static_cast<std::size_t>(written));
        else if (written == 0 || errno != EINTR)
            error = written == 0 ? EIO : errno;
    }
    // A full disk may show only when the data reaches it, or when the file is closed.
    if (error == 0 && ::fsync(file.Get()) != 0)
        error = errno;
    if (!file.Reset() && error == 0)
        error = errno;
    if (error == 0)
        return {};
    ::unlink(path.c_str());
    return std::strerror(error);
}

bool SetFileNote(const std::string &path, const std::string &name, const std::string &value)
{
    return ::lsetxattr(path.c_str(), ("user." + name).c_str(), value.data(), value.size(), 0) == 0;
}

std::optional<std::string> FileNote(const std::string &path, const std::string &name)
{
    char value[4096];
    const ssize_t size = ::lgetxattr(path.c_str(), ("user." + name).c_str(), value, sizeof value);
    if (size < 0)
        return std::nullopt;
    return std::string(value, static_cast<std::size_t>(size));
}

bool StandardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}
