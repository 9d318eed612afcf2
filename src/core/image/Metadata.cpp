/*
 * Passes each reading on to a module loaded at run time, and reports the source as damaged with
 * orientation 0 when no reader entry is found.
 */
#include "core/image/Metadata.h"

#include "core/platform/files.h"
#include "core/platform/sharedlibrary.h"

namespace {

using Reader = void (*)(const std::string &, SourceDetails &);

// Loaded once, at the first source whose details are needed.
Reader LoadReader()
{
    static const SharedLibrary module(ExecutableFolder() + "library/" + kDetailsReaderModule);
    // A failed lookup is kept too, so later calls do not try again.
    static const auto reader = reinterpret_cast<Reader>(module.Symbol(kDetailsReaderEntry));
    return reader;
}

} // namespace

SourceDetails ReadSourceDetails(const std::string &source)
{
    SourceDetails read;
    if (const Reader reader = LoadReader()) {
        reader(source, read);
        return read;
    }
    read.damaged = true;
    read.orientation = 0;
    read.problem = std::string("the details reader ") + kDetailsReaderModule + " is missing";
    return read;
}
