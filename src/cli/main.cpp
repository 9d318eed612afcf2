// brevand-cli: many images at once, through the same conversion as the window.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/CommandLine.h"
#include "cli/Report.h"
#include "core/image/Batch.h"
#include "core/image/ConversionOptions.h"
#include "core/image/SizeReport.h"
#include "core/platform/files.h"
#include "core/platform/memory.h"
#include "core/platform/termination.h"
#include "core/uFunctions.h"

namespace fs = std::filesystem;

namespace {

// Writes to standard output and error, and notices when what it wrote was lost: a full
// disk, or a reader that went away (then the batch is stopped, as by Ctrl-C).
class Streams {
public:
    explicit Streams(ConverterStop &stop) : stop_(stop) {}

    void Out(const std::string &text) { Write(stdout, text); }
    void Error(const std::string &text) { Write(stderr, text); }

    bool Lost() const { return lost_; }
    bool Closed() const { return closed_; }

private:
    // Flushing after each text shows a loss at once instead of at exit, and keeps what goes to the
    // two streams in the order it was written. An empty text passes, since fwrite then returns 0,
    // which equals its size.
    void Write(FILE *stream, const std::string &text)
    {
        if (std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
            std::fflush(stream) == 0)
            return;
        // Saved first, because a later library call may change errno. Clearing the stream's error
        // flag lets later writes be attempted afresh, while lost_ stays set.
        const int error = errno;
        std::clearerr(stream);
        lost_ = true;
        // Only a broken pipe stops the batch; after another failure, such as a full disk, the
        // conversions go on and lost_ decides the exit status.
        if (error == EPIPE && !closed_) {
            closed_ = true;
            stop_.Stop();
        }
    }

    ConverterStop &stop_;
    // These need no lock of their own: during the batch the writes come through Reporter, which
    // holds its mutex, and main writes directly only before the batch or after it.
    bool lost_ = false;
    bool closed_ = false;
};

// What people and scripts are told as the results come in, one at a time, from any
// worker, with the batch's tally so far.
class Reporter {
public:
    Reporter(std::size_t total, bool json, Say say, std::optional<long long> limitKb,
             Streams &streams)
        : total_(total), json_(json), say_(say), limitKb_(limitKb),
          terminal_(say != Say::Quiet && StandardErrorIsTerminal()), streams_(streams)
    {
    }

    void Report(const BatchResult &result, const BatchTally &tally)
    {
        ClearProgress();
        streams_.Error(ImageText(result, say_, limitKb_));
        if (json_)
            streams_.Out(ImageJson(result));
        DrawProgress(tally);
    }

    void Summary(const BatchRun &run)
    {
        ClearProgress();
        if (say_ != Say::Quiet)
            streams_.Error(SummaryText(run.tally, run.plan));
        if (json_)
            streams_.Out(SummaryJson(run.tally, run.plan));
    }

private:
    void ClearProgress()
    {
        if (terminal_ && drawn_)
            streams_.Error("\r\033[K");
        drawn_ = false;
    }
    void DrawProgress(const BatchTally &tally)
    {
        if (!terminal_ || tally.done == total_)
            return;
        const std::uintmax_t saved = tally.before > tally.after ? tally.before - tally.after : 0;
        streams_.Error(std::to_string(tally.done) + " / " + std::to_string(total_) + ", " +
                       ReadableSize(saved) + " saved");
        drawn_ = true;
    }

    const std::size_t total_;
    const bool json_;
    const Say say_;
    const std::optional<long long> limitKb_; // the size limit, when one is set
    const bool terminal_;
    Streams &streams_;
    bool drawn_ = false;
};

// Ctrl-C, SIGTERM or SIGHUP end the conversions under way; what was done is still told.
class Interruption {
public:
    explicit Interruption(ConverterStop &stop)
        : watch_([this, &stop](int signal) {
              // Stored before the stop, so that whoever sees the batch stopped by it can already
              // read which signal it was.
              signal_ = signal;
              stop.Stop();
          })
    {
    }

    // Ends the watch; afterwards Signal() no longer changes.
    void Finish() { watch_.Finish(); }

    // The signal that interrupted the batch, or 0.
    int Signal() const { return signal_; }

private:
    // Declared before watch_, whose callback writes it: members are destroyed in reverse order, so
    // signal_ outlives the watch. It is atomic so that the callback may run on another thread than
    // the reader.
    std::atomic<int> signal_ = 0;
    TerminationWatch watch_;
};

// Status 2 marks a command line that cannot be used; 1 is left for work or output that failed.
int UsageError(const std::string &message)
{
    std::fprintf(stderr, "brevand-cli: %s\nRun with --help for more.\n", message.c_str());
    return 2;
}

// A file whose name starts with a dash reads as an option: says so, where one is named.
std::string DashHint(int argc, char **argv)
{
    for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i) {
        const std::string argument = argv[i];
        // A lone dash is passed over, since it can stand for standard input.
        if (argument.size() > 1 && argument[0] == '-' && NamesExistingFile(argument))
            return "\nbrevand-cli: '" + argument +
                   "' looks like an option; options end at --, so name it after that: "
                   "brevand-cli -o FOLDER -- " +
                   argument;
    }
    return {};
}

