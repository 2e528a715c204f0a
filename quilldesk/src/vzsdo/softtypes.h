// Native value types of fields and the memory representations of their storage cells.
#pragma once

#include <windows.h>

enum VZSOFTTYPE : WORD {
    VZSOFTTYPE_NONE = 0,
    VZSOFTTYPE_INT16 = 1,
    VZSOFTTYPE_INT32 = 2,
    VZSOFTTYPE_TEXT = 3,
    VZSOFTTYPE_BOOL = 4,
    VZSOFTTYPE_MONTHANDDAY = 5,
    VZSOFTTYPE_TIME = 6,
    VZSOFTTYPE_RECORDSET = 7,
};

enum : WORD {
    VZ_FLDS_MEMCHAR = 0x8020,
    VZ_FLDS_MEMSTRINGTABLEID = 0x8040,
    VZ_FLDS_MEMINT32 = 0x8080,
    VZ_FLDS_MEMINT16 = 0x8100,
    VZ_FLDS_MEMBOOL = 0x8200,
    VZ_FLDS_MEMSTRING = 0x8400,
    VZ_FLDS_MEMOBARRAY = 0x8800,
};
