#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
// A value whose data this file format cannot say.
inline constexpr std::uint32_t REG_UNREADABLE = 0xFFFFFFFF;

struct RegData {
    std::uint32_t type = REG_UNREADABLE;
    std::vector<std::uint8_t> bytes;
};

// The text of a .reg file ("Windows Registry Editor Version 5.00"): sections of keys
// holding typed values. What it does not change it gives back exactly as it read it.
// Key and value names compare without regard to case, as in the registry.
class RegFile {
public:
    static RegFile Empty();
    // Nothing when the text is not such a file.
    static std::optional<RegFile> Parse(std::string_view text);

    std::string Text() const;

    // Paths are full: "HKEY_LOCAL_MACHINE\Software\Maker".
    bool HasKey(std::string_view path) const;
    // Nothing when the key or the value does not exist.
    std::optional<RegData> Value(std::string_view keyPath, std::string_view name) const;
    // Makes the key and its missing parents as needed.
    void SetDword(std::string_view keyPath, std::string_view name, std::uint32_t value);

private:
    struct Entry {
        std::string text; // its lines, as read
        std::optional<std::string> name;
        std::string data; // for a value: the data, its continued lines joined
    };
    struct Section {
        std::string path;
        std::string header;
        std::vector<Entry> entries;
    };

    Section *Find(std::string_view path);
    const Section *Find(std::string_view path) const;
    Section &Make(std::string_view path);

    bool byteOrderMark_ = false;
    std::string preamble_;
    std::vector<Section> sections_;
    std::string newline_ = "\n";
};
