// Bitmaps by resource name, loaded on first use and kept to the end of the run.
#include "vzcommon/msgbox.h"
#include "vzcommon/uirsrc.h"
#include "vzcommon/uirsrc_find.h"

#include <cstring>

namespace {
// Consulted when a bitmap is first loaded, so changing it does not affect names already cached,
// including those that failed.
HINSTANCE g_hBitmapModule = nullptr;
} // namespace

BitmapObject::BitmapObject(const char* name) : m_name(name)
{
    m_hBitmap = LoadBitmap(GetModuleHandle(nullptr), name);
    if (m_hBitmap == nullptr && g_hBitmapModule != nullptr)
        m_hBitmap = LoadBitmap(g_hBitmapModule, name);
    if (m_hBitmap == nullptr) {
        // The object stays valid with a null handle and zero size, which lets the container
        // remember the failure.
        MessageBoxPrintf("Error loading bitmap %s", "Error!", 0, name);
        return;
    }
    BITMAP bm = {};
    if (GetObject(m_hBitmap, sizeof bm, &bm) == 0) {
        MessageBoxPrintf("Can not access bitmap for icon %s", "Error!", MB_ICONEXCLAMATION, name);
        // The handle is kept although the size stays 0, and the destructor still deletes it.
        return;
    }
    m_width = bm.bmWidth;
    m_height = bm.bmHeight;
}

BitmapObject::~BitmapObject()
{
    if (m_hBitmap != nullptr)
        DeleteObject(m_hBitmap);
}

BitmapObject* Bitmaps::FindIcon(const char* name) const
{
    return FindNamed(m_bitmaps, name);
}

// A failing name shows its message box once, as later calls find the cached object. Returned
// pointers survive growth of the vector because it holds unique_ptrs.
BitmapObject* Bitmaps::GetIcon(const char* name)
{
    if (BitmapObject* found = FindIcon(name))
        return found;
    m_bitmaps.push_back(std::make_unique<BitmapObject>(name));
    return m_bitmaps.back().get();
}

Bitmaps& GetBitmaps()
{
    static Bitmaps bitmaps;
    return bitmaps;
}

BitmapObject* FindIcon(const char* name) { return GetBitmaps().FindIcon(name); }
BitmapObject* GetIcon(const char* name) { return GetBitmaps().GetIcon(name); }

void SetBitmapModule(HINSTANCE hModule) { g_hBitmapModule = hModule; }
HINSTANCE GetBitmapModule() { return g_hBitmapModule; }
