// Where a token came from, and the error that stops a compile with that place.
#pragma once

#include <stdexcept>
#include <string>

namespace quillrc {

struct Location {
    std::string file;
    int line = 0;
};

// Its what() reads "file:line: error: message", the form build logs and editors know.
class CompileError : public std::runtime_error {
public:
    CompileError(const Location& where, const std::string& message)
        : std::runtime_error(where.file + ":" + std::to_string(where.line) + ": error: " + message),
          where_(where), message_(message) {}
    const Location& where() const { return where_; }
    const std::string& message() const { return message_; }

private:
    Location where_;
    std::string message_;
};

}  // namespace quillrc
