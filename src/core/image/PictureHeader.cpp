#include "core/image/PictureHeader.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace {

using namespace std::string_view_literals;

std::uint64_t BigEndian(const unsigned char *bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

std::uint64_t LittleEndian(const unsigned char *bytes, int count)
{
    std::uint64_t value = 0;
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

// The file, read only where asked and only within its size: a header's offsets and
// lengths are the file's word, not ours.
class FileBytes {
public:
    FileBytes(std::ifstream &file, std::uint64_t size) : file_(file), size_(size) {}

    std::uint64_t Size() const { return size_; }

    // count bytes at offset; none past the end or beyond what one read may take.
    std::optional<std::string> Read(std::uint64_t offset, std::uint64_t count)
    {
        constexpr std::uint64_t kMostBytes = 4u << 20;
        if (count > kMostBytes || offset > size_ || count > size_ - offset)
            return std::nullopt;
        std::string bytes(static_cast<std::size_t>(count), '\0');
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(offset));
        if (!file_.read(bytes.data(), static_cast<std::streamsize>(count)))
            return std::nullopt;
        return bytes;
    }

private:
    std::ifstream &file_;
    std::uint64_t size_;
};

const unsigned char *Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char *>(text.data());
}

// A zlib stream inflated whole; empty where it is damaged, cut short or inflates to more
// than most bytes.
std::string Inflated(std::string_view compressed, std::size_t most)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    const std::unique_ptr<z_stream, decltype(&inflateEnd)> ended(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string inflated;
    std::array<char, 16384> block{};
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef *>(block.data());
        stream.avail_out = static_cast<uInt>(block.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            return {};
        inflated.append(block.data(), block.size() - stream.avail_out);
        if (inflated.size() > most)
            return {};
        if (status == Z_STREAM_END)
            return inflated;
        if (stream.avail_in == 0 && stream.avail_out != 0)
            return {};
    }
}

// The orientation in an EXIF block's first directory (from its TIFF header on; a leading
// "Exif\0\0" is passed over): 1 to 8, or 0 where it tells none.
int ExifOrientation(std::string_view tiff)
{
    if (tiff.starts_with("Exif\0\0"sv))
        tiff.remove_prefix(6);
    const bool little = tiff.starts_with("II*\0"sv);
    if (tiff.size() < 8 || (!little && !tiff.starts_with("MM\0*"sv)))
        return 0;
    const auto number = [&](std::uint64_t at, int count) {
        return little ? LittleEndian(Bytes(tiff) + at, count) : BigEndian(Bytes(tiff) + at, count);
    };
    const std::uint64_t first = number(4, 4);
    if (first < 8 || first + 2 > tiff.size())
        return 0;
    const std::uint64_t entries = number(first, 2);
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t at = first + 2 + 12 * i;
        if (at + 12 > tiff.size())
            return 0;
        // SHORT, one of it.
        if (number(at, 2) == 0x0112 && number(at + 2, 2) == 3 && number(at + 4, 4) == 1) {
            const std::uint64_t orientation = number(at + 8, 2);
            return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 0;
        }
    }
    return 0;
}

