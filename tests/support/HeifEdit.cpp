/*
 * Adds properties to the primary picture of a HEIF file held in memory. WithHeifProperties finds
 * the meta box and rebuilds it: NewIprp appends the new boxes to the property list and links them
 * to the picture, then MoveLocations shifts the stored file offsets by the bytes gained. Children
 * splits contents into boxes, and Number and PutNumber read and write the big-endian fields.
 * Positions inside a box count its header, 8 bytes of size and type.
 */
#include "HeifEdit.h"

#include <stdexcept>
#include <string_view>

namespace {

std::uint64_t Number(std::string_view bytes, std::size_t at, std::size_t count)
{
    if (at + count > bytes.size())
        throw std::runtime_error("a HEIF box ends early");
    std::uint64_t value = 0;
    // The cast keeps a byte above 127 from being sign-extended and setting all the higher bits.
    // Bytes 01 02 give 1 << 8 | 2 = 258.
    for (std::size_t i = 0; i < count; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The reverse of Number: 258 in two bytes becomes 01 02, and bits beyond count bytes are dropped.
// The string must already reach at + count; MoveLocations reads the same field with Number first,
// which throws if it does not.
void PutNumber(std::string &bytes, std::size_t at, std::size_t count, std::uint64_t value)
{
    for (std::size_t i = 0; i < count; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * (count - 1 - i)));
}

std::string Bytes(std::uint64_t value, std::size_t count)
{
    std::string bytes(count, '\0');
    PutNumber(bytes, 0, count, value);
    return bytes;
}

struct Child {
    std::string type;
    std::size_t at = 0; // where the box begins in its parent's contents
    // Counts the 8 bytes of size and type as well as the payload.
    std::size_t size = 0;
};

// The boxes of a box's contents (32-bit sizes only, as the converter writes them).
std::vector<Child> Children(std::string_view contents)
{
    std::vector<Child> children;
    for (std::size_t at = 0; at + 8 <= contents.size();) {
        const auto size = static_cast<std::size_t>(Number(contents, at, 4));
        // Sizes 0 and 1 have special meanings in the format, "to the end" and "64-bit size
        // follows", and are refused here. A size of at least 8 also keeps the loop moving forward.
        if (size < 8 || at + size > contents.size())
            throw std::runtime_error("a HEIF box of a size not handled here");
        children.push_back({std::string(contents.substr(at + 4, 4)), at, size});
        at += size;
    }
    return children;
}

// The item properties with the boxes added and given to the primary picture.
std::string NewIprp(std::string_view iprp, std::uint64_t primary,
                    const std::vector<std::string> &boxes)
{
    std::string contents;
    std::size_t first = 0; // the index of the first box added
    for (const Child &child : Children(iprp.substr(8))) {
        const std::string_view box = iprp.substr(8 + child.at, child.size);
        if (child.type == "ipco") {
            std::string properties(box.substr(8));
            // Property indexes count from 1, so after five existing properties the first new one
            // is 6. New boxes go at the end to leave the existing indexes valid. The ipma branch
            // uses this value, so ipco has to come before ipma.
            first = Children(properties).size() + 1;
            for (const std::string &added : boxes)
                properties += added;
            contents += HeifBox("ipco", properties);
        } else if (child.type == "ipma") {
            const auto version = Number(box, 8, 1);
            // The lowest flag bit says that property indexes take two bytes instead of one.
            const bool wide = (Number(box, 9, 3) & 1) != 0;
            const std::size_t idBytes = version < 1 ? 2 : 4, indexBytes = wide ? 2 : 1;
            // Version, flags and the number of entries stay as they are, because no entry is
            // added, only indexes within one.
            std::string body(box.substr(8, 8));
            std::size_t at = 16;
            for (std::uint64_t entries = Number(box, 12, 4); entries > 0; --entries) {
                const std::uint64_t id = Number(box, at, idBytes);
                std::uint64_t count = Number(box, at + idBytes, 1);
                std::string indexes(box.substr(at + idBytes + 1, count * indexBytes));
                // Steps over the entry with its old count, so this must come before count grows
                // below.
                at += idBytes + 1 + count * indexBytes;
                if (id == primary) {
                    // The top bit marks a property as essential, and the rest is its index:
                    // property 6 is stored as 0x86, or as 0x8006 when wide. A narrow index has
                    // seven bits, so it reaches 127.
                    for (std::size_t i = 0; i < boxes.size(); ++i)
                        indexes += Bytes((wide ? 0x8000 : 0x80) | (first + i), indexBytes);
                    count += boxes.size();
                }
                body += Bytes(id, idBytes) + Bytes(count, 1) + indexes;
            }
            contents += HeifBox("ipma", body);
        } else {
            contents += box;
        }
    }
    return HeifBox("iprp", contents);
}

// Moves the file offsets of the items stored outside the meta box by growth.
void MoveLocations(std::string &iloc, std::uint64_t growth)
{
    const auto version = Number(iloc, 8, 1);
    // Each half of these two bytes is a field width in bytes: 0x44 means 4-byte offsets and 4-byte
    // lengths.
    const std::size_t offsetBytes = Number(iloc, 12, 1) >> 4,
                      lengthBytes = Number(iloc, 12, 1) & 15;
    const std::size_t baseBytes = Number(iloc, 13, 1) >> 4;
    const std::size_t indexBytes = version == 1 || version == 2 ? Number(iloc, 13, 1) & 15 : 0;
    std::size_t at = 14;
    const std::size_t countBytes = version < 2 ? 2 : 4;
    std::uint64_t items = Number(iloc, at, countBytes);
    at += countBytes;
    for (; items > 0; --items) {
        at += version < 2 ? 2 : 4;
        // Method 0 is an offset into the file. Other methods count from elsewhere, such as a box
        // inside meta, and must not move. Version 0 has no method field and so counts as 0.
        std::uint64_t method = 0;
        if (version == 1 || version == 2) {
            method = Number(iloc, at, 2) & 15;
            at += 2;
        }
        at += 2; // data reference index
        const std::uint64_t base = baseBytes ? Number(iloc, at, baseBytes) : 0;
        // An item's extents are added to its base, so moving the base moves them all. The offsets
        // are moved below only when there is no base field, or the growth would count twice.
        if (method == 0 && baseBytes)
            PutNumber(iloc, at, baseBytes, base + growth);
        at += baseBytes;
        const std::uint64_t extents = Number(iloc, at, 2);
        at += 2;
        for (std::uint64_t extent = 0; extent < extents; ++extent) {
            at += indexBytes;
            if (method == 0 && !baseBytes && offsetBytes)
                PutNumber(iloc, at, offsetBytes, Number(iloc, at, offsetBytes) + growth);
            at += offsetBytes + lengthBytes;
        }
    }
}

} // namespace

std::string HeifBox(const std::string &type, const std::string &payload)
{
    return Bytes(8 + payload.size(), 4) + type + payload;
}

std::string HeifTurn(int quarterTurnsAnticlockwise)
{
    // Keeps the turn within 0 to 3: 5 becomes 1, and -1 becomes 3.
    return HeifBox("irot", std::string(1, static_cast<char>(quarterTurnsAnticlockwise & 3)));
}

std::string HeifMirror(bool leftToRight)
{
    return HeifBox("imir", std::string(1, leftToRight ? '\1' : '\0'));
}

std::string HeifColourProfile(const std::string &icc)
{
    return HeifBox("colr", "prof" + icc);
}

std::string WithHeifProperties(const std::string &heif, const std::vector<std::string> &boxes)
{
    for (const Child &top : Children(heif)) {
        if (top.type != "meta")
            continue;
        const std::string_view meta = std::string_view(heif).substr(top.at, top.size);
        // Skips the 8-byte header and the 4 bytes of version and flags that meta has before its
        // children.
        const std::string_view contents = meta.substr(12);
        std::uint64_t primary = 0;
        // A pass of its own, because NewIprp needs the primary picture's number whichever of pitm
        // and iprp comes first. The number takes two bytes in version 0 and four in later ones.
        for (const Child &child : Children(contents))
            if (child.type == "pitm")
                primary = Number(contents, child.at + 8, 1) == 0
                              ? Number(contents, child.at + 12, 2)
                              : Number(contents, child.at + 12, 4);
        std::string newContents;
        std::size_t ilocAt = std::string::npos;
        for (const Child &child : Children(contents)) {
            const std::string_view box = contents.substr(child.at, child.size);
            // Taken from the new contents, since an iprp placed earlier has already pushed iloc
            // along.
            if (child.type == "iloc")
                ilocAt = newContents.size();
            newContents += child.type == "iprp" ? NewIprp(box, primary, boxes) : std::string(box);
        }
        std::string newMeta = HeifBox("meta", std::string(meta.substr(8, 4)) + newContents);
        // One irot adds 9 bytes to ipco and a 1-byte index to a narrow ipma, so growth is 10.
        // MoveLocations overwrites numbers in place and keeps the length of iloc, so growth still
        // holds afterwards.
        const std::uint64_t growth = newMeta.size() - meta.size();
        if (ilocAt != std::string::npos) {
            std::string iloc = newMeta.substr(12 + ilocAt, Number(newMeta, 12 + ilocAt, 4));
            MoveLocations(iloc, growth);
            newMeta.replace(12 + ilocAt, iloc.size(), iloc);
        }
        return heif.substr(0, top.at) + newMeta + heif.substr(top.at + top.size);
    }
    throw std::runtime_error("no meta box");
}
