#include "core/platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "core/platform/filedescriptor_posix.h"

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

} // namespace

struct PrivateFolder::Hold {
    FileDescriptor folder;
};

PrivateFolder::PrivateFolder(const std::string &parent, const std::string &prefix)
{
    std::string base = parent;
    if (!base.empty() && base.back() != '/')
        base += '/';
    // Made under a name no sweep looks at, and given its own name only once held, so no
    // other run ever takes it for abandoned.
    std::string pattern = base + prefix + "new-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = std::strerror(errno);
        return;
    }
    FileDescriptor held = HoldFolder(pattern, true);
    const std::string name = base + prefix + pattern.substr(pattern.size() - 6);
    if (!held.Valid() ||
        ::renameat2(AT_FDCWD, pattern.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) != 0) {
        error_ = std::strerror(errno);
        ::rmdir(pattern.c_str());
        return;
    }
    path_ = name;
    hold_ = std::make_unique<Hold>(Hold{std::move(held)});
}

PrivateFolder::~PrivateFolder()
{
    if (!Made())
        return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void RemoveAbandonedFolders(const std::string &parent, const std::string &prefix)
{
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix) ||
            !entry.is_directory(error) || entry.is_symlink(error))
            continue;
        // Held while we remove it, so a run that finds it at the same time leaves it be.
        FileDescriptor held = HoldFolder(entry.path().string(), false);
        if (held.Valid())
            fs::remove_all(entry.path(), error);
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
