#include "core/image/Batch.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>

#include "core/image/Conversion.h"
#include "core/image/DateTaken.h"
#include "core/image/LookDistance.h"
#include "core/image/MemoryBudget.h"
#include "core/image/OptimizeRun.h"
#include "core/image/OutputNote.h"
#include "core/platform/files.h"
#include "core/platform/memory.h"
#include "core/platform/processors.h"
#include "core/uFunctions.h"

namespace fs = std::filesystem;

namespace {

// More jobs than this never help; each holds a clean-up slot while it runs.
constexpr int kMostBatchJobs = 64;

BatchResult TurnedDown(const BatchItem &item, BatchResult::Outcome outcome, std::string reason)
{
    BatchResult result;
    result.source = item.source;
    result.output = item.output;
    result.outcome = outcome;
    result.reason = std::move(reason);
    result.conversion.format = item.format;
    std::error_code error;
    const auto size = fs::file_size(item.source, error);
    result.conversion.sourceBytes = error ? 0 : size;
    return result;
}

// An image whose turn came after a stop.
BatchResult Stopped(const BatchItem &item)
{
    BatchResult result = TurnedDown(item, BatchResult::Outcome::Skipped, "interrupted");
    result.conversion.outcome = Outcome::Interrupted;
    return result;
}

// An image whose job ended in an exception, with what it said; from inside a handler.
BatchResult JobFailure(const BatchItem &item)
{
    return TurnedDown(item, BatchResult::Outcome::Failed,
                      "the conversion failed: " + ExceptionReason());
}

// The output of a source that meets another's: its name with its extension ("a.gif.jpg").
std::string SecondName(const BatchItem &item)
{
    fs::path second = item.output;
    second.replace_extension(fs::path(item.source).extension().string() +
                             std::string(RuleOf(item.format).extension));
    return second.string();
}

// The names an output may take: its own, or for the smallest format that looks right,
// its name with each allowed format's extension, since the look tells which only once
// the image is encoded.
std::vector<std::string> NamesOf(const BatchItem &item, const std::string &output,
                                 FormatSet allowed)
{
    if (item.format != OutputFormat::Smallest)
        return {output};
    std::vector<std::string> names;
    for (const OutputFormatRule &rule : kOutputFormats)
        if (Holds(allowed, rule.format))
            names.push_back(WithExtensionOf(rule.format, output));
    return names;
}

BatchResult UnreadableFolder(const fs::path &folder, const std::error_code &error)
{
    BatchResult result;
    result.source = folder.string();
    result.reason = "the folder cannot be read: " + error.message();
    return result;
}

// The images of one folder, and with recursive those of its sub-folders, which are
// walked one by one, so that a folder that cannot be read is told and the walk goes on.
void CollectFolder(const fs::path &folder, const fs::path &outputFolder, bool recursive,
                   std::vector<fs::path> &files, BatchPlan &plan)
{
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        plan.turnedDown.push_back(UnreadableFolder(folder, error));
        return;
    }
    std::vector<fs::path> folders;
    // A failed increment makes the iterator equal the end, so the loop stops, the check after it
    // records the folder, and the entries read so far are kept.
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        const fs::directory_entry &entry = *entries;
        // Kept apart from the walk's own error, so that one entry that cannot be queried is not
        // taken for an unreadable folder.
        std::error_code kind;
        if (entry.is_directory(kind)) {
            // Never the outputs of this batch, nor another run's private folders.
            const std::string name = entry.path().filename().string();
            // The comparison is by the folder itself, not its spelling. Where the output folder
            // does not exist yet, equivalent returns false and nothing is left out.
            if (name.starts_with(kPrivateFolderPrefix) ||
                fs::equivalent(entry.path(), outputFolder, kind))
                continue;
            // Links to folders are not followed, so a link back to a parent cannot make the walk
            // endless.
            if (recursive && !entry.is_symlink(kind))
                folders.push_back(entry.path());
            else if (!recursive)
                ++plan.foldersNotEntered;
        } else if (entry.is_regular_file(kind)) {
            if (HasImageExtension(entry.path().string()))
                files.push_back(entry.path());
            else
                ++plan.otherFilesLeftOut;
        } else {
            ++plan.otherEntriesLeftOut;
        }
    }
    if (error)
        plan.turnedDown.push_back(UnreadableFolder(folder, error));
    // Directory order is unspecified; sorting makes the walk, and the order of the folders
    // reported, repeatable.
    std::sort(folders.begin(), folders.end());
    for (const auto &inner : folders)
        CollectFolder(inner, outputFolder, recursive, files, plan);
}

