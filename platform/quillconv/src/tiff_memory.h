// libtiff over the converter's byte sources (reading) and over memory (writing), so pages are
// coded and decoded without temporary files.
#pragma once

#include "byte_source.h"
#include "quillconv/blocks.h"

#include <tiffio.h>

namespace quillconv {

// Reads a TIFF from the source, which must outlive the handle; null when libtiff refuses it.
TIFF* OpenTiffReader(ByteSource& source);
// Writes a TIFF into the bytes, which must outlive the handle (complete after TIFFClose).
TIFF* OpenTiffWriter(Bytes& bytes);
// libtiff's warnings and errors go nowhere: every failure is reported by its result.
void SilenceTiffMessages();

}  // namespace quillconv
