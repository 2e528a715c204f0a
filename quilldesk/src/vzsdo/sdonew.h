// Allocation for the soft records and their definitions: running out of memory raises
// VZXMem naming what was being created (0 for no text) and where.
#pragma once

#include "vzcommon/vzexception.h"

#include <new>

template <class Make>
auto VZSdoNew(Make make, int nDescr, const char* pszFile, int nLine)
{
    try {
        return make();
    } catch (const std::bad_alloc&) {
        throw VZXMem(nDescr, pszFile, nLine);
    }
}

#define VZSDO_NEW(nDescr, expr) VZSdoNew([&] { return expr; }, (nDescr), __FILE__, __LINE__)
