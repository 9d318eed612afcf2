#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include <jxl/memory_manager.h>

// Memory for one model's planes: each block freed is kept for the next of its size, so
// that trial after trial of the same picture reuses the pages of the one before instead
// of faulting in new ones. Everything it kept goes with the pool, which must outlive
// every plane made from it. Not shared between threads.
class PlanePool {
public:
    PlanePool();
    ~PlanePool();
    PlanePool(const PlanePool &) = delete;
    PlanePool &operator=(const PlanePool &) = delete;

    JxlMemoryManager *Manager() { return &manager_; }

private:
    static void *Allocate(void *opaque, std::size_t size);
    static void Free(void *opaque, void *address);

    JxlMemoryManager manager_;
    std::unordered_map<std::size_t, std::vector<void *>> kept_; // by size, headers first
};
