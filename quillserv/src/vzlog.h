// The library's log "QuillmakerLog.txt": one process-wide writer that every part of quillserv
// uses. Entries carry their own line ends; nothing is added to them.
#pragma once

namespace quillserv {

inline constexpr int kLogError = 1;   // failures
inline constexpr int kLogTrace = 2;   // one entry per operation, with its main arguments
inline constexpr int kLogDetail = 3;  // successful steps, names, raw directory values

// Opens the log in the program folder when level > 0, truncating an older one, and writes the
// first entry. A folder that cannot be read or a file that cannot be created leaves logging off.
void LogOpen(int level, int interval);

// Closes the log (the library object does this when the library is unloaded).
void LogClose();

bool LogIsOpen();

// Formats one entry (cut to 511 characters) and writes it when the configured level allows.
// The format must be a fixed text of the library: outside texts go in as "%s" arguments, so a
// text from the server or the user is never read as a format.
void LogMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes a text that is already complete, as it stands (cut to 511 characters).
void LogText(int level, const char* text);

// What a log entry shows in place of a session secret: whether one is held, never its value.
const char* LogMask(const char* secret);

}  // namespace quillserv