// Whether a GIF holds more than one frame: its blocks are walked, each frame's data passed
// over, within what one read takes of the file.
bool GifHasSeveralFrames(FileBytes &file)
{
    const auto read = file.Read(0, std::min<std::uint64_t>(file.Size(), 4u << 20));
    if (!read || read->size() < 13)
        return false;
    const std::string_view gif = *read;
    const unsigned char *data = Bytes(gif);
    const auto colourTable = [](unsigned char flags) -> std::size_t {
        return flags & 0x80 ? 3u << ((flags & 7) + 1) : 0;
    };
    std::size_t at = 13 + colourTable(data[10]);
    // Data sub-blocks, each after its length, up to one of length 0.
    const auto passSubBlocks = [&] {
        while (at < gif.size()) {
            const std::size_t length = data[at++];
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    int frames = 0;
    while (at < gif.size()) {
        const unsigned char block = data[at];
        if (block == 0x21) { // an extension: its label, then its sub-blocks
            at += 2;
            if (!passSubBlocks())
                return false;
        } else if (block == 0x2C) { // a frame: its descriptor, colours, code size and data
            if (++frames > 1)
                return true;
            if (at + 10 > gif.size())
                return false;
            at += 10 + colourTable(data[at + 9]) + 1;
            if (!passSubBlocks())
                return false;
        } else {
            return false; // the trailer, or what no GIF holds
        }
    }
    return false;
}

// An ICC profile of RGB colours, as the converter can take it for the HEIF's pixels.
bool IsRgbProfile(std::string_view profile)
{
    return profile.size() >= 132 && BigEndian(Bytes(profile), 4) == profile.size() &&
           profile.substr(16, 4) == "RGB " && profile.substr(36, 4) == "acsp";
}

// A profile larger than this is no display's; its pieces are not gathered.
constexpr std::size_t kMostProfileBytes = 4u << 20;

// A JPEG's frame header (SOF0 to SOF15, not DHT, JPG or DAC) comes before its first
// scan, after segments that each say their length, which are passed over unread but for
// the ICC profile's pieces (APP2 "ICC_PROFILE", numbered from 1), put back together
// into profile where every piece is there; the frame says its components and precision.
std::optional<PixelSize> JpegSize(std::ifstream &file, std::string &profile, int &components,
                                  int &depth)
{
    std::map<int, std::string> pieces;
    int pieceCount = 0;
    std::size_t pieceBytes = 0;
    const auto gathered = [&] {
        if (pieceCount == 0 || static_cast<int>(pieces.size()) != pieceCount ||
            pieces.begin()->first != 1 || pieces.rbegin()->first != pieceCount)
            return;
        for (const auto &piece : pieces)
            profile += piece.second;
        if (!IsRgbProfile(profile))
            profile.clear();
    };
    file.clear();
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
        const auto length = static_cast<std::uint32_t>(BigEndian(field, 2));
        if (length < 2)
            return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            if (length < 8 || !file.read(reinterpret_cast<char *>(field), 6))
                return std::nullopt;
            gathered();
            depth = field[0];
            components = field[5];
            return Sized(BigEndian(field + 3, 2), BigEndian(field + 1, 2));
        }
        constexpr std::string_view kIccName("ICC_PROFILE\0", 12);
        if (marker == 0xE2 && length >= 2 + kIccName.size() + 2 &&
            pieceBytes + length <= kMostProfileBytes) {
            std::string segment(length - 2, '\0');
            if (!file.read(segment.data(), static_cast<std::streamsize>(segment.size())))
                return std::nullopt;
            if (segment.starts_with(kIccName)) {
                const int number = static_cast<unsigned char>(segment[12]);
                const int count = static_cast<unsigned char>(segment[13]);
                if (pieceCount == 0)
                    pieceCount = count;
                if (count == pieceCount && number >= 1 && number <= count) {
                    pieceBytes += segment.size() - 14;
                    pieces[number] = segment.substr(14);
                }
            }
            continue;
        }
        file.seekg(length - 2, std::ios::cur);
    }
}

// A PNG's ICC profile (its iCCP chunk, inflated), which comes before the picture's data,
// where there is one and it is whole; and whether a colour picture has no opacity (no
// alpha in its colour type, no tRNS chunk).
void PngColours(FileBytes &file, int colourType, PictureHeader &header)
{
    bool transparent = false;
    constexpr int kMostChunks = 1000;
    for (std::uint64_t at = 8, chunks = 0; at + 8 <= file.Size() && chunks < kMostChunks;
         ++chunks) {
        const auto chunk = file.Read(at, 8);
        if (!chunk)
            return;
        const std::uint64_t size = BigEndian(Bytes(*chunk), 4);
        const std::string_view type = std::string_view(*chunk).substr(4, 4);
        if (type == "IDAT" || type == "IEND")
            break;
        if (type == "tRNS")
            transparent = true;
        if (type == "iCCP") {
            const auto body = file.Read(at + 8, size);
            // Its name, of 1 to 79 characters, then the only way of compressing there is.
            const std::size_t named = body ? body->find('\0') : std::string::npos;
            if (named != std::string::npos && named > 0 && named <= 79 &&
                named + 2 <= body->size() && (*body)[named + 1] == 0) {
                std::string profile =
                    Inflated(std::string_view(*body).substr(named + 2), kMostProfileBytes);
                if (IsRgbProfile(profile))
                    header.readersProfile = std::move(profile);
            }
        }
        at += 12 + size;
    }
    header.opaque = (colourType == 2 || colourType == 3) && !transparent;
}

