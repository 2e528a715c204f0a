/*
 * Resolves functions at run time through dlopen and dlsym; the library handle stays open, so
 * returned pointers remain valid.
 */
#include "lazylibrary.h"

#include "vzlog.h"

#include <dlfcn.h>

namespace quillserv {

void* LazyFunction(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    void* function = handle ? dlsym(handle, name) : nullptr;
    if (!function) LogMessage(kLogError, "%s of %s cannot be loaded.\n", name, library);
    return function;
}

}  // namespace quillserv
