/*
 * Builds the strings that tell of a batch and writes none of them itself; the caller sends them
 * out. One set of functions takes a single image's result, the other the batch's tally and plan,
 * each with a text form and a JSON form. Both forms of an image draw on the same helpers for its
 * outcome, reason and writer, so they agree. The JSON is put together by hand: free text such as
 * names and reasons goes through JsonText, while fixed words are set between quotes as they stand.
 * Nothing is remembered between calls, so they need no order.
 */
#include "cli/Report.h"

#include <cstdio>
#include <vector>

#include "core/image/QualityChoice.h"
#include "core/image/SizeReport.h"
#include "core/image/jpeg/JpegEncoder.h"

namespace {

// The length of the valid UTF-8 sequence at text[at], or 0.
std::size_t Utf8Length(const std::string &text, std::size_t at)
{
    // Plain char may be signed, and the range checks below need values from 0 to 255.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only begin overlong forms, and
    // 0xF5 upwards would pass U+10FFFF, so all of these give 0.
    const std::size_t length = lead < 0x80                   ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    // A sequence cut short by the end of the text is refused before its missing bytes are read.
    // The caller must pass an index inside the text.
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    // No overlong forms, no surrogates, nothing above U+10FFFF.
    const unsigned char second = length > 1 ? byte(at + 1) : 0x80;
    // Only these four leads narrow the range of the second byte: ED A0 80 would be the surrogate
    // U+D800, and F4 90 80 80 would be U+110000. For a one-byte character, second is a filler, as
    // its lead matches none of them.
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
    // The loop has no step of its own: the invalid branch moves on by one byte, the others by the
    // whole sequence.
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

// For fields where empty means there is nothing to tell; fields that call JsonText directly give
// "" instead.
std::string JsonTextOrNull(const std::string &text)
{
    return text.empty() ? "null" : JsonText(text);
}

// There is no default label, so a compiler that warns of unhandled enumerators can point here when
// one is added. Until it has a case, it would read as "quality".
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

// Three decimals, so 0.98765 reads 0.988. A missing value is null, which keeps it apart from a
// measured 0.000.
std::string Measured(const std::optional<double> &value)
{
    if (!value)
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", *value);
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
    case ConversionWarning::Kind::OutputRenamed:
        return "output renamed";
    case ConversionWarning::Kind::SourceNotKept:
        break;
    }
    return "source not kept";
}

// A named object lets both sides of the choice in ImageJson be const lvalues of one type, so the
// warnings are not copied.
const std::vector<ConversionWarning> kNoWarnings;

// What wrote a converted file: a JPEG's encoder, another format's library.
std::string WriterOf(const ConversionResult &conversion)
{
    // An empty answer means there is no writer to name: the text then drops its "written by" part
    // and the JSON says null.
    if (conversion.encoder)
        return EncoderName(*conversion.encoder);
    return conversion.keptSource ? std::string() : std::string(RuleOf(conversion.format).library);
}

// [{"kind": "damaged picture", "text": "the source is damaged: …"}, …]
std::string JsonWarnings(const std::vector<ConversionWarning> &warnings)
{
    // The list is empty only before the first warning, which is how the separator is left out
    // there. No warnings give [].
    std::string list;
    for (const ConversionWarning &warning : warnings)
        list += std::string(list.empty() ? "" : ", ") + "{\"kind\": \"" +
                WarningKindName(warning.kind) + "\", \"text\": " + JsonText(warning.text) + "}";
    return "[" + list + "]";
}

// null without a resize, else {"mode": "long-edge", "never_enlarge": true, "outcome":
// "not enlarged", "width": 640, "height": 480}: the picture's size as it was written.
std::string JsonResize(const BatchResult &result)
{
    const ConversionResult &conversion = result.conversion;
    if (result.outcome != BatchResult::Outcome::Done ||
        conversion.resize.outcome == ResizeOutcome::NotAsked)
        return "null";
    const ResizeResult &resize = conversion.resize;
    // Whatever is neither of the two named outcomes reads as "resized"; NotAsked has already
    // returned above.
    const char *outcome = resize.outcome == ResizeOutcome::NotEnlarged ? "not enlarged"
                          : resize.outcome == ResizeOutcome::Enlarged  ? "enlarged"
                                                                       : "resized";
    return "{\"mode\": \"" + std::string(RuleOf(resize.mode).option) +
           "\", \"never_enlarge\": " + (resize.neverEnlarge ? "true" : "false") +
           ", \"outcome\": \"" + outcome +
           "\", \"width\": " + std::to_string(resize.picture.width) +
           ", \"height\": " + std::to_string(resize.picture.height) + "}";
}

} // namespace

