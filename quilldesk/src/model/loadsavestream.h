// The line stream through which program files are read and written, one line at a time.
// Lines are written with CR LF; lines read may end with CR LF or LF alone.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <quillcore/linestream.h>

// Lines made in place: room is asked for before a line is put, so its characters go in with
// no check each; the room grows as needed and is never filled in advance.
class LineBuffer {
public:
    // Room for `n` characters after what the buffer holds.
    char* Room(std::size_t n)
    {
        if (size_ - used_ < n)
            Grow(used_ + n);
        return data_.get() + used_;
    }
    // Room for `n` characters in all, without growing later.
    void Reserve(std::size_t n)
    {
        if (size_ < n)
            Grow(n);
    }
    // Puts CR LF at `end`, within the last room given, and takes the line up to there.
    void EndLine(char* end)
    {
        end[0] = '\r';
        end[1] = '\n';
        used_ = std::size_t(end + 2 - data_.get());
    }
    std::string_view View() const { return {data_.get(), used_}; }
    std::size_t Free() const { return size_ - used_; }
    void Clear() { used_ = 0; }
    void Release()
    {
        data_.reset();
        size_ = used_ = 0;
    }

private:
    struct FreeMemory {
        void operator()(char* p) const { std::free(p); }
    };
    void Grow(std::size_t least);

    // Grown in place where it can be (a large buffer's pages are moved, not copied).
    std::unique_ptr<char, FreeMemory> data_;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
};

class LoadSaveStream : public qpfLineStream {
public:
    enum Mode { Read = 1, Write = 2 };

    LoadSaveStream() = default;
    ~LoadSaveStream() override { Close(); }
    LoadSaveStream(const LoadSaveStream&) = delete;
    LoadSaveStream& operator=(const LoadSaveStream&) = delete;

    // Opens the file itself (write mode creates or truncates it).
    bool Open(Mode mode, const char* path);
    // Works on a file someone else opened and closes; the stream never closes it.
    bool Attach(Mode mode, std::FILE* file);
    // Flushes what was written and lets go of the file; false when a write or the flush failed.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }

    // The line without its line end; false at the end of the file (line empty).
    bool ReadLine(std::string& line) override;
    // Writes the text and CR LF; false when writing failed (and every later write fails too).
    bool WriteText(std::string_view text);
    // A line made in place: room for `most` characters in the stream's buffer, or null when
    // nothing can be written; EndLine takes the line up to `end` and puts its CR LF.
    char* BeginLine(std::size_t most);
    void EndLine(char* end);
    // Writes lines made elsewhere, each with its CR LF; false when writing failed.
    bool WriteLines(std::string_view lines);
    bool WriteLine(const char* text) override { return WriteText(text ? text : ""); }

    // True once a read found no further line.
    bool AtEnd() const { return atEnd_; }
    bool Failed() const { return failed_; }
    std::FILE* File() const { return file_; }

private:
    bool Refill();
    // Hands the lines made so far to the file; false when that failed.
    bool FlushLines();

    std::FILE* file_ = nullptr;
    // Reading goes through a buffer of its own; the file stands where the stream's reading
    // stands again once the stream lets go of it.
    std::string buffer_;
    std::size_t pos_ = 0;
    // Lines written wait in a buffer of their own and go to the file in large pieces.
    LineBuffer out_;
    bool owned_ = false;
    Mode mode_ = Read;
    bool atEnd_ = false;
    bool failed_ = false;
};

// The one shared stream of the run. OpenLoadSaveStream opens it on a path (mode 1 read,
// 2 write) and returns it, or null when the file cannot be opened.
LoadSaveStream* OpenLoadSaveStream(int mode, const char* path);
// The same over a file that is already open (the program file's FileBuffer).
LoadSaveStream* AttachLoadSaveStream(int mode, std::FILE* file);
// Closes it; false when a write or the final flush failed.
bool CloseLoadSaveStream(LoadSaveStream* stream);
LoadSaveStream& SharedLoadSaveStream();
// Write and read through the shared stream (see LoadSaveStream::WriteLine and ReadLine).
int WriteLoadSaveLine(std::string_view text);
int ReadLoadSaveLine(std::string& text);
