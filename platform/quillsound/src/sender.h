// The sender the caller registered, and the device layer in use.
#pragma once

#include "quillsound.h"
#include "quillsound/audio_stream.h"

namespace quillsound {

QuillsoundRecordSender CurrentSender();
DeviceOpener CurrentDeviceOpener();

}  // namespace quillsound
