// The program's file version, kept in the executable itself where the update check
// and any other reader of the file find it.

#include "core/platform/fileversion.h"

namespace {

struct VersionNote {
    std::uint32_t nameSize = sizeof kVersionNoteName;
    std::uint32_t descriptorSize = 8;
    std::uint32_t type = kVersionNoteType;
    char name[sizeof kVersionNoteName] = {'B', 'r', 'e', 'v', 'a', 'n', 'd', '\0'};
    std::uint16_t parts[4] = {BREVAND_VERSION_MAJOR, BREVAND_VERSION_MINOR, BREVAND_VERSION_PATCH,
                              BREVAND_VERSION_TWEAK};
};

[[gnu::used, gnu::section(".note.brevand.version"),
  gnu::aligned(4)]] const VersionNote kVersionNote;

} // namespace