// A WebP's first chunk: a lossy frame (VP8), a lossless one (VP8L), or the extended
// header (VP8X) with the canvas's size, whether it is an animation of several frames and
// its EXIF's orientation.
PictureHeader WebpHeader(FileBytes &file, std::string_view head)
{
    PictureHeader header;
    const std::string_view chunk = head.substr(12, 4);
    const std::size_t needed = chunk == "VP8L" ? 5 : 10;
    if (head.size() < 20 + needed)
        return header;
    const unsigned char *data = Bytes(head) + 20;
    if (chunk == "VP8 " && data[3] == 0x9D && data[4] == 0x01 && data[5] == 0x2A) {
        header.size = Sized(LittleEndian(data + 6, 2) & 0x3FFF, LittleEndian(data + 8, 2) & 0x3FFF);
        header.opaque = true;
    } else if (chunk == "VP8L" && data[0] == 0x2F) {
        const std::uint64_t bits = LittleEndian(data + 1, 4);
        header.size = Sized((bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1);
        header.opaque = (bits >> 28 & 1) == 0; // its "alpha is used" bit
    } else if (chunk == "VP8X") {
        header.size = Sized(LittleEndian(data + 4, 3) + 1, LittleEndian(data + 7, 3) + 1);
        header.opaque = (data[0] & 0x10) == 0;
        const bool animated = (data[0] & 0x02) != 0, exif = (data[0] & 0x08) != 0,
                   icc = (data[0] & 0x20) != 0;
        // The chunks, each after its name and size, padded to an even size, up to the
        // RIFF's end.
        const std::uint64_t end = std::min<std::uint64_t>(
            file.Size(), LittleEndian(Bytes(head) + 4, 4) + std::uint64_t{8});
        int frames = 0;
        constexpr int kMostChunks = 100000;
        for (std::uint64_t at = 12, chunks = 0;
             (animated || exif || icc) && at + 8 <= end && chunks < kMostChunks; ++chunks) {
            const auto chunk = file.Read(at, 8);
            if (!chunk)
                break;
            const std::uint64_t size = LittleEndian(Bytes(*chunk) + 4, 4);
            const std::string_view name = std::string_view(*chunk).substr(0, 4);
            if (name == "ANMF")
                ++frames;
            else if (name == "EXIF") {
                if (const auto block = file.Read(at + 8, size))
                    header.orientation = ExifOrientation(*block);
            } else if (name == "ICCP") {
                if (const auto block = file.Read(at + 8, size); block && IsRgbProfile(*block))
                    header.readersProfile = *block;
            }
            at += 8 + size + (size & 1);
        }
        header.severalPictures = frames > 1;
        if (header.orientation == 1)
            header.orientation = 0;
    }
    return header;
}

// A TIFF's first directory: its ImageWidth and ImageLength (SHORT or LONG, LONG8 in a
// BigTIFF) in either byte order, and whether a further directory, another page, follows.
PictureHeader TiffHeader(FileBytes &file, std::string_view head)
{
    PictureHeader header;
    const bool little = head[0] == 'I';
    const bool big = Bytes(head)[little ? 2 : 3] == 43;
    const auto number = [&](std::string_view bytes, std::size_t at, int count) {
        return little ? LittleEndian(Bytes(bytes) + at, count)
                      : BigEndian(Bytes(bytes) + at, count);
    };
    const int countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, offsetBytes = big ? 8 : 4;
    if (big && (number(head, 4, 2) != 8 || number(head, 6, 2) != 0))
        return header;
    const std::uint64_t first = number(head, 4 + (big ? 4 : 0), offsetBytes);
    // The count is 16 bits in a TIFF; a BigTIFF's is held to the same.
    constexpr std::uint64_t kMostEntries = 0xFFFF;
    const auto entriesAt = [&](std::uint64_t offset) -> std::uint64_t {
        const auto count = file.Read(offset, countBytes);
        return count ? number(*count, 0, countBytes) : 0;
    };
    const std::uint64_t entries = first < 8 ? 0 : entriesAt(first);
    if (entries == 0 || entries > kMostEntries)
        return header;
    const auto directory = file.Read(
        first + countBytes, entries * entryBytes + static_cast<std::uint64_t>(offsetBytes));
    if (!directory)
        return header;
    std::optional<std::uint64_t> width, height;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * entryBytes;
        const std::uint64_t tag = number(*directory, at, 2), type = number(*directory, at + 2, 2);
        const std::uint64_t count = number(*directory, at + 4, big ? 8 : 4);
        const std::size_t value = at + (big ? 12 : 8);
        if ((tag != 256 && tag != 257) || count != 1)
            continue;
        std::optional<std::uint64_t> read;
        if (type == 3)
            read = number(*directory, value, 2);
        else if (type == 4)
            read = number(*directory, value, 4);
        else if (type == 16 && big)
            read = number(*directory, value, 8);
        (tag == 256 ? width : height) = read;
    }
    if (width && height)
        header.size = Sized(*width, *height);
    // A next directory that points back at the first is a loop, not a page.
    const std::uint64_t next =
        number(*directory, static_cast<std::size_t>(entries) * entryBytes, offsetBytes);
    if (next >= 8 && next != first) {
        const std::uint64_t more = entriesAt(next);
        header.severalPictures = more > 0 && more <= kMostEntries &&
                                 file.Read(next + countBytes, more * entryBytes).has_value();
    }
    return header;
}

