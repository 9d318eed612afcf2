#include "core/image/ConverterMessages.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/uFunctions.h"

namespace {

// The lines that say something: "no images defined" follows every failure to read.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.find("no images defined") == std::string_view::npos)
            lines.push_back(line);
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
    if (const auto colon = line.find(": ");
        colon != std::string_view::npos &&
        line.substr(0, colon).find(' ') == std::string_view::npos)
        line.remove_prefix(colon + 2);
    if (const auto at = line.rfind(" @ "); at != std::string_view::npos)
        line = line.substr(0, at);
    std::string plain;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '`') {
            const auto close = line.find('\'', i);
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        plain += line[i];
    }
    for (std::size_t at; (at = plain.find(" :")) != std::string::npos;)
        plain.erase(at, 1);
    for (std::size_t at; (at = plain.find("  ")) != std::string::npos;)
        plain.erase(at, 1);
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

// The first cause whose words the converter used names the failure.
constexpr std::array kCauses = {
    Cause{"not authorized", "the converter's policy does not take this kind of file"},
    Cause{"security policy", "the converter's policy does not take this kind of file"},
    Cause{"no space left", "the disk is full"},
    Cause{"out of disk space", "the disk is full"},
    Cause{"permission denied", "permission denied"},
    Cause{"exceeds limit", "the image is larger than the converter allows"},
    Cause{"resources exhausted", "the image is larger than the converter allows"},
    Cause{"memory allocation failed", "the image is larger than the converter allows"},
    Cause{"no decode delegate", "the file is not an image the converter reads"},
    Cause{"improper image header", "the file is not an image the converter reads"},
    Cause{"not a jpeg file", "the file is not an image the converter reads"},
    Cause{"corrupt", "the image is damaged"},
    Cause{"insufficient image data", "the image is damaged"},
    Cause{"unexpected end", "the image is damaged"},
};

// Warnings that say nothing the user needs: the converter set the profile right itself.
constexpr std::array<std::string_view, 2> kHarmless = {"srgb profile", "iccp"};

// Where a warning is of the metadata, not the picture: the converter's XML, profile and
// property readers, and the words of the metadata's kinds, a PNG's text chunks among them.
constexpr std::array<std::string_view, 10> kOfDetails = {
    "xml-tree.c", "profile.c", "property.c", "parseerror", "xmp",
    "exif",       "iptc",      "profile",    "text: ",     "txt: ",
};

} // namespace

std::string ConverterFailureReason(const std::string &messages, const std::string &source)
{
    std::error_code error;
    if (std::filesystem::file_size(source, error) == 0 && !error)
        return "the file is empty";
    std::string said;
    for (const auto line : Lines(messages))
        said.append(line).append("\n");
    const std::string lower = LowerText(said);
    for (const Cause &cause : kCauses)
        if (lower.find(cause.words) != std::string::npos) {
            std::string reason(cause.reason);
            // The converter's own words, where they say more than the cause.
            const auto lines = Lines(messages);
            for (auto line = lines.rbegin(); line != lines.rend(); ++line)
                if (LowerText(*line).find(cause.words) != std::string::npos) {
                    const std::string detail = Plain(*line);
                    if (!detail.empty() && LowerText(detail) != cause.reason)
                        reason += " (" + detail + ")";
                    break;
                }
            return reason;
        }
    const auto lines = Lines(messages);
    if (lines.empty())
        return "the converter could not read the image";
    return "the converter could not convert it: " + Plain(lines.back());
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
        if (lower.find("@ warning/") == std::string::npos || has(lower, kHarmless))
            continue;
        std::string &slot = has(lower, kOfDetails) ? said.details : said.picture;
        if (slot.empty())
            slot = Plain(line);
    }
    return said;
}

bool ConverterIsMissing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

std::string ConverterStartFailure(int error)
{
    if (error == 0)
        return "the converter could not be started";
    return std::string("the converter could not be started: ") + std::strerror(error);
}
