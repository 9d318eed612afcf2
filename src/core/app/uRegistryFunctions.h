#pragma once

#include <string>

#include "core/app/registry.h"

// Where the program keeps its settings, under HKEY_LOCAL_MACHINE.
inline const std::string SettingsKeyPath = "\\Software\\TamarelLabs\\Brevand\\";

// Each opens the key on its own and closes it on every path. Reads of a value that is
// there but not a number raise ERegistryException.
bool RegValueExists(HKEY root, const std::string &keyPath, const std::string &name);
bool RegReadBool(HKEY root, const std::string &keyPath, const std::string &name);
// Stores 1 or 0. Returns without writing when the store may not be written at all (its
// file or folder refuses this user), as the key then cannot be opened; raises
// ERegistryException when the store cannot be understood or replaced.
void RegWriteBool(HKEY root, const std::string &keyPath, const std::string &name, bool value);
