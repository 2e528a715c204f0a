// Test hooks of the server objects: what a crash or a pulled plug would do to a designer's
// process at a precise step. Tests only; an installation never sets them.
#pragma once

#include <functional>

namespace quill::server::hooks {

// Called before every change (add, modify, delete) that any directory session of this process
// sends, unless the session has a hook of its own: where a designer killed part-way through an
// operation stops. Tests end or pause the process there. An empty hook removes it.
void SetBeforeEveryChange(std::function<void()> hook);

}  // namespace quill::server::hooks
