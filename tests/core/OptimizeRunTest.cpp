/*
 * Runs pictures through OptimizeRun and OptimizeFiles in temporary folders and checks both the
 * picture that comes out and what else is left on disk. Many cases compare the folder's whole
 * listing, so a stray temporary file fails them as surely as a wrong picture. Cases about the call
 * itself put a script in the converter's place, which records its arguments or holds still until a
 * file named go appears. Cases about a program ended by a signal start a separate small program,
 * since the signal would end the test process too. Working folder and environment belong to the
 * whole process, so they are changed through objects that put them back.
 */
#include "core/image/OptimizeRun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/image/ConverterArguments.h"
#include "core/image/ConverterRunner.h"
#include "core/platform/files.h"
#include "support/HeifEdit.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

const std::vector<std::string> kPicture = {"-size", "64x48", "gradient:red-blue"};

// Holds the process in another working folder for as long as it lives. Declare it after the
// TempFolder it enters: it is then destroyed first, and the process has left the folder before
// that is removed.
class CurrentFolder {
public:
    // The old folder is saved before the body moves away. If the move throws, no destructor runs,
    // and none is needed, since nothing has changed.
    explicit CurrentFolder(const fs::path &folder) : saved_(fs::current_path())
    {
        fs::current_path(folder);
    }
    // The saved folder must still exist here: current_path throws when it cannot enter a folder,
    // and an exception out of a destructor ends the program.
    ~CurrentFolder() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

} // namespace

TEST(OptimizeRun, EverySourceFormatGivesAProgressiveJpeg)
{
    for (const char *name : {"in.png", "in.gif", "in.bmp", "in.jpg"}) {
        // A new folder for each format, so that the listing below can be compared with just the
        // two files of this round.
        TempFolder folder;
        MakeImage(folder / name, kPicture);
        ASSERT_TRUE(OptimizeFiles(folder / name, folder / "out.jpg")) << name;
        // The first JPEG is the file's format, the second the interlace type that a progressive
        // JPEG reports. A baseline one would give None there.
        EXPECT_EQ(Identify(folder / "out.jpg", "%m %[interlace] %wx%h"), "JPEG JPEG 64x48") << name;
        EXPECT_EQ(folder.Entries(), (Names{name, "out.jpg"}));
    }
}

TEST(OptimizeRun, ConverterGetsTheCheckedSourceAndGivesItsPixelsBack)
{
    TempFolder folder;
    std::string converter = folder / "library";
    MakeRecordingConverter(converter);
    fs::create_directory(folder / "work");
    MakeImage(folder / "work/in.png", kPicture);
    {
        CurrentFolder inWork(folder / "work");
        // The output name is full of things the converter reads as its own: a leading dash as an
        // option, [1] as a frame choice, %d as a number pattern. The expected arguments further
        // down are built without that name, so it must not turn up among those recorded.
        OptimizeRun run("in.png", "-photo[1]%d.jpg", ConversionOptions{}, converter);
        ASSERT_TRUE(run.Ready());
        EXPECT_TRUE(run.Request().outputApart);
        RunConverter(run.Request());
        // The link leads to the file held open since the check, whatever its name does.
        const std::string target = ReadFile(converter + "/source-link");
        // Compared by file identity, not by name, and inside the block while the run still holds
        // the file open. The substr drops the newline that ends the recorded text.
        EXPECT_TRUE(fs::equivalent(target.substr(0, target.size() - 1), folder / "work/in.png"))
            << target;
    }
    Names arguments = RecordedArguments(converter);
    // SOURCE only fills the first place. The real first argument lies in a private folder whose
    // name is not known beforehand, so the two lists are compared from the second argument on and
    // the first is taken apart below.
    Names expected = BuildConverterArguments("SOURCE", ConversionOptions{});
    ASSERT_EQ(arguments.size(), expected.size());
    EXPECT_EQ(Names(arguments.begin() + 1, arguments.end()),
              Names(expected.begin() + 1, expected.end()));
    // The first frame of the checked file, read through a link of a plain name in a
    // private folder of the runtime folder.
    fs::path link(arguments[0].substr(0, arguments[0].size() - 3));
    // The last three characters are the frame choice: source.png[0] splits into the link
    // source.png and [0].
    EXPECT_EQ(arguments[0].substr(arguments[0].size() - 3), "[0]");
    EXPECT_EQ(link.filename(), "source.png");
    EXPECT_EQ(link.parent_path().parent_path(), RuntimeFolder());
    // The converter ran in its own folder although the run was made from work, so the relative
    // name in.png would not have been found from there.
    EXPECT_EQ(ReadFile(converter + "/cwd"), converter + "\n");
}

