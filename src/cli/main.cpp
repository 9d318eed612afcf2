// brevand-cli: many images at once, through the same conversion as the window.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/CommandLine.h"
#include "core/Batch.h"
#include "core/ConversionOptions.h"
#include "core/SizeReport.h"
#include "core/platform/files.h"
#include "core/platform/termination.h"
#include "core/uFunctions.h"

namespace fs = std::filesystem;

namespace {

// The length of the valid UTF-8 sequence at text[at], or 0.
std::size_t Utf8Length(const std::string &text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    // No overlong forms, no surrogates, nothing above U+10FFFF.
    const unsigned char second = length > 1 ? byte(at + 1) : 0x80;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

// A JSON string. A byte that is not part of valid UTF-8, as in a file name written in
// another encoding, becomes the lone surrogate U+DC00 plus the byte ("\udcff"), as
// Python's surrogateescape reads it, so every line parses and the name can be told apart.
std::string JsonText(const std::string &text)
{
    std::string quoted = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        const std::size_t length = Utf8Length(text, at);
        char escaped[8];
        if (length == 0) {
            std::snprintf(escaped, sizeof escaped, "\\udc%02x", c);
            quoted += escaped;
            ++at;
            continue;
        }
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted.append(text, at, length);
        }
        at += length;
    }
    return quoted + "\"";
}

std::string JsonTextOrNull(const std::string &text)
{
    return text.empty() ? "null" : JsonText(text);
}

const char *BasisName(QualityBasis basis)
{
    switch (basis) {
    case QualityBasis::SizeLimit:
        return "size limit";
    case QualityBasis::Look:
        return "look";
    case QualityBasis::Set:
        break;
    }
    return "quality";
}

std::string Distance(const std::optional<double> &distance)
{
    if (!distance)
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", *distance);
    return text;
}

const char *WarningKindName(ConversionWarning::Kind kind)
{
    switch (kind) {
    case ConversionWarning::Kind::DamagedPicture:
        return "damaged picture";
    case ConversionWarning::Kind::DetailsLeftOut:
        return "details left out";
    case ConversionWarning::Kind::LookNotMeasured:
        return "look not measured";
    case ConversionWarning::Kind::SourceNotKept:
        break;
    }
    return "source not kept";
}

const std::vector<ConversionWarning> kNoWarnings;

// [{"kind": "damaged picture", "text": "the source is damaged: …"}, …]
std::string JsonWarnings(const std::vector<ConversionWarning> &warnings)
{
    std::string list;
    for (const ConversionWarning &warning : warnings)
        list += std::string(list.empty() ? "" : ", ") + "{\"kind\": \"" +
                WarningKindName(warning.kind) + "\", \"text\": " + JsonText(warning.text) + "}";
    return "[" + list + "]";
}

// The batch's reason, with how to do otherwise where the command line has an option
// for it.
std::string ReasonOf(const BatchResult &result)
{
    return result.reason == kOutputExists ? result.reason + " (--overwrite replaces it)"
                                          : result.reason;
}

const char *OutcomeName(BatchResult::Outcome outcome)
{
    switch (outcome) {
    case BatchResult::Outcome::Converted:
        return "converted";
    case BatchResult::Outcome::Skipped:
        return "skipped";
    case BatchResult::Outcome::Failed:
        break;
    }
    return "failed";
}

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
    void Write(FILE *stream, const std::string &text)
    {
        if (std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
            std::fflush(stream) == 0)
            return;
        const int error = errno;
        std::clearerr(stream);
        lost_ = true;
        if (error == EPIPE && !closed_) {
            closed_ = true;
            stop_.Stop();
        }
    }

    ConverterStop &stop_;
    bool lost_ = false;
    bool closed_ = false;
};

// What people and scripts are told as the results come in, from any worker.
class Reporter {
public:
    enum class Say { Quiet, Normal, Verbose };

    Reporter(std::size_t total, bool json, Say say, std::optional<long long> limitKb,
             Streams &streams)
        : total_(total), json_(json), say_(say), limitKb_(limitKb),
          terminal_(say != Say::Quiet && StandardErrorIsTerminal()), streams_(streams)
    {
    }

