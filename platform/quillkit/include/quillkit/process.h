// What a process that holds secrets (a typed password, a session's context ID) asks of the
// system for itself.
#pragma once

namespace quillkit {

// No core file and no debugger of the same user reads this process's memory from now on; the
// mark lasts until the process ends or runs another program.
void KeepSecretsOutOfDumps();

}  // namespace quillkit
