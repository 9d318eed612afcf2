#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/Result.h"
#include "core/image/Conversion.h"
#include "core/image/ConversionOptions.h"
#include "core/image/ConverterRunner.h"

// Many images at once, each converted as the window converts one.

// One image of a batch and where its JPEG goes.
struct BatchItem {
    std::string source;
    std::string output;
    // Whether a file at the output's name is replaced (outputs that exist, asked to be);
    // where it is not, one that took the name meanwhile sends the JPEG to the second
    // name, where there is one.
    bool replace = false;
    std::string secondOutput = {};
    // What it is written in, the source's own format told when the plan was made.
    OutputFormat format = OutputFormat::Jpeg;
    // The result keeps the converter's pixels where the output was written from them, for
    // a view beside it: a window asks, the command line does not.
    bool keepPixels = false;
};

// What became of one image: the batch's outcome, and the conversion's own result (its
// sizes, quality, encoder and warnings; for an image turned down, the source's size).
struct BatchResult {
    // Done, Skipped or Failed: how the batch counts it.
    using Outcome = ::Outcome;
    std::string source;
    std::string output;
    Outcome outcome = Outcome::Failed;
    std::string reason; // why it was skipped or failed; empty when converted
    ConversionResult conversion;
};

// What a batch's results add up to: its summary and its exit status.
struct BatchTally {
    std::size_t done = 0, converted = 0, skipped = 0, failed = 0;
    std::size_t stopped = 0; // of the skipped: left when the batch was stopped, begun or not
    // Of the converted: from a damaged source, larger than the source, over the size
    // limit, and whose quality the look or the size limit chose.
    std::size_t damaged = 0, larger = 0, overLimit = 0, byLook = 0, bySizeLimit = 0;
    std::uintmax_t before = 0, after = 0; // the converted images' bytes

    void Add(const BatchResult &result);
    // Nothing failed, and every converted image came from a whole source. Outputs left
    // alone by choice are skipped, so a batch can be run again.
    bool NothingFailed() const { return failed == 0 && damaged == 0; }
};

// Why an image is skipped when its output exists and is not to be replaced; each front
// end says how to replace it.
inline constexpr char kOutputExists[] = "the output exists";

// The images to convert, and those already turned down with their reasons (and the
// folders that could not be read, as failures).
struct BatchPlan {
    std::vector<BatchItem> items;
    std::vector<BatchResult> turnedDown;
    std::size_t foldersNotEntered = 0; // sub-folders left out without recursive
    std::size_t otherFilesLeftOut = 0; // files in the folders that are not images
    // Neither files nor folders: pipes, sockets, devices and broken links in the folders.
    std::size_t otherEntriesLeftOut = 0;
};

// How a batch names its outputs, and where they go. The source's name without its
// extension, unless a pattern says otherwise; the prefix and the suffix around it.
// A pattern's fields: {name} the source's name, {date} the day it was taken
// ("2024-05-31": its EXIF's DateTimeOriginal, else the file's modification day), {n} its
// counter in the batch, from 1. The format's extension follows.
struct OutputNaming {
    std::string prefix;
    std::string suffix;
    std::string pattern;
    bool besideSource = false; // each output in its source's folder, not the output folder

    bool AsSource() const { return prefix.empty() && suffix.empty() && pattern.empty(); }
};

// What makes a naming unusable, or empty: a name that could leave its folder (a "/"), a
// field the pattern does not know, a pattern that names nothing.
std::string NamingProblem(const OutputNaming &naming);

// An output's name without its extension, for the source and its counter.
std::string OutputStem(const OutputNaming &naming, const std::string &source, std::size_t counter);

