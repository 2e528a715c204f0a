// Cursors over Qt's cursor shapes; the current one is Qt's override cursor.
#include "internal/control.h"
#include "internal/window_impl.h"
#include "win/cursor.h"

#include <QApplication>
#include <QCursor>

#include <map>
#include <memory>

namespace win::detail {
namespace {

// Keeps a registry of cursors in which a handle is the address of its entry, and shows one of them
// for the whole application. LoadCursor and MakeCursor add entries through Register, SetCursor
// looks a handle up and makes its shape the override cursor, and DestroyCursor removes it again.
// Shared system cursors are marked so that they stay for the life of the program.
struct Cursor {
    QCursor cursor;
    bool system = false;
};

std::map<HCURSOR, std::unique_ptr<Cursor>>& Cursors() {
    static std::map<HCURSOR, std::unique_ptr<Cursor>> cursors;
    return cursors;
}

HCURSOR g_current = nullptr;
int g_showCount = 0;
ResourceCursorLoader g_loader;

HCURSOR Register(QCursor c, bool system) {
    auto cur = std::make_unique<Cursor>();
    cur->cursor = std::move(c);
    cur->system = system;
    // Taken before the move, which leaves cur empty.
    auto h = reinterpret_cast<HCURSOR>(cur.get());
    Cursors()[h] = std::move(cur);
    return h;
}

} // namespace

HCURSOR MakeCursor(const QCursor& cursor) { return Register(cursor, false); }

void SetResourceCursorLoader(ResourceCursorLoader loader) { g_loader = std::move(loader); }

void ApplyCursor(Window&, HCURSOR cursor) { SetCursor(cursor); }

bool CursorShape(HCURSOR cursor, Qt::CursorShape* shape) {
    auto it = Cursors().find(cursor);
    if (it == Cursors().end()) return false;
    *shape = it->second->cursor.shape();
    return true;
}

} // namespace win::detail

using namespace win::detail;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    EnsureApplication();
    // Named cursors, and those of a module, go to the installed loader; without one the answer is
    // null.
    if (instance || !IS_INTRESOURCE(name)) return g_loader ? g_loader(instance, name) : nullptr;
    static std::map<int, HCURSOR> system;
    int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    Qt::CursorShape shape;
    switch (id) {
    case 32512: shape = Qt::ArrowCursor; break;
    case 32513: shape = Qt::IBeamCursor; break;
    case 32514: shape = Qt::WaitCursor; break;
    case 32515: shape = Qt::CrossCursor; break;
    case 32516: shape = Qt::UpArrowCursor; break;
    case 32640:
    case 32646: shape = Qt::SizeAllCursor; break;
    case 32641: shape = Qt::ArrowCursor; break;
    case 32642: shape = Qt::SizeFDiagCursor; break;
    case 32643: shape = Qt::SizeBDiagCursor; break;
    case 32644: shape = Qt::SizeHorCursor; break;
    case 32645: shape = Qt::SizeVerCursor; break;
    case 32648: shape = Qt::ForbiddenCursor; break;
    case 32649: shape = Qt::PointingHandCursor; break;
    case 32650: shape = Qt::BusyCursor; break;
    case 32651: shape = Qt::WhatsThisCursor; break;
    default: return nullptr;
    }
    // One handle is kept per id, so repeated loads do not grow the registry. 32640 and 32646 share
    // a shape but have separate handles.
    HCURSOR& h = system[id];
    if (!h) h = Register(QCursor(shape), true);
    return h;
}

HCURSOR SetCursor(HCURSOR cursor) {
    EnsureApplication();
    HCURSOR old = g_current;
    // Setting the same cursor again, as happens on every mouse move, leaves Qt's override stack
    // alone.
    if (cursor == old) return old;
    // The stack is then emptied, so that at most one override is in force. A null handle gives a
    // blank pointer; an unknown one sets no override, and the widgets' own cursors show.
    g_current = cursor;
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    auto it = Cursors().find(cursor);
    if (it != Cursors().end()) QApplication::setOverrideCursor(it->second->cursor);
    else if (cursor == nullptr) QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    return old;
}

HCURSOR GetCursor() { return g_current; }

int ShowCursor(BOOL show) { return show ? ++g_showCount : --g_showCount; }

BOOL DestroyCursor(HCURSOR cursor) {
    auto it = Cursors().find(cursor);
    // A system cursor is refused because LoadCursor would go on handing out its cached handle.
    if (it == Cursors().end() || it->second->system) return FALSE;
    // Must come before the erase, so that g_current does not keep a handle whose entry is gone.
    if (g_current == cursor) SetCursor(nullptr);
    Cursors().erase(it);
    return TRUE;
}
