#pragma once

#include <map>
#include <mutex>
#include <string>

#include "core/Result.h"

// A library loaded while the program runs, for a part that most runs never need.
// Loaded once and kept until the process ends.
class SharedLibrary {
public:
    // The library of that name, or the loader's own reason why it cannot be loaded
    // ("… cannot open shared object file: No such file or directory", "… invalid ELF
    // header").
    static Result<SharedLibrary> Open(const std::string &name);

    // The address of a function of the library, or null.
    void *Symbol(const char *name) const;

    // Sets function to the library's function of that name; false where there is none.
    template <typename Function> bool Load(Function &function, const char *name) const
    {
        function = reinterpret_cast<Function>(Symbol(name));
        return function != nullptr;
    }

private:
    explicit SharedLibrary(void *handle) : handle_(handle) {}
    void *handle_ = nullptr;
};

// The calls a part takes from a library: loaded at the part's first use, once for each
// library, from whichever thread comes first, and kept until the process ends. bind takes
// them from the library, or says what it lacks; where the library cannot be loaded, the
// loader's reason is the result's.
template <typename Calls>
const Result<Calls> &LoadedCalls(const std::string &name,
                                 Result<Calls> (*bind)(const SharedLibrary &))
{
    static std::mutex mutex;
    static std::map<std::string, Result<Calls>> loaded; // its entries never move
    std::lock_guard lock(mutex);
    if (const auto found = loaded.find(name); found != loaded.end())
        return found->second;
    Result<SharedLibrary> library = SharedLibrary::Open(name);
    Result<Calls> calls = library ? bind(*library) : Result<Calls>(library.Why());
    return loaded.emplace(name, std::move(calls)).first->second;
}