// One box of an ISO base media file (HEIF's container): its type and what it holds.
struct Box {
    std::string_view type;
    std::string_view body;
};

// Takes the next box off the front of a box's contents; false when what is left is not a
// whole box.
bool NextBox(std::string_view &rest, Box &box)
{
    if (rest.size() < 8)
        return false;
    std::uint64_t size = BigEndian(Bytes(rest), 4);
    std::size_t headerBytes = 8;
    if (size == 1) {
        if (rest.size() < 16)
            return false;
        size = BigEndian(Bytes(rest) + 8, 8);
        headerBytes = 16;
    } else if (size == 0) {
        size = rest.size();
    }
    if (size < headerBytes || size > rest.size())
        return false;
    box.type = rest.substr(4, 4);
    box.body = rest.substr(headerBytes, static_cast<std::size_t>(size - headerBytes));
    rest.remove_prefix(static_cast<std::size_t>(size));
    return true;
}

// Reads numbers off the front of a box's body, each only while the body holds it.
class BoxReader {
public:
    explicit BoxReader(std::string_view body) : rest_(body) {}

    bool Take(std::size_t count, std::uint64_t &value)
    {
        if (rest_.size() < count)
            return false;
        value = BigEndian(Bytes(rest_), static_cast<int>(count));
        rest_.remove_prefix(count);
        return true;
    }
    bool Skip(std::size_t count)
    {
        if (rest_.size() < count)
            return false;
        rest_.remove_prefix(count);
        return true;
    }
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

// Where an item's data lies: in the file, or in the meta box's own data ("idat").
struct ItemLocation {
    std::uint64_t construction = 0; // 0: the file's offsets, 1: idat's
    bool elsewhere = false;         // in another file
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents; // offset, length
};

// The item locations of an "iloc" box's body, by item.
std::map<std::uint64_t, ItemLocation> ItemLocations(std::string_view body)
{
    std::map<std::uint64_t, ItemLocation> locations;
    BoxReader reader(body);
    std::uint64_t version = 0, sizes = 0, moreSizes = 0, count = 0;
    if (!reader.Take(1, version) || version > 2 || !reader.Skip(3) || !reader.Take(1, sizes) ||
        !reader.Take(1, moreSizes) || !reader.Take(version < 2 ? 2 : 4, count))
        return locations;
    const std::size_t offsetBytes = sizes >> 4, lengthBytes = sizes & 15,
                      baseBytes = moreSizes >> 4, indexBytes = version >= 1 ? moreSizes & 15 : 0;
    // Each is 0, 4 or 8 bytes.
    for (const std::size_t bytes : {offsetBytes, lengthBytes, baseBytes, indexBytes})
        if (bytes != 0 && bytes != 4 && bytes != 8)
            return locations;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t id = 0, construction = 0, reference = 0, base = 0, extents = 0;
        if (!reader.Take(version < 2 ? 2 : 4, id) ||
            (version >= 1 && !reader.Take(2, construction)) || !reader.Take(2, reference) ||
            !reader.Take(baseBytes, base) || !reader.Take(2, extents))
            return locations;
        ItemLocation location{construction & 15, reference != 0, {}};
        for (std::uint64_t j = 0; j < extents; ++j) {
            std::uint64_t offset = 0, length = 0;
            if (!reader.Skip(indexBytes) || !reader.Take(offsetBytes, offset) ||
                !reader.Take(lengthBytes, length))
                return locations;
            if (offset > UINT64_MAX - base)
                return locations;
            location.extents.emplace_back(base + offset, length);
        }
        locations[id] = std::move(location);
    }
    return locations;
}

