/*
 * Tests how a picture's header is read without decoding it, how its pixel count becomes an
 * estimate of conversion memory, and how a batch keeps the images it runs within a budget. The
 * header tests draw files with the real converter or patch their bytes at computed offsets, then
 * compare what ReadPixelSize and ReadPictureHeader return with known values. The batch tests build
 * a plan of large and small images, run it through RunBatch, and judge it by what the begun and
 * report callbacks recorded. Those callbacks share state under a mutex, and the tests read that
 * state without the lock once RunBatch has returned.
 */
#include "core/image/MemoryBudget.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/image/Batch.h"
#include "core/image/PictureHeader.h"
#include "core/platform/memory.h"
#include "support/HeifEdit.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

// Reads count bytes, at most four, with the lowest byte first: the bytes 40 01 give 0x0140, which
// is 320. The caller must keep at + count within the string, as nothing here checks it.
std::uint32_t Little(const std::string &bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    // Going from the last byte to the first lets each shift push the more significant bytes up.
    // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
    // bytes already gathered.
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The inverse of Little: it overwrites count bytes in place, so the length of the file and the
// offsets within it stay as they were.
void PutLittle(std::string &bytes, std::size_t at, int count, std::uint32_t value)
{
    for (int i = 0; i < count; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// Where the entry of a tag is in a little-endian TIFF's first directory.
std::size_t TiffEntry(const std::string &tiff, std::uint32_t tag)
{
    // A TIFF holds the offset of its first directory at byte 4. There a two-byte count is followed
    // by entries of 12 bytes, so with the directory at 8 the first entry is at 10 and the second
    // at 22.
    const std::uint32_t directory = Little(tiff, 4, 4);
    for (std::uint32_t i = 0; i < Little(tiff, directory, 2); ++i)
        if (Little(tiff, directory + 2 + 12 * i, 2) == tag)
            return directory + 2 + 12 * i;
    // Zero can't be a real entry's place, since the file's own header is there, so it stands for a
    // tag that was not found.
    return 0;
}

// Where a box of this type begins in a HEIF, from its size field.
std::size_t BoxAt(const std::string &heif, const std::string &type, std::size_t from = 0)
{
    // The type's four letters come after the box's four-byte size, so the box begins four bytes
    // before them. This is a plain text search, not a walk through the boxes, and npos is passed
    // on unchanged when there is no match.
    const std::size_t found = heif.find(type, from);
    return found == std::string::npos ? found : found - 4;
}

// Draws one file for each row and requires the header reader to agree with both the row and the
// converter's own identification.
TEST(MemoryBudget, PixelSizeComesFromEachFormatsHeader)
{
    TempFolder folder;
    // Drawn first because the progressive JPEG row uses this file as its input; that row's 320x200
    // comes from here.
    const std::string big = folder / "big.png";
    MakeImage(big, {"-size", "320x200", "gradient:red-blue"});
    // The frame header after a large segment (a comment of 60 KB) and after progressive
    // tables; the format told by content, not by name.
    const std::string comment(60000, 'c');
    // libtiff writes a small width as a SHORT; a LONG of the same value is as good.
    const auto longWidth = [](std::string tiff) {
        // An entry is a tag of two bytes, a type of two, a count of four and a value of four, so
        // the type is at +2, and type 4 is LONG. The value needs no change: in little-endian order
        // a SHORT fills the low bytes of its field, so 1000 reads as E8 03 00 00 either way.
        PutLittle(tiff, TiffEntry(tiff, 256) + 2, 2, 4);
        return tiff;
    };
    // Every row's width differs from its height, so a reader that swaps the two fails. Several
    // sizes also need two bytes in the right order: 513 is 0x0201, which would come out as 258 if
    // read the wrong way round.
    const struct {
        const char *name;
        std::vector<std::string> drawing;
        const char *coder; // the converter's prefix of the output's name, where it is chosen
        std::uint32_t width, height;
        std::function<std::string(std::string)> edit = {};
    } cases[] = {
        {"plain.png", {"-size", "641x479", "gradient:"}, "", 641, 479},
        {"palette.png", {"-size", "16000x3", "xc:red"}, "PNG8:", 16000, 3},
        {"baseline.jpg", {"-size", "1023x17", "gradient:"}, "", 1023, 17},
        {"commented.jpg",
         {"-size", "99x3001", "gradient:", "-set", "comment", comment},
         "",
         99,
         3001},
        {"progressive.jpeg", {big, "-interlace", "Plane"}, "", 320, 200},
        {"grey.jpg", {"-size", "33x44", "gradient:", "-colorspace", "Gray"}, "", 33, 44},
        {"animation.gif", {"-size", "40x30", "xc:red", "-size", "40x30", "xc:blue"}, "", 40, 30},
        {"windows.bmp", {"-size", "513x7", "gradient:"}, "", 513, 7},
        {"version3.bmp", {"-size", "5x9", "gradient:"}, "BMP3:", 5, 9},
        {"os2.bmp", {"-size", "4000x2", "xc:gray"}, "BMP2:", 4000, 2},
        {"jpeg-named.png", {"-size", "12x34", "gradient:"}, "JPEG:", 12, 34},
        // A HEIC as the converter writes it is a grid of tiles, each with a size of its own.
        {"phone.heic", {"-size", "641x479", "gradient:"}, "HEIC:", 641, 479},
        {"web.avif", {"-size", "333x222", "gradient:"}, "AVIF:", 333, 222},
        {"heic-named.jpg", {"-size", "70x90", "gradient:"}, "HEIC:", 70, 90},
        {"lossy.webp", {"-size", "300x201", "gradient:"}, "WEBP:", 300, 201},
        {"lossless.webp",
         {"-size", "301x17", "gradient:", "-define", "webp:lossless=true"},
         "WEBP:",
         301,
         17},
        {"extended.webp",
         {"-size", "40x30", "xc:none", "-fill", "red", "-draw", "point 3,3"},
         "WEBP:",
         40,
         30},
        {"little.tiff", {"-size", "513x7", "gradient:"}, "TIFF:", 513, 7},
        {"big-endian.tif",
         {"-size", "7x513", "gradient:", "-define", "tiff:endian=msb"},
         "TIFF:",
         7,
         513},
        {"bigtiff.tif", {"-size", "15999x3", "xc:gray"}, "TIFF64:", 15999, 3},
        {"deep.tiff", {"-size", "64x48", "gradient:", "-depth", "16"}, "TIFF:", 64, 48},
        {"long-width.tiff", {"-size", "1000x2", "xc:gray"}, "TIFF:", 1000, 2, longWidth},
        {"tiff-named.webp", {"-size", "31x32", "gradient:"}, "TIFF:", 31, 32},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const std::string path = folder / row.name;
        std::vector<std::string> drawing = row.drawing;
        drawing.push_back(row.coder + path);
        ASSERT_TRUE(RunRealConverter(drawing));
        // Rows without an edit hold an empty std::function, which tests as false and must not be
        // called.
        if (row.edit)
            WriteFile(path, row.edit(ReadFile(path)));
        // The first frame's size, as the converter reads it.
        const std::string identified = Identify(path, "%w %h,");
        // The format ends each frame with a comma, so the animation gives "40 30,40 30," and the
        // part before the first comma is kept. Checking this first shows a wrongly drawn file as
        // such, before the header reader is blamed.
        ASSERT_EQ(identified.substr(0, identified.find(',')),
                  std::to_string(row.width) + " " + std::to_string(row.height));
        const auto size = ReadPixelSize(path);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, row.width);
        EXPECT_EQ(size->height, row.height);
    }
}

// For files that are cut short, contradict themselves or are of another kind, the reader must give
// no size rather than a guess, and the memory estimate must fall back to the one for an unknown
// size.
TEST(MemoryBudget, SizeUnknownWithoutAWholeHeader)
{
    TempFolder folder;
    const std::string png = folder / "whole.png", jpeg = folder / "whole.jpg";
    MakeImage(png, {"-size", "64x48", "gradient:"});
    // The comment of 3000 bytes is written ahead of the frame header, so the cut at 2000 bytes
    // below ends before the size is reached.
    MakeImage(jpeg, {"-size", "64x48", "gradient:", "-set", "comment", std::string(3000, 'c')});
    const std::string pngBytes = ReadFile(png), jpegBytes = ReadFile(jpeg);
    const std::string heic = folder / "whole.heic", webp = folder / "whole.webp",
                      tiff = folder / "whole.tiff";
    MakeImage(heic, {"-size", "64x48", "gradient:"});
    MakeImage(webp, {"-size", "64x48", "gradient:"});
    MakeImage(tiff, {"-size", "64x48", "gradient:"});
    const std::string heicBytes = ReadFile(heic), webpBytes = ReadFile(webp),
                      tiffBytes = ReadFile(tiff);
    const std::size_t meta = BoxAt(heicBytes, "meta");
    // Overwrites as many bytes as it is given, so offsets measured in the whole file still hold.
    // Replacements with zero bytes are passed as std::string with an explicit length, because a
    // plain literal would end at its first zero.
    const auto edited = [](std::string bytes, std::size_t at, const std::string &with) {
        return bytes.replace(at, with.size(), with);
    };
    // The converter's HEIC is a grid: its tile's size comes first, the grid's (the
    // primary picture's) second.
    const std::size_t tileSize = BoxAt(heicBytes, "ispe");
    // The letters of the first "ispe" start at tileSize + 4, so the search goes on from one byte
    // later; starting at + 4 would find the same box again.
    const std::size_t gridSize = BoxAt(heicBytes, "ispe", tileSize + 5);
    const std::size_t width = TiffEntry(tiffBytes, 256);
    // The offsets follow the formats. A PNG's width is at bytes 16 to 19 and its height after it,
    // so a cut at 20 leaves a width alone. An "ispe" box has its size, type and version in 12
    // bytes, with the width next. A lossy WebP's start code is at 12 + 8 + 3 = 23. A box size of 1
    // means that a 64-bit size follows the type, and a size of 4 is less than the box's own 8-byte
    // header. The TIFF of 0xFFFF entries has bytes for just 8 of them.
    const struct {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"empty.png", ""},
        {"text.png", "not a picture at all, only some words"},
        {"cut-in-header.png", pngBytes.substr(0, 20)},
        {"cut-before-frame.jpg", jpegBytes.substr(0, 2000)},
        {"zero-wide.gif", std::string("GIF89a\0\0\x10\0", 10)},
        {"no-frame.jpg", std::string("\xFF\xD8\xFF\xDA\0\x02\xFF\xD9", 8)},
        {"garbage-after-segment.jpg", std::string("\xFF\xD8\xFF\xE0\0\x04xxAB", 10)},
        {"cut-in-file-type.heic", heicBytes.substr(0, 20)},
        {"cut-before-meta.heic", heicBytes.substr(0, meta)},
        {"cut-in-meta.heic", heicBytes.substr(0, meta + 100)},
        {"file-type-of-4-gb.heic", edited(heicBytes, 0, "\xFF\xFF\xFF\xFF")},
        {"meta-of-4-gb.heic", edited(heicBytes, meta, "\xFF\xFF\xFF\xFF")},
        {"meta-of-64-bits.heic",
         edited(heicBytes, meta,
                std::string("\0\0\0\x01meta\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 16))},
        {"box-smaller-than-its-header.heic", edited(heicBytes, meta, std::string("\0\0\0\x04", 4))},
        {"video.mp4", edited(edited(heicBytes, 8, "isom"), 16, "isomiso2mp41")},
        {"no-size-property.heic", edited(heicBytes, gridSize + 4, "xspe")},
        {"zero-wide.heic", edited(heicBytes, gridSize + 12, std::string(4, '\0'))},
        {"cut-in-chunk.webp", webpBytes.substr(0, 24)},
        {"no-start-code.webp", edited(webpBytes, 23, "xyz")},
        {"riff-of-another-kind.webp", edited(webpBytes, 8, "AVI ")},
        {"cut-before-directory.tiff", tiffBytes.substr(0, 8)},
        {"directory-past-the-end.tiff", edited(tiffBytes, 4, "\xF0\xFF\xFF\xFF")},
        {"directory-at-zero.tiff", edited(tiffBytes, 4, std::string(4, '\0'))},
        {"entries-past-the-end.tiff",
         std::string("II*\0\x08\0\0\0\xFF\xFF", 10) + std::string(100, '\0')},
        {"width-as-text.tiff", edited(tiffBytes, width + 2, std::string("\x02\0", 2))},
        {"bigtiff-of-odd-offsets.tif", std::string("II+\0\x04\0\0\0", 8) + tiffBytes.substr(8)},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const std::string path = folder / row.name;
        WriteFile(path, row.bytes);
        EXPECT_FALSE(ReadPixelSize(path));
        // Both sides go through ConversionMemory, so this holds whatever figure is chosen for an
        // unknown size.
        EXPECT_EQ(ConversionMemoryOf(path), ConversionMemory(std::nullopt));
    }
    // A file that can't be opened is treated like one that can't be understood: no size.
    EXPECT_FALSE(ReadPixelSize(folder / "missing.png"));
    // A size not known counts as more than a small picture, less than a large one.
    EXPECT_GT(ConversionMemory(std::nullopt), ConversionMemory(1000 * 1000));
    EXPECT_LT(ConversionMemory(std::nullopt), ConversionMemory(40'000'000));
}

// Beside the size: whether the converter reads only one of the file's pictures, and a
// HEIF's colour profile, which the converter's reader leaves out.
TEST(MemoryBudget, AHeaderTellsOfMorePicturesAndOfAHeifsProfile)
{
    TempFolder folder;
    // The second picture is smaller, so the 64x48 expected of every row can't have been taken from
    // it.
    const std::vector<std::string> two = {"-size", "64x48", "xc:red", "-size", "32x16", "xc:blue"};
    const std::vector<std::string> one = {"-size", "64x48", "xc:red"};
    MakeImage(folder / "one.tiff", one);
    MakeImage(folder / "one.heic", one);
    MakeImage(folder / "one.avif", one);
    const std::string tiff = ReadFile(folder / "one.tiff"), heic = ReadFile(folder / "one.heic"),
                      avif = ReadFile(folder / "one.avif");
    // The offset of the next directory follows the last entry. With the directory at 8 and 10
    // entries it is at 8 + 2 + 120 = 130.
    const std::size_t next = Little(tiff, 4, 4) + 2 + 12 * Little(tiff, Little(tiff, 4, 4), 2);
    // Patches a copy, so that the single-page original stays as it is for the other rows.
    const auto nextDirectory = [&](std::uint32_t offset) {
        std::string bytes = tiff;
        PutLittle(bytes, next, 4, offset);
        return bytes;
    };
    // These profiles are read from the system's colour folders, so the test needs both files
    // installed there.
    const std::string wide = ReadFile("/usr/share/color/icc/colord/AdobeRGB1998.icc");
    const std::string gray = ReadFile("/usr/share/color/icc/ghostscript/sgray.icc");
    std::string shortOfItsSize = wide;
    // An ICC profile states its own length in its first bytes; with the last byte gone, the stated
    // length is one more than the bytes present.
    shortOfItsSize.resize(wide.size() - 1);
    // A profile is expected where it is whole and for RGB; the gray one, the one cut short and the
    // nonsense must leave the field empty. A row with bytes is written as it stands, and a row
    // without them is drawn.
    const struct {
        const char *name;
        std::vector<std::string> drawing; // or the bytes
        std::string bytes;
        bool several;
        std::string profile;
    } cases[] = {
        {"pages.tiff", two, "", true, ""},
        {"one.tiff", {}, tiff, false, ""},
        // A next directory that is the first again, or outside the file, is no page.
        {"looping.tiff", {}, nextDirectory(Little(tiff, 4, 4)), false, ""},
        {"pointing-past-the-end.tiff", {}, nextDirectory(0xFFFFFF00), false, ""},
        {"pictures.heic", two, "", true, ""},
        {"pictures.avif", two, "", true, ""},
        {"one.heic", {}, heic, false, ""},
        {"animation.webp", two, "", true, ""},
        {"still.webp", one, "", false, ""},
        {"animation.gif", two, "", true, ""},
        {"still.gif", one, "", false, ""},
        {"profiled.heic", {}, WithHeifProperties(heic, {HeifColourProfile(wide)}), false, wide},
        // AVIF's colours are given by numbers first ("nclx"); the profile follows.
        {"profiled.avif", {}, WithHeifProperties(avif, {HeifColourProfile(wide)}), false, wide},
        {"turned.heic",
         {},
         WithHeifProperties(heic, {HeifTurn(1), HeifColourProfile(wide)}),
         false,
         wide},
        {"gray-profile.heic", {}, WithHeifProperties(heic, {HeifColourProfile(gray)}), false, ""},
        {"profile-short-of-its-size.heic",
         {},
         WithHeifProperties(heic, {HeifColourProfile(shortOfItsSize)}),
         false,
         ""},
        {"profile-of-nonsense.heic",
         {},
         WithHeifProperties(heic, {HeifColourProfile(std::string(300, 'x'))}),
         false,
         ""},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const std::string path = folder / row.name;
        if (row.bytes.empty())
            MakeImage(path, row.drawing);
        else
            WriteFile(path, row.bytes);
        const PictureHeader header = ReadPictureHeader(path);
        ASSERT_TRUE(header.size);
        EXPECT_EQ(header.size->width, 64u);
        EXPECT_EQ(header.size->height, 48u);
        EXPECT_EQ(header.severalPictures, row.several);
        // Compared inside EXPECT_TRUE so that a failure prints the profile's length and not its
        // binary content.
        EXPECT_TRUE(header.colourProfile == row.profile) << header.colourProfile.size();
    }
}

// The colour profile that the converter's reader takes from a JPEG, a PNG or a WebP, read
// as it does: a JPEG's in its numbered pieces, a PNG's inflated; none where it is not whole.
TEST(MemoryBudget, AHeaderGivesTheProfileTheConvertersReaderTakes)
{
    TempFolder folder;
    const std::string wide = ReadFile("/usr/share/color/icc/colord/AdobeRGB1998.icc");
    // The converter embeds the profile itself here, so these rows show how it is really stored in
    // a JPEG, a PNG and a WebP.
    const std::vector<std::string> profiled = {"-size", "64x48", "xc:red", "-profile",
                                               "/usr/share/color/icc/colord/AdobeRGB1998.icc"};
    MakeImage(folder / "plain.jpg", {"-size", "64x48", "xc:red"});
    const std::string plain = ReadFile(folder / "plain.jpg");
    // The profile in pieces, as a profile too large for one segment is written.
    const auto piece = [&](int number, int count, std::string_view part) {
        // A JPEG segment's length counts its own two bytes but not the marker before it. To that
        // come the 12 bytes of the identifier and the piece's number and count: a part of 280
        // bytes gives 296, written high byte first as 01 28. The sum must fit in 16 bits.
        const std::size_t length = 2 + 12 + 2 + part.size();
        std::string segment = {'\xFF', '\xE2', static_cast<char>(length >> 8),
                               static_cast<char>(length & 0xFF)};
        // The identifier's closing zero is part of it, so the length of 12 is given explicitly;
        // without it the string would stop at 11 letters.
        segment += std::string("ICC_PROFILE\0", 12);
        segment += {static_cast<char>(number), static_cast<char>(count)};
        segment += part;
        return segment;
    };
    // The second piece takes everything from here on, so a profile of odd length loses no byte to
    // the division.
    const std::size_t half = wide.size() / 2;
    const auto withPieces = [&](const std::string &pieces) {
        // The first two bytes are the start-of-image marker, which must stay in front; the pieces
        // go right behind it, before the other segments.
        return plain.substr(0, 2) + pieces + plain.substr(2);
    };
    // Pieces are joined by their numbers and not by their order in the file, so the swapped pair
    // must give the same profile as the ordered one. With one of two pieces missing, the result is
    // empty and not half a profile.
    const struct {
        const char *name;
        std::string bytes; // else drawn profiled
        std::string profile;
    } cases[] = {
        {"profiled.jpg", "", wide},
        {"profiled.png", "", wide},
        {"profiled.webp", "", wide},
        {"plain.jpg", plain, ""},
        {"pieces.jpg",
         withPieces(piece(1, 2, std::string_view(wide).substr(0, half)) +
                    piece(2, 2, std::string_view(wide).substr(half))),
         wide},
        {"pieces-out-of-order.jpg",
         withPieces(piece(2, 2, std::string_view(wide).substr(half)) +
                    piece(1, 2, std::string_view(wide).substr(0, half))),
         wide},
        {"a-piece-missing.jpg", withPieces(piece(1, 2, std::string_view(wide).substr(0, half))),
         ""},
        {"one-piece-of-nonsense.jpg", withPieces(piece(1, 1, std::string(300, 'x'))), ""},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const std::string path = folder / row.name;
        if (row.bytes.empty())
            MakeImage(path, profiled);
        else
            WriteFile(path, row.bytes);
        const PictureHeader header = ReadPictureHeader(path);
        ASSERT_TRUE(header.size);
        EXPECT_EQ(header.size->width, 64u);
        EXPECT_TRUE(header.readersProfile == row.profile) << header.readersProfile.size();
        // The two fields are kept apart: colourProfile is for a HEIF's profile, which the
        // converter's reader leaves out, so it stays empty for these formats.
        EXPECT_TRUE(header.colourProfile.empty());
    }
    // A PNG whose profile does not inflate whole has none.
    MakeImage(folder / "profiled.png", profiled);
    std::string png = ReadFile(folder / "profiled.png");
    const std::size_t iccp = png.find("iCCP");
    ASSERT_NE(iccp, std::string::npos);
    // Past the profile's name and the byte that says how it is compressed.
    const std::size_t compressed = png.find('\0', iccp + 4) + 2;
    // Eight bytes in is past the two-byte zlib header, so the damage falls in the compressed data
    // itself. The chunk's length is unchanged and the rest of the PNG can still be found.
    png[compressed + 8] ^= 0x55;
    WriteFile(folder / "damaged.png", png);
    EXPECT_TRUE(ReadPictureHeader(folder / "damaged.png").readersProfile.empty());
}

// Whether the header says the picture has no opacity, and the bits of its samples: what
// decides who converts its colours.
TEST(MemoryBudget, AHeaderSaysWhetherThePictureIsOpaqueAndItsDepth)
{
    TempFolder folder;
    const std::vector<std::string> photo = {"-size", "64x48", "plasma:"};
    // Appends options to a copy of the photo's drawing, so the options apply to the picture
    // already made.
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> drawing = photo;
        drawing.insert(drawing.end(), more.begin(), more.end());
        return drawing;
    };
    // Gives the picture an alpha channel and sets it to half everywhere; the closing "+channel"
    // puts back the default channels for whatever follows.
    const std::vector<std::string> clear = {"-alpha",    "set", "-channel", "A",
                                            "-evaluate", "set", "50%",      "+channel"};
    // A false opaque does not prove that a picture has transparency: gray.png and photo.heic are
    // drawn without an alpha channel and are still expected to give false. True is expected just
    // where the header is enough to be sure.
    const struct {
        const char *name;
        std::vector<std::string> drawing;
        bool opaque;
        int depth;
    } cases[] = {
        {"photo.jpg", photo, true, 8},
        {"photo.png", with({"-depth", "8"}), true, 8},
        {"deep.png", with({"-depth", "16"}), true, 16},
        {"palette.png", with({"-colors", "16", "PNG8:"}), true, 8},
        {"clear.png", with(clear), false, 16},
        {"gray.png", with({"-colorspace", "gray", "-depth", "8"}), false, 8},
        {"lossy.webp", photo, true, 8},
        {"clear.webp", with(clear), false, 8},
        {"lossless.webp", with({"-define", "webp:lossless=true"}), true, 8},
        {"photo.heic", photo, false, 8},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> drawing = row.drawing;
        std::string path = folder / row.name;
        // The converter takes a "PNG8:" before the name.
        if (!drawing.empty() && drawing.back() == "PNG8:") {
            // The prefix stands in the list as a mark of its own; it is taken off and put back
            // joined to the output's path, which is the form the converter understands.
            drawing.pop_back();
            drawing.push_back("PNG8:" + path);
            ASSERT_TRUE(RunRealConverter(drawing));
        } else {
            MakeImage(path, drawing);
        }
        const PictureHeader header = ReadPictureHeader(path);
        EXPECT_EQ(header.opaque, row.opaque);
        EXPECT_EQ(header.depth, row.depth);
    }
    // A HEIF that says 10 bits a channel.
    std::string heif = ReadFile(folder / "photo.heic");
    const std::size_t pixi = heif.find("pixi");
    ASSERT_NE(pixi, std::string::npos);
    // In a "pixi" property the type is followed by four bytes of version and flags, then the
    // number of channels at +8 and one byte of depth for each from +9. For three channels this
    // writes bytes 9, 10 and 11. The coded picture is untouched, so the depth can come from the
    // header alone.
    for (std::size_t channel = 0; channel < static_cast<unsigned char>(heif[pixi + 8]); ++channel)
        heif[pixi + 9 + channel] = 10;
    WriteFile(folder / "deep.heic", heif);
    EXPECT_EQ(ReadPictureHeader(folder / "deep.heic").depth, 10);
}

// The exact figures change from moment to moment, so the test sets bounds: with 8 GB available,
// the budget must be above 2 GB and below 8 GB.
TEST(MemoryBudget, ABatchTakesAShareOfTheMemoryAvailable)
{
    const auto available = AvailableMemory();
    ASSERT_TRUE(available);
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const auto physical = static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) * page;
    const auto free = static_cast<std::uint64_t>(::sysconf(_SC_AVPHYS_PAGES)) * page;
    EXPECT_LE(*available, physical);
    // Half the free pages leaves slack for memory taken between the two readings, yet a result in
    // kilobytes would be about a thousand times too small and fail.
    EXPECT_GE(*available, free / 2); // in bytes, as the free pages are
    const std::uint64_t budget = BatchMemoryBudget();
    EXPECT_LT(budget, *available);
    EXPECT_GT(budget, *available / 4);
}

// What the batch's begun and report callbacks show of the images running at each moment.
class Watch {
public:
    explicit Watch(std::uint64_t budget) : budget_(budget) {}

    // Called as an image starts. It notes the overlap in both directions: the new image and all
    // those already running go into beside_, so an image that began alone is still counted once
    // another joins it.
    void Begun(const BatchItem &item)
    {
        const std::lock_guard lock(mutex_);
        order_.push_back(item.source);
        if (!running_.empty())
            beside_.insert(item.source);
        for (const auto &other : running_)
            beside_.insert(other);
        running_.insert(item.source);
        std::uint64_t held = 0;
        for (const auto &source : running_)
            held += ConversionMemoryOf(source);
        // An image running alone may exceed the budget, since otherwise it could never be
        // converted; the bound counts from the second image on.
        if (running_.size() > 1 && held > budget_)
            overBudget_ = true;
        mostAtOnce_ = std::max(mostAtOnce_, running_.size());
        std::size_t large = 0;
        for (const auto &source : running_)
            large += source.find("large") != std::string::npos ? 1 : 0;
        mostLargeAtOnce_ = std::max(mostLargeAtOnce_, large);
    }
    // Ends the image's time in running_, so an image that begins afterwards is not counted as
    // beside it. Results are kept by source path, which must therefore be unique within a plan.
    void Report(const BatchResult &result)
    {
        const std::lock_guard lock(mutex_);
        running_.erase(result.source);
        results_[result.source] = result;
    }

    std::vector<std::string> order_;
    std::set<std::string> beside_; // images that ran while another did
    bool overBudget_ = false;
    std::size_t mostAtOnce_ = 0, mostLargeAtOnce_ = 0;
    std::map<std::string, BatchResult> results_;

private:
    std::mutex mutex_;
    const std::uint64_t budget_;
    std::set<std::string> running_;
};

// Images of the plan's pattern: L a large one (3 megapixels), s a small one.
BatchPlan PlanOf(const TempFolder &folder, const std::string &pattern)
{
    const std::string large = folder / "large.png", small = folder / "small.png";
    // The two pictures are drawn once and then copied for each item, which is much cheaper than
    // drawing every source.
    if (!std::filesystem::exists(large)) {
        MakeImage(large, {"-size", "2000x1500", "gradient:red-blue"});
        MakeImage(small, {"-size", "64x48", "gradient:red-blue"});
    }
    BatchPlan plan;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // The index makes each name unique, so "Ls" gives large-0 and small-1. The words "large"
        // and "small" matter too: Watch and the tests tell the images apart by them.
        const std::string name = (pattern[i] == 'L' ? "large-" : "small-") + std::to_string(i);
        const std::string source = folder / (name + ".png");
        std::filesystem::copy_file(pattern[i] == 'L' ? large : small, source);
        plan.items.push_back({source, folder / ("out/" + name + ".jpg")});
    }
    return plan;
}

// The estimate for one large image, 3,000,000 pixels. The size must stay the same as the one
// PlanOf draws, or the budgets built from it no longer match the files.
std::uint64_t Large()
{
    return ConversionMemory(2000 * 1500);
}
// The same for a small image of 3072 pixels, again tied to the size in PlanOf.
std::uint64_t Small()
{
    return ConversionMemory(64 * 48);
}

// Runs real conversions under three budgets and checks the starting order, the overlap and the
// outputs.
TEST(MemoryBudget, ImagesStartInOrderWhileTheirMemoryFits)
{
    // In the first row the budget is exactly one large image and three small ones, which also
    // fills the four jobs, so a second large image has to wait. In the second the large image
    // needs twice the budget and has to wait until nothing else runs.
    const struct {
        const char *name;
        const char *pattern;
        int jobs;
        std::uint64_t budget;
        std::size_t mostLargeAtOnce;
        bool largeBesideOthers; // some large image ran while another image did
    } cases[] = {
        // Room for one large image and the small ones beside it up to the jobs.
        {"one large at a time", "LsssLsssLL", 4, Large() + 3 * Small(), 1, true},
        // A large image over the whole budget still runs, alone; the small ones share.
        {"larger than the budget", "ssLss", 3, Large() / 2, 1, false},
        // Without a bound from memory, the jobs alone limit the batch.
        {"no bound", "LLL", 3, UINT64_MAX, 3, true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const BatchPlan plan = PlanOf(folder, row.pattern);
        Watch watch(row.budget);
        ConverterStop stop;
        RunBatch(
            plan, ConversionOptions{}, RealConverterFolder(), row.jobs, row.budget, stop,
            [&](const BatchResult &result) { watch.Report(result); },
            [&](const BatchItem &item) { watch.Begun(item); });

        std::vector<std::string> planned;
        for (const auto &item : plan.items)
            planned.push_back(item.source);
        // An image waiting for room is not overtaken: in "ssLss" the last two small ones would fit
        // earlier, but must start after the large one.
        EXPECT_EQ(watch.order_, planned);
        EXPECT_FALSE(watch.overBudget_);
        EXPECT_LE(watch.mostAtOnce_, static_cast<std::size_t>(row.jobs));
        EXPECT_EQ(watch.mostLargeAtOnce_, row.mostLargeAtOnce);
        bool largeBeside = false;
        for (const auto &item : plan.items) {
            SCOPED_TRACE(item.source);
            // Stops here if the result is missing, because the operator[] below would otherwise
            // insert an empty one and hide that.
            ASSERT_EQ(watch.results_.count(item.source), 1u);
            const BatchResult &result = watch.results_[item.source];
            EXPECT_EQ(result.outcome, BatchResult::Outcome::Done) << result.reason;
            const bool large = item.source.find("large") != std::string::npos;
            EXPECT_EQ(Identify(item.output, "%m %w %h"), large ? "JPEG 2000 1500" : "JPEG 64 48");
            largeBeside = largeBeside || (large && watch.beside_.count(item.source));
        }
        EXPECT_EQ(largeBeside, row.largeBesideOthers);
        // Small images ran beside one another (and, with room, beside a large one).
        EXPECT_GT(watch.mostAtOnce_, 1u);
    }
}

// The budget holds exactly one large image, so with three jobs it is memory and not the number of
// jobs that keeps the second and third waiting.
TEST(MemoryBudget, AStopReleasesTheImagesWaitingForRoom)
{
    TempFolder folder;
    const BatchPlan plan = PlanOf(folder, "LLL");
    ConverterStop stop;
    std::mutex mutex;
    std::condition_variable reported;
    std::map<std::string, BatchResult> results;
    bool othersWhileFirstBegun = false;
    RunBatch(
        plan, ConversionOptions{}, RealConverterFolder(), 3, Large(), stop,
        [&](const BatchResult &result) {
            const std::lock_guard lock(mutex);
            results[result.source] = result;
            reported.notify_all();
        },
        [&](const BatchItem &item) {
            // Just the first image is held in its callback; while it stays there, its room in the
            // budget is not given back.
            if (item.source != plan.items[0].source)
                return;
            // The others are waiting for the room this one holds until it ends; the stop
            // alone must let them go.
            std::this_thread::sleep_for(200ms);
            stop.Stop();
            std::unique_lock lock(mutex);
            // The wait releases the mutex, so the report callback can add the other two results
            // meanwhile. The first image can't report before this callback returns, so a size of 2
            // means both waiting images. After 20 seconds the predicate gives false, and the test
            // fails rather than hangs.
            othersWhileFirstBegun =
                reported.wait_for(lock, 20s, [&] { return results.size() == 2; });
        });
    EXPECT_TRUE(othersWhileFirstBegun);
    ASSERT_EQ(results.size(), 3u);
    for (const auto &item : plan.items) {
        SCOPED_TRACE(item.source);
        // This includes the first image: it had begun, but the stop came before its callback
        // returned, so it too ends as skipped and leaves no output.
        EXPECT_EQ(results[item.source].outcome, BatchResult::Outcome::Skipped);
        EXPECT_FALSE(std::filesystem::exists(item.output));
    }
    EXPECT_EQ(results[plan.items[1].source].reason, "interrupted");
    EXPECT_EQ(results[plan.items[2].source].reason, "interrupted");
}

} // namespace
