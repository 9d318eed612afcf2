/*
 * Loads shared libraries with dlopen and finds their functions with dlsym.
 */
#include "core/platform/sharedlibrary.h"

#include <dlfcn.h>

Result<SharedLibrary> SharedLibrary::Open(const std::string &name)
{
    // RTLD_NOW makes unresolved functions fail here, not at their first call.
    if (void *handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))
        return SharedLibrary(handle);
    const char *error = ::dlerror();
    return Failed(error ? error : name + " cannot be loaded", Outcome::Missing);
}

void *SharedLibrary::Symbol(const char *name) const
{
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}
