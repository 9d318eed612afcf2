/*
 * Reads and edits registry export text while keeping each line it does not change as it was
 * written. Parse cuts the text into a preamble and sections of entries, and every entry holds its
 * raw text beside the name and data taken from it. Value decodes the data only when asked, while
 * Text joins the raw pieces again. SetDword therefore has to store raw text and data that agree,
 * and it gets its section from Make, which adds the keys that are not there yet.
 */
#include "core/platform/regfile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";

// Key paths and value names match without regard to case. The casts matter: tolower is undefined
// for a negative char, which bytes above 127 can be.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view WithoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// Splits the text into lines that keep their line ends.
std::vector<std::string_view> Lines(std::string_view text)
{
    // The views point into text, so they are good only as long as it is; Parse copies what it
    // keeps.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// Reads a quoted name at the start of text; the position after it, or npos.
std::size_t ReadQuoted(std::string_view text, std::string &name)
{
    // A backslash makes the next character literal, so "a\"b" yields a"b and the inner quote does
    // not end the name. Characters are appended to name, so callers pass it empty.
    if (text.empty() || text.front() != '"')
        return std::string_view::npos;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            name += text[++i];
        } else if (text[i] == '"') {
            return i + 1;
        } else {
            name += text[i];
        }
    }
    return std::string_view::npos;
}

// Bytes are two hex digits each, separated by commas, with white space ignored: "01,ff" gives 1
// and 255. One bad byte rejects the whole list; an empty list gives no bytes.
std::optional<std::vector<std::uint8_t>> HexBytes(std::string_view list)
{
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (char c : list) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (c == ',') {
            if (digits.size() != 2)
                return std::nullopt;
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16)));
            digits.clear();
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else {
            return std::nullopt;
        }
    }
    // The last byte has no comma after it to store it; a list that ends in a comma leaves nothing
    // here.
    if (!digits.empty()) {
        if (digits.size() != 2)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16)));
    }
    return bytes;
}

// Data in an unknown or malformed form leaves the result as it was default-made, with no error
// reported.
RegData Decode(std::string_view data)
{
    RegData result;
    if (data.starts_with("dword:")) {
        std::string_view digits = data.substr(6);
        if (digits.size() == 8 && std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            })) {
            auto value = static_cast<std::uint32_t>(std::stoul(std::string(digits), nullptr, 16));
            result.type = REG_DWORD;
            // Least significant byte first, as the registry stores it: dword:00000010 becomes 10
            // 00 00 00.
            for (int i = 0; i < 4; ++i)
                result.bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    } else if (data.size() >= 2 && data.front() == '"' && data.back() == '"') {
        result.type = REG_SZ;
        std::string text;
        ReadQuoted(data, text);
        // As the registry holds it: UTF-16 with its terminator.
        result.bytes.assign((text.size() + 1) * 2, 0);
    } else if (data.starts_with("hex:")) {
        if (auto bytes = HexBytes(data.substr(4))) {
            result.type = REG_BINARY;
            result.bytes = *bytes;
        }
    } else if (data.starts_with("hex(")) {
        std::size_t close = data.find("):");
        // In "hex(2):" the closing bracket is at 5, so the type is the one character at 4. A
        // bracket at 4 means an empty type, which stoul would throw on.
        if (close != std::string_view::npos && close > 4) {
            std::string type(data.substr(4, close - 4));
            auto bytes = HexBytes(data.substr(close + 2));
            if (bytes && std::all_of(type.begin(), type.end(), [](char c) {
                    return std::isxdigit(static_cast<unsigned char>(c));
                })) {
                result.type = static_cast<std::uint32_t>(std::stoul(type, nullptr, 16));
                result.bytes = *bytes;
            }
        }
    }
    return result;
}

// The reverse of ReadQuoted: it escapes the two characters that ReadQuoted treats specially.
std::string Quoted(std::string_view name)
{
    std::string text = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + "\"";
}

bool Blank(std::string_view line)
{
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

} // namespace

// The blank line after the header is already there, so Make adds none before the first section.
RegFile RegFile::Empty()
{
    RegFile file;
    file.preamble_ = std::string(kHeader) + "\n\n";
    return file;
}

