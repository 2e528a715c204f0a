// Raw access to the program's own string table, under CString::LoadString.
#pragma once

// Copies entry nID into buf (at most nBufSize - 1 characters and a NUL) and answers the
// number of characters copied; 0 and an empty buf when the entry does not exist.
int VZLoadStringEntry(unsigned int nID, char* buf, int nBufSize);
