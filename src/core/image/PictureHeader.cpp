#include "core/image/PictureHeader.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace {

std::uint32_t BigEndian(const unsigned char *bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

std::uint32_t LittleEndian(const unsigned char *bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

std::optional<PixelSize> Sized(std::uint64_t width, std::uint64_t height)
{
    if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX)
        return std::nullopt;
    return PixelSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

// A JPEG's frame header (SOF0 to SOF15, not DHT, JPG or DAC) comes before its first
// scan, after segments that each say their length, which are passed over unread.
std::optional<PixelSize> JpegSize(std::ifstream &file)
{
    file.seekg(2);
    for (;;) {
        if (file.get() != 0xFF)
            return std::nullopt;
        int marker = file.get();
        while (marker == 0xFF) // fill bytes
            marker = file.get();
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // markers without a segment
        if (marker < 0 || marker == 0xD9 || marker == 0xDA)
            return std::nullopt;
        unsigned char field[7];
        if (!file.read(reinterpret_cast<char *>(field), 2))
            return std::nullopt;
        const std::uint32_t length = BigEndian(field, 2);
        if (length < 2)
            return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            if (length < 7 || !file.read(reinterpret_cast<char *>(field), 5))
                return std::nullopt;
            return Sized(BigEndian(field + 3, 2), BigEndian(field + 1, 2));
        }
        file.seekg(length - 2, std::ios::cur);
    }
}

} // namespace

std::optional<PixelSize> ReadPixelSize(const std::string &path)
{
    // Opening a pipe in a file's place would wait for a writer.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 26> head{};
    file.read(reinterpret_cast<char *>(head.data()), head.size());
    const auto got = static_cast<std::size_t>(file.gcount());
    const std::string_view text(reinterpret_cast<const char *>(head.data()), got);
    file.clear();
    if (got >= 24 && text.starts_with("\x89PNG\r\n\x1a\n") && text.substr(12, 4) == "IHDR")
        return Sized(BigEndian(&head[16], 4), BigEndian(&head[20], 4));
    if (got >= 10 && (text.starts_with("GIF87a") || text.starts_with("GIF89a")))
        return Sized(LittleEndian(&head[6], 2), LittleEndian(&head[8], 2));
    if (got >= 22 && text.starts_with("BM")) {
        // The old OS/2 header has 16-bit sizes; the others 32-bit, the height negative
        // for rows stored from the top.
        if (LittleEndian(&head[14], 4) == 12)
            return Sized(LittleEndian(&head[18], 2), LittleEndian(&head[20], 2));
        if (got < 26)
            return std::nullopt;
        const auto width = static_cast<std::int32_t>(LittleEndian(&head[18], 4));
        const auto height = static_cast<std::int32_t>(LittleEndian(&head[22], 4));
        if (width <= 0)
            return std::nullopt;
        return Sized(static_cast<std::uint64_t>(width),
                     static_cast<std::uint64_t>(height < 0 ? -std::int64_t{height} : height));
    }
    if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8)
        return JpegSize(file);
    return std::nullopt;
}
