#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The note the build puts into the program's executable: its file version as four
// 16-bit parts, most significant first.
inline constexpr char kVersionNoteName[] = "Brevand";
inline constexpr std::uint32_t kVersionNoteType = 1;

// The file version stored in an executable; nothing for a file without one, or one
// that cannot be read.
std::optional<std::array<std::uint16_t, 4>> ReadFileVersion(const std::string &path);
