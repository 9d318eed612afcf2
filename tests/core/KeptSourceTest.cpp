// A PNG or WebP source's own picture kept for an output of its format: the picture's bytes
// and colours as they stand, the details as the program keeps them, read back with
// exiftool, and every source it must not copy refused.
#include "core/image/formats/KeptSource.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

#include <gtest/gtest.h>

#include "core/image/Metadata.h"
#include "core/image/formats/FormatDecoders.h"
#include "support/TestSupport.h"

namespace {

const char kProfile[] = "/usr/share/color/icc/ghostscript/srgb.icc";

// What a photo's details hold: some kept (the camera, the date, the author), some never
// (the place, the serial number, the software).
const char kTags[] = "-Make=Acme -DateTimeOriginal='2026:07:01 10:20:30' -GPSLatitude=48.1 "
                     "-GPSLatitudeRef=N -SerialNumber=12345 -Software='Editor 1' "
                     "-XMP-dc:Creator=Ann -XMP-exif:GPSLatitude=48.1";

// Holds neither length nor check value. Both are worked out again on writing, so a test can change
// the data and still get a file whose chunks are well formed.
struct Chunk {
    std::string type;
    std::string data;
    bool operator==(const Chunk &) const = default;
};

// Each byte goes through unsigned char, since a negative char would spread its sign over the
// higher bytes. The bytes 0, 0, 0, 13 give 13. Four bytes must be there from the given place on.
std::uint32_t BigEndian(const std::string &bytes, std::size_t at)
{
    return std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8 |
           static_cast<unsigned char>(bytes[at + 3]);
}

std::vector<Chunk> PngChunks(const std::string &png)
{
    std::vector<Chunk> chunks;
    // Starts after the 8 bytes of the signature. A chunk has 12 bytes besides its data: length,
    // type and check. A header chunk of 13 bytes at 8 puts the next one at 8 + 12 + 13 = 33.
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = BigEndian(png, at);
        // The check value is passed over, not compared, so chunks of a damaged file are listed as
        // well.
        chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

// The reverse of PngChunks: lengths and checks are made afresh, so damage done to a chunk's data
// stays inside the data and is not given away by the check.
std::string PngOf(const std::vector<Chunk> &chunks)
{
    const auto append = [](std::string &bytes, std::uint32_t value) {
        for (const int shift : {24, 16, 8, 0})
            bytes += static_cast<char>(value >> shift);
    };
    std::string png("\x89PNG\r\n\x1A\n", 8);
    for (const Chunk &chunk : chunks) {
        append(png, static_cast<std::uint32_t>(chunk.data.size()));
        // The check covers the type and the data but not the length, so these two are joined
        // first.
        const std::string typed = chunk.type + chunk.data;
        png += typed;
        append(png, static_cast<std::uint32_t>(
                        crc32(0, reinterpret_cast<const Bytef *>(typed.data()), typed.size())));
    }
    return png;
}

std::vector<Chunk> WebpChunks(const std::string &webp)
{
    std::vector<Chunk> chunks;
    // Skips the 12 bytes of RIFF, the file's size and WEBP; each chunk then has 8 bytes of type
    // and length before its data.
    for (std::size_t at = 12; at + 8 <= webp.size();) {
        // Lowest byte first, the other way round from PNG. The top byte is widened to unsigned
        // before the shift, which could otherwise reach the sign bit of an int.
        const std::uint32_t length = static_cast<unsigned char>(webp[at + 4]) |
                                     static_cast<unsigned char>(webp[at + 5]) << 8 |
                                     static_cast<unsigned char>(webp[at + 6]) << 16 |
                                     std::uint32_t{static_cast<unsigned char>(webp[at + 7])} << 24;
        chunks.push_back({webp.substr(at, 4), webp.substr(at + 8, length)});
        // Data of odd length is followed by one filler byte that the length does not count: 5
        // bytes of data take 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return chunks;
}

std::string WebpOf(const std::vector<Chunk> &chunks)
{
    const auto append = [](std::string &bytes, std::uint32_t value) {
        for (const int shift : {0, 8, 16, 24})
            bytes += static_cast<char>(value >> shift);
    };
    // The format name starts the body because the size after RIFF counts it: that size is the
    // whole file less 8 bytes.
    std::string body = "WEBP";
    for (const Chunk &chunk : chunks) {
        body += chunk.type;
        // The length is written before the filler byte is added and leaves it out, as WebpChunks
        // expects.
        append(body, static_cast<std::uint32_t>(chunk.data.size()));
        body += chunk.data;
        if (chunk.data.size() % 2 != 0)
            body += '\0';
    }
    std::string webp = "RIFF";
    append(webp, static_cast<std::uint32_t>(body.size()));
    return webp + body;
}

// The chunks of these types, in their order.
std::vector<Chunk> Only(const std::vector<Chunk> &chunks, const std::set<std::string> &types)
{
    std::vector<Chunk> only;
    for (const Chunk &chunk : chunks)
        if (types.contains(chunk.type))
            only.push_back(chunk);
    return only;
}

// Tells only which types are present: order and repeats are lost, so tests that care about those
// compare the chunks themselves.
std::set<std::string> TypesOf(const std::vector<Chunk> &chunks)
{
    std::set<std::string> types;
    for (const Chunk &chunk : chunks)
        types.insert(chunk.type);
    return types;
}

// The kept details of a source as the program reads them, and its orientation.
FormatSettings KeptDetailsOf(const std::string &path, int &orientation)
{
    const SourceDetails read = ReadSourceDetails(path);
    EXPECT_FALSE(read.damaged) << path << ": " << read.problem;
    // Handed back beside the settings, because the keeping functions take the orientation as an
    // argument of its own.
    orientation = read.orientation;
    FormatSettings settings;
    // EXIF goes in before XMP and an empty one is left out, so the number of details tells how
    // many the source had.
    for (const std::string *segment : {&read.exif, &read.xmp})
        if (!segment->empty())
            settings.details.push_back(*segment);
    return settings;
}

// What exiftool finds of the details in a file, by group: all but the picture's own header,
// colours and profile, which every copy has.
Tags DetailsIn(const std::string &path)
{
    // Named one by one, so that any other tag in the PNG group, such as a comment or a time, still
    // counts as a detail.
    const std::set<std::string> picture = {
        "PNG:ImageWidth",   "PNG:ImageHeight", "PNG:BitDepth",    "PNG:ColorType",
        "PNG:Compression",  "PNG:Filter",      "PNG:Interlace",   "PNG:Palette",
        "PNG:Transparency", "PNG:ProfileName", "PNG:WhitePointX", "PNG:WhitePointY",
        "PNG:RedX",         "PNG:RedY",        "PNG:GreenX",      "PNG:GreenY",
        "PNG:BlueX",        "PNG:BlueY",       "PNG:Gamma",       "PNG:SRGBRendering"};
    Tags details;
    // The RIFF group is dropped whole. ICC is matched without a colon, so it covers every group
    // whose name starts that way.
    for (const auto &[key, value] : MetadataOf(path))
        if (!picture.contains(key) && !key.starts_with("RIFF:") && !key.starts_with("ICC"))
            details[key] = value;
    return details;
}

// The kept copy, with the source's kept details and without any, against its source:
// the same pixels, and the details exiftool reads are the kept ones only.
void ExpectKept(const TempFolder &folder, const std::string &name,
                EncodedFile (*keep)(std::string_view, int, const FormatSettings &),
                std::optional<PixelImage> (*decode)(std::string_view))
{
    // Adds the file's name to each failure below, as the same checks run for several files.
    SCOPED_TRACE(name);
    const std::string source = ReadFile(folder / name);
    int orientation = 0;
    const FormatSettings settings = KeptDetailsOf(folder / name, orientation);
    ASSERT_EQ(orientation, 1);
    // Both EXIF and XMP have to be there, or the checks on the copy would have less to find.
    ASSERT_EQ(settings.details.size(), 2u);
    const EncodedFile kept = keep(source, orientation, settings);
    ASSERT_TRUE(kept.ok) << kept.error;
    // No details are passed, so what the source carried must not get through on its own.
    const EncodedFile bare = keep(source, orientation, {});
    ASSERT_TRUE(bare.ok) << bare.error;

    const auto before = decode(source);
    ASSERT_TRUE(before);
    // The copy without details is decoded too: taking chunks away must leave the picture as whole
    // as putting them in.
    for (const EncodedFile *file : {&kept, &bare}) {
        const auto after = decode(file->bytes);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->width, before->width);
        EXPECT_EQ(after->height, before->height);
        EXPECT_EQ(after->channels, before->channels);
        // Compared as true or false, so a failure does not print two whole pictures.
        EXPECT_TRUE(after->samples == before->samples);
    }
    // The tests that call this read both files again under these names to look at their chunks.
    WriteFile(folder / ("kept-" + name), kept.bytes);
    WriteFile(folder / ("bare-" + name), bare.bytes);
    const Tags tags = DetailsIn(folder / ("kept-" + name));
    // The values given in kTags, under the group names exiftool reports them by.
    for (const auto &[key, value] : Tags{{"IFD0:Make", "Acme"},
                                         {"ExifIFD:DateTimeOriginal", "2026:07:01 10:20:30"},
                                         {"XMP-dc:Creator", "Ann"}}) {
        const auto found = tags.find(key);
        EXPECT_TRUE(found != tags.end() && found->second == value) << key;
    }
    // Searched for anywhere in the key, group included: GPS finds a place in EXIF and in XMP
    // alike, and PNG: finds any text or time left once DetailsIn has taken out the picture's own
    // tags.
    for (const auto &[key, value] : tags)
        for (const char *never : {"GPS", "Serial", "Software", "Comment", "PNG:"})
            EXPECT_EQ(key.find(never), std::string::npos) << key;
    EXPECT_EQ(DetailsIn(folder / ("bare-" + name)), Tags{});
}

} // namespace

TEST(KeptSource, APngKeepsItsPictureAndColoursAndOnlyTheKeptDetails)
{
    TempFolder folder;
    // With a profile (iCCP and cHRM), a palette with transparency interlaced, and gray
    // with opacity at 16 bits; each with text, a time (tIME), EXIF with a place and XMP.
    MakeImage(folder / "profile.png",
              {"-size", "40x30", "gradient:red-blue", "-profile", kProfile});
    // The PNG8: prefix makes the converter write a palette, which is why the output is given here
    // as an argument in full.
    ASSERT_TRUE(RunRealConverter({"-size", "40x30", "gradient:red-none", "-colors", "12",
                                  "-interlace", "PNG", "PNG8:" + (folder / "palette.png")}));
    // Colour type 4 is gray with an alpha channel.
    MakeImage(folder / "deep.png", {"-size", "40x30", "gradient:white-none", "-colorspace", "gray",
                                    "-define", "png:bit-depth=16", "-define", "png:color-type=4"});
    for (const char *name : {"profile.png", "palette.png", "deep.png"}) {
        // The comment becomes a text chunk and the date a tIME chunk, on top of the tags both
        // formats get.
        Exiftool(std::string("-overwrite_original -PNG:Comment=secret "
                             "-PNG:ModifyDate='2026:07:02 08:00:00' ") +
                     kTags,
                 folder / name);
        const std::vector<Chunk> source = PngChunks(ReadFile(folder / name));
        // The source must really hold what is to be replaced or dropped, or the checks on the copy
        // would pass with nothing done.
        ASSERT_TRUE(TypesOf(source).contains("eXIf")) << name;
        ASSERT_TRUE(TypesOf(source).contains("tIME")) << name;
        ASSERT_TRUE(TypesOf(source).contains("tEXt")) << name;

        // Has to run before the chunks are compared, since it writes the kept and bare files read
        // below.
        ExpectKept(folder, name, KeepPngPicture, DecodePng);

        // The picture's chunks as they stood, in their order; the details before the image
        // data, once each; nothing else.
        const std::set<std::string> picture = {"IHDR", "PLTE", "tRNS", "iCCP", "sRGB",
                                               "gAMA", "cHRM", "cICP", "IDAT", "IEND"};
        const std::vector<Chunk> kept = PngChunks(ReadFile(folder / ("kept-" + std::string(name))));
        // Type and data are both compared, in order, so image data packed again or split
        // differently would fail even with equal pixels.
        EXPECT_EQ(Only(kept, picture), Only(source, picture)) << name;
        std::vector<std::string> types;
        for (const Chunk &chunk : kept)
            if (!picture.contains(chunk.type) || chunk.type == "IDAT")
                types.push_back(chunk.type);
        // Only the start of the list is compared, because the image data may be in several IDAT
        // chunks. Any other chunk ahead of it would push one of these three out of place.
        EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + 3),
                  (std::vector<std::string>{"eXIf", "iTXt", "IDAT"}))
            << name;
        // Counted over the whole file, which rules out a second copy after the image data.
        EXPECT_EQ(Only(kept, {"eXIf", "iTXt"}).size(), 2u) << name;
        const std::vector<Chunk> bare = PngChunks(ReadFile(folder / ("bare-" + std::string(name))));
        // The whole list this time, so one extra chunk of whatever type fails.
        EXPECT_EQ(bare, Only(source, picture)) << name;
    }
    // Shows that the sources had a profile and a transparency table to lose; without them the
    // comparisons above would prove less.
    EXPECT_TRUE(TypesOf(PngChunks(ReadFile(folder / "profile.png"))).contains("iCCP"));
    EXPECT_TRUE(TypesOf(PngChunks(ReadFile(folder / "palette.png"))).contains("tRNS"));
    // The header's depth, colour type and interlacing.
    const auto layout = [&](const char *name) {
        // The header chunk comes first: width and height take bytes 0 to 7, then depth at 8,
        // colour type at 9 and interlacing at 12.
        const std::string header = PngChunks(ReadFile(folder / name)).front().data;
        return std::vector<int>{header[8], header[9], header[12]};
    };
    // 8 bits, palette, interlaced; the next one is 16 bits, gray with alpha, not interlaced.
    EXPECT_EQ(layout("palette.png"), (std::vector<int>{8, 3, 1}));
    EXPECT_EQ(layout("deep.png"), (std::vector<int>{16, 4, 0}));
}