// Each source is an image file or a folder of images (with recursive, its sub-folders
// too, mirrored below the output folder). An image becomes <output>/<name>.jpg (or the
// extension of the format: <name>.png, <name>.webp, <name>.avif), its name without its
// extension; where an earlier source already makes that output, the later one keeps its
// extension (<name>.gif.jpg). A file named twice is converted once. An output that
// exists (unless overwrite) or that is a source is turned down. For SameAsSource each
// source's format is told by its content. For Smallest the output is planned as a JPEG's
// and takes the extension of the format the look chooses, so its name with each allowed
// format's extension must be free, and none may be a source, its own included.
// The naming gives the name, and where each goes; a naming that is unusable turns every
// image down. The counter follows the plan's order, outputs of earlier batches last.
BatchPlan PlanBatch(const std::vector<std::string> &sources, const std::string &outputFolder,
                    bool recursive, bool overwrite, OutputFormat format = OutputFormat::Jpeg,
                    FormatSet allowed = kAllFormats, const OutputNaming &naming = {});

// Makes a batch's output folder where it is missing: done when it is there, else why it
// cannot be, what stood in the way of making it ("/x: Read-only file system") or what
// is there in its place ("/x is a file, not a folder").
Result<> MakeOutputFolder(const std::string &folder);

// Whether a file in a folder counts as an image: by the extension of the formats taken
// (PNG, JPEG, GIF, BMP, HEIC/HEIF, AVIF, WebP, TIFF), in any case.
bool HasImageExtension(const std::string &path);

// Converts one image through the window's own conversion, into a folder that is made
// when missing.
BatchResult ConvertBatchItem(const BatchItem &item, const ConversionOptions &options,
                             const std::string &converterFolder, ConverterStop *stop = nullptr);

// Converts the plan's images on jobs threads; reports each result as it comes, from the
// thread that made it, and, where asked, each image as its conversion begins. After a
// stop, images not yet begun are skipped.
void RunBatch(const BatchPlan &plan, const ConversionOptions &options,
              const std::string &converterFolder, int jobs, ConverterStop &stop,
              const std::function<void(const BatchResult &)> &report,
              const std::function<void(const BatchItem &)> &begun = {});
// As above, with the images let in by what they hold in memory: each starts, in the
// plan's order, once its conversion fits beside the running ones within memoryBudget
// bytes (one larger than the whole budget runs alone). The first takes a share of the
// memory available now.
void RunBatch(const BatchPlan &plan, const ConversionOptions &options,
              const std::string &converterFolder, int jobs, std::uint64_t memoryBudget,
              ConverterStop &stop, const std::function<void(const BatchResult &)> &report,
              const std::function<void(const BatchItem &)> &begun = {});

// The jobs a batch runs at once by default, and the most that help: each image is one
// converter and one encoder, each on a core; beyond twice the cores, more at once only
// adds waiting and memory.
int DefaultBatchJobs();
int MostUsefulBatchJobs();

// A batch as a front end asks for it.
struct BatchRequest {
    std::vector<std::string> sources;
    std::string outputFolder;
    bool recursive = false;
    bool overwrite = false;
    OutputFormat format = OutputFormat::Jpeg;
    FormatSet allowed = kAllFormats;
    // Images the user took off the list: neither converted nor told of.
    std::set<std::string> leftOut = {};
    // Beside their sources, the outputs need no output folder.
    OutputNaming naming = {};
    // Each converted result keeps the converter's pixels (see BatchItem).
    bool keepPixels = false;
};

// The plan of a request, without the images left out.
BatchPlan PlanBatch(const BatchRequest &request);

// What a front end is told while a whole batch runs. The plan comes first, before the
// output folder is made; then each result (the images turned down first), one at a time,
// from the thread that made it, with the tally so far; and, where asked, each image as
// its conversion begins.
struct BatchReports {
    std::function<void(const BatchPlan &)> planned = {};
    std::function<void(const BatchResult &, const BatchTally &)> result = {};
    std::function<void(const BatchItem &)> begun = {};
};

// What a whole batch came to: its plan, whether its output folder could be made (where
// it could not, nothing ran and nothing was told), and its tally.
struct BatchRun {
    BatchPlan plan;
    Result<> folder;
    BatchTally tally;
};

// A whole batch, as every front end runs it: plans it, makes its output folder, converts
// its images on jobs threads, within the memory available now, and counts the results.
BatchRun RunBatch(const BatchRequest &request, const ConversionOptions &options,
                  const std::string &converterFolder, int jobs, ConverterStop &stop,
                  const BatchReports &reports = {});
