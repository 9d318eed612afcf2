// brevand-cli: many images at once, through the same conversion as the window.

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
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

std::string JsonText(const std::string &text)
{
    std::string quoted = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                quoted += escaped;
            } else {
                quoted += static_cast<char>(c);
            }
        }
    }
    return quoted + "\"";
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

// What people and scripts are told as the results come in, from any worker.
class Reporter {
public:
    Reporter(std::size_t total, bool json)
        : total_(total), json_(json), terminal_(::isatty(STDERR_FILENO) == 1)
    {
    }

    void Report(const BatchResult &result)
    {
        std::lock_guard lock(mutex_);
        ++done_;
        switch (result.outcome) {
        case BatchResult::Outcome::Converted:
            ++converted_;
            before_ += result.bytesBefore;
            after_ += result.bytesAfter;
            break;
        case BatchResult::Outcome::Skipped:
            ++skipped_;
            break;
        case BatchResult::Outcome::Failed:
            ++failed_;
            break;
        }
        ClearProgress();
        if (result.outcome != BatchResult::Outcome::Converted)
            std::fprintf(stderr, "%s: %s: %s\n", OutcomeName(result.outcome), result.source.c_str(),
                         result.reason.c_str());
        if (json_) {
            std::printf("{\"source\": %s, \"output\": %s, \"bytes_before\": %ju, "
                        "\"bytes_after\": %ju, \"outcome\": \"%s\", \"reason\": %s, "
                        "\"quality\": %s}\n",
                        JsonText(result.source).c_str(), JsonText(result.output).c_str(),
                        result.bytesBefore, result.bytesAfter, OutcomeName(result.outcome),
                        JsonText(result.reason).c_str(),
                        result.quality > 0 ? std::to_string(result.quality).c_str() : "null");
            std::fflush(stdout);
        }
        DrawProgress();
    }

    void Summary()
    {
        std::lock_guard lock(mutex_);
        ClearProgress();
        std::fprintf(stderr, "converted %zu, skipped %zu, failed %zu", converted_, skipped_,
                     failed_);
        if (converted_ > 0)
            std::fprintf(stderr, "; %s", DescribeSizeChange(before_, after_, std::nullopt).c_str());
        std::fprintf(stderr, "\n");
    }

    bool AllConverted() const
    {
        std::lock_guard lock(mutex_);
        return converted_ == total_;
    }

private:
    void ClearProgress()
    {
        if (terminal_ && drawn_)
            std::fprintf(stderr, "\r\033[K");
        drawn_ = false;
    }
    void DrawProgress()
    {
        if (!terminal_ || done_ == total_)
            return;
        const std::uintmax_t saved = before_ > after_ ? before_ - after_ : 0;
        std::fprintf(stderr, "%zu / %zu, %s saved", done_, total_, ReadableSize(saved).c_str());
        std::fflush(stderr);
        drawn_ = true;
    }

    mutable std::mutex mutex_;
    const std::size_t total_;
    const bool json_;
    const bool terminal_;
    bool drawn_ = false;
    std::size_t done_ = 0, converted_ = 0, skipped_ = 0, failed_ = 0;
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
                interrupted_ = true;
                stop_.Stop();
            }
        });
    }
    Interruption(const Interruption &) = delete;
    Interruption &operator=(const Interruption &) = delete;
    ~Interruption()
    {
        // A watcher that already took a signal has ended; one still waiting wakes.
        pthread_kill(watcher_.native_handle(), kWake);
        watcher_.join();
    }

    bool Interrupted() const { return interrupted_; }

private:
    // Sent by the program itself when the batch is over.
    static constexpr int kWake = SIGUSR1;

    ConverterStop &stop_;
    sigset_t signals_;
    std::atomic<bool> interrupted_ = false;
    std::thread watcher_;
};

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
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool recursive = false, overwrite = false, json = false;

    app.add_option("SOURCE", sources, "An image file, or a folder of images")->required();
    app.add_option("-o,--output", outputFolder, "The folder the JPEG files go to")->required();
    const auto range = [](const NumberRule &rule) {
        return CLI::Range(rule.minimum, rule.maximum);
    };
    auto *qualityOption = app.add_option("--quality", quality, "Change the image quality")
                              ->check(range(kQualityRule));
    auto *sizeOption = app.add_option("--max-size", maxSizeKb, "Limit the image file size, in KB")
                           ->check(range(kFileSizeLimitRule));
    auto *widthOption = app.add_option("--width", width, "Resize the image width, in pixels")
                            ->check(range(kImageWidthRule));
    std::vector<std::string> filterNames(kFilterNames.begin(), kFilterNames.end());
    auto *filterOption = app.add_option("--filter", filter, "Use a custom conversion filter")
                             ->transform(CLI::IsMember(filterNames, CLI::ignore_case));
    app.add_option("-j,--jobs", jobs, "Images converted at once (default: the number of cores)")
        ->check(CLI::Range(1, 256));
    app.add_flag("-r,--recursive", recursive, "Take the sub-folders of a folder too");
    app.add_flag("--overwrite", overwrite, "Replace output files that exist");
    app.add_flag("--json", json, "One JSON object per image on standard output");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion &) {
        std::cout << app.version() << "\n";
        return 0;
    } catch (const CLI::ParseError &error) {
        std::cerr << "brevand-cli: " << error.what() << "\n\n" << app.help();
        return 2;
    }

    ConversionOptions options;
    options.changeQuality = qualityOption->count() > 0;
    options.quality = quality;
    options.limitFileSize = sizeOption->count() > 0;
    options.fileSizeLimitKb = maxSizeKb;
    options.resizeWidth = widthOption->count() > 0;
    options.imageWidth = width;
    options.customFilter = filterOption->count() > 0;
    // The name as the list spells it, whatever case was typed.
    if (options.customFilter)
        options.filterName = filter;

    std::error_code error;
    fs::create_directories(outputFolder, error);
    if (!fs::is_directory(outputFolder, error)) {
        std::cerr << "brevand-cli: the output folder cannot be made: " << outputFolder << "\n";
        return 1;
    }

    ConverterStop stop;
    Interruption interruption(stop);
    const BatchPlan plan = PlanBatch(sources, outputFolder, recursive, overwrite);
    Reporter reporter(plan.items.size() + plan.turnedDown.size(), json);
    for (const auto &result : plan.turnedDown)
        reporter.Report(result);
    RunBatch(plan, options, ExecutableFolder() + "library", jobs, stop,
             [&](const BatchResult &result) { reporter.Report(result); });
    reporter.Summary();
    return reporter.AllConverted() && !interruption.Interrupted() ? 0 : 1;
}