TEST(KeptSource, AWebpKeepsItsPictureAndProfileAndOnlyTheKeptDetails)
{
    TempFolder folder;
    // The gradient fades to transparent, so the lossy file needs an ALPH chunk beside its colours.
    MakeImage(folder / "lossy.webp", {"-size", "40x30", "gradient:red-none", "-quality", "70"});
    MakeImage(folder / "lossless.webp", {"-size", "40x30", "gradient:red-none", "-profile",
                                         kProfile, "-define", "webp:lossless=true"});
    MakeImage(folder / "profile.webp",
              {"-size", "40x30", "gradient:red-blue", "-profile", kProfile, "-quality", "80"});
    for (const char *name : {"lossy.webp", "lossless.webp", "profile.webp"}) {
        Exiftool(std::string("-overwrite_original ") + kTags, folder / name);
        const std::vector<Chunk> source = WebpChunks(ReadFile(folder / name));
        ASSERT_TRUE(TypesOf(source).contains("EXIF")) << name;

        ExpectKept(folder, name, KeepWebpPicture, DecodeWebp);

        // The space in the lossy type belongs to its four characters. VP8X is not listed: its
        // flags say which other chunks are present, so it may rightly differ between source and
        // copy.
        const std::set<std::string> picture = {"ICCP", "ALPH", "VP8 ", "VP8L"};
        const std::vector<Chunk> kept =
            WebpChunks(ReadFile(folder / ("kept-" + std::string(name))));
        EXPECT_EQ(Only(kept, picture), Only(source, picture)) << name;
        // The exact set expected: the picture's own types, both details, and the VP8X header that
        // a WebP file needs to carry them. Any further type fails.
        std::set<std::string> types = TypesOf(Only(source, picture));
        types.insert({"VP8X", "EXIF", "XMP "});
        EXPECT_EQ(TypesOf(kept), types) << name;
        const std::vector<Chunk> bare =
            WebpChunks(ReadFile(folder / ("bare-" + std::string(name))));
        EXPECT_EQ(Only(bare, picture), Only(source, picture)) << name;
        // Whether a VP8X header stays in the bare copy is left open; only the details must be
        // gone.
        EXPECT_FALSE(TypesOf(bare).contains("EXIF") || TypesOf(bare).contains("XMP ")) << name;
    }
    // Confirms that the three sources cover separate alpha, lossless data and a profile, and not
    // one kind of file three times.
    EXPECT_TRUE(TypesOf(WebpChunks(ReadFile(folder / "lossy.webp"))).contains("ALPH"));
    EXPECT_TRUE(TypesOf(WebpChunks(ReadFile(folder / "lossless.webp"))).contains("VP8L"));
    EXPECT_TRUE(TypesOf(WebpChunks(ReadFile(folder / "lossless.webp"))).contains("ICCP"));
}