TEST(OptimizeRun, OutputNameWithBlanksKeepsThemAndItsFormat)
{
    TempFolder folder;
    MakeImage(folder / "in.png", kPicture);
    // With the blanks the extension is ".jpg  " and not ".jpg", yet the format must still be
    // recognised and the name on disk must keep each blank.
    ASSERT_TRUE(OptimizeFiles(folder / "in.png", folder / " out.jpg  "));
    EXPECT_EQ(folder.Entries(), (Names{" out.jpg  ", "in.png"}));
    EXPECT_EQ(Identify(folder / " out.jpg  ", "%m"), "JPEG");
}

TEST(OptimizeRun, RelativePathsMeanTheProgramsWorkingFolder)
{
    TempFolder folder;
    MakeImage(folder / "in.png", kPicture);
    CurrentFolder inFolder(folder.Path());
    // Both names are relative, and the output starts with a dash, which a command line would take
    // for an option.
    ASSERT_TRUE(OptimizeFiles("in.png", "-out.jpg"));
    EXPECT_EQ(Identify(folder / "-out.jpg", "%m"), "JPEG");
}

TEST(OptimizeRun, NamesInAnyScriptAndWithPatternCharactersAreTakenLiterally)
{
    // Names that some layer could read as more than text: the shell ($HOME, quotes, the semicolon,
    // the tilde), the converter's number and frame patterns (%d, x%03d, photo[1], q*?) or its
    // options (-dash).
    const char *names[] = {"Фото отпуска", "照片",  "😀 smile", "a b  c",          "100%",
                           "%d",           "x%03d", "R&D",     "it's \"quoted\"", "$HOME",
                           "photo[1]",     "q*?",   "-dash",   "back\\slash",     "semi;colon",
                           "~tilde"};
    for (const char *base : names) {
        TempFolder folder;
        std::string source = folder / (std::string(base) + ".png");
        // The picture is made under a plain name and then renamed, so that making the source does
        // not hang on how the special name is read.
        MakeImage(folder / "plain.png", kPicture);
        fs::rename(folder / "plain.png", source);
        // A file that a pattern in the output name would match.
        WriteFile(folder / "photo1.jpg", "keep me");
        // For the base photo[1] the output is photo[1].jpg, which read as a pattern matches
        // photo1.jpg. The bytes of that file show below whether it was written to.
        std::string output = folder / (std::string(base) + ".jpg");
        ASSERT_TRUE(OptimizeFiles(source, output)) << base;
        EXPECT_EQ(Identify(output, "%m"), "JPEG") << base;
        EXPECT_EQ(ReadFile(folder / "photo1.jpg"), "keep me") << base;
        Names expected = {fs::path(source).filename(), fs::path(output).filename(), "photo1.jpg"};
        // Whether the two names come before or after photo1.jpg differs from base to base, so the
        // list is sorted to match the order of Entries.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folder.Entries(), expected) << base;
    }
}

TEST(OptimizeRun, SeveralFramesGiveOneFileOfTheFirst)
{
    TempFolder folder;
    MakeImage(folder / "anim.gif",
              {"-delay", "10", "-size", "32x16", "xc:red", "xc:blue", "xc:lime"});
    ASSERT_TRUE(OptimizeFiles(folder / "anim.gif", folder / "anim.jpg"));
    EXPECT_EQ(folder.Entries(), (Names{"anim.gif", "anim.jpg"}));
    // %n counts the frames and the expression gives 1 only for the red one: red has 255 > 200 and
    // 0 < 50, while blue and lime both fail on a red of 0. The wide limits leave room for JPEG's
    // losses.
    EXPECT_EQ(
        Identify(folder / "anim.jpg", "%n %[fx:int(255*p{5,5}.r)>200 && int(255*p{5,5}.b)<50]"),
        "1 1");
}

