#include "core/Metadata.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>

#include <exiv2/exiv2.hpp>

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

// A segment's length field counts itself: 65535 at most.
constexpr std::size_t kMostSegmentBytes = 65533;

constexpr std::string_view kExifId{"Exif\0\0", 6};
constexpr std::string_view kXmpId{"http://ns.adobe.com/xap/1.0/\0", 29};

// The XMP toolkit keeps state of its own; one conversion at a time reads details.
std::mutex &Lock()
{
    static std::mutex lock;
    return lock;
}

// Set while the lock is held: the reader warned of details it could not make sense of,
// in these words.
bool troubled = false;
std::string trouble;

// The reader's words, one line, without its trailing stop.
std::string Plain(std::string_view message)
{
    while (!message.empty() && (message.back() == '\n' || message.back() == '.'))
        message.remove_suffix(1);
    std::string plain(message.substr(0, message.find('\n')));
    if (const auto tag = plain.find("Warning: "); tag == 0)
        plain.erase(0, 9);
    return plain;
}

void Listen(int level, const char *message)
{
    // A minor warning is of a detail the reader set right itself.
    if (level >= Exiv2::LogMsg::warn &&
        std::string_view(message).find("[minor]") == std::string_view::npos) {
        if (!troubled)
            trouble = Plain(message);
        troubled = true;
    }
}

void Setup()
{
    static const bool done = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::LogMsg::setHandler(Listen);
        Exiv2::XmpParser::initialize();
        return true;
    }();
    (void)done;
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

} // namespace

SourceDetails ReadSourceDetails(const std::string &source)
{
    SourceDetails read;
    std::lock_guard lock(Lock());
    try {
        Setup();
        troubled = false;
        trouble.clear();
        auto image = Exiv2::ImageFactory::open(source);
        image->readMetadata();
        read.colourProfile = image->iccProfileDefined();
        const Exiv2::ExifData &found = image->exifData();
        if (const auto turn = found.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
            turn != found.end())
            read.orientation = static_cast<int>(turn->toLong());
        if (troubled) {
            read.damaged = true;
            read.problem = trouble;
            return read;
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
            const auto kept = image->xmpData().findKey(Exiv2::XmpKey(key));
            if (kept != image->xmpData().end())
                xmp.add(*kept);
        };
        for (const char *key : kKeptXmp)
            keepXmp(key);
        keepXmp("Xmp.exifEX." + lensRange.tagName());
        TakeIptc(image->iptcData(), exif, xmp);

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
    } catch (const Exiv2::AnyError &error) {
        read = SourceDetails{};
        read.orientation = 0;
        // A kind of file that carries no details has none to keep.
        read.damaged = error.code() != Exiv2::kerFileContainsUnknownImageType;
        if (read.damaged)
            read.problem = Plain(error.what());
    } catch (const std::exception &error) {
        read = SourceDetails{};
        read.orientation = 0;
        read.damaged = true;
        read.problem = Plain(error.what());
    }
    return read;
}