// The images of one source, each with its place below the output folder.
void Collect(const fs::path &source, const fs::path &outputFolder, bool recursive,
             OutputFormat chosen, std::vector<BatchItem> &found, BatchPlan &plan)
{
    std::error_code error;
    const auto itemOf = [&](const fs::path &file, const fs::path &relative) {
        BatchItem item{file.string(), {}};
        item.format = FormatFor(chosen, file.string());
        fs::path name = relative;
        name.replace_extension(std::string(RuleOf(item.format).extension));
        item.output = (outputFolder / name).lexically_normal().string();
        return item;
    };
    if (!fs::is_directory(source, error)) {
        BatchItem item = itemOf(source, source.filename());
        if (!fs::exists(fs::symlink_status(source, error)))
            plan.turnedDown.push_back(
                TurnedDown(item, BatchResult::Outcome::Failed, "no such file"));
        else if (!NamesExistingFile(source.string()))
            plan.turnedDown.push_back(
                TurnedDown(item, BatchResult::Outcome::Failed, "not a regular file"));
        else
            found.push_back(item);
        return;
    }
    std::vector<fs::path> files;
    CollectFolder(source, outputFolder, recursive, files, plan);
    std::sort(files.begin(), files.end());
    for (const auto &file : files)
        found.push_back(itemOf(file, file.lexically_relative(source)));
}

// The outputs named as the naming says: in the plan's order, so that the counter follows
// it; a file that an earlier batch wrote (it carries the note) counts after the others,
// so that a run again over its own outputs gives each source the number it had.
void Rename(std::vector<BatchItem> &items, const OutputNaming &naming)
{
    std::vector<BatchItem *> order;
    for (BatchItem &item : items)
        if (!HasOutputNote(item.source))
            order.push_back(&item);
    for (BatchItem &item : items)
        if (HasOutputNote(item.source))
            order.push_back(&item);
    std::size_t counter = 0;
    for (BatchItem *item : order) {
        const fs::path planned = item->output;
        const fs::path folder =
            naming.besideSource ? fs::path(item->source).parent_path() : planned.parent_path();
        const std::string name =
            OutputStem(naming, item->source, ++counter) + planned.extension().string();
        item->output = (folder / name).lexically_normal().string();
    }
}

} // namespace

std::string NamingProblem(const OutputNaming &naming)
{
    const std::pair<const char *, const std::string *> parts[] = {
        {"the name's prefix", &naming.prefix},
        {"the name's suffix", &naming.suffix},
        {"the name's pattern", &naming.pattern}};
    for (const auto &[part, text] : parts)
        if (text->find('/') != std::string::npos || text->find('\0') != std::string::npos)
            return std::string(part) + " holds a /: every name stays inside its folder";
    const std::string &pattern = naming.pattern;
    for (std::size_t at = 0; (at = pattern.find_first_of("{}", at)) != std::string::npos;) {
        const std::size_t end = pattern.find('}', at);
        if (pattern[at] == '}' || end == std::string::npos)
            return "the name's pattern has a brace without its pair: fields are {name}, {date} "
                   "and {n}";
        const std::string field = pattern.substr(at, end - at + 1);
        if (field != "{name}" && field != "{date}" && field != "{n}")
            return "the name's pattern has " + field +
                   ", which is no field: fields are {name}, {date} and {n}";
        at = end + 1;
    }
    // "." and ".." are folders, not names; a name of dots alone is hidden or worse.
    if (!pattern.empty() && naming.prefix.empty() && naming.suffix.empty() &&
        pattern.find_first_not_of('.') == std::string::npos)
        return "the name's pattern names no file";
    return {};
}

std::string OutputStem(const OutputNaming &naming, const std::string &source, std::size_t counter)
{
    const std::string name = fs::path(source).stem().string();
    if (naming.pattern.empty())
        return naming.prefix + name + naming.suffix;
    std::string stem;
    const std::string &pattern = naming.pattern;
    for (std::size_t at = 0; at < pattern.size();) {
        const std::size_t field = pattern.find('{', at);
        stem += pattern.substr(at, field - at);
        if (field == std::string::npos)
            break;
        const std::size_t end = pattern.find('}', field);
        const std::string_view which(pattern.data() + field, end - field + 1);
        stem += which == "{name}"   ? name
                : which == "{date}" ? DateTakenOf(source)
                                    : std::to_string(counter);
        at = end + 1;
    }
    return naming.prefix + stem + naming.suffix;
}

