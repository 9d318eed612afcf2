// The details a photo keeps, read back with exiftool, the tool people check them with.
#include "core/image/Metadata.h"

#include <set>

#include <gtest/gtest.h>

#include "core/image/Conversion.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Rewrites the file in place: without -overwrite_original, exiftool leaves the untagged picture
// beside it under a name ending in _original. The tags are one string of arguments, so values
// holding spaces or a < carry their own single quotes.
void Write(const std::string &path, const std::string &tags)
{
    Exiftool("-overwrite_original " + tags, path);
}

// Removes any earlier output first, so that a conversion that writes nothing cannot pass on the
// file left by the case before it. Removing a path that does not exist is no error here.
ConversionResult Convert(const std::string &source, const std::string &output, bool keep)
{
    ConversionOptions options;
    options.keepDetails = keep;
    fs::remove(output);
    return ConvertImage(source, output, options, RealConverterFolder());
}

// Mixes details that must survive with details that must not: position, serial numbers, software,
// orientation and the XMP document ID and history. The position and the rights stand in both EXIF
// and XMP, so a filter that covers only one block shows up. The # in -Orientation#=6 writes the
// raw number; 6 means that a viewer has to turn the picture a quarter clockwise.
const char kPhone[] =
    "-Make=Acme -Model='Phone 9' -DateTimeOriginal='2026:07:01 10:20:30' "
    "-CreateDate='2026:07:01 10:20:30' -OffsetTimeOriginal=+02:00 -OffsetTime=+02:00 "
    "-ExposureTime=1/120 -FNumber=1.8 -ISO=64 -FocalLength=4.2 -LensModel=Wide -Artist=Ann "
    "-Copyright='(c) Ann' -GPSLatitude=48.1 -GPSLatitudeRef=N -GPSLongitude=11.5 "
    "-GPSLongitudeRef=E -GPSAltitude=520 -SerialNumber=12345 -LensSerialNumber=999 "
    "-Software='Editor 1' -Orientation#=6 -XMP-dc:Rights='(c) Ann' -XMP-dc:Creator=Ann "
    "-XMP-exif:GPSLatitude=48.1 -XMP-xmpMM:DocumentID=xmp.did:1 -XMP-xmpMM:HistoryAction=saved";

} // namespace

