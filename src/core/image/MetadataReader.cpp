// The details reader, Exiv2's, in a module of its own that the program loads when a
// conversion first needs a source's details: most never do, and the window starts
// without it.
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <exiv2/exiv2.hpp>
#include <zlib.h>

#include "core/image/Metadata.h"
#include "core/image/PictureHeader.h"

namespace {

// EXIF tags that are kept, as they stand.
constexpr std::array<const char *, 22> kKeptExif = {
    "Exif.Image.Make",
    "Exif.Image.Model",
    "Exif.Image.DateTime",
    "Exif.Image.Artist",
    "Exif.Image.Copyright",
    "Exif.Photo.DateTimeOriginal",
    "Exif.Photo.DateTimeDigitized",
    "Exif.Photo.OffsetTime",
    "Exif.Photo.OffsetTimeOriginal",
    "Exif.Photo.OffsetTimeDigitized",
    "Exif.Photo.SubSecTime",
    "Exif.Photo.SubSecTimeOriginal",
    "Exif.Photo.SubSecTimeDigitized",
    "Exif.Photo.ExposureTime",
    "Exif.Photo.FNumber",
    "Exif.Photo.ISOSpeedRatings",
    "Exif.Photo.SensitivityType",
    "Exif.Photo.FocalLength",
    "Exif.Photo.FocalLengthIn35mmFilm",
    "Exif.Photo.LensMake",
    "Exif.Photo.LensModel",
    "Exif.Photo.ExifVersion",
};

// XMP properties that are kept: the same details as XMP spells them.
constexpr std::array<const char *, 20> kKeptXmp = {
    "Xmp.dc.creator",
    "Xmp.dc.rights",
    "Xmp.xmp.CreateDate",
    "Xmp.xmp.ModifyDate",
    "Xmp.photoshop.DateCreated",
    "Xmp.exif.DateTimeOriginal",
    "Xmp.exif.DateTimeDigitized",
    "Xmp.tiff.Make",
    "Xmp.tiff.Model",
    "Xmp.tiff.Artist",
    "Xmp.tiff.Copyright",
    "Xmp.tiff.DateTime",
    "Xmp.aux.Lens",
    "Xmp.exifEX.LensMake",
    "Xmp.exifEX.LensModel",
    "Xmp.exifEX.PhotographicSensitivity",
    "Xmp.exif.ExposureTime",
    "Xmp.exif.FNumber",
    "Xmp.exif.ISOSpeedRatings",
    "Xmp.exif.FocalLength",
};

// The lens's range of focal lengths and apertures, EXIF's tag 0xA432; XMP's exifEX
// names it as EXIF does.
constexpr std::uint16_t kLensRangeTag = 0xA432;

// The most of a PNG's text chunk, XMP among them, that is read: a photo's own is a few
// kilobytes, an editor's history some hundreds.
constexpr std::size_t kMostTextBytes = 1 << 20;

// A segment's length field counts itself: 65535 at most.
constexpr std::size_t kMostSegmentBytes = 65533;

constexpr std::string_view kExifId{"Exif\0\0", 6};
constexpr std::string_view kXmpId{"http://ns.adobe.com/xap/1.0/\0", 29};

// Serialises what the XMP toolkit does with its namespaces; the rest of a reading runs
// beside other conversions.
void LockXmp(void *lock, bool locking)
{
    auto *mutex = static_cast<std::mutex *>(lock);
    if (locking)
        mutex->lock();
    else
        mutex->unlock();
}

// What the reader warned of during a reading, for each thread that reads: the first
// detail it could not make sense of, in its words. (Kept apart from thread-local storage,
// which a module loaded late should not rely on.)
class Troubles {
public:
    void Begin()
    {
        std::lock_guard lock(mutex_);
        said_[std::this_thread::get_id()].reset();
    }
    void Say(const std::string &words)
    {
        std::lock_guard lock(mutex_);
        auto &said = said_[std::this_thread::get_id()];
        if (!said)
            said = words;
    }
    std::optional<std::string> End()
    {
        std::lock_guard lock(mutex_);
        const auto found = said_.find(std::this_thread::get_id());
        std::optional<std::string> said;
        if (found != said_.end()) {
            said = found->second;
            said_.erase(found);
        }
        return said;
    }

private:
    std::mutex mutex_;
    std::map<std::thread::id, std::optional<std::string>> said_;
};

Troubles &Said()
{
    static Troubles troubles;
    return troubles;
}

// The reader's words, one line, without its trailing stop.
std::string Plain(std::string_view message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == '.'))
        message.remove_suffix(1);
    std::string plain(message.substr(0, message.find('\n')));
    if (plain.starts_with("Warning: "))
        plain.erase(0, 9);
    return plain;
}

