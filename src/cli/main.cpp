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
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <pthread.h>
#include <unistd.h>

#include "core/Batch.h"
#include "core/ConversionOptions.h"
#include "core/SizeReport.h"
#include "core/platform/files.h"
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
          terminal_(say != Say::Quiet && ::isatty(STDERR_FILENO) == 1), streams_(streams)
    {
    }

    void Report(const BatchResult &result)
    {
        std::lock_guard lock(mutex_);
        ++done_;
        const ConversionResult &conversion = result.conversion;
        const bool converted = result.outcome == BatchResult::Outcome::Converted;
        switch (result.outcome) {
        case BatchResult::Outcome::Converted:
            ++converted_;
            before_ += conversion.sourceBytes;
            after_ += conversion.outputBytes;
            if (conversion.FromDamagedPicture())
                ++damaged_;
            if (conversion.outputBytes > conversion.sourceBytes)
                ++larger_;
            if (conversion.overLimit)
                ++overLimit_;
            if (conversion.basis == QualityBasis::Look)
                ++byLook_;
            else if (conversion.basis == QualityBasis::SizeLimit)
                ++bySizeLimit_;
            break;
        case BatchResult::Outcome::Skipped:
            ++skipped_;
            break;
        case BatchResult::Outcome::Failed:
            ++failed_;
            break;
        }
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
        std::string text = "converted " + std::to_string(converted_);
        if (damaged_ > 0)
            text += " (" + std::to_string(damaged_) + " from a damaged source)";
        text += ", skipped " + std::to_string(skipped_) + ", failed " + std::to_string(failed_);
        if (larger_ > 0)
            text += "; " + std::to_string(larger_) + " larger than the source";
        if (overLimit_ > 0)
            text += "; " + std::to_string(overLimit_) + " over the size limit";
        std::vector<std::string> chosen;
        if (byLook_ > 0)
            chosen.push_back("by look for " + std::to_string(byLook_));
        if (bySizeLimit_ > 0)
            chosen.push_back("by the size limit for " + std::to_string(bySizeLimit_));
        if (!chosen.empty())
            text += "; quality chosen " + chosen.front() +
                    (chosen.size() > 1 ? ", " + chosen.back() : std::string());
        if (converted_ > 0)
            text += "; " + DescribeSizeChange(before_, after_, std::nullopt);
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
                converted_, skipped_, failed_, damaged_, larger_, overLimit_, byLook_, bySizeLimit_,
                before_, after_, foldersNotEntered, otherFiles);
            streams_.Out(counts);
        }
    }

    // Nothing failed, and every converted image came from a whole source. Outputs left
    // alone by choice are skipped, so a batch can be run again.
    bool NothingFailed() const
    {
        std::lock_guard lock(mutex_);
        return failed_ == 0 && damaged_ == 0;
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
        if (!terminal_ || done_ == total_)
            return;
        const std::uintmax_t saved = before_ > after_ ? before_ - after_ : 0;
        streams_.Error(std::to_string(done_) + " / " + std::to_string(total_) + ", " +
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
    std::size_t done_ = 0, converted_ = 0, damaged_ = 0, larger_ = 0, overLimit_ = 0, skipped_ = 0,
                failed_ = 0;
    std::size_t byLook_ = 0, bySizeLimit_ = 0;
    std::uintmax_t before_ = 0, after_ = 0;
};

// Ctrl-C, SIGTERM or SIGHUP end the conversions under way; what was done is still told.
class Interruption {
public:
    Interruption(ConverterStop &stop) : stop_(stop)
    {
        sigemptyset(&signals_);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, kWake})
            sigaddset(&signals_, signal);
        // Blocked here, before any worker starts, so only the watcher ever takes them.
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
        watcher_ = std::thread([this] {
            int signal = 0;
            if (sigwait(&signals_, &signal) == 0 && signal != kWake) {
                signal_ = signal;
                stop_.Stop();
            }
        });
    }
    Interruption(const Interruption &) = delete;
    Interruption &operator=(const Interruption &) = delete;
    ~Interruption() { Finish(); }

    // Ends the watch; afterwards Signal() no longer changes.
    void Finish()
    {
        if (!watcher_.joinable())
            return;
        // A watcher that already took a signal has ended; one still waiting wakes.
        pthread_kill(watcher_.native_handle(), kWake);
        watcher_.join();
    }

    // The signal that interrupted the batch, or 0.
    int Signal() const { return signal_; }

