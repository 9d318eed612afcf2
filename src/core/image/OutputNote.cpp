/*
 * Ties a converted file to its source through a short text note, and later judges from that note
 * whether the file is still that output. NoteOutput reads the finished output back for its size
 * and CRC-32 and stores them with the source's name and stamp; IsOutputOf parses the note and
 * compares it with both files as they now stand. The stamp has to be taken with StampOf before the
 * conversion, and the note written once the output is complete.
 */
#include "core/image/OutputNote.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "core/platform/files.h"

namespace fs = std::filesystem;

namespace {

// The attribute's name, and how a note of this form begins.
constexpr char kNoteName[] = "brevand.source";
constexpr std::string_view kNoteMark = "brevand-output 1 ";

// What a file holds: its size and CRC-32.
struct FileContent {
    std::uintmax_t bytes = 0;
    unsigned long crc = 0;
    bool operator==(const FileContent &) const = default;
};

std::optional<FileContent> ContentOf(const std::string &path)
{
    // A pipe in a file's place would wait for a writer.
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    FileContent content;
    content.crc = crc32(0, nullptr, 0);
    std::vector<char> piece(1 << 16);
    // The last read usually comes up short and fails, yet gcount still tells its bytes: a file of
    // 70000 bytes gives 65536, then 4464. An empty file skips the loop and keeps size 0.
    while (file.read(piece.data(), static_cast<std::streamsize>(piece.size())) ||
           file.gcount() > 0) {
        const auto got = static_cast<std::size_t>(file.gcount());
        content.crc = crc32(content.crc, reinterpret_cast<const Bytef *>(piece.data()),
                            static_cast<uInt>(got));
        content.bytes += got;
    }
    // Reaching the end sets only eofbit and failbit; badbit means a read error, after which the
    // sums would cover just part of the file.
    if (file.bad())
        return std::nullopt;
    return content;
}

struct OutputNote {
    std::string sourceName;
    FileStamp source;
    FileContent output;
};

std::string NoteText(const OutputNote &note)
{
    // The name goes last, after the line break, so blanks in it need no escaping: ReadNote takes
    // everything past the first break as the name.
    return std::string(kNoteMark) + std::to_string(note.source.bytes) + " " +
           std::to_string(note.source.time) + " " + std::to_string(note.output.bytes) + " " +
           std::to_string(note.output.crc) + "\n" + note.sourceName;
}

// Nothing for a note of another form: without what it was made from and what it holds,
// a file cannot be told from a copy, so it counts as the user's.
std::optional<OutputNote> ReadNote(const std::string &text)
{
    if (!text.starts_with(kNoteMark))
        return std::nullopt;
    const auto end = text.find('\n');
    if (end == std::string::npos)
        return std::nullopt;
    std::istringstream numbers(text.substr(kNoteMark.size(), end - kNoteMark.size()));
    OutputNote note;
    if (!(numbers >> note.source.bytes >> note.source.time >> note.output.bytes >> note.output.crc))
        return std::nullopt;
    note.sourceName = text.substr(end + 1);
    return note;
}

} // namespace

std::optional<FileStamp> StampOf(const std::string &path)
{
    std::error_code error;
    const auto bytes = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    const auto time = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return FileStamp{bytes, static_cast<long long>(time.time_since_epoch().count())};
}

void NoteOutput(const std::string &output, const std::string &source, const FileStamp &stamp)
{
    if (const auto content = ContentOf(output))
        SetFileNote(output, kNoteName,
                    NoteText({fs::path(source).filename().string(), stamp, *content}));
}

// Tells only that a note is there, without parsing it, so a note of another form counts here
// though IsOutputOf turns it down.
bool HasOutputNote(const std::string &file)
{
    return FileNote(file, kNoteName).has_value();
}

bool IsOutputOf(const std::string &file, const std::string &source)
{
    const auto text = FileNote(file, kNoteName);
    const auto note = text ? ReadNote(*text) : std::nullopt;
    // The checksum comes last because it reads the whole file. A source or file that cannot be
    // read gives an empty optional, which equals no recorded value, so the answer is no.
    return note && note->sourceName == fs::path(source).filename().string() &&
           StampOf(source) == note->source && ContentOf(file) == note->output;
}