TEST(Metadata, KeepsExactlyTheDetailsPeopleKeep)
{
    TempFolder folder;
    // A real photo, wider than high, so that the turn shows.
    ASSERT_TRUE(RunRealConverter({"/usr/share/libjxl-testdata/jxl/flower/flower_cropped.jpg",
                                  "-crop", "640x400+0+0", "+repage", folder / "phone.jpg"}));
    // The <= in the tag below makes exiftool read the thumbnail's bytes from this file.
    MakeImage(folder / "thumb.jpg", {"-size", "160x100", "xc:blue"});
    Write(folder / "phone.jpg",
          std::string(kPhone) + " '-ThumbnailImage<=" + (folder / "thumb.jpg") + "'");
    // Proves that the thumbnail really went in; otherwise its absence from the output would show
    // nothing.
    ASSERT_EQ(MetadataOf(folder / "phone.jpg").count("IFD1:ThumbnailImage"), 1u);

    // This source has EXIF alone and the next one XMP alone. Their expected lists show that
    // neither block is made up from the other.
    MakeImage(folder / "exif.png", {"-size", "64x48", "plasma:"});
    Write(folder / "exif.png", "-Make=Acme -Copyright='(c) Ann' -GPSLatitude=48.1 "
                               "-GPSLatitudeRef=N -SerialNumber=12345");
    MakeImage(folder / "xmp.jpg", {"-size", "64x48", "plasma:"});
    Write(folder / "xmp.jpg", "-XMP-dc:Creator=Ann -XMP-dc:Rights='(c) Ann' "
                              "-XMP-xmp:CreateDate='2026:07:01 10:20:30+02:00' "
                              "-XMP-exif:GPSLatitude=48.1 -XMP-xmpMM:HistoryAction=saved");
    // Phones' HEIFs: Exiv2 finds nothing in them, their items are read as the header's.
    for (const char *name : {"phone.heic", "phone.avif"}) {
        MakeImage(folder / name, {"-size", "64x48", "plasma:"});
        Write(folder / name, kPhone);
    }
    MakeImage(folder / "iptc.jpg", {"-size", "64x48", "plasma:"});
    Write(folder / "iptc.jpg", "-IPTC:CopyrightNotice='(c) Bob' -IPTC:By-line=Bob "
                               "-IPTC:City=Munich");

    // The expected tags are the whole list, not a selection: the loop compares the maps for
    // equality, so one tag too many fails just as one too few does.
    struct Case {
        const char *name;
        Tags expected;
    };
    // ExifVersion and XMPToolkit are not set by kPhone; they come from the tools that write the
    // blocks. The toolkit's text names Exiv2's own XMP code, so a library that reports another
    // text needs this list and the ones below changed.
    const Tags phone = {{"IFD0:Make", "Acme"},
                        {"IFD0:Model", "Phone 9"},
                        {"IFD0:Artist", "Ann"},
                        {"IFD0:Copyright", "(c) Ann"},
                        {"ExifIFD:ExposureTime", "1/120"},
                        {"ExifIFD:FNumber", "1.8"},
                        {"ExifIFD:ISO", "64"},
                        {"ExifIFD:ExifVersion", "0232"},
                        {"ExifIFD:DateTimeOriginal", "2026:07:01 10:20:30"},
                        {"ExifIFD:CreateDate", "2026:07:01 10:20:30"},
                        {"ExifIFD:OffsetTime", "+02:00"},
                        {"ExifIFD:OffsetTimeOriginal", "+02:00"},
                        {"ExifIFD:FocalLength", "4.2 mm"},
                        {"ExifIFD:LensModel", "Wide"},
                        {"XMP-x:XMPToolkit", "XMP Core 4.4.0-Exiv2"},
                        {"XMP-dc:Creator", "Ann"},
                        {"XMP-dc:Rights", "(c) Ann"}};
    const Case cases[] = {
        {"phone.heic", phone},
        {"phone.avif", phone},
        {"phone.jpg", phone},
        {"exif.png",
         {{"IFD0:Make", "Acme"}, {"IFD0:Copyright", "(c) Ann"}, {"ExifIFD:ExifVersion", "0232"}}},
        {"xmp.jpg",
         {{"XMP-x:XMPToolkit", "XMP Core 4.4.0-Exiv2"},
          {"XMP-dc:Creator", "Ann"},
          {"XMP-dc:Rights", "(c) Ann"},
          {"XMP-xmp:CreateDate", "2026:07:01 10:20:30+02:00"}}},
        {"iptc.jpg",
         {{"IFD0:Artist", "Bob"},
          {"IFD0:Copyright", "(c) Bob"},
          {"XMP-x:XMPToolkit", "XMP Core 4.4.0-Exiv2"},
          {"XMP-dc:Creator", "Bob"},
          {"XMP-dc:Rights", "(c) Bob"}}},
    };
    for (const auto &c : cases) {
        // The source's extension stays in the output's name, as in kept-phone.heic.jpg, because
        // three of the sources share the stem phone and would otherwise overwrite each other's
        // result.
        const std::string output = folder / (std::string("kept-") + c.name + ".jpg");
        const ConversionResult kept = Convert(folder / c.name, output, true);
        // An ASSERT inside the loop ends the whole test, so the cases after a failed conversion
        // are not run.
        ASSERT_TRUE(kept.Optimized()) << c.name << ": " << kept.reason;
        EXPECT_TRUE(kept.warnings.empty()) << c.name << ": " << kept.WarningText();
        Tags tags = MetadataOf(output);
        // Only exiftool's reading of the EXIF block itself.
        tags.erase("IFD0:ResolutionUnit");
        EXPECT_EQ(tags, c.expected) << c.name;

        // Off: the bare output, as if the source had no details at all.
        const ConversionResult bare = Convert(folder / c.name, folder / "bare.jpg", false);
        ASSERT_TRUE(bare.Optimized()) << c.name;
        EXPECT_EQ(MetadataOf(folder / "bare.jpg"), Tags{}) << c.name;
        // Together with the next line this bounds the cost of the details: they add at least one
        // byte, which shows that the option did something, and at most 2000.
        EXPECT_LE(kept.outputBytes, bare.outputBytes + 2000) << c.name;
        EXPECT_LT(bare.outputBytes, kept.outputBytes) << c.name;
    }
    // The pixels were turned upright; no tag turns them again.
    EXPECT_EQ(Identify(folder / "kept-phone.jpg.jpg", "%wx%h %[orientation]"), "400x640 Undefined");
}

