#include "core/image/ConverterMessages.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "core/image/ConverterRunner.h"
#include "core/image/PictureHeader.h"
#include "core/image/SizeReport.h"
#include "core/platform/files.h"
#include "core/uFunctions.h"

namespace {

// The lines that say something: "no images defined" follows every failure to read.
std::vector<std::string_view> Lines(std::string_view text)
{
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.find("no images defined") == std::string_view::npos)
            lines.push_back(line);
        // The last line counts even without a newline at its end.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// "convert: Premature end of JPEG file `/run/user/1000/.brevand-x/source.jpg' @
// warning/jpeg.c/JPEGWarningHandler/389." becomes "Premature end of JPEG file": no
// program name, no private file name, no place in the converter's source.
std::string Plain(std::string_view line)
{
    // What stands before the colon is taken for a program name only if it has no space. "convert:
    // " is dropped, but "unable to open image: " stays, as it is part of the message.
    if (const auto colon = line.find(": ");
        colon != std::string_view::npos &&
        line.substr(0, colon).find(' ') == std::string_view::npos)
        line.remove_prefix(colon + 2);
    // Searched from the end, because the place in the converter's source comes last and an earlier
    // " @ " may belong to the message.
    if (const auto at = line.rfind(" @ "); at != std::string_view::npos)
        line = line.substr(0, at);
    std::string plain;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Skips from the backtick to the next apostrophe, both included. A backtick that is never
        // closed is kept as an ordinary character.
        if (line[i] == '`') {
            const auto close = line.find('\'', i);
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        plain += line[i];
    }
    // Closes the gaps that removed names leave: "unable to open image `x': No such file" has
    // become "unable to open image : No such file", and loses the space before its colon. Each
    // loop repeats until no such gap is left.
    for (std::size_t at; (at = plain.find(" :")) != std::string::npos;)
        plain.erase(at, 1);
    for (std::size_t at; (at = plain.find("  ")) != std::string::npos;)
        plain.erase(at, 1);
    // Cutting the name and the place can leave the end bare, as in "Premature end of JPEG file ",
    // so spaces and loose punctuation are taken off.
    while (!plain.empty() && (plain.back() == ' ' || plain.back() == '.' || plain.back() == ':' ||
                              plain.back() == ','))
        plain.pop_back();
    while (!plain.empty() && plain.front() == ' ')
        plain.erase(0, 1);
    return plain;
}

struct Cause {
    std::string_view words; // what the converter says, in lower case
    std::string_view reason;
};

// Shared by several causes and also compared by ConverterFailureReason, which sends this reason to
// TooLarge for the sizes. A cause given other words would miss that.
constexpr std::string_view kTooLarge = "the image is larger than the converter allows";
// Compared in ConverterFailureReason too, where it can become the runtime folder's own message.
constexpr std::string_view kDiskFull = "the disk is full";

// The first cause whose words the converter used names the failure.
constexpr std::array kCauses = {
    Cause{"not authorized", "the converter's policy does not take this kind of file"},
    Cause{"security policy", "the converter's policy does not take this kind of file"},
    Cause{"no space left", kDiskFull},
    Cause{"out of disk space", kDiskFull},
    Cause{"permission denied", "permission denied"},
    Cause{"exceeds limit", kTooLarge},
    Cause{"exceeds user limit", kTooLarge},
    Cause{"resources exhausted", kTooLarge},
    Cause{"memory allocation failed", kTooLarge},
    Cause{"no decode delegate", "the file is not an image the converter reads"},
    Cause{"improper image header", "the file is not an image the converter reads"},
    Cause{"not a jpeg file", "the file is not an image the converter reads"},
    Cause{"bad magic number", "the file is not an image the converter reads"}, // TIFF's
    Cause{"cannot read tiff header", "the file is not an image the converter reads"},
    Cause{"no 'ftyp' box", "the file is not an image the converter reads"}, // HEIF's
    Cause{"corrupt", "the image is damaged"},
    Cause{"insufficient image data", "the image is damaged"},
    Cause{"not enough image data", "the image is damaged"},
    Cause{"unexpected end", "the image is damaged"},
    Cause{"invalid input", "the image is damaged"},
    Cause{"failed to read directory", "the image is damaged"},
};

// Warnings that say nothing the user needs: the converter set the profile right itself;
// a TIFF carries a private tag of its maker's, as scanners and cameras write them.
constexpr std::array<std::string_view, 3> kHarmless = {"srgb profile", "iccp",
                                                       "unknown field with tag"};

// Where a warning is of the metadata, not the picture: the converter's XML, profile and
// property readers, and the words of the metadata's kinds, a PNG's text chunks among them,
// a TIFF's tag values and its EXIF and GPS directories.
constexpr std::array<std::string_view, 12> kOfDetails = {
    "xml-tree.c",
    "profile.c",
    "property.c",
    "parseerror",
    "xmp",
    "exif",
    "iptc",
    "profile",
    "text: ",
    "txt: ",
    "tifffetchnormaltag",
    "tiffreadcustomdirectory",
};

// The first cause whose words the converter used.
const Cause *CauseIn(const std::string &messages)
{
    // The newline after each line keeps the end of one and the start of the next from matching as
    // one phrase.
    std::string said;
    for (const auto line : Lines(messages))
        said.append(line).append("\n");
    const std::string lower = LowerText(said);
    // The table's order decides, not the order of the messages: with "corrupt" on the first line
    // and "no space left" on the second, the full disk is the reason given.
    for (const Cause &cause : kCauses)
        if (lower.find(cause.words) != std::string::npos)
            return &cause;
    return nullptr;
}

// The converter's own words for the cause, where they say more than the cause does.
std::string Detail(const std::string &messages, const Cause &cause)
{
    const auto lines = Lines(messages);
    // Goes from the last line back, so the latest line with the cause's words is the one quoted.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (LowerText(*line).find(cause.words) != std::string::npos) {
            std::string detail = Plain(*line);
            // Avoids saying the same thing twice: "Permission denied" in lower case is the reason
            // itself, so no detail is added.
            return LowerText(detail) == cause.reason ? std::string() : detail;
        }
    return {};
}

