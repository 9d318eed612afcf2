#include "core/image/MemoryBudget.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "core/image/ConverterRunner.h"
#include "core/platform/memory.h"

namespace {

// One conversion's height, measured with brevand-cli --jobs 1 by sampling /proc every
// 10 ms: the program's VmHWM, the converter's VmHWM and the blocks of the converter's
// temporary files, added as they were held at the same moment. 8000 × 5000 PNG, JPEG
// and BMP of noise: 25–27 bytes a pixel (the three peaks apart: 32–34), with --look
// 28; 10000 × 10000 JPEG: 17, where the converter's own limits send it to its files;
// 4000 × 3000 GIF: 21. A 100 × 100 picture: 16 MiB in all, the two programs' start.
constexpr std::uint64_t kBytesPerPixel = 32;
constexpr std::uint64_t kBytesPerConversion = 16ull << 20;

// What a source of unknown size counts as: a camera's 12-megapixel photo.
constexpr std::uint64_t kUnknownPixels = 4000ull * 3000;

// A batch takes at most this share of what is available, and leaves the rest to the
// program's window and whatever else runs.
constexpr std::uint64_t kBudgetShareInQuarters = 3;

// How often a job waiting for room looks at the stop, which tells no one when it comes.
constexpr auto kStopLook = std::chrono::milliseconds(50);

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

std::uint64_t ConversionMemory(std::optional<std::uint64_t> pixels)
{
    return kBytesPerConversion + kBytesPerPixel * pixels.value_or(kUnknownPixels);
}

std::uint64_t ConversionMemoryOf(const std::string &path)
{
    const auto size = ReadPixelSize(path);
    return ConversionMemory(size ? std::optional(size->Pixels()) : std::nullopt);
}

std::uint64_t BatchMemoryBudget()
{
    const auto available = AvailableMemory();
    return available ? *available / 4 * kBudgetShareInQuarters : UINT64_MAX;
}

MemoryAdmission::MemoryAdmission(std::size_t count, std::uint64_t budget,
                                 std::function<std::uint64_t(std::size_t)> costOf)
    : count_(count), budget_(budget), costOf_(std::move(costOf))
{
}

std::optional<MemoryAdmission::Turn> MemoryAdmission::Next(const ConverterStop &stop)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (next_ >= count_)
            return std::nullopt;
        if (stop.Stopped()) {
            nextCost_.reset();
            return Turn{next_++, 0, true};
        }
        if (!nextCost_)
            nextCost_ = costOf_(next_);
        if (running_ == 0 || (held_ <= budget_ && *nextCost_ <= budget_ - held_))
            break;
        changed_.wait_for(lock, kStopLook);
    }
    const Turn turn{next_++, *nextCost_, false};
    nextCost_.reset();
    held_ += turn.cost;
    ++running_;
    // Another worker may take the image after this one.
    changed_.notify_all();
    return turn;
}

void MemoryAdmission::Begin(const Turn &turn, const std::function<void()> &begin)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return begun_ == turn.index; });
    lock.unlock();
    begin();
    lock.lock();
    ++begun_;
    changed_.notify_all();
}

void MemoryAdmission::Done(const Turn &turn)
{
    if (turn.stopped)
        return;
    {
        const std::lock_guard lock(mutex_);
        held_ -= turn.cost;
        --running_;
    }
    changed_.notify_all();
}