std::optional<RegFile> RegFile::Parse(std::string_view text)
{
    // The UTF-8 byte order mark is dropped here and does not come back in Text.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    RegFile file;
    auto lines = Lines(text);
    std::size_t i = 0;
    while (i < lines.size() && Blank(lines[i]))
        file.preamble_ += lines[i++];
    if (i == lines.size() || WithoutLineEnd(lines[i]) != kHeader)
        return std::nullopt;
    // The header's line end decides the one used for lines added later; existing lines keep
    // theirs.
    if (lines[i].ends_with("\r\n"))
        file.newline_ = "\r\n";
    file.preamble_ += lines[i++];

    for (; i < lines.size(); ++i) {
        std::string_view line = WithoutLineEnd(lines[i]);
        // Blank lines and comments become entries without a name, so lookups pass over them and
        // Text still writes them in place.
        if (Blank(line) || line.starts_with(";")) {
            if (file.sections_.empty())
                file.preamble_ += lines[i];
            else
                file.sections_.back().entries.push_back({std::string(lines[i]), std::nullopt, {}});
            continue;
        }
        if (line.starts_with("[")) {
            // Fewer than three characters would be "[]", a key without a path.
            if (!line.ends_with("]") || line.size() < 3)
                return std::nullopt;
            file.sections_.push_back(
                {std::string(line.substr(1, line.size() - 2)), std::string(lines[i]), {}});
            continue;
        }
        if (file.sections_.empty())
            return std::nullopt;
        std::string name;
        std::size_t after;
        // The key's default value is written @ and kept under the empty name.
        if (line.starts_with("@")) {
            after = 1;
        } else {
            after = ReadQuoted(line, name);
            if (after == std::string_view::npos)
                return std::nullopt;
        }
        if (after >= line.size() || line[after] != '=')
            return std::nullopt;
        Entry entry{std::string(lines[i]), name, std::string(line.substr(after + 1))};
        // A value whose data goes on over several lines ends each of them with "\".
        while (!entry.data.empty() && entry.data.back() == '\\' && i + 1 < lines.size()) {
            // The pieces are joined without the backslash and the indent, so "hex:01,\" and "  02"
            // give "hex:01,02", while text collects the raw lines.
            entry.data.pop_back();
            std::string_view next = WithoutLineEnd(lines[++i]);
            while (!next.empty() && (next.front() == ' ' || next.front() == '\t'))
                next.remove_prefix(1);
            entry.data += next;
            entry.text += lines[i];
        }
        file.sections_.back().entries.push_back(std::move(entry));
    }
    return file;
}

std::string RegFile::Text() const
{
    std::string text = preamble_;
    for (const auto &section : sections_) {
        text += section.header;
        for (const auto &entry : section.entries)
            text += entry.text;
    }
    return text;
}

const RegFile::Section *RegFile::Find(std::string_view path) const
{
    auto found = std::find_if(sections_.begin(), sections_.end(),
                              [&](const Section &section) { return SameName(section.path, path); });
    return found == sections_.end() ? nullptr : &*found;
}

RegFile::Section *RegFile::Find(std::string_view path)
{
    return const_cast<Section *>(std::as_const(*this).Find(path));
}

bool RegFile::HasKey(std::string_view path) const
{
    return Find(path) != nullptr;
}

std::optional<RegData> RegFile::Value(std::string_view keyPath, std::string_view name) const
{
    const Section *section = Find(keyPath);
    if (!section)
        return std::nullopt;
    // Searched from the end, so the last of several lines for one name counts. Data of "-" marks a
    // deleted value, which reads as absent.
    for (auto entry = section->entries.rbegin(); entry != section->entries.rend(); ++entry) {
        if (entry->name && SameName(*entry->name, name))
            return entry->data == "-" ? std::nullopt : std::optional<RegData>(Decode(entry->data));
    }
    return std::nullopt;
}

RegFile::Section &RegFile::Make(std::string_view path)
{
    if (Section *existing = Find(path))
        return *existing;
    // Each parent comes before its child: for A\B\C the prefixes are A, A\B and then A\B\C, where
    // find returns npos and substr takes the whole path.
    for (std::size_t separator = path.find('\\');; separator = path.find('\\', separator + 1)) {
        std::string_view prefix = path.substr(0, separator);
        if (!Find(prefix)) {
            if (!sections_.empty()) {
                auto &last = sections_.back().entries;
                // A blank line is put between sections unless the last one already ends with one.
                if (last.empty() || last.back().name || !Blank(last.back().text))
                    last.push_back({newline_, std::nullopt, {}});
            } else if (!preamble_.ends_with(newline_ + newline_)) {
                preamble_ += newline_;
            }
            sections_.push_back(
                {std::string(prefix), "[" + std::string(prefix) + "]" + newline_, {}});
        }
        if (separator == std::string_view::npos)
            break;
    }
    // Looked up afresh, since the sections may have been added to since the first search.
    return *Find(path);
}

void RegFile::SetDword(std::string_view keyPath, std::string_view name, std::uint32_t value)
{
    char data[16];
    // Always 14 characters and the terminator, so it fits: 255 gives dword:000000ff.
    std::snprintf(data, sizeof data, "dword:%08x", value);
    std::string line = (name.empty() ? std::string("@") : Quoted(name)) + "=" + data + newline_;

    Section &section = Make(keyPath);
    // From the end, as in Value, so the line replaced is the one that Value reads. The whole entry
    // goes, with any continuation lines in its text.
    for (auto entry = section.entries.rbegin(); entry != section.entries.rend(); ++entry) {
        if (entry->name && SameName(*entry->name, name)) {
            *entry = {line, std::string(name), data};
            return;
        }
    }
    // New values go after the last value, before the blank lines that end the section.
    auto place = section.entries.end();
    // Steps back over blank lines only; a comment at the end stays above the new value.
    while (place != section.entries.begin() && !std::prev(place)->name &&
           Blank(std::prev(place)->text))
        --place;
    section.entries.insert(place, {line, std::string(name), data});
}
