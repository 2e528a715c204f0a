// Offline mode: set when the library is started without a server address, for the whole process.
#pragma once

namespace quillserv {

bool IsOffline();
void SetOffline(bool offline);

}  // namespace quillserv
