#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/image/PictureHeader.h"

class ConverterStop;

// What a batch's conversions may hold in memory at once, and how much each one holds.

// What one conversion of a picture of this many pixels holds at its height: the
// program's pixels and encoder, the converter, and the converter's temporary files
// (which are memory too where the runtime folder is in memory). A picture whose size is
// not known counts as a camera's photo.
std::uint64_t ConversionMemory(std::optional<std::uint64_t> pixels);
std::uint64_t ConversionMemoryOf(const std::string &path);

// The share of the memory available now that a batch may hold; without a figure from
// the system, no bound, and the jobs alone limit the batch.
std::uint64_t BatchMemoryBudget();

// Lets a batch's images start in their order, each once what it holds fits beside what
// the running ones hold, or at once when none runs (so that a picture larger than the
// whole budget still runs, alone).
class MemoryAdmission {
public:
    // costOf(i) is what the i-th image holds; asked once, when that image is next.
    MemoryAdmission(std::size_t count, std::uint64_t budget,
                    std::function<std::uint64_t(std::size_t)> costOf);

    struct Turn {
        std::size_t index = 0;
        std::uint64_t cost = 0; // held until Done; nothing when stopped
        bool stopped = false;   // a stop came first: the image is not to be converted
    };
    // The next image's turn, waiting for room; none once every image has had its turn.
    std::optional<Turn> Next(const ConverterStop &stop);
    // Calls begin once the images before this one have begun, so that a batch tells
    // them in its order; a stopped turn never begins, and none after it.
    void Begin(const Turn &turn, const std::function<void()> &begin);
    // The image's conversion has ended and what it held is free.
    void Done(const Turn &turn);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::size_t count_;
    const std::uint64_t budget_;
    const std::function<std::uint64_t(std::size_t)> costOf_;
    std::size_t next_ = 0;
    std::size_t begun_ = 0; // the turns whose begin has been called
    std::optional<std::uint64_t> nextCost_;
    std::uint64_t held_ = 0;
    std::size_t running_ = 0;
};
