#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "core/image/PixelImage.h"

// The converter's pixels of the rows converted last, by source, so that their compare
// view needs no second conversion; within a budget, the oldest let go first. A row whose
// pixels are gone is converted again when compared.
class KeptPixels {
public:
    explicit KeptPixels(std::uint64_t budget) : budget_(budget) {}

    void SetBudget(std::uint64_t bytes)
    {
        budget_ = bytes;
        Fit();
    }

    // The newest, in place of any kept of the same source; pixels larger than the whole
    // budget are not kept.
    void Keep(const std::string &source, std::shared_ptr<const PixelImage> pixels)
    {
        Drop(source);
        if (!pixels || BytesOf(*pixels) > budget_)
            return;
        bytes_ += BytesOf(*pixels);
        kept_.emplace_back(source, std::move(pixels));
        Fit();
    }

    std::shared_ptr<const PixelImage> Of(const std::string &source) const
    {
        for (const auto &[kept, pixels] : kept_)
            if (kept == source)
                return pixels;
        return nullptr;
    }

    void Drop(const std::string &source)
    {
        for (auto kept = kept_.begin(); kept != kept_.end(); ++kept)
            if (kept->first == source) {
                bytes_ -= BytesOf(*kept->second);
                kept_.erase(kept);
                return;
            }
    }

    void Clear()
    {
        kept_.clear();
        bytes_ = 0;
    }

    std::uint64_t Bytes() const { return bytes_; }

private:
    static std::uint64_t BytesOf(const PixelImage &pixels) { return pixels.samples.size(); }

    void Fit()
    {
        while (bytes_ > budget_ && !kept_.empty()) {
            bytes_ -= BytesOf(*kept_.front().second);
            kept_.pop_front();
        }
    }

    std::deque<std::pair<std::string, std::shared_ptr<const PixelImage>>> kept_; // oldest first
    std::uint64_t bytes_ = 0;
    std::uint64_t budget_;
};