void Listen(int level, const char *message)
{
    // A minor warning is of a detail the reader set right itself.
    if (level >= Exiv2::LogMsg::warn &&
        std::string_view(message).find("[minor]") == std::string_view::npos)
        Said().Say(Plain(message));
}

void Setup()
{
    static std::mutex xmpLock;
    static std::once_flag done;
    std::call_once(done, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::LogMsg::setHandler(Listen);
        Exiv2::XmpParser::initialize(LockXmp, &xmpLock);
    });
}

std::uint32_t BigEndian(const unsigned char *bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// How many bytes a zlib stream inflates to, counted up to limit + 1.
std::size_t InflatedSize(std::string_view stream, std::size_t limit)
{
    z_stream inflating{};
    if (inflateInit(&inflating) != Z_OK)
        return limit + 1;
    inflating.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.data()));
    inflating.avail_in = static_cast<uInt>(stream.size());
    std::size_t total = 0;
    char scratch[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK && total <= limit) {
        inflating.next_out = reinterpret_cast<Bytef *>(scratch);
        inflating.avail_out = sizeof scratch;
        status = inflate(&inflating, Z_NO_FLUSH);
        total += sizeof scratch - inflating.avail_out;
        if (status == Z_BUF_ERROR && inflating.avail_in == 0)
            break;
    }
    inflateEnd(&inflating);
    return total;
}

// The size of a PNG text chunk's text once read: its bytes, inflated where compressed.
std::size_t TextSize(std::string_view type, std::string_view data, std::size_t limit)
{
    const auto keywordEnd = data.find('\0');
    if (keywordEnd == std::string_view::npos)
        return data.size();
    std::string_view rest = data.substr(keywordEnd + 1);
    if (type == "zTXt")
        return rest.size() < 1 ? 0 : InflatedSize(rest.substr(1), limit);
    if (type == "iTXt" && rest.size() >= 2 && rest[0] == 1) {
        // The flag and method, the language and the translated keyword, then the text.
        std::size_t at = 2;
        for (int field = 0; field < 2 && at <= rest.size(); ++field) {
            const auto end = rest.find('\0', at);
            at = end == std::string_view::npos ? rest.size() + 1 : end + 1;
        }
        return at > rest.size() ? 0 : InflatedSize(rest.substr(at), limit);
    }
    return data.size();
}

// A PNG as the details reader needs it: its header, text, EXIF and profile chunks and
// nothing of its pixels, without a chunk whose data (a text's once inflated) is larger
// than limit, which it would otherwise hold whole in memory and parse: what it reads is
// bounded whatever the file holds. Nothing when it is no PNG. *dropped tells whether a
// chunk was left out.
std::optional<std::string> BoundedPng(const std::string &path, std::size_t limit, bool *dropped)
{
    std::ifstream file(path, std::ios::binary);
    char signature[8];
    if (!file.read(signature, 8) || std::string_view(signature, 8) != "\x89PNG\r\n\x1a\n")
        return std::nullopt;
    std::string kept(signature, 8);
    *dropped = false;
    for (;;) {
        unsigned char header[8];
        if (!file.read(reinterpret_cast<char *>(header), 8))
            break;
        const std::uint32_t length = BigEndian(header);
        const std::string_view type(reinterpret_cast<const char *>(header) + 4, 4);
        const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
        const bool read =
            text || type == "IHDR" || type == "IEND" || type == "eXIf" || type == "iCCP";
        // A compressed text may inflate to many times its size: it is measured, not held.
        const bool tooLarge = length > (text ? 4 * limit : limit);
        if (!read || tooLarge) {
            *dropped = *dropped || (read && tooLarge);
            file.seekg(std::streamoff{length} + 4, std::ios::cur);
            continue;
        }
        std::string data(length + 4, '\0');
        if (!file.read(data.data(), static_cast<std::streamsize>(data.size())))
            break;
        if (text && TextSize(type, std::string_view(data).substr(0, length), limit) > limit) {
            *dropped = true;
            continue;
        }
        kept.append(reinterpret_cast<const char *>(header), 8).append(data);
        if (type == "IEND")
            break;
    }
    return kept;
}

// IPTC's author and copyright, where EXIF and XMP do not have them.
void TakeIptc(const Exiv2::IptcData &iptc, Exiv2::ExifData &exif, Exiv2::XmpData &xmp)
{
    const auto take = [&](const char *from, const char *exifKey, const char *xmpKey) {
        const auto found = iptc.findKey(Exiv2::IptcKey(from));
        if (found == iptc.end())
            return;
        const std::string value = found->toString();
        if (exif.findKey(Exiv2::ExifKey(exifKey)) == exif.end())
            exif[exifKey] = value;
        if (xmp.findKey(Exiv2::XmpKey(xmpKey)) == xmp.end())
            xmp[xmpKey] = value;
    };
    take("Iptc.Application2.Copyright", "Exif.Image.Copyright", "Xmp.dc.rights");
    take("Iptc.Application2.Byline", "Exif.Image.Artist", "Xmp.dc.creator");
}

