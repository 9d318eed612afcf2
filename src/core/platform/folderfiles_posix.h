#pragma once

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

// Removes the files in the folder open as folder, and empty folders in it, with no
// descriptor of its own: a run out of descriptors still cleans up, and a termination
// handler may call it (it makes system calls only).
inline void RemoveFilesInFolder(int folder)
{
    alignas(dirent64) char buffer[4096];
    // Removing while reading may make the reading skip names: read again until a pass
    // removes nothing.
    for (int pass = 0; pass < 64; ++pass) {
        ::lseek(folder, 0, SEEK_SET);
        bool removed = false;
        ssize_t got;
        while ((got = ::getdents64(folder, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
                at += entry->d_reclen;
                const char *name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                    continue;
                if (::unlinkat(folder, name, 0) == 0 ||
                    (errno == EISDIR && ::unlinkat(folder, name, AT_REMOVEDIR) == 0))
                    removed = true;
            }
        }
        if (!removed)
            return;
    }
}
