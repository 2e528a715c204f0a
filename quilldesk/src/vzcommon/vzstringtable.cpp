#include "vzcommon/vzstringtable.h"

#include <windows.h>

// The program's own table only: the resource libraries hold dialog and bitmap resources.
int VZLoadStringEntry(unsigned int nID, char* buf, int nBufSize)
{
    return ::LoadString(GetModuleHandle(nullptr), nID, buf, nBufSize);
}
