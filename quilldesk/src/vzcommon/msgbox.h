// The designer's simple message boxes, outside the fault report. Every box is captioned
// "Quillmaker", whatever caption the caller passes; texts are cut at 127 characters.
// The style bits pass through unchanged; the by-id variants answer -1 without a box when
// the string-table entry is missing.
#pragma once

#include <windows.h>

// The main window that owns MessageBoxPrintf and MessageBoxById boxes; the main frame
// registers itself here and null (start-up, shut-down) gives ownerless boxes.
void VZSetMainWindow(HWND hMain);
HWND VZGetMainWindow();

void MessageBoxPrintf(const char* pszFormat, const char* pszCaption, UINT style, ...)
    __attribute__((format(printf, 1, 4)));
int MessageBoxById(UINT nId, const char* pszCaption, UINT style, ...);
void WindowMessageBoxPrintf(HWND hOwner, const char* pszFormat, const char* pszCaption, UINT style, ...)
    __attribute__((format(printf, 2, 5)));
int WindowMessageBoxById(HWND hOwner, UINT nId, const char* pszCaption, UINT style, ...);