TEST(OptimizeRun, OutputThatNamesTheSourceReplacesItOnlyOnSuccess)
{
    // One way of naming the source as the output. The function gives the path and, for the links,
    // also makes the link, so it has to be called once photo.jpg is there.
    struct Spelling {
        const char *name;
        std::function<std::string(const TempFolder &)> output;
    };
    const Spelling spellings[] = {
        {"same text", [](const TempFolder &f) { return f / "photo.jpg"; }},
        {"other spelling", [](const TempFolder &f) { return f / "sub/../photo.jpg"; }},
        {"symbolic link",
         [](const TempFolder &f) {
             fs::create_symlink(f / "photo.jpg", f / "link.jpg");
             return f / "link.jpg";
         }},
        {"hard link",
         [](const TempFolder &f) {
             fs::create_hard_link(f / "photo.jpg", f / "link.jpg");
             return f / "link.jpg";
         }},
    };
    for (const auto &spelling : spellings) {
        for (bool convertible : {true, false}) {
            TempFolder folder;
            fs::create_directory(folder / "sub");
            if (convertible)
                MakeImage(folder / "photo.jpg", {"-size", "300x200", "plasma:", "-quality", "100"});
            else
                WriteFile(folder / "photo.jpg", "not an image at all");
            // Taken before the run, since a successful one may put other bytes under this very
            // name.
            const std::string before = ReadFile(folder / "photo.jpg");
            std::string output = spelling.output(folder);

            EXPECT_EQ(OptimizeFiles(folder / "photo.jpg", output), convertible) << spelling.name;
            if (convertible) {
                // Read through the output's own name, which for the two links is link.jpg and not
                // photo.jpg.
                EXPECT_EQ(Identify(output, "%m %[interlace]"), "JPEG JPEG") << spelling.name;
                EXPECT_NE(ReadFile(output), before) << spelling.name;
            } else {
                // On failure it is the source's own name that is read, whichever spelling the
                // output had: its bytes must be the same as before.
                EXPECT_EQ(ReadFile(folder / "photo.jpg"), before) << spelling.name;
            }
            // Only the prefix of the private folders is looked for, because the rest of the
            // listing differs between spellings: sub is there each time, link.jpg just for the
            // links.
            for (const auto &name : folder.Entries())
                EXPECT_FALSE(name.starts_with(".brevand-")) << spelling.name;
        }
    }
}

TEST(OptimizeRun, FailedRunLeavesThePreviousOutputAsItWas)
{
    TempFolder folder;
    // The eight signature bytes of a PNG are right and no chunk follows, so a look at the first
    // bytes alone would accept the file and only reading it further fails.
    WriteFile(folder / "broken.png", "\x89PNG\r\n\x1a\n but nothing after");
    MakeImage(folder / "good.png", kPicture);
    ASSERT_TRUE(OptimizeFiles(folder / "good.png", folder / "out.jpg"));
    const std::string good = ReadFile(folder / "out.jpg");
    EXPECT_FALSE(OptimizeFiles(folder / "broken.png", folder / "out.jpg"));
    EXPECT_EQ(ReadFile(folder / "out.jpg"), good);
    EXPECT_EQ(folder.Entries(), (Names{"broken.png", "good.png", "out.jpg"}));
}

TEST(OptimizeRun, ConverterThatCrashesMidWriteLeavesNothing)
{
    TempFolder folder;
    std::string converter = folder / "library";
    // The header promises 8 by 8 pixels of three bytes, 192 in all, and 50 follow. $$ is the
    // script's own process, so the converter itself dies of the signal and not a child of it.
    MakeFakeConverter(converter, "printf 'P6\\n8 8\\n255\\n'; head -c 50 /dev/zero\n"
                                 "kill -SEGV $$");
    MakeImage(folder / "in.png", kPicture);
    EXPECT_FALSE(OptimizeFiles(folder / "in.png", folder / "out.jpg", {}, converter));
    EXPECT_EQ(folder.Entries(), (Names{"in.png", "library"}));
}

