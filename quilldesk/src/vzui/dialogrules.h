// The checks and conversions of the small dialogs' fields, apart from their windows.
#pragma once

#include <string>

#include <windows.h>

#include "vzcommon/centerwindow.h"  // CenterPosition

// A program name for SAVEAS: not empty, no control characters, no blank at either end,
// none of " * + , . / : ; < = > ? \ |.
bool IsValidProgramName(const char* name);

// A zoom entry of SCALE: at most 4 characters, digits with one optional trailing '%',
// 35 to 100. percent gets the value of a valid entry.
bool ParseScale(const char* text, long& percent);

// A block name typed in NAMEPB: at most 30 characters read, white space trimmed from both
// ends, blanks inside become underscores.
std::string TrimBlockName(const char* text);

// A line of the SuperBlock lists: "%-16.16s\t%s" with Export or Internal for kind 1, the bare
// name for kind 2.
std::string PageListEntry(const char* name, int kind, bool exported);

// A new page name for NAMEPAGE and its rename: 1 to 15 characters, no control characters,
// no blank at either end.
bool IsValidPageName(const char* name);
