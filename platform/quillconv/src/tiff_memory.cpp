/*
 * Lets libtiff work on a ByteSource or a growing vector through callbacks. Each handle owns a
 * heap-allocated Stream, which holds its position and exactly one of the two targets, and closing
 * the handle deletes it. The source or vector itself belongs to the caller.
 */
#include "tiff_memory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace quillconv {

namespace {

// One open handle's place in its bytes; freed by the close procedure.
struct Stream {
    ByteSource* source = nullptr;  // reading
    Bytes* bytes = nullptr;        // writing
    toff_t at = 0;
    std::size_t limit = SIZE_MAX;  // writing
    bool* overflow = nullptr;
    toff_t Size() const { return source ? source->Size() : bytes->size(); }
};

Stream* Of(thandle_t h) { return static_cast<Stream*>(h); }

tmsize_t ReadProc(thandle_t h, void* into, tmsize_t count) {
    Stream* s = Of(h);
    if (count <= 0) return 0;
    std::size_t got = 0;
    // A handle opened for writing can also be read, from the bytes written so far.
    if (s->source) {
        got = s->source->Read(s->at, into, static_cast<std::size_t>(count));
    } else if (s->at < s->bytes->size()) {
        got = std::min<std::size_t>(static_cast<std::size_t>(count), s->bytes->size() - s->at);
        std::memcpy(into, s->bytes->data() + s->at, got);
    }
    s->at += got;
    return static_cast<tmsize_t>(got);
}

tmsize_t WriteProc(thandle_t h, void* from, tmsize_t count) {
    Stream* s = Of(h);
    if (!s->bytes || count < 0) return -1;
    std::size_t end = s->at + static_cast<std::size_t>(count);
    // Tested before anything is stored, so a refused write leaves the bytes and the position as
    // they were.
    if (end > s->limit) {
        if (s->overflow) *s->overflow = true;
        return -1;
    }
    if (end > s->bytes->size()) {
        GrowWithin(*s->bytes, end, s->limit);
        // After a seek beyond the end, this also fills the gap with zeros.
        s->bytes->resize(end);
    }
    std::memcpy(s->bytes->data() + s->at, from, static_cast<std::size_t>(count));
    s->at = end;
    return count;
}

toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
    Stream* s = Of(h);
    toff_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->Size() : 0;
    // The position may pass the end; a read there gives 0 bytes, and only a write extends the
    // vector.
    s->at = base + offset;
    return s->at;
}

int CloseProc(thandle_t h) {
    delete Of(h);
    return 0;
}

toff_t SizeProc(thandle_t h) { return Of(h)->Size(); }

// Returning 0 tells libtiff that mapping is unavailable, so it goes through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

TIFF* Open(Stream* s, const char* mode) {
    SilenceTiffMessages();
    TIFF* tif = TIFFClientOpen("quillconv", mode, s, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                               UnmapProc);
    if (!tif) delete s;  // libtiff closes nothing it failed to open
    return tif;
}

}  // namespace

void SilenceTiffMessages() {
    static std::once_flag once;
    // The handlers are global to the process, so one installation covers every handle.
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

TIFF* OpenTiffReader(ByteSource& source) { return Open(new Stream{&source, nullptr, 0, SIZE_MAX, nullptr}, "rm"); }

TIFF* OpenTiffWriter(Bytes& bytes, std::size_t limit, bool* overflow) {
    bytes.clear();
    return Open(new Stream{nullptr, &bytes, 0, limit, overflow}, "wm");
}

void GrowWithin(Bytes& bytes, std::size_t needed, std::size_t limit) {
    if (needed <= bytes.capacity()) return;
    // Doubling keeps many small writes cheap. With capacity 4000, needed 4100 and limit 6000, it
    // reserves 6000 rather than 8000.
    bytes.reserve(std::max(needed, std::min(limit, 2 * bytes.capacity())));
}

}  // namespace quillconv