TEST(OptimizeRun, ImageThatIsReallyAnotherFormatStartsNoHelperProgram)
{
    TempFolder folder;
    // The converter would hand an SVG to this helper; ours records that it ran.
    fs::create_directory(folder / "bin");
    WriteFile(folder / "bin/rsvg-convert",
              "#!/bin/sh\ntouch \"" + (folder / "helper-ran") + "\"\n");
    // Without the execute permission a search of PATH would pass the script over, and the test
    // would pass without having watched anything.
    fs::permissions(folder / "bin/rsvg-convert", fs::perms::owner_all);
    WriteFile(folder / "drawing.png", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" "
                                      "height=\"10\"><rect width=\"10\" height=\"10\"/></svg>");
    bool optimized = false;
    {
        ScopedEnvironment environment;
        // The folder goes in front of the old PATH, so this rsvg-convert is found before an
        // installed one while other programs are still found.
        environment.Set("PATH", (folder / "bin") + ":" + std::getenv("PATH"));
        optimized = OptimizeFiles(folder / "drawing.png", folder / "out.jpg");
    }

    EXPECT_FALSE(optimized);
    EXPECT_FALSE(fs::exists(folder / "helper-ran"));
    EXPECT_FALSE(fs::exists(folder / "out.jpg"));
}

TEST(OptimizeRun, OutputThatCannotBeReplacedIsNoSuccess)
{
    TempFolder folder;
    MakeImage(folder / "in.png", kPicture);
    // The source is a good picture in both calls, so the failure comes from the output: first a
    // kernel file that no new file can take the place of, then a folder that does not exist.
    EXPECT_FALSE(OptimizeFiles(folder / "in.png", "/proc/version"));
    EXPECT_FALSE(OptimizeFiles(folder / "in.png", folder / "missing-folder/out.jpg"));
    EXPECT_TRUE(fs::exists("/proc/version"));
}

TEST(OptimizeRun, ProgramEndedFromOutsideLeavesNoPrivateFolder)
{
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        TempFolder folder, runtime;
        ScopedEnvironment environment;
        // The program started below makes its private folder in the runtime folder. An empty one
        // of the test's own lets the listing at the end show just what that run left.
        environment.Set("XDG_RUNTIME_DIR", runtime.Path().string());
        const std::string converter = folder / "library";
        // It writes its temporary file where it is told, as the real one does.
        MakeFakeConverter(converter, "for last; do :; done\n"
                                     "printf 'half' > \"$last\"\n"
                                     "printf 'pixels' > \"$MAGICK_TEMPORARY_PATH/magick-1\"\n"
                                     "touch \"$HERE/started\"\n" +
                                         std::string(kWaitForGo));
        MakeImage(folder / "in.png", kPicture);
        ChildProcess program =
            ChildProcess::Start({BREVAND_TEST_BIN "/optimize_once",
                                 {converter, folder / "in.png", folder / "out.jpg"},
                                 {},
                                 {}});
        // The script touches started after writing its half output and its temporary file, so the
        // signal arrives when there is something of both to clean up.
        ASSERT_TRUE(WaitForFile(converter + "/started", 10));
        ::kill(static_cast<pid_t>(program.Id()), signal);
        // The program must still die of the signal after cleaning up, so that whoever started it
        // sees how it ended, and not an ordinary exit.
        EXPECT_EQ(program.Wait().kind, ChildExit::Kind::Killed) << signal;
        // Lets the script stop waiting. It comes after the program's end, so the conversion cannot
        // finish before the signal.
        WriteFile(converter + "/go", "");
        EXPECT_EQ(folder.Entries(), (Names{"in.png", "library"})) << signal;
        EXPECT_EQ(runtime.Entries(), Names{}) << signal;
    }
}

// However many runs live at once (a batch of many jobs, the window beside it), each one's
// files go when the program is ended from outside.
TEST(OptimizeRun, EveryRunsFilesGoWhenTheProgramIsEndedHoweverManyRun)
{
    // A handful, and a number large enough to show a limit on how many files the clean-up can
    // remember.
    for (const int runs : {3, 700}) {
        TempFolder folder;
        // No signal is sent from here: the program gets a folder and a number of runs, and is
        // expected to end by a signal on its own.
        ChildProcess program = ChildProcess::Start({BREVAND_TEST_BIN "/removed_on_termination",
                                                    {folder.Path().string(), std::to_string(runs)},
                                                    {},
                                                    {}});
        EXPECT_EQ(program.Wait().kind, ChildExit::Kind::Killed) << runs;
        // The first run had ended before, and left its file.
        EXPECT_EQ(folder.Entries(), Names{"run0"}) << runs;
    }
}