TEST(Metadata, SwitchedOffGivesTheSameBytesAsASourceWithoutDetails)
{
    TempFolder folder;
    MakeImage(folder / "photo.jpg", {"-size", "200x150", "plasma:", "-quality", "90"});
    // The copy is taken before any tag is written. plasma: draws a random picture, so making the
    // image twice would give two different sets of pixels.
    fs::copy_file(folder / "photo.jpg", folder / "stripped.jpg");
    Exiftool("-overwrite_original -all=", folder / "stripped.jpg");
    // Upright, so that both give the same pixels.
    Write(folder / "photo.jpg", std::string(kPhone) + " -Orientation#=1");
    // The two conversions differ in both the source and the option: the tagged photo with details
    // off, the stripped one with details on. Equal bytes therefore show that off leaves no trace
    // of the tags, and that on adds nothing when there is nothing to keep.
    ASSERT_TRUE(Convert(folder / "photo.jpg", folder / "off.jpg", false).Optimized());
    ASSERT_TRUE(Convert(folder / "stripped.jpg", folder / "none.jpg", true).Optimized());
    // Compared inside EXPECT_TRUE, so that a failure does not print two whole JPEGs.
    EXPECT_TRUE(ReadFile(folder / "off.jpg") == ReadFile(folder / "none.jpg"));
}

TEST(Metadata, DamagedDetailsAreLeftOutAndSaid)
{
    TempFolder folder;
    MakeImage(folder / "photo.jpg", {"-size", "64x48", "plasma:"});
    Write(folder / "photo.jpg", "-Make=Acme -Copyright='(c) Ann'");
    std::string bytes = ReadFile(folder / "photo.jpg");
    // The EXIF block's byte order mark, spoiled.
    const auto at = bytes.find(std::string("Exif\0\0", 6));
    ASSERT_NE(at, std::string::npos);
    // The six bytes of "Exif\0\0" are followed by the TIFF header, whose first two bytes are II or
    // MM for the byte order. With XY there, no number in the block can be read, while the JPEG's
    // segments and pixels stay as they were.
    bytes[at + 6] = 'X';
    bytes[at + 7] = 'Y';
    WriteFile(folder / "damaged.jpg", bytes);
    const ConversionResult result = Convert(folder / "damaged.jpg", folder / "out.jpg", true);
    ASSERT_TRUE(result.Optimized()) << result.reason;
    EXPECT_EQ(result.WarningText(), "the source's details are damaged and were left out (This does "
                                    "not look like a TIFF image)");
    // Damaged details are a warning about the details only; they must not mark the picture itself
    // as damaged.
    EXPECT_FALSE(result.FromDamagedPicture());
    EXPECT_EQ(MetadataOf(folder / "out.jpg"), Tags{});
}

// A reader that is there but cannot be loaded says the loader's reason, not that it is
// missing.
TEST(Metadata, AReaderThatCannotBeLoadedSaysTheLoadersReason)
{
    TempFolder folder;
    MakeImage(folder / "photo.jpg", {"-size", "16x12", "xc:red"});
    const std::string reader = folder / "brevand-details.so";
    // The text is longer than an ELF header, so the loader gets as far as checking the header's
    // first bytes. A shorter file would be refused as too short, with another message than the one
    // expected below.
    WriteFile(reader, std::string(200, '#') + " not a library\n");
    // Calls the reader directly, since its path is a parameter here and the fields of the result
    // can be checked one by one.
    const SourceDetails read = ReadSourceDetails(folder / "photo.jpg", reader);
    // A reader that cannot be loaded is reported through the same flag as damaged details, with
    // the orientation left at 0 and no EXIF handed on.
    EXPECT_TRUE(read.damaged);
    EXPECT_EQ(read.orientation, 0);
    EXPECT_EQ(read.problem, "the details reader cannot be loaded: " + reader + ": invalid ELF header");
    EXPECT_EQ(read.exif, "");
}

