#pragma once

#include <cstdint>
#include <optional>

// Gives the system back the memory that was freed but is still held by the allocator,
// as after a large picture is let go: the program's size drops back. The first call
// also sets the allocator to give large blocks back as they are freed, so each program
// calls it as it starts.
void ReturnFreedMemory();

// The memory the system can give without swapping (Linux's MemAvailable), in bytes;
// none when it does not say.
std::optional<std::uint64_t> AvailableMemory();

// The machine's physical memory, in bytes; none when the system does not say.
std::optional<std::uint64_t> PhysicalMemory();
