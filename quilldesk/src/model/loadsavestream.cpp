/*
 * Reads and writes text files line by line through one shared stream, so opening or attaching a
 * file closes the one before. Written lines gather in a buffer: BeginLine hands out room, the
 * caller fills it, EndLine completes the line, and the buffer goes to the file when it is full or
 * on Close. Reading takes whole lines from a buffer that Refill tops up. A write error sticks
 * until the next file is attached, so the result of Close covers the whole output.
 */
#include "model/loadsavestream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Lines go to the file in pieces of this size.
constexpr std::size_t kWriteChunk = std::size_t(1) << 18;

} // namespace

bool LoadSaveStream::Open(Mode mode, const char* path)
{
    Close();
    // Binary mode keeps the library from translating line ends; this class handles CR LF itself.
    std::FILE* f = std::fopen(path, mode == Write ? "wb" : "rb");
    if (!f)
        return false;
    Attach(mode, f);
    // Set after Attach, which marks the file as the caller's; only an owned file is closed by
    // Close.
    owned_ = true;
    return true;
}

bool LoadSaveStream::Attach(Mode mode, std::FILE* file)
{
    Close();
    if (!file)
        return false;
    file_ = file;
    buffer_.clear();
    pos_ = 0;
    out_.Clear();
    owned_ = false;
    mode_ = mode;
    atEnd_ = false;
    failed_ = false;
    return true;
}

// With no file open it repeats the last outcome, so closing twice is harmless.
bool LoadSaveStream::Close()
{
    if (!file_)
        return !failed_;
    if (mode_ == Write && (!FlushLines() || std::fflush(file_) != 0))
        failed_ = true;
    // Gives back what was read ahead, so the owner of an attached file continues right after the
    // last line taken. With 100 bytes buffered and 40 used it seeks back 60.
    if (mode_ == Read && pos_ < buffer_.size())
        std::fseek(file_, -long(buffer_.size() - pos_), SEEK_CUR);
    buffer_.clear();
    pos_ = 0;
    if (owned_ && std::fclose(file_) != 0 && mode_ == Write)
        failed_ = true;
    file_ = nullptr;
    owned_ = false;
    return !failed_;
}

// Drops the used part, moves the unread tail to the front and appends up to 64 KB; false means
// nothing more came.
bool LoadSaveStream::Refill()
{
    constexpr std::size_t kChunk = 1 << 16;
    buffer_.erase(0, pos_);
    pos_ = 0;
    const std::size_t kept = buffer_.size();
    buffer_.resize(kept + kChunk);
    const std::size_t n = std::fread(buffer_.data() + kept, 1, kChunk, file_);
    buffer_.resize(kept + n);
    return n > 0;
}

bool LoadSaveStream::ReadLine(std::string& line)
{
    line.clear();
    if (!file_ || atEnd_) {
        atEnd_ = true;
        return false;
    }
    if (mode_ != Read)
        return false;
    // Whole lines out of the buffer; a line longer than the buffer grows it.
    std::size_t scanned = pos_;
    for (;;) {
        const char* start = buffer_.data() + scanned;
        const void* nl = std::memchr(start, '\n', buffer_.size() - scanned);
        if (nl) {
            const std::size_t end = std::size_t(static_cast<const char*>(nl) - buffer_.data());
            line.assign(buffer_, pos_, end - pos_);
            pos_ = end + 1;
            break;
        }
        // Refill moves the tail to position 0, so the search resumes at the tail's length: with
        // pos_ 10 and 50 bytes buffered, at 40.
        scanned = buffer_.size() - pos_;
        if (!Refill()) {
            // The last line may lack its line end.
            if (pos_ == buffer_.size()) {
                atEnd_ = true;
                return false;
            }
            line.assign(buffer_, pos_, std::string::npos);
            pos_ = buffer_.size();
            break;
        }
    }
    // Files with CR LF and with plain LF thus read alike.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

void LineBuffer::Grow(std::size_t least)
{
    const std::size_t size = std::max(least, size_ * 2);
    char* grown = static_cast<char*>(std::realloc(data_.get(), size));
    if (!grown)
        throw std::bad_alloc();
    // Released only after success, because a failed realloc leaves the old block in place and
    // data_ must still free it.
    data_.release();
    data_.reset(grown);
    size_ = size;
}

bool LoadSaveStream::FlushLines()
{
    if (failed_)
        return false;
    // One stream, one thread: the unlocked call spares the file's lock.
    const std::string_view lines = out_.View();
    if (!lines.empty() && fwrite_unlocked(lines.data(), 1, lines.size(), file_) != lines.size())
        failed_ = true;
    out_.Clear();
    return !failed_;
}

// most is an upper limit for the line's bytes. The room is valid only until the next call that
// writes, and EndLine must be given the end of what was filled in.
char* LoadSaveStream::BeginLine(std::size_t most)
{
    if (!file_ || failed_ || mode_ != Write)
        return nullptr;
    const std::size_t need = most + 2; // and the CR LF
    if (out_.Free() < need) {
        if (!FlushLines())
            return nullptr;
        out_.Reserve(std::max(need, kWriteChunk));
    }
    return out_.Room(need);
}

void LoadSaveStream::EndLine(char* end) { out_.EndLine(end); }

// Earlier lines are flushed first to keep the order. The text goes out as it is, so it must bring
// its own line ends.
bool LoadSaveStream::WriteLines(std::string_view lines)
{
    if (!file_ || mode_ != Write || !FlushLines())
        return false;
    if (fwrite_unlocked(lines.data(), 1, lines.size(), file_) != lines.size())
        failed_ = true;
    return !failed_;
}

bool LoadSaveStream::WriteText(std::string_view text)
{
    char* line = BeginLine(text.size());
    if (!line)
        return false;
    std::memcpy(line, text.data(), text.size());
    EndLine(line + text.size());
    return true;
}

LoadSaveStream& SharedLoadSaveStream()
{
    static LoadSaveStream stream;
    return stream;
}

// Any mode other than Write opens for reading. The result points to the shared stream and must not
// be deleted.
LoadSaveStream* OpenLoadSaveStream(int mode, const char* path)
{
    LoadSaveStream& s = SharedLoadSaveStream();
    return s.Open(mode == LoadSaveStream::Write ? LoadSaveStream::Write : LoadSaveStream::Read, path) ? &s : nullptr;
}

LoadSaveStream* AttachLoadSaveStream(int mode, std::FILE* file)
{
    LoadSaveStream& s = SharedLoadSaveStream();
    return s.Attach(mode == LoadSaveStream::Write ? LoadSaveStream::Write : LoadSaveStream::Read, file) ? &s : nullptr;
}

bool CloseLoadSaveStream(LoadSaveStream* stream) { return stream ? stream->Close() : true; }

int WriteLoadSaveLine(std::string_view text) { return SharedLoadSaveStream().WriteText(text); }

int ReadLoadSaveLine(std::string& text) { return SharedLoadSaveStream().ReadLine(text); }
