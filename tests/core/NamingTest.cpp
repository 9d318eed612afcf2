// How a batch names its outputs: the source's name with a prefix or a suffix, a pattern
// of the name, the date taken and a counter, beside each source or in one folder.
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "core/image/Batch.h"
#include "core/image/DateTaken.h"
#include "core/image/OutputNote.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// An EXIF block whose EXIF directory holds a DateTimeOriginal, put after a JPEG's start.
std::string WithDateTaken(const std::string &jpeg, const std::string &taken)
{
    // Big-endian TIFF: IFD0 at 8 with one entry (the EXIF pointer), the EXIF directory at
    // 26 with one entry (DateTimeOriginal, ASCII, 20 bytes at 44).
    std::string tiff("MM\x00\x2A\x00\x00\x00\x08", 8);
    // One directory entry after a count of 1: tag 8769, type 4 (a 32-bit number), one value, 1A =
    // 26. The length 14 is spelled out because the bytes hold zeros, at which a plain literal
    // would end.
    tiff += std::string("\x00\x01\x87\x69\x00\x04\x00\x00\x00\x01\x00\x00\x00\x1A", 14);
    // Four zero bytes say that no further directory follows. They complete the layout: 8 + 2 + 12
    // + 4 = 26, where the EXIF directory starts, and 26 + 18 = 44, where the date starts.
    tiff += std::string(4, '\0');
    tiff += std::string("\x00\x01\x90\x03\x00\x02\x00\x00\x00\x14\x00\x00\x00\x2C", 14);
    tiff += std::string(4, '\0');
    // The date must have exactly 19 characters, as in "2021:07:14 10:20:30"; with the closing zero
    // byte it fills the 20 bytes that the entry declares.
    tiff += taken + std::string(1, '\0');
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // A JPEG segment's length counts its own two bytes but not the marker: 6 + 64 bytes of payload
    // give 72, written high byte first as 00 48.
    const std::size_t length = payload.size() + 2;
    const std::string segment = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
                                static_cast<char>(length & 0xFF) + payload;
    // The first two bytes of a JPEG are its start marker, and the new segment goes directly behind
    // them, where readers look for EXIF.
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// Keyed by the source's file name without its folder, so two sources of the same name in different
// folders would overwrite each other; the tests give each source its own name. The relative path
// is worked out from the text alone, so the output folder need not exist.
std::map<std::string, std::string> Outputs(const BatchPlan &plan, const fs::path &relativeTo)
{
    std::map<std::string, std::string> outputs;
    for (const BatchItem &item : plan.items)
        outputs[fs::path(item.source).filename().string()] =
            fs::path(item.output).lexically_relative(relativeTo).string();
    return outputs;
}

} // namespace

