/*
 * Reads and writes single registry values through a fresh TRegistry in each call, so the calls
 * share no open key.
 */
#include "core/app/uRegistryFunctions.h"

bool RegValueExists(HKEY root, const std::string &keyPath, const std::string &name)
{
    TRegistry registry(root);
    return registry.OpenKeyReadOnly(keyPath) && registry.ValueExists(name);
}

bool RegReadBool(HKEY root, const std::string &keyPath, const std::string &name)
{
    TRegistry registry(root);
    // A missing key or value reads as false, like a stored 0; RegValueExists tells them apart.
    if (!registry.OpenKeyReadOnly(keyPath) || !registry.ValueExists(name))
        return false;
    return registry.ReadInteger(name) != 0;
}

void RegWriteBool(HKEY root, const std::string &keyPath, const std::string &name, bool value)
{
    TRegistry registry(root);
    if (!registry.OpenKey(keyPath, true))
        return;
    registry.WriteInteger(name, value ? 1 : 0);
}
