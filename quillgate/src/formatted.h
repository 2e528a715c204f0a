// printf-style formatting into a text (at most 2047 characters), for messages and log lines.
// The result is a finished text: it is never used as a format again.
#pragma once

#include <string>

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
