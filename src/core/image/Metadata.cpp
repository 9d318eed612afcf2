/*
 * Hands the reading of a source's metadata to a module loaded at run time, and reports a failed
 * load as damaged details, not as a separate error.
 */
#include "core/image/Metadata.h"

#include "core/platform/files.h"
#include "core/platform/sharedlibrary.h"

namespace {

// The entry is extern "C", so its symbol carries no parameter types: change this signature and the
// module's together.
struct DetailsReader {
    void (*read)(const std::string &, SourceDetails &) = nullptr;
};

Result<DetailsReader> Bind(const SharedLibrary &module)
{
    DetailsReader reader;
    if (!module.Load(reader.read, kDetailsReaderEntry))
        return Failed(std::string("it has no ") + kDetailsReaderEntry, Outcome::Missing);
    return reader;
}

} // namespace

std::string DetailsReaderPath()
{
    return ExecutableFolder() + "library/" + kDetailsReaderModule;
}

SourceDetails ReadSourceDetails(const std::string &source, const std::string &readerPath)
{
    SourceDetails read;
    // Loaded once, at the first source whose details are needed.
    const Result<DetailsReader> &reader = LoadedCalls(readerPath, Bind);
    if (reader) {
        reader->read(source, read);
        return read;
    }
    read.damaged = true;
    // CopyLosslessly refuses 0, whereas the default 1 would pass for upright.
    read.orientation = 0;
    read.problem = "the details reader cannot be loaded: " + reader.Reason();
    return read;
}
