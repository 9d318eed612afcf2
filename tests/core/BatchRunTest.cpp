// A whole batch in one call, and the reasons its images' failures carry.
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/image/Batch.h"
#include "core/image/Conversion.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// What a batch told, in the order it told it.
struct Told {
    // Both callbacks below hold it while they write, since a run with several jobs may tell its
    // results from more than one thread. Direct reads of the other fields take no lock, so they
    // belong after RunBatch has returned.
    std::mutex mutex;
    int plans = 0;
    std::vector<BatchResult> results;
    std::vector<std::size_t> tallies; // the tally's done with each result

    // The callbacks capture this object's address, so it has to outlive the run they are handed
    // to. They append in the order they are called, which lets a test check which result came
    // first.
    BatchReports Reports()
    {
        return {[this](const BatchPlan &) {
                    const std::lock_guard lock(mutex);
                    ++plans;
                },
                [this](const BatchResult &result, const BatchTally &tally) {
                    const std::lock_guard lock(mutex);
                    results.push_back(result);
                    tallies.push_back(tally.done);
                }};
    }
    // Keys are file names without their folder, so deep.png is found by that name however deep it
    // lay. Two sources of the same name would share one entry, the later result replacing the
    // earlier.
    std::map<std::string, BatchResult> BySource() const
    {
        std::map<std::string, BatchResult> by;
        for (const BatchResult &result : results)
            by[fs::path(result.source).filename().string()] = result;
        return by;
    }
};

// A read-only folder keeps out only those without the right to override it.
bool PermissionsHold()
{
    // Root passes over permission bits, so a read-only folder would still take new entries and the
    // expected refusal would not come.
    return ::geteuid() != 0;
}

