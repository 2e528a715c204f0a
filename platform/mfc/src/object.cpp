/*
 * Answers whether one run-time class record descends from another by following base-class getters
 * upward, and supplies CObject's own record.
 */
#include "mfc/object.h"

namespace {
CRuntimeClass g_classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr, &CObject::_GetBaseClass};
}  // namespace

CRuntimeClass* CObject::_GetThisClass() { return &g_classCObject; }

CRuntimeClass* CObject::GetRuntimeClass() const { return _GetThisClass(); }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // Starts at this class itself, so a class counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (c == base) return true;
    return false;
}