// What the output keeps of the details found, by the same rules whatever the source's
// format; none where the reader warned of trouble in them.
void KeepDetails(const Exiv2::ExifData &found, const Exiv2::XmpData &foundXmp,
                 const Exiv2::IptcData &iptc, SourceDetails &read)
{
    if (const auto turn = found.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        turn != found.end())
        read.orientation = static_cast<int>(turn->toLong());
    if (const auto trouble = Said().End()) {
        read.damaged = true;
        read.problem = *trouble;
        return;
    }

    const Exiv2::ExifKey lensRange(kLensRangeTag, "Photo");
    Exiv2::ExifData exif;
    const auto keepExif = [&](const Exiv2::ExifKey &key) {
        if (const auto kept = found.findKey(key); kept != found.end())
            exif.add(*kept);
    };
    for (const char *key : kKeptExif)
        keepExif(Exiv2::ExifKey(key));
    keepExif(lensRange);
    Exiv2::XmpData xmp;
    const auto keepXmp = [&](const std::string &key) {
        const auto kept = foundXmp.findKey(Exiv2::XmpKey(key));
        if (kept != foundXmp.end())
            xmp.add(*kept);
    };
    for (const char *key : kKeptXmp)
        keepXmp(key);
    keepXmp("Xmp.exifEX." + lensRange.tagName());
    TakeIptc(iptc, exif, xmp);

    // Only the version says nothing about the photo.
    if (exif.count() > (exif.findKey(Exiv2::ExifKey("Exif.Photo.ExifVersion")) != exif.end())) {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        read.exif = std::string(kExifId) + std::string(blob.begin(), blob.end());
    }
    if (!xmp.empty()) {
        std::string packet;
        if (Exiv2::XmpParser::encode(packet, xmp,
                                     Exiv2::XmpParser::useCompactFormat |
                                         Exiv2::XmpParser::omitPacketWrapper) == 0)
            read.xmp = std::string(kXmpId) + packet;
    }
    // What no segment can hold is left out.
    for (std::string *segment : {&read.exif, &read.xmp})
        if (segment->size() > kMostSegmentBytes)
            segment->clear();
}

} // namespace

namespace {

SourceDetails ReadWithExiv2(const std::string &source)
{
    SourceDetails read;
    try {
        Setup();
        Said().Begin();
        // Exiv2 finds no details in a HEIF (HEIC, AVIF): they are the items the header
        // reader finds.
        if (const PictureHeader header = ReadPictureHeader(source);
            header.format == PictureHeader::Format::Heif ||
            header.format == PictureHeader::Format::Avif) {
            if (header.detailsUnreadable)
                throw std::runtime_error("its Exif or XMP item cannot be read");
            Exiv2::ExifData found;
            if (!header.exif.empty())
                Exiv2::ExifParser::decode(found,
                                          reinterpret_cast<const Exiv2::byte *>(header.exif.data()),
                                          static_cast<std::uint32_t>(header.exif.size()));
            Exiv2::XmpData xmp;
            if (!header.xmp.empty() && Exiv2::XmpParser::decode(xmp, header.xmp) != 0)
                throw std::runtime_error("its XMP cannot be read");
            read.colourProfile = !header.colourProfile.empty();
            KeepDetails(found, xmp, Exiv2::IptcData(), read);
            return read;
        }
        bool dropped = false;
        const std::optional<std::string> png = BoundedPng(source, kMostTextBytes, &dropped);
        auto image =
            png ? Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(png->data()),
                                            static_cast<long>(png->size()))
                : Exiv2::ImageFactory::open(source);
        read.textLeftOut = dropped;
        image->readMetadata();
        read.colourProfile = image->iccProfileDefined();
        KeepDetails(image->exifData(), image->xmpData(), image->iptcData(), read);
    } catch (const Exiv2::AnyError &error) {
        Said().End();
        read = SourceDetails{};
        read.orientation = 0;
        // A kind of file that carries no details has none to keep.
        read.damaged = error.code() != Exiv2::kerFileContainsUnknownImageType;
        if (read.damaged)
            read.problem = Plain(error.what());
    } catch (const std::exception &error) {
        Said().End();
        read = SourceDetails{};
        read.orientation = 0;
        read.damaged = true;
        read.problem = Plain(error.what());
    }
    return read;
}

} // namespace

// The module's one entry, found by the name in kDetailsReaderEntry.
extern "C" __attribute__((visibility("default"))) void
BrevandReadSourceDetails(const std::string &source, SourceDetails &read)
{
    read = ReadWithExiv2(source);
}
