/*
 * Gives libjxl a memory manager that hands freed blocks out again by exact size, the last freed
 * first, and returns them to the system when the pool is destroyed.
 */
#include "core/image/PlanePool.h"

#include <cstdlib>
#include <cstring>

namespace {

// Each block starts with its size, in a header that keeps malloc's alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

} // namespace

// The manager carries this pool's address as its opaque pointer, so the pool must stay where it
// was built.
PlanePool::PlanePool() : manager_{this, &PlanePool::Allocate, &PlanePool::Free} {}

PlanePool::~PlanePool()
{
    for (auto &[size, blocks] : kept_)
        for (void *block : blocks)
            std::free(block);
}

void *PlanePool::Allocate(void *opaque, std::size_t size)
{
    auto &kept = static_cast<PlanePool *>(opaque)->kept_;
    void *block = nullptr;
    if (const auto found = kept.find(size); found != kept.end() && !found->second.empty()) {
        block = found->second.back();
        found->second.pop_back();
    } else {
        block = std::malloc(kHeader + size);
        if (!block)
            return nullptr;
        // Written once; a reused block still carries its size, which Free reads to find its list.
        std::memcpy(block, &size, sizeof size);
    }
    return static_cast<char *>(block) + kHeader;
}

void PlanePool::Free(void *opaque, void *address)
{
    if (!address)
        return;
    void *block = static_cast<char *>(address) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    auto &blocks = static_cast<PlanePool *>(opaque)->kept_[size];
    try {
        blocks.push_back(block);
    } catch (...) {
        std::free(block); // no room to keep it
    }
}
