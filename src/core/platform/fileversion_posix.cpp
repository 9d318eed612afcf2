/*
 * Looks for the version note in a 64-bit ELF file by walking the section headers and, inside note
 * sections, the chain of notes. ReadFileVersion checks the ELF header first, because the table
 * position and entry count it relies on come from there. It then copies one note section at a time
 * into memory for FromNotes to search, and the first match ends the work. A file that does not fit
 * gives no version rather than an error.
 */
#include "core/platform/fileversion.h"

#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/platform/filedescriptor_posix.h"

namespace {

// Reads pieces of a file at given places.
class File {
public:
    explicit File(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    // A short read counts as a failure, so a true result means the whole buffer was filled.
    bool Read(void *buffer, std::size_t size, std::uint64_t offset) const
    {
        return fd_.Valid() && ::pread(fd_.Get(), buffer, size, static_cast<off_t>(offset)) ==
                                  static_cast<ssize_t>(size);
    }

private:
    FileDescriptor fd_;
};

std::size_t Aligned4(std::size_t size)
{
    // Note names and descriptors are padded to 4 bytes: 5 becomes 8, and 8 stays 8.
    return (size + 3) & ~std::size_t(3);
}

// Looks through one note section for ours.
std::optional<std::array<std::uint16_t, 4>> FromNotes(const std::vector<unsigned char> &notes)
{
    std::size_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
        Elf64_Nhdr header;
        std::memcpy(&header, notes.data() + at, sizeof header);
        std::size_t name = at + sizeof header;
        std::size_t descriptor = name + Aligned4(header.n_namesz);
        std::size_t next = descriptor + Aligned4(header.n_descsz);
        // Must come before the name and descriptor are touched: it keeps the compare and the copy
        // below inside the buffer.
        if (next > notes.size() || next <= at)
            return std::nullopt;
        if (header.n_type == kVersionNoteType && header.n_namesz == sizeof kVersionNoteName &&
            std::memcmp(notes.data() + name, kVersionNoteName, sizeof kVersionNoteName) == 0 &&
            header.n_descsz == 8) {
            std::array<std::uint16_t, 4> parts;
            std::memcpy(parts.data(), notes.data() + descriptor, 8);
            return parts;
        }
        at = next;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::array<std::uint16_t, 4>> ReadFileVersion(const std::string &path)
{
    File file(path);
    Elf64_Ehdr elf;
    if (!file.Read(&elf, sizeof elf, 0) || std::memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0 ||
        elf.e_ident[EI_CLASS] != ELFCLASS64 || elf.e_shentsize != sizeof(Elf64_Shdr) ||
        elf.e_shnum > 4096)
        return std::nullopt;
    for (unsigned i = 0; i < elf.e_shnum; ++i) {
        Elf64_Shdr section;
        if (!file.Read(&section, sizeof section, elf.e_shoff + std::uint64_t(i) * sizeof section))
            return std::nullopt;
        // The size comes from the file, so it is limited to 1 MiB before a buffer is made for it.
        if (section.sh_type != SHT_NOTE || section.sh_size > (1u << 20))
            continue;
        std::vector<unsigned char> notes(section.sh_size);
        // An unreadable note section is passed over, while an unreadable section header above ends
        // the search.
        if (!file.Read(notes.data(), notes.size(), section.sh_offset))
            continue;
        if (auto version = FromNotes(notes))
            return version;
    }
    return std::nullopt;
}