bool HasImageExtension(const std::string &path)
{
    const std::string extension = LowerText(fs::path(path).extension().string());
    constexpr std::array<std::string_view, 13> kExtensions = {
        ".png",  ".jpg",  ".jpeg", ".jpe",  ".jfif", ".gif", ".bmp",
        ".heic", ".heif", ".avif", ".webp", ".tif",  ".tiff"};
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

BatchPlan PlanBatch(const std::vector<std::string> &sources, const std::string &outputFolder,
                    bool recursive, bool overwrite, OutputFormat format, FormatSet allowed,
                    const OutputNaming &naming)
{
    if ((allowed & kAllFormats) == 0)
        allowed = kAllFormats;
    BatchPlan plan;
    std::vector<BatchItem> found;
    for (const auto &source : sources)
        Collect(source, outputFolder, recursive, format, found, plan);
    if (const std::string problem = NamingProblem(naming); !problem.empty()) {
        for (const BatchItem &item : found)
            plan.turnedDown.push_back(TurnedDown(item, BatchResult::Outcome::Failed, problem));
        return plan;
    }

    // One file named twice (given twice, or as itself and inside its folder) is one image.
    std::set<std::string> sourceFiles;
    std::vector<BatchItem> unique;
    for (const auto &item : found) {
        std::error_code error;
        const fs::path canonical = fs::canonical(item.source, error);
        if (sourceFiles.insert(error ? item.source : canonical.string()).second)
            unique.push_back(item);
    }
    if (!naming.AsSource() || naming.besideSource)
        Rename(unique, naming);
    // In a folder that is its own output folder, a JPEG that an earlier batch wrote for
    // another source of this one is an output that exists, not a source: it carries that
    // source's name. Any other file is the user's, and no output ever replaces it.
    const auto canonical = [](const std::string &path) {
        std::error_code error;
        return fs::weakly_canonical(path, error).string();
    };
    std::map<std::string, std::vector<std::string>> makers; // output -> its sources
    for (const auto &item : unique)
        for (const std::string &output : {item.output, SecondName(item)})
            for (const std::string &name : NamesOf(item, output, allowed))
                makers[canonical(name)].push_back(item.source);
    std::set<std::string> earlierOutputs;
    std::erase_if(unique, [&](const BatchItem &item) {
        const std::string path = canonical(item.source);
        const auto made = makers.find(path);
        if (made == makers.end() || !HasOutputNote(item.source))
            return false;
        const bool earlier =
            std::any_of(made->second.begin(), made->second.end(), [&](const std::string &source) {
                return canonical(source) != path && IsOutputOf(item.source, source);
            });
        if (earlier)
            earlierOutputs.insert(path);
        return earlier;
    });
    std::set<std::string> sourcePaths;
    for (const auto &item : unique)
        sourcePaths.insert(canonical(item.source));
    // Sources that want one output, or a source's own name: the first in the order given
    // keeps it, and each later one, or one that would replace a source, keeps its own
    // extension too ("a.gif.jpg"), so none is ever written over another.
    // A name the look may change is free only where none of its names is a source, its
    // own included: which of them it takes is not known before it is written.
    std::set<std::string> taken;
    const auto free = [&](const BatchItem &item, const std::string &output) {
        const std::vector<std::string> names = NamesOf(item, output, allowed);
        for (const std::string &name : names) {
            const std::string path = canonical(name);
            const bool own = path == canonical(item.source) && names.size() == 1;
            if ((sourcePaths.count(path) && !own) || taken.count(name))
                return false;
        }
        taken.insert(names.begin(), names.end());
        return true;
    };
    for (auto &item : unique) {
        if (!free(item, item.output)) {
            const std::string second = SecondName(item);
            if (!free(item, second)) {
                plan.turnedDown.push_back(TurnedDown(item, BatchResult::Outcome::Skipped,
                                                     "another source makes the same output"));
                item.output.clear();
                continue;
            }
            item.output = second;
        }
    }
    for (const auto &item : unique) {
        if (item.output.empty())
            continue;
        std::error_code error;
        bool exists = false;
        std::string output;
        for (const std::string &name : NamesOf(item, item.output, allowed)) {
            if (exists)
                break;
            exists = fs::exists(fs::symlink_status(name, error));
            output = fs::canonical(name, error).string();
        }
        if (exists && sourceFiles.count(output) && !earlierOutputs.count(output)) {
            plan.turnedDown.push_back(
                TurnedDown(item, BatchResult::Outcome::Skipped, "the output is a source"));
        } else if (!overwrite && exists) {
            plan.turnedDown.push_back(
                TurnedDown(item, BatchResult::Outcome::Skipped, kOutputExists));
        } else {
            BatchItem planned = item;
            planned.replace = overwrite;
            // A name taken during the run moves the JPEG to the second name, where no
            // other image of the batch wants that.
            const std::string second = SecondName(item);
            const std::vector<std::string> seconds = NamesOf(item, second, allowed);
            if (second != item.output &&
                std::none_of(seconds.begin(), seconds.end(), [&](const std::string &name) {
                    return taken.count(name) || sourcePaths.count(canonical(name));
                }))
                planned.secondOutput = second;
            plan.items.push_back(planned);
        }
    }
    return plan;
}

BatchResult ConvertBatchItem(const BatchItem &item, const ConversionOptions &options,
                             const std::string &converterFolder, ConverterStop *stop)
{
    BatchResult result = TurnedDown(item, BatchResult::Outcome::Failed, {});
    // A sub-folder's outputs go below a folder of their own.
    if (const Result<> folder = MakeOutputFolder(fs::path(item.output).parent_path().string());
        !folder) {
        result.reason = "the output's folder cannot be made: " + folder.Reason();
        return result;
    }
    const std::uintmax_t sourceBytes = result.conversion.sourceBytes;
    const auto sourceStamp = StampOf(item.source);
    ConversionControl control;
    control.stop = stop;
    control.swept = true;
    control.replaceOutput = item.replace;
    control.secondOutput = item.secondOutput;
    control.keepPixels = item.keepPixels;
    ConversionOptions told = options;
    told.format = item.format;
    result.conversion = ConvertImage(item.source, item.output, told, converterFolder, control);
    const ConversionResult &converted = result.conversion;
    result.reason = converted.reason;
    if (converted.outcome == ConversionResult::Outcome::Interrupted)
        result.outcome = BatchResult::Outcome::Skipped;
    if (converted.outcome == ConversionResult::Outcome::OutputExists) {
        result.outcome = BatchResult::Outcome::Skipped;
        result.reason = kOutputExists;
    }
    if (!converted.Optimized() || converted.keptSource)
        result.conversion.pixels.reset(); // the output was not written from them
    if (!converted.Optimized()) {
        result.conversion.sourceBytes = sourceBytes; // as for an image turned down
        result.conversion.format = item.format;
        return result;
    }
    result.outcome = BatchResult::Outcome::Done;
    result.output = converted.output;
    // Where the file system keeps it, so that a later batch knows its own output.
    if (sourceStamp)
        NoteOutput(result.output, item.source, *sourceStamp);
    if (converted.keptSource) {
        result.outcome = BatchResult::Outcome::Skipped;
        result.reason = "kept the source's picture: the result was larger";
    }
    return result;
}

Result<> MakeOutputFolder(const std::string &folder)
{
    std::error_code made;
    fs::create_directories(folder, made);
    std::error_code looked;
    const fs::file_status status = fs::status(folder, looked);
    if (fs::is_directory(status))
        return {};
    if (fs::is_regular_file(status))
        return Failed(folder + " is a file, not a folder");
    if (fs::exists(status))
        return Failed(folder + " is not a folder");
    const std::error_code &error = made ? made : looked;
    return Failed(folder + (error ? ": " + error.message() : std::string()));
}

void BatchTally::Add(const BatchResult &result)
{
    ++done;
    const ConversionResult &conversion = result.conversion;
    switch (result.outcome) {
    case BatchResult::Outcome::Done:
        ++converted;
        before += conversion.sourceBytes;
        after += conversion.outputBytes;
        damaged += conversion.FromDamagedPicture() ? 1 : 0;
        larger += conversion.outputBytes > conversion.sourceBytes ? 1 : 0;
        overLimit += conversion.overLimit ? 1 : 0;
        byLook += conversion.basis == QualityBasis::Look ? 1 : 0;
        bySizeLimit += conversion.basis == QualityBasis::SizeLimit ? 1 : 0;
        break;
    case BatchResult::Outcome::Skipped:
        ++skipped;
        stopped += result.conversion.outcome == Outcome::Interrupted ? 1 : 0;
        break;
    default:
        ++failed;
        break;
    }
}

int DefaultBatchJobs()
{
    return UsableCores();
}

int MostUsefulBatchJobs()
{
    // With 4 usable cores this gives 8, with 40 it gives 64.
    return std::min(2 * UsableCores(), kMostBatchJobs);
}

void RunBatch(const BatchPlan &plan, const ConversionOptions &options,
              const std::string &converterFolder, int jobs, ConverterStop &stop,
              const std::function<void(const BatchResult &)> &report,
              const std::function<void(const BatchItem &)> &begun)
{
    RunBatch(plan, options, converterFolder, jobs, BatchMemoryBudget(), stop, report, begun);
}

void RunBatch(const BatchPlan &plan, const ConversionOptions &options,
              const std::string &converterFolder, int jobs, std::uint64_t memoryBudget,
              ConverterStop &stop, const std::function<void(const BatchResult &)> &report,
              const std::function<void(const BatchItem &)> &begun)
{
    MemoryAdmission admission(plan.items.size(), memoryBudget, [&](std::size_t i) {
        return ConversionMemoryOf(plan.items[i].source);
    });
    const auto work = [&] {
        while (const auto turn = admission.Next(stop)) {
            const BatchItem &item = plan.items[turn->index];
            if (turn->stopped) {
                report(Stopped(item));
                continue;
            }
            // What goes wrong in one image's job is that image's failure alone: the
            // others run on, and the batch still ends.
            std::optional<BatchResult> result;
            admission.Begin(*turn, [&] {
                try {
                    if (begun)
                        begun(item);
                } catch (...) {
                    result = JobFailure(item);
                }
            });
            if (!result) {
                try {
                    result = ConvertBatchItem(item, options, converterFolder, &stop);
                } catch (...) {
                    result = JobFailure(item);
                }
            }
            report(*result);
            ReturnFreedMemory();
            admission.Done(*turn);
        }
    };
    // Each output folder once, before any job of this batch holds a folder there.
    std::set<std::string> folders;
    for (const auto &item : plan.items)
        if (folders.insert(fs::path(item.output).parent_path().string()).second)
            RemoveAbandonedRuns(item.output);
    const auto count = static_cast<std::size_t>(std::max(1, jobs));
    // Images measured side by side share the cores with each other's judges.
    const ImagesAtOnce atOnce(static_cast<int>(std::min(count, plan.items.size())));
    std::vector<std::thread> workers;
    for (std::size_t i = 1; i < std::min(count, plan.items.size()); ++i)
        workers.emplace_back(work);
    work();
    for (auto &worker : workers)
        worker.join();
}

BatchPlan PlanBatch(const BatchRequest &request)
{
    BatchPlan plan = PlanBatch(
        request.sources, request.naming.besideSource ? std::string() : request.outputFolder,
        request.recursive, request.overwrite, request.format, request.allowed, request.naming);
    for (BatchItem &item : plan.items)
        item.keepPixels = request.keepPixels;
    if (request.leftOut.empty())
        return plan;
    const auto leftOut = [&](const std::string &source) {
        return request.leftOut.contains(source);
    };
    std::erase_if(plan.items, [&](const BatchItem &item) { return leftOut(item.source); });
    std::erase_if(plan.turnedDown,
                  [&](const BatchResult &turnedDown) { return leftOut(turnedDown.source); });
    return plan;
}

BatchRun RunBatch(const BatchRequest &request, const ConversionOptions &options,
                  const std::string &converterFolder, int jobs, ConverterStop &stop,
                  const BatchReports &reports)
{
    BatchRun run;
    run.plan = PlanBatch(request);
    if (reports.planned)
        reports.planned(run.plan);
    // Beside their sources, the outputs go to folders that are there.
    if (!request.naming.besideSource)
        run.folder = MakeOutputFolder(request.outputFolder);
    if (!run.folder)
        return run;
    std::mutex told;
    const auto tell = [&](const BatchResult &result) {
        std::lock_guard lock(told);
        run.tally.Add(result);
        if (reports.result)
            reports.result(result, run.tally);
    };
    for (const BatchResult &turnedDown : run.plan.turnedDown)
        tell(turnedDown);
    RunBatch(run.plan, options, converterFolder, jobs, stop, tell, reports.begun);
    return run;
}
