// A line stream over memory, standing in for the designer's program-file stream.
#pragma once

#include <quillcore/linestream.h>

#include <string>
#include <vector>

class MemoryLineStream : public qpfLineStream {
public:
    bool WriteLine(const char* text) override {
        lines.emplace_back(text);
        return true;
    }
    bool ReadLine(std::string& line) override {
        if (pos >= lines.size()) {
            line.clear();
            return false;
        }
        line = lines[pos++];
        return true;
    }
    std::vector<std::string> lines;
    size_t pos = 0;
};
