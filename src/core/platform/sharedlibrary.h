#pragma once

#include <string>

// A library loaded while the program runs, for a part that most runs never need.
// Loaded once and kept until the process ends.
class SharedLibrary {
public:
    // Nothing is loaded when the library cannot be found or loaded.
    explicit SharedLibrary(const std::string &name);
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    // The address of a function of the library, or null.
    void *Symbol(const char *name) const;

    // Sets function to the library's function of that name; false where there is none.
    template <typename Function> bool Load(Function &function, const char *name) const
    {
        function = reinterpret_cast<Function>(Symbol(name));
        return function != nullptr;
    }

private:
    void *handle_ = nullptr;
};
