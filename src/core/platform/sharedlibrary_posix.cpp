/*
 * Opens a library with dlopen and looks up functions in it; after a failed open the handle is
 * null, and so is what Symbol gives.
 */
#include "core/platform/sharedlibrary.h"

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const std::string &name)
    : handle_(::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))
{
}

void *SharedLibrary::Symbol(const char *name) const
{
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}