TEST(BatchRun, PlansMakesTheFolderRunsAndCounts)
{
    TempFolder folder;
    fs::create_directories(folder / "photos");
    for (const char *name : {"a.png", "b.png", "c.png", "left out.png"})
        MakeImage(folder / ("photos/" + std::string(name)), {"-size", "16x12", "xc:red"});
    // The folder does not exist yet: the run makes it, with its parent.
    const std::string output = folder / "new/small";
    BatchRequest request;
    // One folder to be searched and one path that was never created: the first yields the planned
    // images, the second a failure without a plan item.
    request.sources = {folder / "photos", folder / "gone.png"};
    request.outputFolder = output;
    request.leftOut = {folder / "photos/left out.png"};
    Told told;
    ConverterStop stop;
    const BatchRun run =
        RunBatch(request, ConversionOptions{}, RealConverterFolder(), 2, stop, told.Reports());

    ASSERT_TRUE(run.folder) << run.folder.Reason();
    EXPECT_EQ(told.plans, 1);
    // Four images in the folder less the one left out; gone.png is no item although it gets a
    // result.
    EXPECT_EQ(run.plan.items.size(), 3u);
    const auto by = told.BySource();
    ASSERT_EQ(told.results.size(), 4u);
    // The one turned down comes first; the one left out is not told of at all.
    EXPECT_EQ(fs::path(told.results[0].source).filename(), "gone.png");
    EXPECT_EQ(by.at("gone.png").outcome, Outcome::Failed);
    EXPECT_EQ(by.at("gone.png").reason, "no such file");
    EXPECT_FALSE(by.contains("left out.png"));
    for (const char *name : {"a.png", "b.png", "c.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(by.at(name).outcome, Outcome::Done) << by.at(name).reason;
        EXPECT_EQ(Identify(by.at(name).output, "%m %w %h"), "JPEG 16 12");
    }
    EXPECT_FALSE(fs::exists(output + "/left out.jpg"));
    // Each tally already counts the result it comes with, so the first says 1 and not 0. With two
    // jobs at work the numbers still have to rise one by one in the order told.
    EXPECT_EQ(told.tallies, (std::vector<std::size_t>{1, 2, 3, 4}));
    // The done count covers failures too: 3 converted + 1 failed + 0 skipped = 4.
    EXPECT_EQ(run.tally.done, 4u);
    EXPECT_EQ(run.tally.converted, 3u);
    EXPECT_EQ(run.tally.failed, 1u);
    EXPECT_EQ(run.tally.skipped, 0u);
    EXPECT_FALSE(run.tally.NothingFailed());
}

TEST(BatchRun, AnOutputThatExistsIsSkippedAndTheRunStillCounts)
{
    TempFolder folder;
    MakeImage(folder / "a.png", {"-size", "8x8", "xc:blue"});
    MakeImage(folder / "b.png", {"-size", "8x8", "xc:blue"});
    fs::create_directories(folder / "out");
    // Not a JPEG at all, so any write over it would show when the file is read back below.
    WriteFile(folder / "out/a.jpg", "kept");
    Told told;
    ConverterStop stop;
    const BatchRun run =
        RunBatch(BatchRequest{{folder / "a.png", folder / "b.png"}, folder / "out"},
                 ConversionOptions{}, RealConverterFolder(), 1, stop, told.Reports());
    ASSERT_TRUE(run.folder) << run.folder.Reason();
    EXPECT_EQ(told.BySource().at("a.png").reason, kOutputExists);
    EXPECT_EQ(ReadFile(folder / "out/a.jpg"), "kept");
    EXPECT_EQ(run.tally.converted, 1u);
    EXPECT_EQ(run.tally.skipped, 1u);
    // A skipped image is no failure: 1 converted and 1 skipped still pass here.
    EXPECT_TRUE(run.tally.NothingFailed());
}

// The converter's pixels come with a result only where a window asks for them and the
// output was written from them: brevand-cli's batch holds none.
TEST(BatchRun, ResultsKeepTheConvertersPixelsOnlyWhereAsked)
{
    TempFolder folder;
    MakeImage(folder / "a.png", {"-size", "16x12", "xc:red"});
    // At quality 30 the source is small enough that encoding it again should give a larger file,
    // which is what makes the run keep it; the keptSource check below confirms that this came
    // about.
    MakeImage(folder / "rough.jpg", {"-size", "400x304", "plasma:", "-quality", "30"});
    WriteFile(folder / "broken.png", "not an image");
    ConversionOptions options;
    options.keepSmallerSource = true; // the rough JPEG keeps its own picture
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked" : "not asked");
        // Each round writes to a folder of its own; in a shared one the second round would find
        // the first one's outputs and skip them.
        BatchRequest request{{folder / "a.png", folder / "rough.jpg", folder / "broken.png"},
                             folder / (asked ? "asked" : "not asked")};
        request.keepPixels = asked;
        Told told;
        ConverterStop stop;
        RunBatch(request, options, RealConverterFolder(), 2, stop, told.Reports());
        const auto by = told.BySource();
        // The three images must end in three different ways, one written from pixels, one kept as
        // it was and one failed, or the pixel checks below would prove nothing.
        ASSERT_EQ(by.at("a.png").outcome, Outcome::Done) << by.at("a.png").reason;
        ASSERT_TRUE(by.at("rough.jpg").conversion.keptSource);
        ASSERT_EQ(by.at("broken.png").outcome, Outcome::Failed);
        const auto &pixels = by.at("a.png").conversion.pixels;
        EXPECT_EQ(pixels != nullptr, asked);
        if (pixels)
            EXPECT_EQ(std::tuple(pixels->width, pixels->height), std::tuple(16, 12));
        // Null in both rounds, even when pixels were asked for, because this output is the
        // source's own picture.
        EXPECT_EQ(by.at("rough.jpg").conversion.pixels, nullptr);
        EXPECT_EQ(by.at("broken.png").conversion.pixels, nullptr);
    }
}

