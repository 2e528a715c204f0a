// The engine's part of a program file, as lines (docs/engine-program-part.md).
#pragma once

#include "engine.h"

#include <string>
#include <vector>

namespace quillcore {

// Receives a part's lines one at a time; false stops the writing.
struct LineSink {
    virtual ~LineSink() = default;
    virtual bool put(const std::string& line) = 0;
};

// Writes the part line by line; false when the sink refused a line.
bool writeProgramPart(const Program& program, LineSink& out);

// Reads lines one at a time; false at the end of the input.
struct LineSource {
    virtual ~LineSource() = default;
    virtual bool next(std::string& line) = 0;
};

// Reads a part into a new program (not registered); 0 or an error code, with a message.
int readProgramPart(LineSource& in, std::unique_ptr<Program>& out, std::string& message);

// Moves what was read into the program and registers its handles.
void adoptProgramContent(Program& target, Program& read);

}  // namespace quillcore