// The batch's reason, with how to do otherwise where the command line has an option
// for it.
std::string ReasonOf(const BatchResult &result)
{
    // The whole reason must equal the constant, so one with more words added passes through
    // without the hint.
    return result.reason == kOutputExists ? result.reason + " (--overwrite replaces it)"
                                          : result.reason;
}

const char *OutcomeName(BatchResult::Outcome outcome)
{
    switch (outcome) {
    case BatchResult::Outcome::Done:
        return "converted";
    case BatchResult::Outcome::Skipped:
        return "skipped";
    default:
        break;
    }
    return "failed";
}

// May return an empty string: at Normal, a conversion with no warning or note has nothing to say.
std::string ImageText(const BatchResult &result, Say say, std::optional<long long> limitKb)
{
    const ConversionResult &conversion = result.conversion;
    const bool converted = result.outcome == BatchResult::Outcome::Done;
    std::string lines;
    // The limit is handed over only when the output exceeds it. The over-limit warning and the
    // verbose line share this text.
    const std::string sizeChange =
        DescribeSizeChange(conversion.sourceBytes, conversion.outputBytes,
                           conversion.overLimit ? limitKb : std::nullopt);
    // Failures are told at every level, while skips are dropped when quiet.
    if (result.outcome == BatchResult::Outcome::Failed ||
        (result.outcome == BatchResult::Outcome::Skipped && say != Say::Quiet))
        lines += std::string(OutcomeName(result.outcome)) + ": " + result.source + ": " +
                 ReasonOf(result) + "\n";
    // Even the smallest file is larger than the limit: said as the window's line says it.
    if (converted && conversion.overLimit)
        lines += "warning: " + result.source + ": " + sizeChange + "\n";
    // Warnings, unlike the notes below, are told even when quiet.
    if (converted)
        for (const ConversionWarning &warning : conversion.warnings)
            lines += "warning: " + result.source + ": " + warning.text + "\n";
    if (converted && conversion.firstPictureOnly && say != Say::Quiet)
        lines += "note: " + result.source + ": " + kFirstPictureOnly + "\n";
    if (converted && conversion.resize.outcome == ResizeOutcome::NotEnlarged && say != Say::Quiet)
        lines +=
            "note: " + result.source + ": " + DescribeNotEnlarged(conversion.resize.picture) + "\n";
    if (converted && say == Say::Verbose)
        lines +=
            "converted: " + result.source + " \u2192 " + result.output + ": " + sizeChange + ", " +
            DescribeQualityChoice(conversion.quality, conversion.basis, conversion.colours) +
            (WriterOf(conversion).empty() ? std::string()
                                          : ", written by " + WriterOf(conversion)) +
            "\n";
    return lines;
}

std::string ImageJson(const BatchResult &result)
{
    const ConversionResult &conversion = result.conversion;
    // Guards the fields that are told only of a converted image; for a skip or failure they are
    // false, null or an empty list.
    const bool converted = result.outcome == BatchResult::Outcome::Done;
    // The fixed text takes 33 characters and two 64-bit numbers at most 20 digits each, so 74
    // bytes with the null.
    char sizes[96];
    std::snprintf(sizes, sizeof sizes, "\"bytes_before\": %ju, \"bytes_after\": %ju",
                  conversion.sourceBytes, conversion.outputBytes);
    // Zero stands for no value in both numbers. With quality 0 and colours 64, quality is null,
    // colours is 64 and the basis is named; with both 0, chosen_by is null too.
    const bool chosen = conversion.quality > 0 || conversion.colours > 0;
    return (
        "{\"type\": \"image\", \"source\": " + JsonText(result.source) +
        ", \"output\": " + JsonTextOrNull(result.output) + ", " + sizes + ", \"outcome\": \"" +
        OutcomeName(result.outcome) + "\", \"reason\": " + JsonText(ReasonOf(result)) +
        ", \"quality\": " + (conversion.quality > 0 ? std::to_string(conversion.quality) : "null") +
        ", \"colours\": " + (conversion.colours > 0 ? std::to_string(conversion.colours) : "null") +
        ", \"chosen_by\": " +
        (chosen ? "\"" + std::string(BasisName(conversion.basis)) + "\"" : std::string("null")) +
        ", \"distance\": " + Measured(conversion.distance) +
        ", \"score\": " + Measured(conversion.score) + ", \"format\": \"" +
        std::string(RuleOf(conversion.format).name) + "\", \"encoder\": " +
        (converted && !WriterOf(conversion).empty() ? JsonText(WriterOf(conversion))
                                                    : std::string("null")) +
        ", \"larger\": " +
        (converted && conversion.outputBytes > conversion.sourceBytes ? "true" : "false") +
        ", \"over_limit\": " + (converted && conversion.overLimit ? "true" : "false") +
        ", \"resize\": " + JsonResize(result) + ", \"first_picture_only\": " +
        (converted && conversion.firstPictureOnly ? "true" : "false") +
        ", \"warning\": " + JsonTextOrNull(converted ? conversion.WarningText() : "") +
        ", \"warnings\": " + JsonWarnings(converted ? conversion.warnings : kNoWarnings) + "}\n");
}

