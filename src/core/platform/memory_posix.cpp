#include "core/platform/memory.h"

#include <fstream>
#include <sstream>
#include <string>

#include <malloc.h>
#include <unistd.h>

void ReturnFreedMemory()
{
    // Once, at the first call. Left to itself glibc raises both thresholds after each
    // large free, to 32 and 64 MB: an arena may then keep up to 64 MB free at its top,
    // and malloc_trim gives back no worker thread's arena's top. Fixed, a buffer from
    // 32 MB (a 12-megapixel picture) is mapped on its own and unmapped as it is freed,
    // and an arena's top shrinks once more than 2 MB of it is free. Measured on a batch
    // of photos, the work takes about the time it takes under glibc's own rule.
    static const bool fixed = [] {
        constexpr int kMappedFrom = 32 * 1024 * 1024;
        constexpr int kKeptAtTop = 2 * 1024 * 1024;
        return ::mallopt(M_MMAP_THRESHOLD, kMappedFrom) == 1 &&
               ::mallopt(M_TRIM_THRESHOLD, kKeptAtTop) == 1;
    }();
    static_cast<void>(fixed);
    // Every arena, the worker threads' too.
    ::malloc_trim(0);
}

std::optional<std::uint64_t> AvailableMemory()
{
    // "MemAvailable:   12345678 kB"; some lines have no unit, so it is read by line.
    std::ifstream meminfo("/proc/meminfo");
    for (std::string line; std::getline(meminfo, line);) {
        std::istringstream fields(line);
        std::string name, unit;
        std::uint64_t amount = 0;
        if (fields >> name >> amount >> unit && name == "MemAvailable:" && unit == "kB")
            return amount * 1024;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> PhysicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}
