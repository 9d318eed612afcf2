// Writes one setting over and over, as a second running copy of the program would.
// Usage: registry_writer NAME COUNT

#include <cstdio>
#include <cstdlib>

#include "core/app/uRegistryFunctions.h"

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    int count = std::atoi(argv[2]);
    try {
        for (int i = 0; i < count; ++i)
            RegWriteBool(HKEY_LOCAL_MACHINE, "\\Software\\TamarelLabs\\Brevand\\", argv[1],
                         i % 2 == 0);
    } catch (const ERegistryException &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