TEST(KeptSource, TheEncodersAndTheKeptCopiesStoreTheDetailsAlike)
{
    TempFolder folder;
    MakeImage(folder / "photo.png", {"-size", "40x30", "gradient:red-blue"});
    Exiftool(std::string("-overwrite_original ") + kTags, folder / "photo.png");
    int orientation = 0;
    const FormatSettings settings = KeptDetailsOf(folder / "photo.png", orientation);
    const PixelImage pixels = *DecodePng(ReadFile(folder / "photo.png"));
    // One set serves both formats, as the PNG and WebP type names differ at least in case.
    const std::set<std::string> details = {"eXIf", "iTXt", "EXIF", "XMP "};

    const EncodedFile png = EncodePng(pixels, settings);
    ASSERT_TRUE(png.ok) << png.error;
    // The encoder's file already holds these details, so the copy has to take them out and put the
    // same ones back in the same place.
    const EncodedFile keptPng = KeepPngPicture(png.bytes, 1, settings);
    ASSERT_TRUE(keptPng.ok) << keptPng.error;
    // Once each, before the image data: none again after it.
    std::vector<std::string> order;
    // The end chunk is listed too, so a detail between the image data and the end would show in
    // the order.
    for (const Chunk &chunk : PngChunks(png.bytes))
        if (details.contains(chunk.type) || chunk.type == "IDAT" || chunk.type == "IEND")
            order.push_back(chunk.type);
    EXPECT_EQ(order, (std::vector<std::string>{"eXIf", "iTXt", "IDAT", "IEND"}));
    const std::vector<Chunk> encoded = PngChunks(png.bytes);
    // Compared before the whole files, so that a failure tells whether the details or something
    // else differs.
    EXPECT_EQ(Only(PngChunks(keptPng.bytes), details), Only(encoded, details));
    EXPECT_EQ(keptPng.bytes, png.bytes);

    FormatSettings lossless = settings;
    lossless.quality = 100;
    const EncodedFile webp = EncodeWebp(pixels, lossless);
    ASSERT_TRUE(webp.ok) << webp.error;
    // Given the settings without the quality of 100, and the bytes must still be equal: a copied
    // picture does not depend on the quality.
    const EncodedFile keptWebp = KeepWebpPicture(webp.bytes, 1, settings);
    ASSERT_TRUE(keptWebp.ok) << keptWebp.error;
    // Both details are in the encoder's file, so the equality below covers them and not only the
    // picture.
    EXPECT_EQ(Only(WebpChunks(webp.bytes), details).size(), 2u);
    EXPECT_EQ(keptWebp.bytes, webp.bytes);
}