// What the converter allows, from its list of resources; nothing where it cannot say.
std::optional<ConverterLimits> LimitsOf(const SpawnRequest &request)
{
    // A copy of the request keeps its program, folder and environment, so the limits listed are
    // those under the same configuration as the run being explained.
    SpawnRequest listing = request;
    listing.arguments = {"-list", "resource"};
    // The list is read from the messages below, so the output must not be kept apart from them.
    listing.outputApart = false;
    const ConverterRun listed = RunConverter(listing);
    if (listed.outcome != ConverterOutcome::Succeeded)
        return std::nullopt;
    return ReadConverterLimits(listed.messages);
}

std::string Dimensions(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + " \u00d7 " + std::to_string(height) + " pixels";
}

// "the image is 30000 × 30000 pixels, larger than the converter allows (at most 16000 ×
// 16000 pixels)": its size from its header, and the limit it passes.
std::string TooLarge(const std::string &detail, const std::string &source,
                     const SpawnRequest *request)
{
    // The size may be missing when the header cannot be read; the reason then names no size.
    const auto size = ReadPixelSize(source);
    std::string reason = size ? "the image is " + Dimensions(size->width, size->height) +
                                    ", larger than the converter allows"
                              : std::string(kTooLarge);
    std::vector<std::string> said;
    if (const auto limits = request ? LimitsOf(*request) : std::nullopt) {
        // A limit of 0 means none was read, so both must be known before they are compared. One
        // side is enough to pass them: 20000 × 100 is too large for 16000 × 16000.
        const bool wider = size && limits->width && limits->height &&
                           (static_cast<std::uint64_t>(size->width) > limits->width ||
                            static_cast<std::uint64_t>(size->height) > limits->height);
        // Where the sides are within the limits, or cannot be compared, the amounts of memory and
        // disk are given instead, provided both are known.
        if (wider)
            said.push_back("at most " + Dimensions(limits->width, limits->height));
        else if (!limits->memoryText.empty() && !limits->diskText.empty())
            said.push_back("more than its " + limits->memoryText + " of memory and " +
                           limits->diskText + " of disk hold");
    }
    // The converter's own words are used only when no limit could be named, so the brackets hold
    // one explanation at most.
    if (!detail.empty() && said.empty())
        said.insert(said.begin(), detail);
    if (said.empty())
        return reason;
    return reason + " (" + said.front() + ")";
}

} // namespace

// Tries the cheapest explanation first: an empty file, then known words in the messages, then a
// second run with logging, and at last the converter's final line as it stands. A null request
// rules out the second run and the listing of limits.
std::string ConverterFailureReason(const std::string &messages, const std::string &source,
                                   const SpawnRequest *request, ConverterStop *stop)
{
    std::error_code error;
    // A size that cannot be read sets error, so such a file is not called empty and the messages
    // decide.
    if (std::filesystem::file_size(source, error) == 0 && !error)
        return "the file is empty";
    const Cause *cause = CauseIn(messages);
    std::string said = messages;
    if (!cause && request) {
        // Some of its readers (PNG's) keep why they failed to themselves; its debug log
        // of exceptions still has it.
        SpawnRequest again = *request;
        // Put in front of the source, since the logging has to be on before the converter reads
        // the file.
        again.arguments.insert(again.arguments.begin(), {"-debug", "exception", "-log", "%e"});
        again.outputApart = false;
        // This can take as long as the first conversion, so it gets the stop as well.
        const ConverterRun rerun = RunConverter(again, stop);
        // The messages are replaced along with the cause, because Detail has to quote the text in
        // which the cause's words were found.
        if (const Cause *found = CauseIn(rerun.messages)) {
            cause = found;
            said = rerun.messages;
        }
    }
    if (!cause) {
        // Without a known cause the last line is quoted, tidied but not interpreted.
        const auto lines = Lines(messages);
        if (lines.empty())
            return "the converter could not read the image";
        return "the converter could not convert it: " + Plain(lines.back());
    }
    const std::string detail = Detail(said, *cause);
    if (cause->reason == kTooLarge)
        return TooLarge(detail, source, request);
    // The folder is looked for in the raw messages, with the backtick that opens a quoted name,
    // because Plain has removed such names from the detail.
    std::string reason(cause->reason);
    // Its temporary files are in the runtime folder: that is what is full.
    if (reason == kDiskFull && said.find("`" + RuntimeFolder()) != std::string::npos)
        reason = "the runtime folder is full";
    if (!detail.empty())
        reason += " (" + detail + ")";
    return reason;
}

