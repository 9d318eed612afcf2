// One conversion as the program runs it, ended from outside by the test.
// Usage: optimize_once CONVERTER-FOLDER SOURCE OUTPUT

#include <cstdio>

#include "core/image/Conversion.h"
#include "core/platform/termination.h"

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    CleanUpOnTermination();
    return ConvertImage(argv[2], argv[3], ConversionOptions{}, argv[1]).Optimized() ? 0 : 1;
}
