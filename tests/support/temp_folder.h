// A folder of a test's own under the temporary folder the test process was given (TMPDIR, which
// the test main points into the process's scratch folder), so that one a crashed or interrupted
// test leaves goes with the scratch folder instead of staying in /tmp.
#pragma once

#include <cstdlib>
#include <string>

namespace quill::testing {

// `prefix` and six random characters; empty when it cannot be made.
inline std::string MakeTempFolder(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

}  // namespace quill::testing
