// libtiff over the converter's byte sources (reading) and over memory (writing), so pages are
// coded and decoded without temporary files.
#pragma once

#include "byte_source.h"
#include "quillconv/blocks.h"

#include <tiffio.h>

#include <cstdint>

namespace quillconv {

// Reads a TIFF from the source, which must outlive the handle; null when libtiff refuses it.
TIFF* OpenTiffReader(ByteSource& source);
// Writes a TIFF into the bytes, which must outlive the handle (complete after TIFFClose). The
// bytes never grow beyond the limit: a write past it fails and sets *overflow when given.
TIFF* OpenTiffWriter(Bytes& bytes, std::size_t limit = SIZE_MAX, bool* overflow = nullptr);
// Makes room for `needed` bytes, growing as a vector does but never reserving beyond the limit.
void GrowWithin(Bytes& bytes, std::size_t needed, std::size_t limit);
// libtiff's warnings and errors go nowhere: every failure is reported by its result.
void SilenceTiffMessages();

}  // namespace quillconv