// A HEIF's meta box: its primary item, the item's properties (its size, "ispe", colour,
// "colr", and turn, "irot" and "imir"), the items that are pictures of their own, and the
// primary's EXIF (an item of type "Exif" that describes it, "cdsc").
PictureHeader HeifMeta(std::string_view meta, FileBytes &file)
{
    PictureHeader header;
    BoxReader full(meta);
    if (!full.Skip(4))
        return header;
    std::string_view rest = full.Rest();
    std::optional<std::uint64_t> primary;
    std::vector<Box> properties;
    std::map<std::uint64_t, std::vector<std::uint64_t>> associations; // item -> property indexes
    struct Item {
        std::string_view type;
        bool hidden = false;
        std::string_view contentType; // a "mime" item's
    };
    std::map<std::uint64_t, Item> items;
    std::set<std::uint64_t> notPictures;                             // thumbnails, aux., tiles
    std::map<std::uint64_t, std::vector<std::uint64_t>> derivedFrom; // a grid's tiles
    std::map<std::uint64_t, std::vector<std::uint64_t>> describes;   // metadata -> pictures
    std::map<std::uint64_t, ItemLocation> locations;
    std::string_view itemData; // idat
    const auto readIds = [](BoxReader &reader, std::size_t idBytes, std::uint64_t count,
                            std::vector<std::uint64_t> &ids) {
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t id = 0;
            if (!reader.Take(idBytes, id))
                return false;
            ids.push_back(id);
        }
        return true;
    };
    for (Box box; NextBox(rest, box);) {
        BoxReader reader(box.body);
        std::uint64_t version = 0;
        if (box.type == "pitm") {
            std::uint64_t id = 0;
            if (reader.Take(1, version) && reader.Skip(3) && reader.Take(version == 0 ? 2 : 4, id))
                primary = id;
        } else if (box.type == "iinf") {
            std::uint64_t count = 0;
            if (!reader.Take(1, version) || !reader.Skip(3) ||
                !reader.Take(version == 0 ? 2 : 4, count))
                continue;
            std::string_view entries = reader.Rest();
            for (Box entry; count > 0 && NextBox(entries, entry); --count) {
                BoxReader infe(entry.body);
                std::uint64_t infeVersion = 0, flags = 0, id = 0;
                if (!infe.Take(1, infeVersion) || !infe.Take(3, flags) || infeVersion < 2 ||
                    !infe.Take(infeVersion == 2 ? 2 : 4, id) || !infe.Skip(2) ||
                    infe.Rest().size() < 4)
                    continue;
                Item &item = items[id] = {infe.Rest().substr(0, 4), (flags & 1) != 0, {}};
                // A "mime" item's name, then its content type, each ended by a NUL.
                if (item.type == "mime") {
                    std::string_view names = infe.Rest().substr(4);
                    const std::size_t nameEnd = names.find('\0');
                    if (nameEnd != std::string_view::npos)
                        item.contentType =
                            names.substr(nameEnd + 1, names.find('\0', nameEnd + 1) - nameEnd - 1);
                }
            }
        } else if (box.type == "iprp") {
            std::string_view inside = box.body;
            for (Box part; NextBox(inside, part);) {
                if (part.type == "ipco") {
                    std::string_view list = part.body;
                    for (Box property; NextBox(list, property);)
                        properties.push_back(property);
                    continue;
                }
                if (part.type != "ipma")
                    continue;
                BoxReader ipma(part.body);
                std::uint64_t flags = 0, count = 0;
                if (!ipma.Take(1, version) || !ipma.Take(3, flags) || !ipma.Take(4, count))
                    continue;
                for (std::uint64_t i = 0; i < count; ++i) {
                    std::uint64_t id = 0, associated = 0;
                    if (!ipma.Take(version < 1 ? 2 : 4, id) || !ipma.Take(1, associated))
                        break;
                    for (std::uint64_t j = 0; j < associated; ++j) {
                        std::uint64_t index = 0;
                        if (!ipma.Take(flags & 1 ? 2 : 1, index))
                            break;
                        associations[id].push_back(index & (flags & 1 ? 0x7FFF : 0x7F));
                    }
                }
            }
        } else if (box.type == "iloc") {
            locations = ItemLocations(box.body);
        } else if (box.type == "idat") {
            itemData = box.body;
        } else if (box.type == "iref") {
            if (!reader.Take(1, version) || !reader.Skip(3))
                continue;
            const std::size_t idBytes = version == 0 ? 2 : 4;
            std::string_view references = reader.Rest();
            for (Box reference; NextBox(references, reference);) {
                BoxReader from(reference.body);
                std::uint64_t id = 0, count = 0;
                std::vector<std::uint64_t> to;
                if (!from.Take(idBytes, id) || !from.Take(2, count) ||
                    !readIds(from, idBytes, count, to))
                    continue;
                if (reference.type == "thmb" || reference.type == "auxl")
                    notPictures.insert(id);
                else if (reference.type == "dimg") {
                    notPictures.insert(to.begin(), to.end());
                    derivedFrom[id] = to;
                } else if (reference.type == "cdsc") {
                    describes[id] = to;
                }
            }
        }
    }
    if (!primary)
        return header;
    // Property indexes count from 1; 0 is none.
    // "colr" is a colour profile; "nclx" the colour box that gives numbers instead.
    const auto property = [&](std::uint64_t item, std::string_view type) -> const Box * {
        const auto found = associations.find(item);
        if (found == associations.end())
            return nullptr;
        const bool numbers = type == "nclx";
        for (const std::uint64_t index : found->second) {
            if (index == 0 || index > properties.size())
                continue;
            const Box &box = properties[static_cast<std::size_t>(index - 1)];
            if (box.type != (numbers ? "colr"sv : type))
                continue;
            if (type != "colr" && !numbers)
                return &box;
            const std::string_view kind = box.body.substr(0, 4);
            if (numbers ? kind == "nclx" && box.body.size() >= 11
                        : (kind == "prof" || kind == "rICC") && IsRgbProfile(box.body.substr(4)))
                return &box;
        }
        return nullptr;
    };
    if (const Box *ispe = property(*primary, "ispe")) {
        BoxReader size(ispe->body);
        std::uint64_t width = 0, height = 0;
        if (size.Skip(4) && size.Take(4, width) && size.Take(4, height))
            header.size = Sized(width, height);
    }
    // Its bits a channel ("pixi"), the first channel's standing for all; a grid's are its
    // tiles'.
    const auto depthOf = [&](std::uint64_t item) -> int {
        const Box *pixi = property(item, "pixi");
        BoxReader bits(pixi ? pixi->body : std::string_view());
        std::uint64_t channels = 0, first = 0;
        return pixi && bits.Skip(4) && bits.Take(1, channels) && channels > 0 && bits.Take(1, first)
                   ? static_cast<int>(first)
                   : 0;
    };
    header.depth = depthOf(*primary);
    if (const auto grid = derivedFrom.find(*primary);
        header.depth == 0 && grid != derivedFrom.end() && !grid->second.empty())
        header.depth = depthOf(grid->second.front());
    // A grid's colours may be told only with its tiles.
    const auto tiles = derivedFrom.find(*primary);
    const auto colourOf = [&](std::string_view type) {
        const Box *colour = property(*primary, type);
        if (!colour && tiles != derivedFrom.end() && !tiles->second.empty())
            colour = property(tiles->second.front(), type);
        return colour;
    };
    if (const Box *colour = colourOf("colr"))
        header.colourProfile = std::string(colour->body.substr(4));
    else if (const Box *numbers = colourOf("nclx")) {
        const unsigned char *codes = Bytes(numbers->body) + 4;
        header.colourNumbers =
            PictureHeader::ColourNumbers{static_cast<std::uint16_t>(BigEndian(codes, 2)),
                                         static_cast<std::uint16_t>(BigEndian(codes + 2, 2)),
                                         static_cast<std::uint16_t>(BigEndian(codes + 4, 2))};
    }
    // The primary's EXIF and XMP: the item that says it describes the primary, else one
    // that describes nothing in particular.
    const auto describing = [&](auto isKind) {
        std::optional<std::uint64_t> found;
        for (const auto &[id, item] : items) {
            if (!isKind(item))
                continue;
            const auto described = describes.find(id);
            if (described == describes.end() && !found)
                found = id;
            else if (described != describes.end() &&
                     std::find(described->second.begin(), described->second.end(), *primary) !=
                         described->second.end())
                return std::optional<std::uint64_t>(id);
        }
        return found;
    };
    // An item's data, its extents one after another; none where it cannot be read.
    const auto itemBytes = [&](std::uint64_t id) -> std::optional<std::string> {
        const auto found = locations.find(id);
        if (found == locations.end() || found->second.elsewhere || found->second.construction > 1 ||
            found->second.extents.empty())
            return std::nullopt;
        std::string data;
        for (const auto &[offset, length] : found->second.extents) {
            std::optional<std::string> extent;
            if (found->second.construction == 1) {
                if (offset <= itemData.size() && length <= itemData.size() - offset)
                    extent = std::string(itemData.substr(offset, length));
            } else {
                extent = file.Read(offset, length);
            }
            if (!extent || length == 0 || data.size() + length > (4u << 20))
                return std::nullopt;
            data += *extent;
        }
        return data;
    };
    if (const auto exif = describing([](const Item &item) { return item.type == "Exif"; })) {
        // A 4-byte offset to the TIFF header, then the EXIF.
        const std::optional<std::string> data = itemBytes(*exif);
        std::string_view tiff = data ? std::string_view(*data) : std::string_view();
        bool read = tiff.size() >= 4 && BigEndian(Bytes(tiff), 4) <= tiff.size() - 4;
        if (read)
            tiff.remove_prefix(4 + BigEndian(Bytes(tiff), 4));
        if (tiff.starts_with("Exif\0\0"sv))
            tiff.remove_prefix(6);
        read = read && (tiff.starts_with("II*\0"sv) || tiff.starts_with("MM\0*"sv));
        header.detailsUnreadable = !read;
        if (read)
            header.exif = std::string(tiff);
    }
    if (const auto xmp = describing([](const Item &item) {
            return item.type == "mime" && item.contentType == "application/rdf+xml";
        })) {
        std::optional<std::string> data = itemBytes(*xmp);
        header.detailsUnreadable = header.detailsUnreadable || !data;
        if (data)
            header.xmp = std::move(*data);
    }
    // The reader turns and mirrors the picture by its own boxes, and then only by them.
    if (!property(*primary, "irot") && !property(*primary, "imir")) {
        const int orientation = ExifOrientation(header.exif);
        header.orientation = orientation > 1 ? orientation : 0;
    }
    constexpr std::array<std::string_view, 7> kPictureTypes = {"hvc1", "av01", "grid", "iovl",
                                                               "iden", "jpeg", "avc1"};
    const auto pictures = std::count_if(items.begin(), items.end(), [&](const auto &entry) {
        const auto &[id, item] = entry;
        return !item.hidden && !notPictures.count(id) &&
               std::find(kPictureTypes.begin(), kPictureTypes.end(), item.type) !=
                   kPictureTypes.end();
    });
    header.severalPictures = pictures > 1;
    return header;
}

