// Functions of the login library and the voice recorder, loaded when first needed. Both bring
// the window layer with them: linked to this library they would bind to its copies of the
// layer's shared inline data and keep it loaded for good, so it could never be unloaded.
#pragma once

namespace quillserv {

// The function `name` of the shared library `library` (loaded once, kept); null, and a log
// entry, when either is missing.
void* LazyFunction(const char* library, const char* name);

template <typename Function>
Function* Lazy(const char* library, const char* name) {
    return reinterpret_cast<Function*>(LazyFunction(library, name));
}

inline constexpr char kLoginLibrary[] = "libquillgate.so";
inline constexpr char kRecorderLibrary[] = "libquillsound.so";

}  // namespace quillserv