// A HEIF's Exif or XMP item that cannot be read keeps none of its details, and says so.
TEST(Metadata, AHeifsDamagedDetailsAreLeftOutAndSaid)
{
    TempFolder folder;
    MakeImage(folder / "photo.heic", {"-size", "64x48", "plasma:"});
    // Writes both an EXIF and an XMP item. Each case below spoils only one of them, yet expects an
    // output without any tags: damage in one drops the other as well.
    Write(folder / "photo.heic", "-Make=Acme -Copyright='(c) Ann' -XMP-dc:Rights='(c) Ann'");
    const std::string bytes = ReadFile(folder / "photo.heic");
    // The EXIF's TIFF header, after its item's 4-byte offset to it and "Exif\0\0".
    const auto tiff = bytes.find(std::string("Exif\0\0MM\0*", 10)) + 6;
    const auto xmp = bytes.find("<x:xmpmeta");
    // A failed find gives npos, and adding 6 to it wraps round to 5, so the check has to compare
    // with the same wrapped sum.
    ASSERT_NE(tiff, std::string::npos + 6);
    ASSERT_NE(xmp, std::string::npos);
    // Overwrites as many bytes as it is given and never inserts, so the sizes and offsets that the
    // HEIF container records stay true and only the item's content is wrong.
    const auto edited = [&](std::size_t at, const std::string &with) {
        std::string copy = bytes;
        copy.replace(at, with.size(), with);
        return copy;
    };
    const std::string unreadable =
        "the source's details are damaged and were left out (its Exif or XMP item cannot be "
        "read)";
    // The item holds a 4-byte offset, "Exif\0\0" and then the TIFF header, so the offset starts 10
    // bytes before the header. 7F FF FF FF makes it 2147483647, far past the item. Four bytes into
    // the header is the first directory's position; 00 00 FF 00 makes that 65280, past the block's
    // end. The explicit length 4 is needed there, since a plain literal would end at its first
    // zero byte.
    const struct {
        const char *name;
        std::string bytes;
        std::string warning;
    } cases[] = {
        {"no-tiff-header.heic", edited(tiff, "XY"), unreadable},
        {"offset-past-the-item.heic", edited(tiff - 10, "\x7F\xFF\xFF\xFF"), unreadable},
        {"directory-past-the-end.heic", edited(tiff + 4, std::string("\0\0\xFF\0", 4)),
         "the source's details are damaged and were left out (This does not look like a TIFF "
         "image)"},
        {"xmp-of-nonsense.heic", edited(xmp, "<x:xmp<<<<"),
         "the source's details are damaged and were left out (its XMP cannot be read)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder / c.name, c.bytes);
        const ConversionResult result = Convert(folder / c.name, folder / "out.jpg", true);
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_EQ(result.WarningText(), c.warning);
        EXPECT_FALSE(result.FromDamagedPicture());
        EXPECT_EQ(MetadataOf(folder / "out.jpg"), Tags{});
    }
}

// A packet of tens of megabytes, as an editor's history can grow, is not read: the
// details of a sensible size are, whether the text is stored plain or compressed.
TEST(Metadata, AnOversizedPacketIsLeftOutAndSaid)
{
    TempFolder folder;
    const std::string filler = folder / "filler.txt";
    // 3 << 20 is 3145728 bytes, three times the limit that the warning names. The text goes
    // through a file because Linux does not accept a single argument of that length.
    WriteFile(filler, std::string(3 << 20, 'a'));
    for (const char *compress : {"", "-z"}) {
        const std::string source = folder / "big.png";
        MakeImage(source, {"-size", "64x48", "plasma:"});
        Write(source, std::string(compress) + " '-XMP-dc:Description<=" + filler +
                          "' -XMP-dc:Rights='(c) Ann'");
        // Checks that exiftool stored the whole text. For the compressed packet this matters
        // twice: a run of one letter shrinks to a few kilobytes in the file, so the limit has to
        // apply to the unpacked size.
        ASSERT_GE(Exiftool("-b -XMP-dc:Description", source).size(), 3u << 20) << compress;
        const ConversionResult result = Convert(source, folder / "out.jpg", true);
        ASSERT_TRUE(result.Optimized()) << result.reason;
        EXPECT_EQ(result.WarningText(), "the source's details larger than 1 MB were left out")
            << compress;
        EXPECT_FALSE(result.FromDamagedPicture());
        // The short rights text is lost too, because it sits in the same packet as the long
        // description.
        EXPECT_EQ(MetadataOf(folder / "out.jpg"), Tags{}) << compress;

        // Of a sensible size, the same details are kept.
        MakeImage(source, {"-size", "64x48", "plasma:"});
        Write(source, std::string(compress) + " -XMP-dc:Rights='(c) Ann'");
        const ConversionResult small = Convert(source, folder / "out.jpg", true);
        EXPECT_TRUE(small.warnings.empty()) << small.WarningText();
        EXPECT_EQ(MetadataOf(folder / "out.jpg").count("XMP-dc:Rights"), 1u) << compress;
    }
}

TEST(Metadata, TheOtherFormatsKeepTheSameDetailsInTheirOwnPlaces)
{
    TempFolder folder;
    ASSERT_TRUE(
        RunRealConverter({"/usr/share/libjxl-testdata/jxl/flower/flower_cropped.jpg", "-crop",
                          "640x400+0+0", "+repage", "-resize", "50%", folder / "phone.jpg"}));
    Write(folder / "phone.jpg", kPhone);
    // What a details block of any format holds, as exiftool groups it.
    const auto details = [](const Tags &tags) {
        // Keeps only the groups named below, so that what exiftool reports about the PNG, WebP or
        // AVIF file itself does not count as a detail.
        Tags kept;
        for (const auto &[key, value] : tags)
            for (const char *group : {"IFD0:", "IFD1:", "ExifIFD:", "GPS:", "XMP-", "IPTC:"})
                if (key.starts_with(group))
                    kept[key] = value;
        return kept;
    };
    for (const OutputFormat format : {OutputFormat::Png, OutputFormat::Webp, OutputFormat::Avif}) {
        const std::string name(RuleOf(format).name);
        ConversionOptions options;
        options.format = format;
        options.keepDetails = true;
        const std::string output = folder / ("kept" + std::string(RuleOf(format).extension));
        const ConversionResult kept =
            ConvertImage(folder / "phone.jpg", output, options, RealConverterFolder());
        ASSERT_TRUE(kept.Optimized()) << name << ": " << kept.reason;
        EXPECT_TRUE(kept.warnings.empty()) << name << ": " << kept.WarningText();
        const Tags tags = details(MetadataOf(output));
        // Looks for chosen tags rather than comparing the whole map, unlike the JPEG test above;
        // the loop after this one covers what must be absent.
        for (const auto &[key, value] : Tags{{"IFD0:Make", "Acme"},
                                             {"IFD0:Copyright", "(c) Ann"},
                                             {"ExifIFD:DateTimeOriginal", "2026:07:01 10:20:30"},
                                             {"ExifIFD:OffsetTimeOriginal", "+02:00"},
                                             {"ExifIFD:LensModel", "Wide"},
                                             {"XMP-dc:Creator", "Ann"},
                                             {"XMP-dc:Rights", "(c) Ann"}}) {
            const auto found = tags.find(key);
            EXPECT_TRUE(found != tags.end() && found->second == value) << name << ": " << key;
        }
        // Searches for parts of the key, so one word covers several groups: GPS matches a GPS: tag
        // and XMP-exif:GPSLatitude alike, and Serial matches both the camera's and the lens's
        // number.
        for (const auto &[key, value] : tags)
            for (const char *never :
                 {"GPS", "Serial", "Orientation", "History", "DocumentID", "Software", "Thumbnail"})
                EXPECT_EQ(key.find(never), std::string::npos) << name << ": " << key;
        // Turned upright in the pixels. (Debian 12's converter calls any WebP's XMP corrupt,
        // webpmux's too, before it answers.)
        EXPECT_TRUE(Identify(output, "%wx%h").ends_with("200x320")) << name;

        // The same options with only the details switched off, so the difference in size checked
        // below comes from the details alone.
        options.keepDetails = false;
        const std::string bare = folder / ("bare" + std::string(RuleOf(format).extension));
        ASSERT_TRUE(
            ConvertImage(folder / "phone.jpg", bare, options, RealConverterFolder()).Optimized());
        EXPECT_EQ(details(MetadataOf(bare)), Tags{}) << name;
        EXPECT_LT(fs::file_size(bare), fs::file_size(output)) << name;
    }
}
