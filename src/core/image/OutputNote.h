#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The note a batch's output keeps, where the file system keeps such notes: the source it
// was made from (its file name, size and modification time) and what the output holds
// (its size and checksum). A later batch over the output's own folder knows its own
// outputs by it; a copy of one beside another source of that name, or an output edited
// since, is the user's photo.

// A file's size and modification time.
struct FileStamp {
    std::uintmax_t bytes = 0;
    long long time = 0;
    bool operator==(const FileStamp &) const = default;
};
std::optional<FileStamp> StampOf(const std::string &path);

// Notes on output, written just now, that it was made from source as stamp found it
// before the conversion.
void NoteOutput(const std::string &output, const std::string &source, const FileStamp &stamp);

bool HasOutputNote(const std::string &file);

// Whether file is what a batch wrote for source, unchanged since, with source as it was
// then. A note of another form cannot tell, and counts as not.
bool IsOutputOf(const std::string &file, const std::string &source);
