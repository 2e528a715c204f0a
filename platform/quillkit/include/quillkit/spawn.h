// Running helper programs without a shell: arguments go to the program one by one, exactly as
// given, so no text can change what is run.
#pragma once

#include <string>
#include <vector>

namespace quillkit {

// Starts `path` with `args` (args[0] is the program's own name) and does not wait for it.
// When `handover` is not empty, the child inherits the read end of a pipe that carries it,
// and finds the descriptor's number in the environment variable `handoverVariable`; the text
// never appears on the command line or in the environment. Apart from the standard streams
// and that pipe the child inherits no descriptor of the caller. The child's pid, or -1 with
// *error set to the errno of the failure.
// `environment` adds or replaces variables ("NAME=value") of the child's environment.
int SpawnDetached(const std::string& path, const std::vector<std::string>& args, const std::string& handover,
                  const char* handoverVariable, int* error, const std::vector<std::string>& environment = {});

// Runs `args` (args[0] an absolute path or a name looked up on PATH) with standard input from
// *input (from /dev/null when none is given), waits for it and gives its exit code (-1 when
// it could not run or was killed). Its standard output and error are collected into *output
// when given.
int RunAndWait(const std::vector<std::string>& args, std::string* output = nullptr, const std::string* input = nullptr);

// The absolute path of a program found on PATH, or empty.
std::string FindProgram(const std::string& name);

}  // namespace quillkit
