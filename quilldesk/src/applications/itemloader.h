// The application's item lists built from the program's symbols when it opens, and the lowest
// item ID still free: what the application record (VZUserApp) calls for its fields "Voice
// items", "Fax items" and "Used Res/Perm list".
#pragma once

#include "vzcommon/vzobarray.h"

#include <windows.h>

// Appends a VZVoiceItem (or, with bFax, a VZFaxItem) for each item symbol of that media, in the
// engine's order. Symbols the engine marks as its own are passed over; a symbol without data
// is left out and reported once for all (a damaged program file must not stop the designer).
void VZLoadMediaItems(VZObArray& rItems, BOOL bFax);
// Appends a VZResPermItem for each restriction/permission list symbol, likewise.
void VZLoadResPermItems(VZObArray& rItems);
// The lowest positive ID no item of the list has (IDs read from the field nIdField).
int VZNextFreeItemId(const VZObArray& rItems, WORD nIdField);