// A HEIF's own colour profile, which the converter's reader leaves out, is handed to it
// as a file of the run's private folder, and goes with the folder however the run ends.
// A HEIF's own profile, which the converter's reader leaves out, is the one the program
// converts the converter's pixels from; nothing of it is left behind, however the run ends.
TEST(OptimizeRun, AHeifsOwnProfileIsTheOneItsPixelsAreConvertedFrom)
{
    const std::string icc = ReadFile("/usr/share/color/icc/colord/AdobeRGB1998.icc");
    // The same source once with the program left to finish and once with it ended by SIGTERM while
    // the converter is at work. The arguments and the empty runtime folder are checked both times.
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "ended from outside" : "whole");
        TempFolder folder, runtime;
        ScopedEnvironment environment;
        environment.Set("XDG_RUNTIME_DIR", runtime.Path().string());
        MakeImage(folder / "made.heic", kPicture);
        WriteFile(folder / "phone.heic",
                  WithHeifProperties(ReadFile(folder / "made.heic"), {HeifColourProfile(icc)}));
        if (!ended) {
            const OptimizeRun run(folder / "phone.heic", folder / "out.jpg", ConversionOptions{},
                                  RealConverterFolder());
            ASSERT_TRUE(run.Ready());
            // Compared inside EXPECT_TRUE, so a mismatch does not print the binary profile.
            EXPECT_TRUE(run.ProfileToConvert() == icc);
            // One of more than 8 bits a channel is converted by the converter, from the
            // profile handed over in a file of the run's, before its samples are cut to 8.
            std::string deep = ReadFile(folder / "phone.heic");
            // In a pixi box the four letters are followed by four bytes of version and flags, then
            // the channel count at +8 and one depth for each channel from +9. With three channels
            // the loop sets the bytes at +9, +10 and +11 to 10.
            const std::size_t pixi = deep.find("pixi");
            ASSERT_NE(pixi, std::string::npos);
            for (std::size_t channel = 0; channel < static_cast<unsigned char>(deep[pixi + 8]);
                 ++channel)
                deep[pixi + 9 + channel] = 10;
            // Only the stated depth has changed, not the coded picture. That is enough, as deepRun
            // is prepared and never run.
            WriteFile(folder / "deep.heic", deep);
            const OptimizeRun deepRun(folder / "deep.heic", folder / "out.jpg", ConversionOptions{},
                                      RealConverterFolder());
            ASSERT_TRUE(deepRun.Ready());
            EXPECT_TRUE(deepRun.ProfileToConvert().empty());
            const Names &arguments = deepRun.Request().arguments;
            ASSERT_GE(arguments.size(), 5u);
            // Argument 0 is the source, 1 to 3 are these and 4 is the profile's path. That file is
            // the run's own, so it is read while deepRun is still alive.
            EXPECT_EQ(Names(arguments.begin() + 1, arguments.begin() + 4),
                      (Names{"-colorspace", "sRGB", "-profile"}));
            EXPECT_TRUE(ReadFile(arguments[4]) == icc);
        }
        const std::string converter = folder / "library";
        // Arguments are recorded with a zero byte after each, which keeps those with blanks or
        // newlines whole. Unless the run is to be ended, the script then exits without giving any
        // pixels, so no picture is expected from it.
        MakeFakeConverter(converter, "printf '%s\\0' \"$@\" > \"$HERE/arguments\"\n"
                                     "touch \"$HERE/started\"\n" +
                                         std::string(ended ? kWaitForGo : ""));
        ChildProcess program =
            ChildProcess::Start({BREVAND_TEST_BIN "/optimize_once",
                                 {converter, folder / "phone.heic", folder / "out.jpg"},
                                 {},
                                 {}});
        ASSERT_TRUE(WaitForFile(converter + "/started", 10));
        if (ended)
            ::kill(static_cast<pid_t>(program.Id()), SIGTERM);
        // The way it ended is not checked, because it differs between the two rounds. What matters
        // is that the program is gone before the folders are looked at.
        program.Wait();
        WriteFile(converter + "/go", "");
        const Names arguments = RecordedArguments(converter);
        ASSERT_GE(arguments.size(), 3u);
        // The converter takes the numbers as they are: nothing of the profile is handed over.
        EXPECT_EQ(Names(arguments.begin() + 1, arguments.begin() + 3), (Names{"+profile", "icc"}));
        EXPECT_EQ(std::count(arguments.begin(), arguments.end(), "-colorspace"), 1);
        EXPECT_EQ(runtime.Entries(), Names{});
    }
}