TEST(KeptSource, WhatCannotBeCopiedAsItStandsIsRefused)
{
    TempFolder folder;
    MakeImage(folder / "still.png", {"-size", "40x30", "gradient:red-blue"});
    MakeImage(folder / "still.webp", {"-size", "40x30", "gradient:red-none", "-quality", "70"});
    MakeImage(folder / "turned.png", {"-size", "40x30", "gradient:red-blue"});
    MakeImage(folder / "turned.webp", {"-size", "40x30", "gradient:red-blue"});
    // The # makes exiftool take 6 as the stored number. It means a quarter turn is needed to show
    // the picture upright.
    for (const char *name : {"turned.png", "turned.webp"})
        Exiftool("-overwrite_original -Make=Acme -Orientation#=6", folder / name);
    // Two frames with a delay make the file an animation.
    ASSERT_TRUE(RunRealConverter(
        {"-delay", "10", "-size", "20x20", "xc:red", "xc:blue", folder / "animated.webp"}));
    const std::string png = ReadFile(folder / "still.png");
    const std::string webp = ReadFile(folder / "still.webp");

    // An APNG: its first picture is what the converter hands on.
    std::vector<Chunk> chunks = PngChunks(png);
    // Goes in right after the header: one frame, and 0 for repeating without end. The length of 8
    // is given because the text would otherwise stop at its first zero byte.
    chunks.insert(chunks.begin() + 1, {"acTL", std::string("\0\0\0\1\0\0\0\0", 8)});
    const std::string animated = PngOf(chunks);
    // The same file taken apart and put together unchanged is accepted, so the refusals below come
    // from the changes and not from the rebuilding.
    ASSERT_TRUE(KeepPngPicture(PngOf(PngChunks(png)), 1, {}).ok);

    // Image data of whole chunks, each with its check, that ends too soon or is wrong.
    chunks = PngChunks(png);
    std::size_t idat = 0;
    while (chunks[idat].type != "IDAT")
        ++idat;
    std::vector<Chunk> shortData = chunks;
    // PngOf writes the new length and a matching check, so only the compressed stream inside shows
    // that half is missing.
    shortData[idat].data.resize(shortData[idat].data.size() / 2);
    std::vector<Chunk> wrongData = chunks;
    // Some bits of one byte in the middle are turned over, again under a check that matches, so
    // comparing checks alone would not find it.
    wrongData[idat].data[wrongData[idat].data.size() / 2] ^= 0x55;
    std::vector<Chunk> noEnd = chunks;
    noEnd.pop_back();
    std::string flipped = png;
    // Changed in the file itself, so the stored check stays the old one. The end chunk takes the
    // last 12 bytes and the check before it 4 more, which puts this byte in the data of the chunk
    // before the end.
    flipped[png.size() - 20] ^= 0x01;

    // Lossy image data that ends before its partitions do, with the details after it:
    // libwebp reads on into them and decodes the source, but the copy would not decode.
    std::vector<Chunk> webpChunks = WebpChunks(ReadFile(folder / "turned.webp"));
    // WebpOf then writes the shorter length and file size, so the container is sound and only the
    // partitions inside reach past their chunk.
    for (Chunk &chunk : webpChunks)
        if (chunk.type == "VP8 ")
            chunk.data.resize(chunk.data.size() - 40);
    const std::string borrowing = WebpOf(webpChunks);
    ASSERT_TRUE(TypesOf(webpChunks).contains("EXIF"));
    // Decoding the source is thus not enough to tell that its picture can be copied.
    ASSERT_TRUE(DecodeWebp(borrowing));

    int turnedPng = 0;
    int turnedWebp = 0;
    // Called only for the orientation it hands back; the details are not needed here.
    KeptDetailsOf(folder / "turned.png", turnedPng);
    KeptDetailsOf(folder / "turned.webp", turnedWebp);
    ASSERT_EQ(turnedPng, 6);
    ASSERT_EQ(turnedWebp, 6);

    struct Case {
        const char *name;
        std::string bytes;
        bool isPng;
        int orientation;
        const char *reason; // a part of the reason given
    };
    // Each case names words from the error expected, so a file refused for some other cause fails
    // as well.
    const Case cases[] = {
        {"APNG", animated, true, 1, "animated"},
        {"animated WebP", ReadFile(folder / "animated.webp"), false, 1, "animated"},
        {"turned PNG", ReadFile(folder / "turned.png"), true, turnedPng, "turning"},
        {"turned WebP", ReadFile(folder / "turned.webp"), false, turnedWebp, "turning"},
        {"orientation unread", png, true, 0, "orientation"},
        {"image data ends early", PngOf(shortData), true, 1, "cut short"},
        {"image data wrong", PngOf(wrongData), true, 1, "damaged"},
        {"no end", PngOf(noEnd), true, 1, "cut short"},
        {"a byte changed", flipped, true, 1, "does not match"},
        {"WebP image data ends early", borrowing, false, 1, "image data"},
        {"a WebP as PNG", webp, true, 1, "not a PNG"},
        {"a PNG as WebP", png, false, 1, "not a WebP"},
    };
    for (const Case &c : cases) {
        const EncodedFile kept = c.isPng ? KeepPngPicture(c.bytes, c.orientation, {})
                                         : KeepWebpPicture(c.bytes, c.orientation, {});
        EXPECT_FALSE(kept.ok) << c.name;
        // A refusal comes with no bytes, so nothing half copied can be taken for a file.
        EXPECT_TRUE(kept.bytes.empty()) << c.name;
        EXPECT_NE(kept.error.find(c.reason), std::string::npos) << c.name << ": " << kept.error;
    }

    // Cut anywhere, in its header, its image data or its last chunk.
    const std::string withDetails = ReadFile(folder / "turned.webp");
    // The turned file is passed with orientation 1 below, so the cut is what gets reported and not
    // the turning. The shortest cut, 16 bytes, ends inside the first chunk of either format; the
    // longest lacks just the last byte.
    for (const std::string *file : {&png, &webp, &withDetails})
        for (const std::size_t cut : {std::size_t{16}, file->size() / 3, file->size() / 2,
                                      file->size() * 4 / 5, file->size() - 1}) {
            const std::string_view cutShort(file->data(), cut);
            // The file's address tells which format it is: only the first of the three is a PNG.
            const EncodedFile kept =
                file == &png ? KeepPngPicture(cutShort, 1, {}) : KeepWebpPicture(cutShort, 1, {});
            EXPECT_FALSE(kept.ok) << cut << " of " << file->size();
            EXPECT_NE(kept.error.find("cut short"), std::string::npos) << cut << ": " << kept.error;
        }

    // Asks to stop from the first call on. The sources are ones that could be copied, so the error
    // must be exactly this word.
    FormatSettings stopping;
    stopping.stopped = [] { return true; };
    EXPECT_EQ(KeepPngPicture(png, 1, stopping).error, "stopped");
    EXPECT_EQ(KeepWebpPicture(webp, 1, stopping).error, "stopped");
}
