// Window classes: registered by name (case-insensitive), global to the process.
#include "internal/window_impl.h"

#include <QString>

#include <cstring>
#include <memory>

namespace win::detail {
namespace {

// The registry the rest of this code works on: RegisterClassInternal adds to it, FindClass reads
// it and UnregisterClass erases from it. The map is built on the first call, so a registration
// during static initialisation finds it ready. Each record sits behind a unique_ptr, so a pointer
// from FindClass holds until that class is unregistered.
std::map<std::string, std::unique_ptr<WindowClass>>& Classes() {
    static std::map<std::string, std::unique_ptr<WindowClass>> classes;
    return classes;
}

// Registration and lookup must both go through this folding: "Button" and "BUTTON" give the same
// key, "button". The spelling first registered survives in the record's name.
std::string Key(const char* name) { return QString::fromUtf8(name).toLower().toStdString(); }

ATOM g_nextAtom = 0xC000;

} // namespace

WindowClass* FindClass(const char* name) {
    if (!name) return nullptr;
    // This test must come before Key, because an atom passed as a name is a small integer and not
    // a pointer to text.
    if (IS_INTRESOURCE(name)) {
        // A class named by the atom RegisterClass returned.
        auto atom = static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
        for (auto& [key, cls] : Classes())
            if (cls->atom == atom) return cls.get();
        return nullptr;
    }
    auto it = Classes().find(Key(name));
    return it == Classes().end() ? nullptr : it->second.get();
}

ATOM RegisterClassInternal(const WNDCLASS& wc, WidgetFactory factory) {
    if (!wc.lpszClassName || !wc.lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key = Key(wc.lpszClassName);
    // A duplicate leaves the first registration untouched; "EDIT" is refused once "edit" is
    // present.
    if (Classes().count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_unique<WindowClass>();
    cls->name = wc.lpszClassName;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->wndExtra = wc.cbWndExtra > 0 ? wc.cbWndExtra : 0;
    // Negative sizes count as zero; converted to an unsigned size, -1 would ask for an enormous
    // buffer.
    cls->classExtra.resize(wc.cbClsExtra > 0 ? wc.cbClsExtra : 0);
    cls->instance = wc.hInstance;
    cls->icon = wc.hIcon;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    // A textual menu name is kept in menuNameText, while an integer resource id stays in the
    // pointer itself. GetClassInfo picks between the two by whether the text is empty.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
        cls->menuNameText = wc.lpszMenuName;
        cls->menuName = nullptr;
    } else {
        cls->menuName = wc.lpszMenuName;
    }
    cls->factory = std::move(factory);
    cls->atom = g_nextAtom++;
    // The atom is read out first because cls is null after the move into the map.
    ATOM atom = cls->atom;
    Classes()[key] = std::move(cls);
    return atom;
}

} // namespace win::detail

using namespace win::detail;

ATOM RegisterClass(const WNDCLASS* wc) { return wc ? RegisterClassInternal(*wc, {}) : 0; }

ATOM RegisterClassEx(const WNDCLASSEX* wcx) {
    if (!wcx) return 0;
    WNDCLASS wc{wcx->style,   wcx->lpfnWndProc, wcx->cbClsExtra,    wcx->cbWndExtra,   wcx->hInstance,
                wcx->hIcon,   wcx->hCursor,     wcx->hbrBackground, wcx->lpszMenuName, wcx->lpszClassName};
    return RegisterClassInternal(wc, {});
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    WindowClass* cls = FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Windows point straight at their class record, so erasing it while one is alive would leave
    // that pointer dangling.
    for (Window* w : AllWindows())
        if (w->cls == cls) return FALSE; // windows of the class still exist
    Classes().erase(Key(className));
    return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc) {
    WindowClass* cls = FindClass(className);
    if (!cls || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = cls->style;
    wc->lpfnWndProc = cls->proc;
    wc->cbClsExtra = static_cast<int>(cls->classExtra.size());
    wc->cbWndExtra = cls->wndExtra;
    wc->hInstance = cls->instance;
    wc->hIcon = cls->icon;
    wc->hCursor = cls->cursor;
    wc->hbrBackground = cls->background;
    // The menu text and class name handed out point into the record, so they must not be used
    // after the class is unregistered.
    wc->lpszMenuName = cls->menuNameText.empty() ? cls->menuName : cls->menuNameText.c_str();
    wc->lpszClassName = cls->name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
    Window* w = Find(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // One byte is held back for the terminator: "Button" with size 4 copies "But" and returns 3.
    std::size_t n = std::min<std::size_t>(w->cls->name.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

DWORD_PTR GetClassLongPtr(HWND hwnd, int index) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (index) {
    case GCL_STYLE: return w->cls->style;
    case GCLP_HBRBACKGROUND: return reinterpret_cast<DWORD_PTR>(w->cls->background);
    case GCLP_HCURSOR: return reinterpret_cast<DWORD_PTR>(w->cls->cursor);
    case GCLP_WNDPROC: return reinterpret_cast<DWORD_PTR>(w->cls->proc);
    default: break;
    }
    // The whole value must fit: with 12 extra bytes and an 8-byte LONG_PTR, index 4 is the last
    // one accepted. The memcpy allows for offsets that are not aligned.
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->cls->classExtra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->cls->classExtra.data() + index, sizeof v);
        return static_cast<DWORD_PTR>(v);
    }
    return 0;
}

DWORD_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    // The old value is read before the switch overwrites it. The record is shared, so other
    // windows of the class see the new value too.
    DWORD_PTR old = GetClassLongPtr(hwnd, index);
    switch (index) {
    case GCL_STYLE: w->cls->style = static_cast<UINT>(value); break;
    case GCLP_HBRBACKGROUND: w->cls->background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: w->cls->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_WNDPROC: w->cls->proc = reinterpret_cast<WNDPROC>(value); break;
    default:
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->cls->classExtra.size())
            std::memcpy(w->cls->classExtra.data() + index, &value, sizeof value);
    }
    return old;
}
