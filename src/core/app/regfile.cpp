#include "core/app/regfile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <utility>

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// The older header, which people still write by hand.
constexpr std::string_view kOldHeader = "REGEDIT4";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool Space(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && Space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && Space(text.back()))
        text.remove_suffix(1);
    return text;
}

// A whole number of hex digits; nothing for anything else, or for one over the limit.
std::optional<std::uint64_t> HexNumber(std::string_view digits, std::uint64_t limit)
{
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c));
        }))
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size() || value > limit)
        return std::nullopt;
    return value;
}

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
            bytes.push_back(static_cast<std::uint8_t>(*HexNumber(digits, 0xFF)));
            digits.clear();
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        } else {
            return std::nullopt;
        }
    }
    if (!digits.empty()) {
        if (digits.size() != 2)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*HexNumber(digits, 0xFF)));
    }
    return bytes;
}

RegData Decode(std::string_view data)
{
    RegData result;
    if (data.starts_with("dword:")) {
        // Eight digits as written by the registry editor, fewer as written by hand.
        std::string_view digits = data.substr(6);
        if (auto value = digits.size() <= 8 ? HexNumber(digits, 0xFFFFFFFF) : std::nullopt) {
            result.type = REG_DWORD;
            for (int i = 0; i < 4; ++i)
                result.bytes.push_back(static_cast<std::uint8_t>(*value >> (8 * i)));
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
        if (close != std::string_view::npos) {
            // A type beyond 32 bits is no type the registry has.
            auto type = HexNumber(data.substr(4, close - 4), 0xFFFFFFFE);
            auto bytes = HexBytes(data.substr(close + 2));
            if (type && bytes) {
                result.type = static_cast<std::uint32_t>(*type);
                result.bytes = *bytes;
            }
        }
    }
    return result;
}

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

RegFile RegFile::Empty()
{
    RegFile file;
    file.preamble_ = std::string(kHeader) + "\n\n";
    return file;
}

std::optional<RegFile> RegFile::Parse(std::string_view input)
{
    RegFile file;
    if (input.starts_with(kByteOrderMark)) {
        file.byteOrderMark_ = true;
        input.remove_prefix(kByteOrderMark.size());
    }
    // A last line without its line end gets one, or a value added after it would join it.
    std::string text(input);
    if (!text.empty() && text.back() != '\n')
        text += text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    auto lines = Lines(text);
    std::size_t i = 0;
    while (i < lines.size() && Blank(lines[i]))
        file.preamble_ += lines[i++];
    if (i == lines.size())
        return std::nullopt;
    std::string_view header = Trimmed(WithoutLineEnd(lines[i]));
    if (header != kHeader && header != kOldHeader)
        return std::nullopt;
    if (lines[i].ends_with("\r\n"))
        file.newline_ = "\r\n";
    file.preamble_ += lines[i++];

    // Lines are read as a person means them: indented, with blanks around "=". A line
    // that still cannot be read is kept as it is, and means nothing.
    auto keep = [&file](std::string_view line) {
        if (file.sections_.empty())
            file.preamble_ += line;
        else
            file.sections_.back().entries.push_back({std::string(line), std::nullopt, {}});
    };
    for (; i < lines.size(); ++i) {
        std::string_view line = Trimmed(WithoutLineEnd(lines[i]));
        if (line.empty() || line.starts_with(";")) {
            keep(lines[i]);
            continue;
        }
        if (line.starts_with("[")) {
            if (line.ends_with("]") && line.size() >= 3)
                file.sections_.push_back({std::string(Trimmed(line.substr(1, line.size() - 2))),
                                          std::string(lines[i]),
                                          {}});
            else
                keep(lines[i]);
            continue;
        }
        std::string name;
        std::size_t after = line.starts_with("@") ? 1 : ReadQuoted(line, name);
        while (after < line.size() && Space(line[after]))
            ++after;
        if (file.sections_.empty() || after >= line.size() || line[after] != '=') {
            keep(lines[i]);
            continue;
        }
        Entry entry{std::string(lines[i]), name, std::string(Trimmed(line.substr(after + 1)))};
        // A value whose data goes on over several lines ends each of them with "\".
        while (!entry.data.empty() && entry.data.back() == '\\' && i + 1 < lines.size()) {
            entry.data.pop_back();
            entry.data += Trimmed(WithoutLineEnd(lines[++i]));
            entry.text += lines[i];
        }
        file.sections_.back().entries.push_back(std::move(entry));
    }
    return file;
}

std::string RegFile::Text() const
{
    std::string text = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
    text += preamble_;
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
    for (std::size_t separator = path.find('\\');; separator = path.find('\\', separator + 1)) {
        std::string_view prefix = path.substr(0, separator);
        if (!Find(prefix)) {
            if (!sections_.empty()) {
                auto &last = sections_.back().entries;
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
    return *Find(path);
}

void RegFile::SetDword(std::string_view keyPath, std::string_view name, std::uint32_t value)
{
    char data[16];
    std::snprintf(data, sizeof data, "dword:%08x", value);
    std::string line = (name.empty() ? std::string("@") : Quoted(name)) + "=" + data + newline_;

    Section &section = Make(keyPath);
    for (auto entry = section.entries.rbegin(); entry != section.entries.rend(); ++entry) {
        if (entry->name && SameName(*entry->name, name)) {
            *entry = {line, std::string(name), data};
            return;
        }
    }
    // New values go after the last value, before the blank lines that end the section.
    auto place = section.entries.end();
    while (place != section.entries.begin() && !std::prev(place)->name &&
           Blank(std::prev(place)->text))
        --place;
    section.entries.insert(place, {line, std::string(name), data});
}
