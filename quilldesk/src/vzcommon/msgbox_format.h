// Shared by the message-box functions: formatting into the box's fixed text room.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstddef>

inline constexpr int kMessageBoxTextRoom = 128;  // 127 characters and the NUL

// Formats by printf rules, cut at 127 characters, and shows the box captioned "Quillmaker".
int VZShowFormattedBox(HWND hOwner, const char* pszFormat, UINT style, va_list args);

// A text cut to its room may end in part of a UTF-8 character: drops that part.
void VZCutAtCharacter(char* text, std::size_t length);