// A crash leaves no words to go by, so the cause is inferred from sizes: the runtime folder is
// blamed only if the picture could have fitted neither there nor in the converter's memory.
std::string ConverterCrashReason(const std::string &source, const SpawnRequest &request)
{
    // A temporary folder named in the request's environment replaces the default, so the space
    // measured is where the converter really writes.
    std::string folder = RuntimeFolder();
    for (const auto &[name, value] : request.environment)
        if (name == "MAGICK_TEMPORARY_PATH")
            folder = value;
    std::error_code error;
    const auto space = std::filesystem::space(folder, error);
    const auto size = ReadPixelSize(source);
    // Without the free space or the picture's size there is nothing to compare, and only the crash
    // is reported.
    if (error || !size)
        return "the converter crashed";
    // Its pixel cache: four 16-bit channels a pixel.
    const auto bytes =
        static_cast<std::uintmax_t>(size->width) * static_cast<std::uintmax_t>(size->height) * 8;
    const auto limits = LimitsOf(request);
    // A 30000 × 20000 picture needs 4800000000 bytes. With 2 GB free and a memory limit of 256MiB
    // it fits in neither, so the folder is called full. If the memory limit is unknown, the free
    // space alone decides.
    if (bytes <= space.available || (limits && limits->memory && bytes <= limits->memory))
        return "the converter crashed";
    return "the runtime folder is full (" + ReadableSize(space.available) +
           " free, too little for the converter's " + Dimensions(size->width, size->height) + ")";
}

ConverterLimits ReadConverterLimits(const std::string &listed)
{
    // "16KP" is 16000 pixels, "256MiB" 256 × 1024² bytes, "1GB" 10⁹ bytes.
    const auto amount = [](std::string_view text) -> std::uint64_t {
        std::size_t at = 0;
        std::uint64_t value = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
        // Text without a leading number, such as "unlimited", gives 0, which the callers take as
        // no known limit.
        if (at == 0)
            return 0;
        constexpr std::string_view kPrefixes = "KMGTPE";
        // The prefix's place in the list gives the power: K is at 0 and multiplies once, G is at 2
        // and multiplies three times. A letter not in the list, as in "500B", leaves the number as
        // it is.
        const auto prefix = at < text.size() ? kPrefixes.find(text[at]) : std::string_view::npos;
        if (prefix == std::string_view::npos)
            return value;
        // Only an "i" right after the prefix makes the steps 1024, so "16KP" counts in thousands.
        const bool binary = at + 1 < text.size() && text[at + 1] == 'i';
        for (std::size_t i = 0; i <= prefix; ++i)
            value *= binary ? 1024 : 1000;
        return value;
    };
    ConverterLimits limits;
    for (const auto line : Lines(listed)) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\r'))
            value.remove_suffix(1);
        // Plain takes off the indent before the name, so that it can be compared as a whole. Lines
        // with other names are passed over.
        const std::string name = LowerText(Plain(line.substr(0, colon)));
        if (name == "width")
            limits.width = amount(value);
        else if (name == "height")
            limits.height = amount(value);
        else if (name == "memory") {
            limits.memory = amount(value);
            // The text is kept as the converter wrote it, for showing, but only beside a real
            // amount, so an empty text tells TooLarge there is nothing to quote.
            limits.memoryText = limits.memory ? std::string(value) : std::string();
        } else if (name == "disk") {
            limits.disk = amount(value);
            limits.diskText = limits.disk ? std::string(value) : std::string();
        }
    }
    return limits;
}

ConverterWarnings ReadConverterWarnings(const std::string &messages)
{
    ConverterWarnings said;
    const auto has = [](const std::string &text, const auto &words) {
        return std::any_of(words.begin(), words.end(), [&](std::string_view word) {
            return text.find(word) != std::string::npos;
        });
    };
    for (const auto line : Lines(messages)) {
        const std::string lower = LowerText(line);
        // Only lines marked as warnings count here; errors are left to ConverterFailureReason.
        if (lower.find("@ warning/") == std::string::npos || has(lower, kHarmless))
            continue;
        // The untidied line is searched, since names such as "profile.c" stand in the place that
        // Plain cuts off. The first warning of each kind is kept and later ones are dropped.
        std::string &slot = has(lower, kOfDetails) ? said.details : said.picture;
        if (slot.empty())
            slot = Plain(line);
    }
    return said;
}

Fault ConverterStartFailure(int error)
{
    if (error == ENOENT || error == ENOTDIR)
        return Failed("the converter is missing (install the imagemagick package)",
                      Outcome::Missing);
    if (error == 0)
        return Failed("the converter could not be started");
    return Failed(std::string("the converter could not be started: ") + std::strerror(error));
}
