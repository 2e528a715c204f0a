// The line stream through which the engine writes and reads its part of a text program
// file. The designer owns the stream (it is open on the program file while the file is
// loaded or saved) and hands it to qpfWriteProgram and qpfReadProgram; the engine writes
// and reads whole lines only and stops right after its own last line, so the caller's next
// read is the first line of its own part.
#pragma once

#include <string>

class qpfLineStream {
public:
    virtual ~qpfLineStream() = default;

    // Writes one line; the stream adds the line end. False when the write failed.
    virtual bool WriteLine(const char* text) = 0;

    // Reads the next line without its line end. False at the end of the file (the line is
    // then empty) or when reading failed.
    virtual bool ReadLine(std::string& line) = 0;
};
