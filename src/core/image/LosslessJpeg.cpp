#include "core/image/LosslessJpeg.h"

#include <optional>

#include "core/image/ConverterRunner.h"

namespace {

// jpegtran's turn for each EXIF orientation that is not upright.
std::vector<std::string> TurnFor(int orientation)
{
    switch (orientation) {
    case 2:
        return {"-flip", "horizontal"};
    case 3:
        return {"-rotate", "180"};
    case 4:
        return {"-flip", "vertical"};
    case 5:
        return {"-transpose"};
    case 6:
        return {"-rotate", "90"};
    case 7:
        return {"-transverse"};
    case 8:
        return {"-rotate", "270"};
    default:
        return {};
    }
}

std::string Segment(const std::string &payload)
{
    const std::size_t length = payload.size() + 2;
    return std::string{'\xFF', '\xE1', static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           payload;
}

// The last line jpegtran said, without its name: "transformation is not perfect".
std::string Said(const std::string &messages)
{
    std::string line = messages.substr(0, messages.find_last_not_of("\n") + 1);
    line.erase(0, line.find_last_of('\n') + 1);
    // "/usr/bin/jpegtran: transformation is not perfect"
    if (const auto name = line.find("jpegtran: "); name != std::string::npos)
        line.erase(0, name + 10);
    return line.empty() ? "jpegtran failed" : line;
}

} // namespace

Result<std::string> CopyLosslessly(const std::string &source, int orientation,
                                   const std::vector<std::string> &details, ConverterStop *stop)
{
    if (orientation < 1 || orientation > 8)
        return Failed("its orientation could not be read");
    // Progressive scans are smaller for most photos, baseline ones for some small files:
    // the smaller of the two.
    std::optional<std::string> best;
    for (const bool progressive : {true, false}) {
        SpawnRequest request{kJpegtran, {"-copy", "none", "-optimize"}, {}, {}};
        if (progressive)
            request.arguments.push_back("-progressive");
        if (orientation != 1) {
            // Only a turn of whole blocks is lossless; -perfect refuses the rest.
            request.arguments.push_back("-perfect");
            for (auto &argument : TurnFor(orientation))
                request.arguments.push_back(argument);
        }
        request.arguments.push_back(source);
        request.outputApart = true;
        ConverterRun run = RunConverter(request, stop);
        if (run.outcome != ConverterOutcome::Succeeded || run.output.size() < 4 ||
            run.output.compare(0, 2, "\xFF\xD8") != 0) {
            if (run.outcome == ConverterOutcome::NotStarted)
                return Failed("jpegtran is missing", Outcome::Missing);
            return Failed(Said(run.messages));
        }
        if (!best || run.output.size() < best->size())
            best = std::move(run.output);
    }
    std::string &jpeg = *best;
    // After the start of image and the JFIF header, where the encoder puts them too.
    std::size_t at = 2;
    if (jpeg.size() > 6 && static_cast<unsigned char>(jpeg[3]) == 0xE0)
        at = 4 + ((static_cast<unsigned char>(jpeg[4]) << 8) | static_cast<unsigned char>(jpeg[5]));
    std::string segments;
    for (const auto &payload : details)
        segments += Segment(payload);
    if (at > jpeg.size())
        return Failed("jpegtran's output is cut short");
    jpeg.insert(at, segments);
    return std::move(jpeg);
}
