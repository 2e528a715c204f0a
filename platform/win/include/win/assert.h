// Assertions of the window layer: misuse that no user input can reach stops the program
// with the expression, the file and the line, in release builds too.
#pragma once

namespace win {
[[noreturn]] void AssertFailed(const char* expression, const char* file, int line);
}

#define WIN_ASSERT(expr) ((expr) ? static_cast<void>(0) : ::win::AssertFailed("(" #expr ")", __FILE__, __LINE__))
