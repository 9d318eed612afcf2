#include "core/image/DateTaken.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

namespace fs = std::filesystem;

namespace {

using namespace std::string_view_literals;

// What is read of a file's start: a camera's EXIF comes within its first segments.
constexpr std::size_t kHeadBytes = 256 * 1024;

// The ASCII value of a tag in a TIFF block's directory at offset, or of the EXIF
// directory it points to.
class TiffBlock {
public:
    explicit TiffBlock(std::string_view tiff) : tiff_(tiff), little_(tiff.starts_with("II*\0"sv)) {}

    bool Valid() const { return tiff_.size() >= 8 && (little_ || tiff_.starts_with("MM\0*"sv)); }

    std::optional<std::string> DateTimeOriginal() const
    {
        const auto exif = Entry(Number(4, 4), 0x8769);
        if (!exif)
            return std::nullopt;
        const auto date = Entry(Number(exif->at + 8, 4), 0x9003);
        // ASCII, "YYYY:MM:DD HH:MM:SS" and its NUL: its value lies at the offset given.
        if (!date || Number(date->at + 2, 2) != 2 || Number(date->at + 4, 4) < 10)
            return std::nullopt;
        const std::uint64_t at = Number(date->at + 8, 4);
        if (at + 10 > tiff_.size())
            return std::nullopt;
        return std::string(tiff_.substr(at, 10));
    }

private:
    struct Found {
        std::uint64_t at; // the entry's place
    };

    std::uint64_t Number(std::uint64_t at, int count) const
    {
        if (at + count > tiff_.size())
            return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            const auto byte = static_cast<unsigned char>(tiff_[at + (little_ ? count - 1 - i : i)]);
            value = value << 8 | byte;
        }
        return value;
    }

    std::optional<Found> Entry(std::uint64_t directory, std::uint64_t tag) const
    {
        if (directory < 8 || directory + 2 > tiff_.size())
            return std::nullopt;
        const std::uint64_t entries = Number(directory, 2);
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint64_t at = directory + 2 + 12 * i;
            if (at + 12 > tiff_.size())
                return std::nullopt;
            if (Number(at, 2) == tag)
                return Found{at};
        }
        return std::nullopt;
    }

    std::string_view tiff_;
    bool little_;
};

// A JPEG's APP1 EXIF block, from its TIFF header on.
std::optional<std::string_view> JpegExif(std::string_view jpeg)
{
    if (!jpeg.starts_with("\xFF\xD8"sv))
        return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        const std::size_t length = static_cast<unsigned char>(jpeg[at + 2]) << 8 |
                                   static_cast<unsigned char>(jpeg[at + 3]);
        if (marker == 0xDA || length < 2)
            break;
        const std::string_view segment = jpeg.substr(at + 4, length - 2);
        if (marker == 0xE1 && segment.starts_with("Exif\0\0"sv))
            return segment.substr(6);
        at += 2 + length;
    }
    return std::nullopt;
}

// "2024:05:31" as "2024-05-31", where it is a date.
std::string DayOf(std::string exif)
{
    if (exif.size() != 10 || exif[4] != ':' || exif[7] != ':')
        return {};
    exif[4] = exif[7] = '-';
    for (const std::size_t digit : {0, 1, 2, 3, 5, 6, 8, 9})
        if (exif[digit] < '0' || exif[digit] > '9')
            return {};
    return exif == "0000-00-00" ? std::string() : exif;
}

std::string ModifiedDay(const std::string &path)
{
    std::error_code error;
    const auto written = fs::last_write_time(path, error);
    if (error)
        return {};
    const std::time_t time =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local{};
    if (!localtime_r(&time, &local))
        return {};
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    return day;
}

} // namespace

std::string DateTakenOf(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::string head(kHeadBytes, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    std::optional<std::string_view> tiff = JpegExif(head);
    if (!tiff && (head.starts_with("II*\0"sv) || head.starts_with("MM\0*"sv)))
        tiff = head;
    if (tiff) {
        const TiffBlock block(*tiff);
        if (block.Valid())
            if (const auto taken = block.DateTimeOriginal())
                if (std::string day = DayOf(*taken); !day.empty())
                    return day;
    }
    return ModifiedDay(path);
}
