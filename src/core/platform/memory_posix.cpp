#include "core/platform/memory.h"

#include <fstream>
#include <sstream>
#include <string>

#include <malloc.h>

void ReturnFreedMemory()
{
    // Once, at the first call. Left to itself glibc raises both thresholds after each
    // large free (up to 32 and 64 MB): a picture's buffers then land in the worker
    // threads' arenas, whose free tops malloc_trim never gives back. Fixed, a large
    // buffer is mapped on its own and unmapped as it is freed, and an arena's top
    // shrinks as soon as it is more than a little free.
    static const bool fixed = [] {
        constexpr int kMappedFrom = 1024 * 1024;
        constexpr int kKeptAtTop = 1024 * 1024;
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
