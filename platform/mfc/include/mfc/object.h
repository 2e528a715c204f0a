// Run-time class records and dynamic creation: a class that declares them can be named and
// made by its record, as the wizard library's exported class is.
#pragma once

class CObject;

struct __attribute__((visibility("default"))) CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class __attribute__((visibility("default"))) CObject {
public:
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

    // The record of the root class. A function, not a static member: every module that
    // links the framework has its own copy, and data of one name in two modules would be
    // one definition twice.
    static CRuntimeClass* _GetThisClass();
    static CRuntimeClass* _GetBaseClass() { return nullptr; }
};

#define RUNTIME_CLASS(name) (name::_GetThisClass())

// In the class: dynamic creation with a run-time class record.
#define DECLARE_DYNCREATE(name)                                 \
public:                                                         \
    static CRuntimeClass class##name;                           \
    static CRuntimeClass* _GetThisClass();                      \
    static CRuntimeClass* _GetBaseClass();                      \
    static CObject* CreateObject();                             \
    CRuntimeClass* GetRuntimeClass() const override;

// In one source file.
#define IMPLEMENT_DYNCREATE(name, base)                                                            \
    CRuntimeClass name::class##name = {#name, static_cast<int>(sizeof(name)), &name::CreateObject, \
                                       &name::_GetBaseClass};                                      \
    CRuntimeClass* name::_GetThisClass() { return &name::class##name; }                            \
    CRuntimeClass* name::_GetBaseClass() { return RUNTIME_CLASS(base); }                           \
    CObject* name::CreateObject() { return new name; }                                             \
    CRuntimeClass* name::GetRuntimeClass() const { return RUNTIME_CLASS(name); }