// Names one a line, or NUL-separated, from a file or standard input ("-").
bool ReadNames(const std::string &from, bool nulSeparated, std::vector<std::string> &names)
{
    // Names are added behind those already in the vector, so SOURCE arguments and a list can be
    // combined.
    std::ifstream file;
    std::istream *in = &std::cin;
    if (from != "-") {
        file.open(from, std::ios::binary);
        if (!file)
            return false;
        in = &file;
    }
    std::string name;
    while (std::getline(*in, name, nulSeparated ? '\0' : '\n')) {
        // Drops the carriage return of a list with CRLF line ends. With NUL separators it is kept,
        // because it may belong to the name.
        if (!nulSeparated && !name.empty() && name.back() == '\r')
            name.pop_back();
        if (!name.empty())
            names.push_back(name);
    }
    // Reaching the end sets eof and fail but not bad, which stands for a read error, so an empty
    // list still counts as read.
    return !in->bad();
}


// An output's name as the plan has it; for the smallest that looks right, with each
// extension the look may give it: "out/a.{jpg,png,webp,avif}".
std::string PlannedName(const BatchItem &item, FormatSet allowed)
{
    if (item.format != OutputFormat::Smallest)
        return item.output;
    std::string extensions;
    for (const OutputFormatRule &rule : kOutputFormats)
        if (Holds(allowed ? allowed : kAllFormats, rule.format))
            extensions += (extensions.empty() ? "" : ",") + std::string(rule.extension.substr(1));
    return std::filesystem::path(item.output).replace_extension().string() + ".{" + extensions +
           "}";
}

} // namespace

int main(int argc, char **argv)
{
    // Before the first picture: what each job of a batch frees goes back, however large.
    ReturnFreedMemory();
    CLI::App app{"Makes image files smaller: converts PNG, JPEG, GIF, BMP, HEIC/HEIF, AVIF, WebP "
                 "and TIFF images, or folders of them, to JPEG (or PNG, WebP or AVIF) files in one "
                 "folder.",
                 "brevand-cli"};
    app.set_version_flag("--version", "brevand-cli " + GetFileVersionText(ExecutablePath()));

    CommandLine line;
    BindOptions(app, line);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        std::cout << app.help();
        return std::cout.flush() ? 0 : 1;
    } catch (const CLI::CallForVersion &) {
        std::cout << app.version() << "\n";
        return std::cout.flush() ? 0 : 1;
    } catch (const CLI::ParseError &error) {
        return UsageError(error.what() + DashHint(argc, argv));
    }
    if (!line.filesFrom.empty() && !ReadNames(line.filesFrom, line.nulSeparated, line.sources))
        return UsageError("--files-from: " + line.filesFrom + " cannot be read");
    if (const std::string problem = ProblemOf(line); !problem.empty())
        return UsageError(problem + (line.sources.empty() ? DashHint(argc, argv) : ""));
    const ConversionOptions options = OptionsOf(line);
    const OutputNaming naming = NamingOf(line);
    const std::vector<std::string> &sources = line.sources;
    const std::string &outputFolder = line.outputFolder;

    // A reader that goes away shows as a failed write, handled like Ctrl-C.
    std::signal(SIGPIPE, SIG_IGN);
    ConverterStop stop;
    Streams streams(stop);
    int jobs = line.jobs.value_or(DefaultBatchJobs());
    const int useful = MostUsefulBatchJobs();
    if (jobs > useful) {
        streams.Error("brevand-cli: --jobs " + std::to_string(jobs) +
                      " is more than is useful here; using " + std::to_string(useful) + "\n");
        jobs = useful;
    }

    if (line.dryRun) {
        const BatchPlan plan = PlanBatch(sources, outputFolder, line.recursive, line.overwrite,
                                         options.format, options.allowedFormats, naming);
        std::string text;
        for (const auto &item : plan.items)
            text += "convert: " + item.source + " \u2192 " +
                    PlannedName(item, options.allowedFormats) + "\n";
        bool failed = false;
        for (const auto &result : plan.turnedDown) {
            failed = failed || result.outcome == BatchResult::Outcome::Failed;
            text += std::string(OutcomeName(result.outcome)) + ": " + result.source + ": " +
                    ReasonOf(result) + "\n";
        }
        streams.Out(text);
        return streams.Lost() ? 1 : failed ? 1 : 0;
    }

    Interruption interruption(stop);
    std::optional<Reporter> reporter;
    const BatchReports reports{
        [&](const BatchPlan &plan) {
            reporter.emplace(plan.items.size() + plan.turnedDown.size(), line.json,
                             line.quiet     ? Say::Quiet
                             : line.verbose ? Say::Verbose
                                            : Say::Normal,
                             options.limitFileSize ? std::optional(options.fileSizeLimitKb)
                                                   : std::nullopt,
                             streams);
        },
        [&](const BatchResult &result, const BatchTally &tally) {
            reporter->Report(result, tally);
        }};
    const BatchRun run =
        RunBatch(BatchRequest{sources, outputFolder, line.recursive, line.overwrite, options.format,
                              options.allowedFormats, {}, naming},
                 options, ExecutableFolder() + "library", jobs, stop, reports);
    if (!run.folder) {
        interruption.Finish();
        streams.Error("brevand-cli: the output folder cannot be made: " + run.folder.Reason() +
                      "\n");
        return 1;
    }
    reporter->Summary(run);
    interruption.Finish();

    // As shells report a program that such a signal ended.
    if (interruption.Signal() != 0)
        return 128 + interruption.Signal();
    if (streams.Closed())
        return 128 + SIGPIPE;
    if (streams.Lost()) {
        streams.Error("brevand-cli: the report could not be written whole\n");
        return 1;
    }
    return run.tally.NothingFailed() ? 0 : 1;
}
