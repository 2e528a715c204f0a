// Internal checks of the designer's own classes. A failed check names the expression,
// the source file and the line, then stops the program: these guard programming errors
// only, never input that a user or a file can supply.
#pragma once

[[noreturn]] void VZAssertFailed(const char* expression, const char* file, int line);

#define VZASSERT(expr) ((expr) ? static_cast<void>(0) : VZAssertFailed("(" #expr ")", __FILE__, __LINE__))
