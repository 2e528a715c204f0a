/*
 * Marks the process non-dumpable, so the kernel writes no core file.
 */
#include "quillkit/process.h"

#include <sys/prctl.h>

namespace quillkit {

void KeepSecretsOutOfDumps() { prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

}  // namespace quillkit