private:
    // Sent by the program itself when the batch is over.
    static constexpr int kWake = SIGUSR1;

    ConverterStop &stop_;
    sigset_t signals_;
    std::atomic<int> signal_ = 0;
    std::thread watcher_;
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

    std::vector<std::string> sources;
    std::string outputFolder;
    long long quality = kQualityRule.initial;
    long long maxSizeKb = kFileSizeLimitRule.initial;
    long long width = kImageWidthRule.initial;
    std::string filter;
    int jobs = DefaultBatchJobs();
    bool recursive = false, overwrite = false, json = false, keepDetails = false,
         keepFileDate = false, allowLarger = false;

    std::string filesFrom;
    bool nulSeparated = false, dryRun = false, quiet = false, verbose = false;
    app.add_option("SOURCE", sources, "An image file, or a folder of images");
    app.add_option("--files-from", filesFrom,
                   "Take the sources from this file, one a line (- for standard input)");
    app.add_flag("-0,--null", nulSeparated,
                 "The names of --files-from end with NUL, as find -print0 writes them");
    app.add_option("-o,--output", outputFolder, "The folder the JPEG files go to")->required();
    const auto range = [](const NumberRule &rule) {
        return CLI::Range(rule.minimum, rule.maximum);
    };
    auto *qualityOption =
        app.add_option("--quality", quality, "The image quality (65 unless given)")
            ->check(range(kQualityRule));
    auto *sizeOption = app.add_option("--max-size", maxSizeKb, "Limit the image file size, in KB")
                           ->check(range(kFileSizeLimitRule));
    auto *widthOption = app.add_option("--width", width, "Resize the image width, in pixels")
                            ->check(range(kImageWidthRule));
    std::vector<std::string> filterNames(kFilterNames.begin(), kFilterNames.end());
    auto *filterOption = app.add_option("--filter", filter, "Use a custom conversion filter")
                             ->transform(CLI::IsMember(filterNames, CLI::ignore_case));
    std::vector<std::string> lookNames;
    for (const LookLevel &level : kLookLevels)
        lookNames.emplace_back(level.name);
    std::string look;
    auto *lookOption =
        app.add_option("--look", look,
                       "Choose each image's quality by how it looks: indistinguishable, "
                       "very-close or close")
            ->transform(CLI::IsMember(lookNames, CLI::ignore_case));
    app.add_option("-j,--jobs", jobs,
                   "Images converted at once (default: the cores this process may use)")
        ->check(CLI::Range(1, 1000000));
    app.add_flag("--keep-details", keepDetails,
                 "Keep the date taken, camera and copyright (never the location)");
    app.add_flag("--keep-file-date", keepFileDate,
                 "Give each output the modification time of its source");
    app.add_flag("--allow-larger", allowLarger,
                 "Write a JPEG source's result even where it is larger than the source");
    app.add_flag("-r,--recursive", recursive, "Take the sub-folders of a folder too");
    app.add_flag("--overwrite", overwrite, "Replace output files that exist");
    app.add_flag("--json", json,
                 "One JSON object per image on standard output, and a summary last");
    app.add_flag("-n,--dry-run", dryRun, "Show what would be converted, and write nothing");
    app.add_flag("-q,--quiet", quiet, "Tell only failures and warnings");
    app.add_flag("-v,--verbose", verbose, "Tell every image converted too");
    app.footer("The quality is 65 unless --quality says otherwise; every other option is off "
               "unless given, as in the Filters dialog.");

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
    if (!filesFrom.empty() && !ReadNames(filesFrom, nulSeparated, sources))
        return UsageError("--files-from: " + filesFrom + " cannot be read");
    if (sources.empty())
        return UsageError("SOURCE is required (or --files-from)" + DashHint(argc, argv));
    if (quiet && verbose)
        return UsageError("--quiet and --verbose cannot go together");
    if (lookOption->count() > 0 && qualityOption->count() > 0)
        return UsageError("--look and --quality cannot go together");
    if (outputFolder.empty())
        return UsageError("--output: the folder's name is empty");

    ConversionOptions options;
    // As the Filters dialog starts: the quality on at 65, the rest off.
    options.changeQuality = true;
    options.quality = quality;
    options.limitFileSize = sizeOption->count() > 0;
    options.fileSizeLimitKb = maxSizeKb;
    options.resizeWidth = widthOption->count() > 0;
    options.imageWidth = width;
    options.customFilter = filterOption->count() > 0;
    options.keepDetails = keepDetails;
    options.keepFileDate = keepFileDate;
    options.keepSmallerSource = !allowLarger;
    options.chooseByLook = lookOption->count() > 0;
    for (std::size_t level = 0; level < kLookLevels.size(); ++level)
        if (kLookLevels[level].name == look)
            options.lookLevel = static_cast<int>(level);
    // The name as the list spells it, whatever case was typed.
    if (options.customFilter)
        options.filterName = filter;

    // A reader that goes away shows as a failed write, handled like Ctrl-C.
    std::signal(SIGPIPE, SIG_IGN);
    ConverterStop stop;
    Streams streams(stop);
    const int useful = MostUsefulBatchJobs();
    if (jobs > useful) {
        streams.Error("brevand-cli: --jobs " + std::to_string(jobs) +
                      " is more than is useful here; using " + std::to_string(useful) + "\n");
        jobs = useful;
    }

    if (dryRun) {
        const BatchPlan plan = PlanBatch(sources, outputFolder, recursive, overwrite);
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
    const BatchPlan plan = PlanBatch(sources, outputFolder, recursive, overwrite);
    Reporter reporter(plan.items.size() + plan.turnedDown.size(), json,
                      quiet     ? Reporter::Say::Quiet
                      : verbose ? Reporter::Say::Verbose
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
