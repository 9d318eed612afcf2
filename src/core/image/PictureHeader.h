#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A picture's size as its file's header gives it.
struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t Pixels() const { return std::uint64_t{width} * height; }
};

// The width and height in a PNG, JPEG, GIF or BMP file's header, told by its content
// rather than its name; none for another file, a header cut short or a zero size.
std::optional<PixelSize> ReadPixelSize(const std::string &path);