// The three main counts are always given, the others only when above zero: "converted 3 (1 from a
// damaged source), skipped 1, failed 0; …".
std::string SummaryText(const BatchTally &tally, const BatchPlan &plan)
{
    std::string text = "converted " + std::to_string(tally.converted);
    if (tally.damaged > 0)
        text += " (" + std::to_string(tally.damaged) + " from a damaged source)";
    text +=
        ", skipped " + std::to_string(tally.skipped) + ", failed " + std::to_string(tally.failed);
    if (tally.larger > 0)
        text += "; " + std::to_string(tally.larger) + " larger than the source";
    if (tally.overLimit > 0)
        text += "; " + std::to_string(tally.overLimit) + " over the size limit";
    // Holds two entries at most, which is why front and back are enough below; a third would leave
    // the middle one unsaid.
    std::vector<std::string> chosen;
    if (tally.byLook > 0)
        chosen.push_back("by look for " + std::to_string(tally.byLook));
    if (tally.bySizeLimit > 0)
        chosen.push_back("by the size limit for " + std::to_string(tally.bySizeLimit));
    if (!chosen.empty())
        text += "; quality chosen " + chosen.front() +
                (chosen.size() > 1 ? ", " + chosen.back() : std::string());
    // With nothing converted there are no sizes to compare.
    if (tally.converted > 0)
        text += "; " + DescribeSizeChange(tally.before, tally.after, std::nullopt);
    if (const std::size_t folders = plan.foldersNotEntered; folders > 0)
        text += "; " + std::to_string(folders) + (folders == 1 ? " sub-folder" : " sub-folders") +
                " not entered: use --recursive";
    if (const std::size_t files = plan.otherFilesLeftOut; files > 0)
        text += "; " + std::to_string(files) + (files == 1 ? " file that is" : " files that are") +
                " not an image left out";
    if (const std::size_t entries = plan.otherEntriesLeftOut; entries > 0)
        text += "; " + std::to_string(entries) +
                (entries == 1 ? " pipe, socket, device or broken link"
                              : " pipes, sockets, devices or broken links") +
                " left out";
    return text + "\n";
}

// Zero counts are written too, unlike in the text, so a script finds the same fields every time.
std::string SummaryJson(const BatchTally &tally, const BatchPlan &plan)
{
    // The fixed text is 243 characters and thirteen 64-bit numbers take up to 260, so 504 bytes
    // with the null. A new field needs a larger buffer, or snprintf could cut off the closing
    // brace and newline.
    char counts[512];
    std::snprintf(counts, sizeof counts,
                  "{\"type\": \"summary\", \"converted\": %zu, \"skipped\": %zu, "
                  "\"failed\": %zu, \"damaged\": %zu, \"larger\": %zu, \"over_limit\": %zu, "
                  "\"chosen_by_look\": %zu, \"chosen_by_size_limit\": %zu, "
                  "\"bytes_before\": %ju, \"bytes_after\": %ju, "
                  "\"folders_not_entered\": %zu, \"other_files\": %zu, "
                  "\"other_entries\": %zu}\n",
                  tally.converted, tally.skipped, tally.failed, tally.damaged, tally.larger,
                  tally.overLimit, tally.byLook, tally.bySizeLimit, tally.before, tally.after,
                  plan.foldersNotEntered, plan.otherFilesLeftOut, plan.otherEntriesLeftOut);
    return counts;
}
