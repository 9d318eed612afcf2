#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The running executable, and its folder with a trailing separator.
std::string ExecutablePath();
std::string ExecutableFolder();

// The user's folder for files of a running program: the runtime folder, else the
// temporary folder.
std::string RuntimeFolder();

// A new folder only we can use, inside parent, named prefix and six random
// characters, and marked as a run's. It is held for as long as the object lives, so that
// another run can tell it from one left by a run that died; it goes with whatever it
// holds when the object goes.
class PrivateFolder {
public:
    // Made() is false when the folder could not be made.
    PrivateFolder(const std::string &parent, const std::string &prefix);
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;
    ~PrivateFolder();

    bool Made() const { return !path_.empty(); }
    const std::string &Path() const { return path_; }
    // Why it could not be made ("Permission denied").
    const std::string &Error() const { return error_; }

private:
    struct Hold;
    std::string path_;
    std::string error_;
    std::unique_ptr<Hold> hold_;
};

// A file held open for reading while a run uses it, opened without waiting (a FIFO in a
// file's place never hangs the run). Readers started later, other programs too, open
// this very file through StablePath(), whatever becomes of its name meanwhile.
class HeldFile {
public:
    explicit HeldFile(const std::string &path);
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    ~HeldFile();

    // False when it could not be opened or is not a regular file; Error() says why.
    bool Held() const { return fd_ >= 0; }
    bool Missing() const { return missing_; }
    const std::string &Error() const { return error_; }
    // A path that opens the held file; the name itself where the system has none.
    const std::string &StablePath() const { return stablePath_; }

private:
    int fd_ = -1;
    bool missing_ = false;
    std::string error_;
    std::string stablePath_;
};

// Moves a whole file into place under the first of names that nothing holds yet, never
// replacing a file that is there. The name taken, or empty with the error: EEXIST when
// every name was taken.
struct PlacedFile {
    std::string name;
    int error = 0;
};
PlacedFile PlaceFileWithoutReplacing(const std::string &from,
                                     const std::vector<std::string> &names);

// Removes the folders of that prefix in parent that runs made and no living run holds,
// and only while they hold nothing else.
void RemoveAbandonedFolders(const std::string &parent, const std::string &prefix);

// Writes a new file whole and pushes it to the disk, so that it can take another file's
// place. Empty on success, else what went wrong ("No space left on device"); a file
// that could not be written whole is removed.
std::string WriteNewFile(const std::string &path, std::string_view data);

// A short note kept with a file, where its file system keeps such notes (a user's
// extended attribute): false, or nothing, where it does not. Copies of the file made
// without care lose it.
bool SetFileNote(const std::string &path, const std::string &name, const std::string &value);
std::optional<std::string> FileNote(const std::string &path, const std::string &name);

// Whether standard error goes to a terminal, where a line can be drawn over.
bool StandardErrorIsTerminal();