// A HEIF (HEIC, AVIF) file: a file-type box naming one of the family's brands, then the
// top-level boxes, one of which is the meta box.
PictureHeader HeifHeader(FileBytes &file, std::string_view head)
{
    const std::uint64_t typeBytes = BigEndian(Bytes(head), 4);
    if (typeBytes < 16 || typeBytes > 4096)
        return {};
    const auto type = file.Read(0, typeBytes);
    if (!type)
        return {};
    constexpr std::array<std::string_view, 10> kBrands = {"heic", "heix", "heim", "heis", "hevc",
                                                          "hevx", "mif1", "msf1", "avif", "avis"};
    bool heif = false, avif = false;
    for (std::size_t at = 8; at + 4 <= type->size(); at += at == 8 ? 8 : 4) {
        const std::string_view brand = std::string_view(*type).substr(at, 4);
        heif = heif || std::find(kBrands.begin(), kBrands.end(), brand) != kBrands.end();
        avif = avif || brand == "avif" || brand == "avis";
    }
    if (!heif)
        return {};
    PictureHeader told;
    told.format = avif ? PictureHeader::Format::Avif : PictureHeader::Format::Heif;
    std::uint64_t offset = typeBytes;
    for (int boxes = 0; boxes < 1000 && offset < file.Size(); ++boxes) {
        const auto top = file.Read(offset, std::min<std::uint64_t>(16, file.Size() - offset));
        if (!top || top->size() < 8)
            return told;
        std::uint64_t size = BigEndian(Bytes(*top), 4);
        std::uint64_t headerBytes = 8;
        if (size == 1) {
            if (top->size() < 16)
                return told;
            size = BigEndian(Bytes(*top) + 8, 8);
            headerBytes = 16;
        } else if (size == 0) {
            size = file.Size() - offset;
        }
        if (size < headerBytes || size > file.Size() - offset)
            return told;
        if (top->substr(4, 4) == "meta") {
            const auto meta = file.Read(offset + headerBytes, size - headerBytes);
            if (meta) {
                const auto format = told.format;
                told = HeifMeta(*meta, file);
                told.format = format;
            }
            return told;
        }
        offset += size;
    }
    return told;
}

} // namespace

