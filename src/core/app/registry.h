#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/app/regfile.h"

// The registry's roots. Here each is one text file in the .reg format of the Windows
// registry editor, in the user's configuration folder.
enum class HKEY { HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER };
inline constexpr HKEY HKEY_LOCAL_MACHINE = HKEY::HKEY_LOCAL_MACHINE;
inline constexpr HKEY HKEY_CURRENT_USER = HKEY::HKEY_CURRENT_USER;

// What the registry raises; its message is shown to the user as it stands.
class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Access to one key of one root, in the manner of the framework's registry class.
// Every write reads the file afresh under a lock, changes one value and replaces the
// file whole, so a crash never leaves half a file and two programs writing different
// values keep both. Keys, values and lines it does not know stay as they were.
class TRegistry {
public:
    explicit TRegistry(HKEY root = HKEY_LOCAL_MACHINE);
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;
    ~TRegistry() { CloseKey(); }

    // False when the key does not exist or the store cannot be read or understood.
    bool OpenKeyReadOnly(const std::string &keyPath);
    // Opens the key for writing; the key and its parents are made by the first write.
    bool OpenKey(const std::string &keyPath, bool canCreate);
    void CloseKey();

    bool ValueExists(const std::string &name) const;
    // Raises "Invalid data type for '%s'" for a value that is not a number (REG_DWORD)
    // and "Failed to get data for '%s'" for one whose data does not fit four bytes.
    std::int32_t ReadInteger(const std::string &name) const;
    // Raises "Failed to set data for '%s'" when the store cannot be written.
    void WriteInteger(const std::string &name, std::int32_t value);

    // Where this root is kept.
    static std::string StorePath(HKEY root);

private:
    HKEY root_;
    std::optional<std::string> key_;
    // The root's file as it was when the key was opened for reading.
    std::optional<RegFile> read_;
    // The file a write replaces, found when the key was opened for writing.
    std::string target_;
    bool writable_ = false;
};