// The output folder, or a sub-folder of it that a recursive batch mirrors: what stood in
// the way is said, for the whole batch or for the images of that sub-folder.
TEST(BatchRun, AFolderThatCannotBeMadeSaysWhy)
{
    TempFolder folder;
    fs::create_directories(folder / "photos/inner/deeper");
    MakeImage(folder / "photos/top.png", {"-size", "8x8", "xc:red"});
    MakeImage(folder / "photos/inner/deeper/deep.png", {"-size", "8x8", "xc:red"});
    WriteFile(folder / "plain", "a file");
    fs::create_directories(folder / "closed");
    // Without the write bit the folder can be entered and listed but takes no new entry, so making
    // "small" in it is refused.
    fs::permissions(folder / "closed", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directories(folder / "half/small/inner");
    // A recursive run mirrors photos/inner/deeper to small/inner/deeper, and this file has that
    // very name. The folder for deep.png cannot be made, while the one for top.png already exists.
    WriteFile(folder / "half/small/inner/deeper", "a file where a folder goes");
    fs::create_directories(folder / "shut/small/inner");
    fs::permissions(folder / "shut/small/inner", fs::perms::owner_read | fs::perms::owner_exec);

    // Each row sets one of the two reasons. If batchReason is set, the whole batch is to be
    // refused; if it is empty, the run goes on and deepReason is expected of deep.png.
    const struct {
        const char *name;
        std::string output;
        bool needsPermissions;
        std::string batchReason; // empty where the output folder is made
        std::string deepReason;  // what the image of the sub-folder says then
    } cases[] = {
        {"under a file",
         folder / "plain/small",
         false,
         folder / "plain/small" + ": Not a directory",
         {}},
        {"in a read-only folder",
         folder / "closed/small",
         true,
         folder / "closed/small" + ": Permission denied",
         {}},
        {"a sub-folder where a file is",
         folder / "half/small",
         false,
         {},
         "the output's folder cannot be made: " + folder / "half/small/inner/deeper" +
             " is a file, not a folder"},
        {"a sub-folder in a read-only folder",
         folder / "shut/small",
         true,
         {},
         "the output's folder cannot be made: " + folder / "shut/small/inner/deeper" +
             ": Permission denied"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        if (row.needsPermissions && !PermissionsHold())
            continue;
        Told told;
        ConverterStop stop;
        BatchRequest request{{folder / "photos"}, row.output, true};
        const BatchRun run =
            RunBatch(request, ConversionOptions{}, RealConverterFolder(), 2, stop, told.Reports());
        EXPECT_EQ(told.plans, 1);
        if (!row.batchReason.empty()) {
            EXPECT_FALSE(run.folder);
            EXPECT_EQ(run.folder.Reason(), row.batchReason);
            // The refusal stands in run.folder alone: neither top.png nor deep.png gets a result
            // of its own.
            EXPECT_TRUE(told.results.empty());
            EXPECT_EQ(run.tally.done, 0u);
            continue;
        }
        ASSERT_TRUE(run.folder) << run.folder.Reason();
        const auto by = told.BySource();
        EXPECT_EQ(by.at("top.png").outcome, Outcome::Done) << by.at("top.png").reason;
        EXPECT_EQ(by.at("deep.png").outcome, Outcome::Failed);
        EXPECT_EQ(by.at("deep.png").reason, row.deepReason);
        // The blocked sub-folder costs only the image that goes there; top.png, written straight
        // into the output folder, is converted in the same run.
        EXPECT_EQ(run.tally.failed, 1u);
    }
    fs::permissions(folder / "closed", fs::perms::owner_all);
    fs::permissions(folder / "shut/small/inner", fs::perms::owner_all);
}

// An exception in one image's job is that image's failure, with what it said; the other
// images are converted and the batch ends, on the calling thread as on the others.
TEST(RunBatch, AJobThatThrowsIsItsImagesFailure)
{
    // The rows cover one job and several, and three kinds of throw: an exception whose words are
    // passed on, an int that has no words, and bad_alloc, which is expected under a fixed wording.
    const struct {
        const char *name;
        int jobs;
        std::function<void()> fault;
        std::string reason;
    } cases[] = {
        {"one job", 1, [] { throw std::runtime_error("the list went away"); },
         "the conversion failed: the list went away"},
        {"several jobs", 3, [] { throw std::runtime_error("the list went away"); },
         "the conversion failed: the list went away"},
        {"no standard exception", 3, [] { throw 42; },
         "the conversion failed: an error of unknown kind"},
        {"out of memory", 2, [] { throw std::bad_alloc(); },
         "the conversion failed: not enough memory"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        // The plan is filled by hand, so no sources are searched here. The test does not make the
        // folder "out" either; the images that succeed need the run to make it.
        BatchPlan plan;
        for (const char *name : {"a", "b", "c", "d"}) {
            MakeImage(folder / (std::string(name) + ".png"), {"-size", "8x8", "xc:red"});
            plan.items.push_back({folder / (std::string(name) + ".png"),
                                  folder / ("out/" + std::string(name) + ".jpg")});
        }
        std::mutex mutex;
        std::map<std::string, BatchResult> results;
        ConverterStop stop;
        RunBatch(
            plan, ConversionOptions{}, RealConverterFolder(), row.jobs, stop,
            [&](const BatchResult &result) {
                const std::lock_guard lock(mutex);
                results[fs::path(result.source).filename().string()] = result;
            },
            [&](const BatchItem &item) {
                // Throwing for b.png alone leaves three other jobs to show that they go on. The
                // missing b.jpg, checked below, means the fault leaves no output behind.
                if (fs::path(item.source).filename() == "b.png")
                    row.fault();
            });
        ASSERT_EQ(results.size(), 4u);
        EXPECT_EQ(results["b.png"].outcome, Outcome::Failed);
        EXPECT_EQ(results["b.png"].reason, row.reason);
        EXPECT_FALSE(fs::exists(folder / "out/b.jpg"));
        for (const char *name : {"a.png", "c.png", "d.png"})
            EXPECT_EQ(results[name].outcome, Outcome::Done) << name << ": " << results[name].reason;
    }
}

// A stop tells the images not yet begun as stopped by their outcome, not by their words.
TEST(RunBatch, ImagesLeftByAStopAreInterrupted)
{
    TempFolder folder;
    BatchPlan plan;
    for (const char *name : {"a", "b", "c"}) {
        MakeImage(folder / (std::string(name) + ".png"), {"-size", "8x8", "xc:red"});
        plan.items.push_back({folder / (std::string(name) + ".png"),
                              folder / ("out/" + std::string(name) + ".jpg")});
    }
    ConverterStop stop;
    // Stopped before the run starts, so all three images are still waiting and the counts do not
    // depend on timing.
    stop.Stop();
    BatchTally tally;
    RunBatch(plan, ConversionOptions{}, RealConverterFolder(), 1, stop,
             [&](const BatchResult &result) {
                 EXPECT_EQ(result.outcome, Outcome::Skipped);
                 EXPECT_EQ(result.conversion.outcome, Outcome::Interrupted);
                 tally.Add(result);
             });
    EXPECT_EQ(tally.skipped, 3u);
    // Stopped images are counted within the skipped ones, not beside them: the same three results
    // raise both counts to 3.
    EXPECT_EQ(tally.stopped, 3u);
}

// Whatever a conversion's own steps throw is its failure, said as it was, never a result
// without a reason.
TEST(ConvertImage, AnExceptionOnTheWayIsTheConversionsFailure)
{
    TempFolder folder;
    MakeImage(folder / "in.png", {"-size", "8x8", "xc:red"});
    ConversionControl control;
    // The earlier stages pass and the throw comes at the writing stage, where a half-made output
    // could be left behind.
    control.progress = [](ConversionStage stage, int) {
        if (stage == ConversionStage::Writing)
            throw std::runtime_error("the window went away");
    };
    const ConversionResult result =
        ConvertImage(folder / "in.png", folder / "out.jpg", {}, RealConverterFolder(), control);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.reason, "the conversion failed: the window went away");
    EXPECT_FALSE(fs::exists(folder / "out.jpg"));
    // Looking for out.jpg alone would miss a temporary file under another name; the listing shows
    // that in.png is all that is left.
    EXPECT_EQ(TempFolderEntries(folder.Path()), (std::vector<std::string>{"in.png"}));
}

} // namespace