    void Report(const BatchResult &result)
    {
        std::lock_guard lock(mutex_);
        tally_.Add(result);
        const ConversionResult &conversion = result.conversion;
        const bool converted = result.outcome == BatchResult::Outcome::Converted;
        ClearProgress();
        const std::string sizeChange =
            DescribeSizeChange(conversion.sourceBytes, conversion.outputBytes,
                               conversion.overLimit ? limitKb_ : std::nullopt);
        if (result.outcome == BatchResult::Outcome::Failed ||
            (result.outcome == BatchResult::Outcome::Skipped && say_ != Say::Quiet))
            streams_.Error(std::string(OutcomeName(result.outcome)) + ": " + result.source + ": " +
                           ReasonOf(result) + "\n");
        // Even the smallest file is larger than the limit: said as the window's line says it.
        if (converted && conversion.overLimit)
            streams_.Error("warning: " + result.source + ": " + sizeChange + "\n");
        if (converted)
            for (const ConversionWarning &warning : conversion.warnings)
                streams_.Error("warning: " + result.source + ": " + warning.text + "\n");
        if (converted && say_ == Say::Verbose)
            streams_.Error("converted: " + result.source + " \u2192 " + result.output + ": " +
                           sizeChange + ", " +
                           DescribeQualityChoice(conversion.quality, conversion.basis) +
                           (conversion.encoder
                                ? std::string(", written by ") + EncoderName(*conversion.encoder)
                                : std::string()) +
                           "\n");
        if (json_) {
            char sizes[96];
            std::snprintf(sizes, sizeof sizes, "\"bytes_before\": %ju, \"bytes_after\": %ju",
                          conversion.sourceBytes, conversion.outputBytes);
            const bool chosen = conversion.quality > 0;
            streams_.Out(
                "{\"type\": \"image\", \"source\": " + JsonText(result.source) + ", \"output\": " +
                JsonTextOrNull(result.output) + ", " + sizes + ", \"outcome\": \"" +
                OutcomeName(result.outcome) + "\", \"reason\": " + JsonText(ReasonOf(result)) +
                ", \"quality\": " + (chosen ? std::to_string(conversion.quality) : "null") +
                ", \"chosen_by\": " +
                (chosen ? "\"" + std::string(BasisName(conversion.basis)) + "\""
                        : std::string("null")) +
                ", \"distance\": " + Distance(conversion.distance) + ", \"encoder\": " +
                (conversion.encoder ? "\"" + std::string(EncoderName(*conversion.encoder)) + "\""
                                    : std::string("null")) +
                ", \"larger\": " +
                (converted && conversion.outputBytes > conversion.sourceBytes ? "true" : "false") +
                ", \"over_limit\": " + (converted && conversion.overLimit ? "true" : "false") +
                ", \"warning\": " + JsonTextOrNull(converted ? conversion.WarningText() : "") +
                ", \"warnings\": " + JsonWarnings(converted ? conversion.warnings : kNoWarnings) +
                "}\n");
        }
        DrawProgress();
    }

    void Summary(std::size_t foldersNotEntered, std::size_t otherFiles)
    {
        std::lock_guard lock(mutex_);
        ClearProgress();
        std::string text = "converted " + std::to_string(tally_.converted);
        if (tally_.damaged > 0)
            text += " (" + std::to_string(tally_.damaged) + " from a damaged source)";
        text += ", skipped " + std::to_string(tally_.skipped) + ", failed " +
                std::to_string(tally_.failed);
        if (tally_.larger > 0)
            text += "; " + std::to_string(tally_.larger) + " larger than the source";
        if (tally_.overLimit > 0)
            text += "; " + std::to_string(tally_.overLimit) + " over the size limit";
        std::vector<std::string> chosen;
        if (tally_.byLook > 0)
            chosen.push_back("by look for " + std::to_string(tally_.byLook));
        if (tally_.bySizeLimit > 0)
            chosen.push_back("by the size limit for " + std::to_string(tally_.bySizeLimit));
        if (!chosen.empty())
            text += "; quality chosen " + chosen.front() +
                    (chosen.size() > 1 ? ", " + chosen.back() : std::string());
        if (tally_.converted > 0)
            text += "; " + DescribeSizeChange(tally_.before, tally_.after, std::nullopt);
        if (foldersNotEntered > 0)
            text += "; " + std::to_string(foldersNotEntered) +
                    (foldersNotEntered == 1 ? " sub-folder" : " sub-folders") +
                    " not entered: use --recursive";
        if (otherFiles > 0)
            text += "; " + std::to_string(otherFiles) +
                    (otherFiles == 1 ? " file that is" : " files that are") +
                    " not an image left out";
        if (say_ != Say::Quiet)
            streams_.Error(text + "\n");
        if (json_) {
            char counts[512];
            std::snprintf(
                counts, sizeof counts,
                "{\"type\": \"summary\", \"converted\": %zu, \"skipped\": %zu, "
                "\"failed\": %zu, \"damaged\": %zu, \"larger\": %zu, \"over_limit\": %zu, "
                "\"chosen_by_look\": %zu, \"chosen_by_size_limit\": %zu, "
                "\"bytes_before\": %ju, \"bytes_after\": %ju, "
                "\"folders_not_entered\": %zu, \"other_files\": %zu}\n",
                tally_.converted, tally_.skipped, tally_.failed, tally_.damaged, tally_.larger,
                tally_.overLimit, tally_.byLook, tally_.bySizeLimit, tally_.before, tally_.after,
                foldersNotEntered, otherFiles);
            streams_.Out(counts);
        }
    }

