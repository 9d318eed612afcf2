#include <climits>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "core/platform/filedescriptor_posix.h"
#include "core/platform/files.h"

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

std::optional<std::string> MakePrivateFolder(const std::string &parent, const std::string &prefix)
{
    std::string pattern = parent;
    if (!pattern.empty() && pattern.back() != '/')
        pattern += '/';
    pattern += prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return std::nullopt;
    return pattern;
}

void FlushFile(const std::string &path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Valid())
        ::fsync(file.Get());
}
