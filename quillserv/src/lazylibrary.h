// Functions of the login library, the voice recorder and the media converter, loaded when first
// needed. Linked to this library, their C++ code would bind to this library's copies of shared
// inline data in unoptimised builds and keep it loaded for good, so it could never be unloaded.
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
inline constexpr char kConverterLibrary[] = "libquillconv.so";

}  // namespace quillserv
