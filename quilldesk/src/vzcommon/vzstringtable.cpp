#include "vzcommon/vzstringtable.h"

// The designer's string table is not linked in yet: every entry reads as missing.
int VZLoadStringEntry(unsigned int /*nID*/, char* buf, int nBufSize)
{
    if (buf != nullptr && nBufSize > 0)
        buf[0] = '\0';
    return 0;
}
