#include "core/app/registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/platform/filedescriptor_posix.h"

namespace fs = std::filesystem;

namespace {

const char *RootName(HKEY root)
{
    return root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string FullPath(HKEY root, const std::string &keyPath)
{
    std::string_view path(keyPath);
    while (!path.empty() && path.front() == '\\')
        path.remove_prefix(1);
    while (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    std::string full = RootName(root);
    if (!path.empty())
        full += "\\" + std::string(path);
    return full;
}

std::string Quote(const char *text, const std::string &name)
{
    return std::string(text) + " '" + name + "'";
}

enum class Stored { Absent, Read, Unusable };

// The root's file as it is now: absent, read, or there but not to be understood.
Stored Load(const std::string &path, std::optional<RegFile> &file)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code error;
        bool exists = fs::exists(path, error);
        file = RegFile::Empty();
        return exists || error ? Stored::Unusable : Stored::Absent;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return Stored::Unusable;
    file = RegFile::Parse(text.str());
    return file ? Stored::Read : Stored::Unusable;
}

// Held while its descriptor is open.
class FileLock {
public:
    explicit FileLock(const std::string &path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_.Valid() && ::flock(fd_.Get(), LOCK_EX) != 0)
            fd_.Reset();
    }
    bool Held() const { return fd_.Valid(); }

private:
    FileDescriptor fd_;
};

bool WriteAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t count = ::write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// The store's own temporary files: a name no user chooses.
constexpr char kTemporaryInfix[] = ".brevand-new-";

// Writes the new text beside the file, then puts it in the file's place in one step,
// with the file's mode.
bool Replace(const std::string &path, const std::string &text)
{
    std::string temporary = path + kTemporaryInfix + "XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file.Valid())
        return false;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0)
        ::fchmod(file.Get(), existing.st_mode & 07777);
    bool written = WriteAll(file.Get(), text) && ::fsync(file.Get()) == 0;
    written = file.Reset() && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    FileDescriptor folder(
        ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid())
        ::fsync(folder.Get());
    return true;
}

// Under the lock no other writer is at work, so a temporary file of ours found beside
// the store was left by one that died mid-write.
void RemoveLeftovers(const std::string &path)
{
    const std::string prefix = fs::path(path).filename().string() + kTemporaryInfix;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(fs::path(path).parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix))
            fs::remove(entry.path(), error);
    }
}

// The file a write replaces: the store, or where a link in its place leads (a dotfile
// manager keeps the store in its own repository), so the link stays a link.
std::string WriteTarget(const std::string &store)
{
    fs::path path = store;
    std::error_code error;
    for (int hops = 0; hops < 40 && fs::is_symlink(path, error); ++hops) {
        fs::path target = fs::read_symlink(path, error);
        if (error)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return path.lexically_normal().string();
}

// False when the user may not change the store (another user's folder, a read-only
// medium), as a key that cannot be opened for writing; other troubles show on writing.
bool MayWrite(const std::string &target)
{
    auto refused = [](const std::string &path) {
        return ::access(path.c_str(), W_OK) != 0 &&
               (errno == EACCES || errno == EPERM || errno == EROFS);
    };
    if (::access(target.c_str(), F_OK) == 0)
        return !refused(target) && !refused(fs::path(target).parent_path().string());
    // A store yet to be made: the nearest folder that exists decides.
    fs::path folder = fs::path(target).parent_path();
    std::error_code error;
    while (!folder.empty() && folder != folder.root_path() && !fs::exists(folder, error))
        folder = folder.parent_path();
    return folder.empty() || !refused(folder.string());
}

} // namespace

TRegistry::TRegistry(HKEY root) : root_(root) {}

std::string TRegistry::StorePath(HKEY root)
{
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/') {
        folder = config;
    } else {
        // Without HOME, the home the system has for this user.
        const char *home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd *user = ::getpwuid(::getuid());
            home = user && user->pw_dir ? user->pw_dir : "";
        }
        folder = std::string(home) + "/.config";
    }
    return folder + "/Brevand/" + RootName(root) + ".reg";
}

bool TRegistry::OpenKeyReadOnly(const std::string &keyPath)
{
    CloseKey();
    std::optional<RegFile> file;
    if (Load(StorePath(root_), file) != Stored::Read || !file->HasKey(FullPath(root_, keyPath)))
        return false;
    key_ = FullPath(root_, keyPath);
    read_ = std::move(file);
    return true;
}

bool TRegistry::OpenKey(const std::string &keyPath, bool canCreate)
{
    CloseKey();
    const std::string target = WriteTarget(StorePath(root_));
    if (!MayWrite(target))
        return false;
    if (!canCreate && !OpenKeyReadOnly(keyPath))
        return false;
    if (!read_) {
        std::optional<RegFile> file;
        if (Load(StorePath(root_), file) == Stored::Read)
            read_ = std::move(file);
    }
    key_ = FullPath(root_, keyPath);
    target_ = target;
    writable_ = true;
    return true;
}

void TRegistry::CloseKey()
{
    key_.reset();
    read_.reset();
    target_.clear();
    writable_ = false;
}

bool TRegistry::ValueExists(const std::string &name) const
{
    return key_ && read_ && read_->Value(*key_, name);
}

std::int32_t TRegistry::ReadInteger(const std::string &name) const
{
    if (!key_ || !read_)
        throw ERegistryException(Quote("Failed to get data for", name));
    std::optional<RegData> data = read_->Value(*key_, name);
    if (!data)
        throw ERegistryException(Quote("Failed to get data for", name));
    if (data->type != REG_DWORD)
        throw ERegistryException(Quote("Invalid data type for", name));
    if (data->bytes.size() > 4)
        throw ERegistryException(Quote("Failed to get data for", name));
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < data->bytes.size(); ++i)
        value |= static_cast<std::uint32_t>(data->bytes[i]) << (8 * i);
    return static_cast<std::int32_t>(value);
}

void TRegistry::WriteInteger(const std::string &name, std::int32_t value)
{
    const std::string &path = target_;
    const ERegistryException failed(Quote("Failed to set data for", name));
    if (!key_ || !writable_)
        throw failed;
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (error)
        throw failed;
    FileLock lock(path + ".lock");
    if (!lock.Held())
        throw failed;
    RemoveLeftovers(path);
    // A file we cannot understand is left alone rather than replaced.
    std::optional<RegFile> file;
    if (Load(path, file) == Stored::Unusable)
        throw failed;
    file->SetDword(*key_, name, static_cast<std::uint32_t>(value));
    if (!Replace(path, file->Text()))
        throw failed;
    read_ = std::move(file);
}
