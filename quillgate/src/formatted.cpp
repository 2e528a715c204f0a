/*
 * vsnprintf bounds and terminates the text, so longer output is cut, not overrun.
 */
#include "formatted.h"

#include <cstdarg>
#include <cstdio>

std::string Formatted(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}