PictureHeader ReadPictureHeader(const std::string &path)
{
    // Opening a pipe in a file's place would wait for a writer.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return {};
    const std::uintmax_t fileSize = std::filesystem::file_size(path, error);
    if (error)
        return {};
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 30> head{};
    file.read(reinterpret_cast<char *>(head.data()), head.size());
    const auto got = static_cast<std::size_t>(file.gcount());
    const std::string_view text(reinterpret_cast<const char *>(head.data()), got);
    FileBytes bytes(file, fileSize);
    PictureHeader header;
    using Format = PictureHeader::Format;
    if (got >= 24 && text.starts_with("\x89PNG\r\n\x1a\n") && text.substr(12, 4) == "IHDR") {
        header.format = Format::Png;
        header.size = Sized(BigEndian(&head[16], 4), BigEndian(&head[20], 4));
        header.depth = head[24];
        PngColours(bytes, head[25], header);
    } else if (got >= 10 && (text.starts_with("GIF87a") || text.starts_with("GIF89a"))) {
        header.format = Format::Gif;
        header.size = Sized(LittleEndian(&head[6], 2), LittleEndian(&head[8], 2));
        header.severalPictures = GifHasSeveralFrames(bytes);
    } else if (got >= 22 && text.starts_with("BM")) {
        header.format = Format::Bmp;
        // The old OS/2 header has 16-bit sizes; the others 32-bit, the height negative
        // for rows stored from the top.
        if (LittleEndian(&head[14], 4) == 12)
            header.size = Sized(LittleEndian(&head[18], 2), LittleEndian(&head[20], 2));
        else if (got >= 26) {
            const auto width = static_cast<std::int32_t>(LittleEndian(&head[18], 4));
            const auto height = static_cast<std::int32_t>(LittleEndian(&head[22], 4));
            if (width > 0)
                header.size =
                    Sized(static_cast<std::uint64_t>(width),
                          static_cast<std::uint64_t>(height < 0 ? -std::int64_t{height} : height));
        }
    } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
        header.format = Format::Jpeg;
        header.size = JpegSize(file, header.readersProfile, header.jpegComponents, header.depth);
        header.opaque = true;
    } else if (got >= 16 && text.starts_with("RIFF") && text.substr(8, 4) == "WEBP") {
        header = WebpHeader(bytes, text);
        header.format = Format::Webp;
        header.depth = 8;
    } else if (got >= 16 && (text.starts_with("II*\0"sv) || text.starts_with("MM\0*"sv) ||
                             text.starts_with("II+\0"sv) || text.starts_with("MM\0+"sv))) {
        header = TiffHeader(bytes, text);
        header.format = Format::Tiff;
    } else if (got >= 16 && text.substr(4, 4) == "ftyp") {
        header = HeifHeader(bytes, text);
    }
    return header;
}

std::optional<PixelSize> ReadPixelSize(const std::string &path)
{
    return ReadPictureHeader(path).size;
}