TEST(OptimizeRun, FoldersOfDeadRunsAreSweptAndTheUsersKept)
{
    TempFolder folder, runtime;
    ScopedEnvironment environment;
    environment.Set("XDG_RUNTIME_DIR", runtime.Path().string());
    MakeImage(folder / "in.png", kPicture);
    // A run killed mid-conversion, which has no chance to clean up.
    const std::string converter = folder / "library";
    MakeFakeConverter(converter, "touch \"$HERE/started\"\n" + std::string(kWaitForGo));
    ChildProcess dead = ChildProcess::Start({BREVAND_TEST_BIN "/optimize_once",
                                             {converter, folder / "in.png", folder / "out.jpg"},
                                             {},
                                             {}});
    ASSERT_TRUE(WaitForFile(converter + "/started", 10));
    ::kill(static_cast<pid_t>(dead.Id()), SIGKILL);
    // Waited for, so that the process and whatever it held open are gone before another run looks
    // at its folder.
    dead.Wait();
    WriteFile(converter + "/go", "");
    // With the converter's folder gone, the two entries counted next are in.png and what the dead
    // run left. The counts make sure that there is something to sweep in both places.
    fs::remove_all(converter);
    ASSERT_EQ(folder.Entries().size(), 2u) << "the dead run's folder is there";
    ASSERT_EQ(runtime.Entries().size(), 1u);
    // What only looks like a run's: the user's folders of such names, one holding a
    // photo; a dead run's folder that the user has put a file in; folders of a run that
    // died before naming its own, one long ago and one just now (another run starting).
    fs::create_directory(folder / ".brevand-abc123");
    WriteFile(folder / ".brevand-abc123/photo.jpg", "the user's");
    fs::create_directory(runtime / ".brevand-xyz789");
    fs::create_directory(runtime / ".brevand-new-old123");
    // Set last: putting a file into the folder afterwards would renew its time and make it look
    // like one just made.
    fs::last_write_time(runtime / ".brevand-new-old123",
                        fs::file_time_type::clock::now() - std::chrono::minutes(5));
    fs::create_directory(runtime / ".brevand-new-now123");
    PrivateFolder adopted(folder.Path().string(), ".brevand-");
    ASSERT_TRUE(adopted.Made());
    // The name is made up at run time, so it is kept for the expected listing.
    const std::string adoptedName = fs::path(adopted.Path()).filename().string();
    // Its owner is this very process and still alive, so the sweep must leave it even though its
    // name looks like a dead run's.
    PrivateFolder live(folder.Path().string(), ".brevand-");
    ASSERT_TRUE(live.Made());

    {
        // The adopted folder's run ends without its clean-up: only its lock goes.
        const std::string kept = folder / "kept";
        // Moving the folder away and copying it back under its old name gives new files with the
        // same contents, which the adopted object does not hold open. To a sweep it then looks
        // like the folder of a run that is gone.
        fs::rename(adopted.Path(), kept);
        fs::create_directory(adopted.Path());
        fs::copy(kept, adopted.Path(), fs::copy_options::recursive);
        // The one thing that sets this folder apart from a dead run's: a file that no run made,
        // for which the whole folder has to stay.
        WriteFile(adopted.Path() + "/notes.txt", "the user's");
        fs::remove_all(kept);
    }
    // An ordinary run does the sweeping, in the folder of its output as well as in the runtime
    // folder.
    ASSERT_TRUE(OptimizeFiles(folder / "in.png", folder / "out.jpg"));
    Names expected = {".brevand-abc123", adoptedName, fs::path(live.Path()).filename().string(),
                      "in.png", "out.jpg"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Entries(), expected);
    EXPECT_EQ(ReadFile(folder / ".brevand-abc123/photo.jpg"), "the user's");
    // Gone are the dead run's folder and the unnamed one that is five minutes old. The new one
    // stays since its run may still be starting, and xyz789 stays although it is empty, as nothing
    // in it marks it as a run's.
    EXPECT_EQ(runtime.Entries(), (Names{".brevand-new-now123", ".brevand-xyz789"}));
}
