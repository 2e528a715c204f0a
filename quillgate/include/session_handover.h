// How the login library hands the session to the designer it starts. The command line carries
// no secret: its fields 13 (encoded password) and 15 (context ID) are empty, and both travel
// through a pipe the designer inherits. The environment variable names the pipe's descriptor;
// the pipe holds the lines "contextid=<text>" and "encodedpassword=<text>".
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace quillgate {

inline constexpr const char kSessionFdVariable[] = "QUILL_SESSION_FD";
// The server the designer was started for (no secret): the login library's client address in
// the designer's process is that of the route to it.
inline constexpr const char kServerAddressVariable[] = "QUILL_LOGIN_SERVER";
inline constexpr const char kContextIdKey[] = "contextid";
inline constexpr const char kEncodedPasswordKey[] = "encodedpassword";

inline std::string FormatSessionHandover(const std::string& contextId, const std::string& encodedPassword) {
    return std::string(kContextIdKey) + "=" + contextId + "\n" + kEncodedPasswordKey + "=" + encodedPassword + "\n";
}

// Reads the hand-over once: closes the descriptor and removes the variable, so that nothing
// started later inherits either. False when there is none or it is malformed.
inline bool ReadSessionHandover(std::string& contextId, std::string& encodedPassword) {
    const char* variable = std::getenv(kSessionFdVariable);
    if (!variable || !*variable) return false;
    char* end = nullptr;
    long fd = std::strtol(variable, &end, 10);
    unsetenv(kSessionFdVariable);
    if (!end || *end || fd < 3 || fd > 1023) return false;
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(static_cast<int>(fd), buffer, sizeof buffer)) != 0 && text.size() < 4096;) {
        if (n < 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(static_cast<int>(fd));
    explicit_bzero(buffer, sizeof buffer);
    bool haveContext = false, havePassword = false;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        std::string_view line(text.data() + start, stop - start);
        std::size_t eq = line.find('=');
        if (eq != std::string::npos) {
            std::string_view key = line.substr(0, eq);
            if (key == kContextIdKey) contextId.assign(line.substr(eq + 1)), haveContext = true;
            if (key == kEncodedPasswordKey) encodedPassword.assign(line.substr(eq + 1)), havePassword = true;
        }
        start = stop + 1;
    }
    // The secrets stay only where the caller keeps them.
    explicit_bzero(text.data(), text.size());
    return haveContext && havePassword;
}

}  // namespace quillgate