    bool NothingFailed() const
    {
        std::lock_guard lock(mutex_);
        return tally_.NothingFailed();
    }

private:
    void ClearProgress()
    {
        if (terminal_ && drawn_)
            streams_.Error("\r\033[K");
        drawn_ = false;
    }
    void DrawProgress()
    {
        if (!terminal_ || tally_.done == total_)
            return;
        const std::uintmax_t saved =
            tally_.before > tally_.after ? tally_.before - tally_.after : 0;
        streams_.Error(std::to_string(tally_.done) + " / " + std::to_string(total_) + ", " +
                       ReadableSize(saved) + " saved");
        drawn_ = true;
    }

    mutable std::mutex mutex_;
    const std::size_t total_;
    const bool json_;
    const Say say_;
    const std::optional<long long> limitKb_; // the size limit, when one is set
    const bool terminal_;
    Streams &streams_;
    bool drawn_ = false;
    BatchTally tally_;
};

// Ctrl-C, SIGTERM or SIGHUP end the conversions under way; what was done is still told.
class Interruption {
public:
    explicit Interruption(ConverterStop &stop)
        : watch_([this, &stop](int signal) {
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
    std::atomic<int> signal_ = 0;
    TerminationWatch watch_;
};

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
        if (!nulSeparated && !name.empty() && name.back() == '\r')
            name.pop_back();
        if (!name.empty())
            names.push_back(name);
    }
    return !in->bad();
}

} // namespace

int main(int argc, char **argv)
{
    CLI::App app{"Makes image files smaller: converts PNG, JPEG, GIF and BMP images, or folders "
                 "of them, to JPEG files in one folder.",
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
        const BatchPlan plan = PlanBatch(sources, outputFolder, line.recursive, line.overwrite);
        std::string text;
        for (const auto &item : plan.items)
            text += "convert: " + item.source + " \u2192 " + item.output + "\n";
        bool failed = false;
        for (const auto &result : plan.turnedDown) {
            failed = failed || result.outcome == BatchResult::Outcome::Failed;
            text += std::string(OutcomeName(result.outcome)) + ": " + result.source + ": " +
                    ReasonOf(result) + "\n";
        }
        streams.Out(text);
        return streams.Lost() ? 1 : failed ? 1 : 0;
    }

    std::error_code error;
    fs::create_directories(outputFolder, error);
    if (!fs::is_directory(outputFolder, error)) {
        streams.Error("brevand-cli: the output folder cannot be made: " + outputFolder +
                      (error ? ": " + error.message() : std::string()) + "\n");
        return 1;
    }

    Interruption interruption(stop);
    const BatchPlan plan = PlanBatch(sources, outputFolder, line.recursive, line.overwrite);
    Reporter reporter(plan.items.size() + plan.turnedDown.size(), line.json,
                      line.quiet     ? Reporter::Say::Quiet
                      : line.verbose ? Reporter::Say::Verbose
                                     : Reporter::Say::Normal,
                      options.limitFileSize ? std::optional(options.fileSizeLimitKb) : std::nullopt,
                      streams);
    for (const auto &result : plan.turnedDown)
        reporter.Report(result);
    RunBatch(plan, options, ExecutableFolder() + "library", jobs, stop,
             [&](const BatchResult &result) { reporter.Report(result); });
    reporter.Summary(plan.foldersNotEntered, plan.otherFilesLeftOut);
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
    return reporter.NothingFailed() ? 0 : 1;
}