TEST(Naming, EachNamingGivesItsNames)
{
    TempFolder folder;
    fs::create_directories(folder.Path() / "photos/trip");
    MakeImage(folder / "photos/beach.png", {"-size", "16x16", "xc:red"});
    MakeImage(folder / "photos/trip/day.gif", {"-size", "16x16", "xc:blue"});
    // Made outside photos, so that it serves as raw material for camera.jpg without joining the
    // batch.
    MakeImage(folder / "plain.jpg", {"-size", "16x16", "xc:green"});
    WriteFile(folder / "photos/camera.jpg",
              WithDateTaken(ReadFile(folder / "plain.jpg"), "2021:07:14 10:20:30"));
    // No date taken: the file's own day.
    const fs::path beach = folder.Path() / "photos/beach.png";
    // 400 days back, so that a plan that used today's date, or the date of day.gif, would give
    // beach.png a visibly wrong name.
    fs::last_write_time(beach, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    // Uses the local day, not the UTC one; near midnight the two differ, and the expected names
    // would then be off by a day. The 16 characters hold a date such as 2021-07-14 and its closing
    // zero.
    const auto dayOf = [](fs::file_time_type written) {
        const std::time_t time =
            std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
        char day[16];
        std::strftime(day, sizeof day, "%Y-%m-%d", std::localtime(&time));
        return std::string(day);
    };
    // Both days are read back from the files rather than computed from the clock, so a test that
    // runs across midnight still expects what the files say.
    const std::string beachDay = dayOf(fs::last_write_time(beach));
    const std::string dayDay = dayOf(fs::last_write_time(folder.Path() / "photos/trip/day.gif"));
    const fs::path out = folder.Path() / "out";
    struct Case {
        const char *name;
        OutputNaming naming;
        std::map<std::string, std::string> expected; // relative to the output folder
    };
    // The naming's values are given in order: prefix, suffix, pattern and whether outputs go
    // beside their sources. The counter runs through the whole batch and does not start again in a
    // subfolder: beach is 1, camera 2 and trip/day 3. Prefix and suffix also wrap a pattern, so x,
    // {n} and y give x1y. Beside each source, the output folder is ignored, hence the paths that
    // begin with ../photos.
    const Case cases[] = {
        {"as today",
         {},
         {{"beach.png", "beach.jpg"}, {"camera.jpg", "camera.jpg"}, {"day.gif", "trip/day.jpg"}}},
        {"suffix",
         {"", "-small"},
         {{"beach.png", "beach-small.jpg"},
          {"camera.jpg", "camera-small.jpg"},
          {"day.gif", "trip/day-small.jpg"}}},
        {"prefix",
         {"small-"},
         {{"beach.png", "small-beach.jpg"},
          {"camera.jpg", "small-camera.jpg"},
          {"day.gif", "trip/small-day.jpg"}}},
        {"pattern",
         {"", "", "{name}-{date}-{n}"},
         {{"beach.png", "beach-" + beachDay + "-1.jpg"},
          {"camera.jpg", "camera-2021-07-14-2.jpg"},
          {"day.gif", "trip/day-" + dayDay + "-3.jpg"}}},
        {"pattern with a prefix and a suffix",
         {"x", "y", "{n}"},
         {{"beach.png", "x1y.jpg"}, {"camera.jpg", "x2y.jpg"}, {"day.gif", "trip/x3y.jpg"}}},
        {"beside each source",
         {"", "-small", "", true},
         {{"beach.png", "../photos/beach-small.jpg"},
          {"camera.jpg", "../photos/camera-small.jpg"},
          {"day.gif", "../photos/trip/day-small.jpg"}}},
    };
    for (const Case &c : cases) {
        const BatchPlan plan = PlanBatch({folder / "photos"}, out.string(), true, false,
                                         OutputFormat::Jpeg, kAllFormats, c.naming);
        // The message reads the first refusal only when the check fails, and then the list has at
        // least one entry.
        EXPECT_TRUE(plan.turnedDown.empty()) << c.name << ": " << plan.turnedDown[0].reason;
        EXPECT_EQ(Outputs(plan, out), c.expected) << c.name;
    }
}

TEST(Naming, SourcesThatMeetInOneNameEachKeepTheirOwn)
{
    TempFolder folder;
    for (const char *name : {"a.png", "a.gif", "b.png"})
        MakeImage(folder / name, {"-size", "16x16", "xc:red"});
    const fs::path out = folder.Path() / "out";
    // The order of the sources is part of the test: a.png comes before a.gif and so gets the plain
    // name.
    const auto plan = [&](const OutputNaming &naming) {
        return PlanBatch({folder / "a.png", folder / "a.gif", folder / "b.png"}, out.string(),
                         false, false, OutputFormat::Jpeg, kAllFormats, naming);
    };
    // The first given keeps the name; the next keeps its extension too.
    EXPECT_EQ(Outputs(plan({"", "-s"}), out),
              (std::map<std::string, std::string>{
                  {"a.png", "a-s.jpg"}, {"a.gif", "a-s.gif.jpg"}, {"b.png", "b-s.jpg"}}));
    // A pattern without the name or the counter gives every image one name: two keep
    // their extensions, and the third has none left.
    const BatchPlan one = plan({"", "", "photo"});
    // photo.jpg goes to a.png; a.gif and b.png then fall back to photo.gif.jpg and photo.png.jpg.
    EXPECT_EQ(Outputs(one, out),
              (std::map<std::string, std::string>{
                  {"a.png", "photo.jpg"}, {"a.gif", "photo.gif.jpg"}, {"b.png", "photo.png.jpg"}}));
    // Beside its source, a JPEG named as the source would be its own output: never.
    MakeImage(folder / "c.jpg", {"-size", "16x16", "xc:red"});
    // With no output folder and an empty naming, c.jpg would become c.jpg in the same place. The
    // plan refuses it and does not look for another name.
    const BatchPlan beside = PlanBatch({folder / "c.jpg"}, {}, false, false, OutputFormat::Jpeg,
                                       kAllFormats, {"", "", "", true});
    EXPECT_TRUE(beside.items.empty());
    ASSERT_EQ(beside.turnedDown.size(), 1u);
    EXPECT_EQ(beside.turnedDown[0].reason, "the output is a source");
}

TEST(Naming, ANameThatWouldLeaveItsFolderIsTurnedDown)
{
    TempFolder folder;
    MakeImage(folder / "a.png", {"-size", "16x16", "xc:red"});
    // Any slash is refused, also one that would only lead into a subfolder, as in {name}/x. The
    // pattern .. holds no slash but names a folder, so it has a message of its own.
    const struct {
        OutputNaming naming;
        const char *problem;
    } cases[] = {
        {{"", "", "../{name}"}, "the name's pattern holds a /: every name stays inside its folder"},
        {{"", "", "/tmp/{name}"},
         "the name's pattern holds a /: every name stays inside its folder"},
        {{"", "", "{name}/x"}, "the name's pattern holds a /: every name stays inside its folder"},
        {{"../"}, "the name's prefix holds a /: every name stays inside its folder"},
        {{"", "/.."}, "the name's suffix holds a /: every name stays inside its folder"},
        {{"", "", ".."}, "the name's pattern names no file"},
        {{"", "", "{name"},
         "the name's pattern has a brace without its pair: fields are {name}, {date} and {n}"},
        {{"", "", "n}"},
         "the name's pattern has a brace without its pair: fields are {name}, {date} and {n}"},
        {{"", "", "{time}"},
         "the name's pattern has {time}, which is no field: fields are {name}, {date} and {n}"},
    };
    for (const auto &c : cases) {
        // The same text has to come from the check on its own and, below, as the reason in the
        // plan, so the two cannot drift apart.
        EXPECT_EQ(NamingProblem(c.naming), c.problem) << c.naming.pattern;
        const BatchPlan plan = PlanBatch({folder / "a.png"}, folder / "out", false, false,
                                         OutputFormat::Jpeg, kAllFormats, c.naming);
        EXPECT_TRUE(plan.items.empty()) << c.naming.pattern;
        // A bad naming does not throw or leave the plan silently empty: the one source given comes
        // back as one failed entry.
        ASSERT_EQ(plan.turnedDown.size(), 1u) << c.naming.pattern;
        EXPECT_EQ(plan.turnedDown[0].outcome, BatchResult::Outcome::Failed);
        EXPECT_EQ(plan.turnedDown[0].reason, c.problem);
    }
    // Dots alone are no problem as long as the whole is a file name: for a.png this gives
    // something like ..a.2021-07-14.1.., which stays in its folder. An empty answer means that the
    // naming can be used.
    EXPECT_EQ(NamingProblem({"..", "..", "{name}.{date}.{n}"}), "");
}

// The date taken as cameras and editors write it, in either byte order; else the file's.
TEST(Naming, TheDateTakenIsTheCamerasElseTheFilesOwn)
{
    TempFolder folder;
    MakeImage(folder / "plain.jpg", {"-size", "16x16", "xc:green"});
    // -endian LSB makes a little-endian TIFF, whose numbers are stored the other way round from
    // those in the block that WithDateTaken builds.
    MakeImage(folder / "intel.tif", {"-size", "16x16", "xc:green", "-endian", "LSB"});
    MakeImage(folder / "motorola.jpg", {"-size", "16x16", "xc:green"});
    MakeImage(folder / "undated.png", {"-size", "16x16", "xc:green"});
    // Has to come before plain.jpg is given its date of zeros below, or written.jpg would carry
    // two EXIF blocks.
    WriteFile(folder / "written.jpg",
              WithDateTaken(ReadFile(folder / "plain.jpg"), "2019:12:31 23:59:59"));
    Exiftool("-overwrite_original -DateTimeOriginal='2020:02:29 08:00:00'",
             folder / "motorola.jpg");
    Exiftool("-overwrite_original -DateTimeOriginal='2018:06:01 12:00:00'", folder / "intel.tif");
    // A date of zeros, as some cameras write when their clock was never set.
    Exiftool("-overwrite_original -DateTimeOriginal='0000:00:00 00:00:00'", folder / "plain.jpg");
    // Reads the time from the disk when called, which has to be after the last exiftool edit:
    // rewriting plain.jpg also renews its time.
    const auto fileDay = [](const std::string &path) {
        const std::time_t time = std::chrono::system_clock::to_time_t(
            std::chrono::file_clock::to_sys(fs::last_write_time(path)));
        char day[16];
        std::strftime(day, sizeof day, "%Y-%m-%d", std::localtime(&time));
        return std::string(day);
    };
    // The zeros in plain.jpg count as no date at all, so it gets the file's day just as
    // undated.png does, which has no EXIF date.
    const std::pair<std::string, std::string> cases[] = {
        {"written.jpg", "2019-12-31"},
        {"motorola.jpg", "2020-02-29"},
        {"intel.tif", "2018-06-01"},
        {"undated.png", fileDay(folder / "undated.png")},
        {"plain.jpg", fileDay(folder / "plain.jpg")},
    };
    for (const auto &[name, day] : cases)
        EXPECT_EQ(OutputStem({"", "", "{date}"}, folder / name, 1), day) << name;
    // A file that does not exist has neither a date taken nor a day of its own, so the field gives
    // nothing and the stem is empty.
    EXPECT_EQ(OutputStem({"", "", "{date}"}, folder / "missing.jpg", 1), "");
}
