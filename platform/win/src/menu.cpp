// Menus: handles hold the model; menu bars and popups are Qt menus built from it.
#include "internal/nonclient.h"
#include "internal/window_impl.h"
#include "internal/window_widget.h"
#include "win/menu.h"
#include "win/testing.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>

#include <cstring>
#include <deque>
#include <memory>
#include <unordered_map>

namespace win::detail {
namespace {

// An item is either a command with an id or, with MF_POPUP, an entry that opens another menu;
// MakeItem fills one of the two and leaves the other empty.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    HMENU popup = nullptr;
    std::string text;
};

// Items refer to their popups by handle, not by pointer, so an entry whose popup was destroyed is
// found missing by FindMenu instead of dangling.
struct Menu {
    bool isPopup = false;
    std::vector<MenuItem> items;
};

std::unordered_map<HMENU, std::unique_ptr<Menu>>& Menus() {
    static std::unordered_map<HMENU, std::unique_ptr<Menu>> menus;
    return menus;
}

// Handles are plain numbers in steps of four, used as keys and not as addresses. A destroyed
// menu's number is not handed out again, so a stale handle is simply not found.
std::uintptr_t g_nextMenu = 0x20000;
// Scripted answers, used up in order, one for each TrackPopupMenu call that gets past its handle
// checks.
std::deque<UINT> g_popupAnswers;

// The pointer is good until DestroyMenu erases the entry, so it must not be kept across calls that
// may destroy menus.
Menu* FindMenu(HMENU h) {
    auto it = Menus().find(h);
    return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup) {
    auto m = std::make_unique<Menu>();
    m->isPopup = popup;
    auto h = reinterpret_cast<HMENU>(g_nextMenu);
    g_nextMenu += 4;
    Menus()[h] = std::move(m);
    return h;
}

// The item that position and flags name: by position in this menu, or by command id in
// this menu or any of its popups.
struct ItemRef {
    Menu* menu = nullptr;
    std::size_t index = 0;
    HMENU handle = nullptr;
};

// A search by command id can end in a nested popup, so callers have to change r.menu and report
// r.handle, not the menu they were given. With id 101 inside a popup of a menu bar, the result
// names the popup and the index there. An empty menu field means not found.
ItemRef Locate(HMENU h, UINT position, UINT flags) {
    Menu* m = FindMenu(h);
    if (!m) return {};
    if (flags & MF_BYPOSITION) return position < m->items.size() ? ItemRef{m, position, h} : ItemRef{};
    // The menu's own commands come first, so they win over the same id deeper down.
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && it.id == position) return {m, i, h};
    }
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.flags & MF_POPUP) {
            if (ItemRef r = Locate(it.popup, position, flags); r.menu) return r;
            // A popup entry has no command id, but its handle value can name it. Its contents are
            // searched before that.
            if (reinterpret_cast<UINT_PTR>(it.popup) == position) return {m, i, h};
        }
    }
    return {};
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    MenuItem it;
    // These bits say how to find an item or what to do with it; they are not part of its state and
    // are not stored.
    it.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
    if (flags & MF_POPUP) {
        it.popup = reinterpret_cast<HMENU>(idOrPopup);
        if (Menu* sub = FindMenu(it.popup)) sub->isPopup = true;
    } else {
        it.id = idOrPopup;
    }
    // For separators, bitmaps and owner-drawn items the argument need not be a string, so it is
    // not read as one.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
    return it;
}

// Windows whose menu bar shows this menu.
std::vector<Window*> BarOwners(HMENU h) {
    std::vector<Window*> owners;
    for (Window* w : AllWindows())
        if (w->menu == h && w->menuBar) owners.push_back(w);
    return owners;
}

void RebuildBar(Window& w);

// A popup that is not itself a bar has no owners here and needs no rebuild: it is filled from the
// model each time it opens.
void MenuChanged(HMENU h) {
    for (Window* w : BarOwners(h)) RebuildBar(*w);
}

// Qt reads the ampersand as the mnemonic mark and, in a menu, shows what follows a tab as the
// shortcut, so the text goes over unchanged.
QString Label(const MenuItem& it) { return QString::fromUtf8(it.text.c_str()); }

// Declared ahead because Fill and PopupFor call each other.
void Fill(QMenu* qm, HMENU h, HWND owner, bool returnCmd, UINT* chosen);

// A Qt menu for a popup: on opening it asks the owner to set it up (WM_INITMENUPOPUP)
// and then shows the model as it is then.
QMenu* PopupFor(QWidget* parent, HMENU h, HWND owner, int index, bool sysMenu, bool returnCmd, UINT* chosen,
               HMENU barMenu = nullptr) {
    auto* qm = new QMenu(parent);
    // The slot holds handles, not model pointers, since the menu may have changed or gone by the
    // time it opens. Where chosen is given, the variable it points to has to outlive the Qt menu.
    QObject::connect(qm, &QMenu::aboutToShow, qm, [qm, h, owner, index, sysMenu, returnCmd, chosen, barMenu] {
        // Entering the menu bar: WM_INITMENU comes before the popup's own setup.
        if (barMenu && IsWindow(owner)) SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(barMenu), 0);
        // Checked again because the WM_INITMENU handler may have destroyed the owner.
        if (IsWindow(owner))
            SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h),
                        MAKELPARAM(static_cast<WORD>(index), sysMenu ? 1 : 0));
        // Comes after the messages, so items the owner adds, checks or grays in its handler are
        // the ones shown.
        Fill(qm, h, owner, returnCmd, chosen);
    });
    return qm;
}

void Fill(QMenu* qm, HMENU h, HWND owner, bool returnCmd, UINT* chosen) {
    // The menu is emptied even if its handle is no longer valid, so old entries do not stay on
    // screen.
    qm->clear();
    Menu* m = FindMenu(h);
    if (!m) return;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem item = m->items[i];
        if (item.flags & MF_SEPARATOR) {
            qm->addSeparator();
            continue;
        }
        const bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
        if (item.flags & MF_POPUP) {
            // The nested menu starts empty and is filled by its own aboutToShow, so the owner gets
            // WM_INITMENUPOPUP for each level as it opens.
            QMenu* sub = PopupFor(qm, item.popup, owner, static_cast<int>(i), false, returnCmd, chosen);
            sub->setTitle(Label(item));
            QAction* a = qm->addMenu(sub);
            a->setEnabled(enabled);
            // For a popup entry the low word of WM_MENUSELECT carries its position; for a command,
            // further down, it carries the id. The owner tells them apart by MF_POPUP.
            QObject::connect(a, &QAction::hovered, qm, [owner, h, i, flags = item.flags] {
                if (IsWindow(owner))
                    SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(i), static_cast<WORD>(flags | MF_POPUP)),
                                reinterpret_cast<LPARAM>(h));
            });
            continue;
        }
        QAction* a = qm->addAction(Label(item));
        a->setEnabled(enabled);
        if (item.flags & MF_DEFAULT) {
            QFont bold = a->font();
            bold.setBold(true);
            a->setFont(bold);
        }
        if (item.flags & MF_CHECKED) {
            // Qt ignores setChecked on an action that is not checkable, so this must come first. A
            // click may flip the action's mark, but the model stays as it was and the next filling
            // shows it again.
            a->setCheckable(true);
            a->setChecked(true);
        }
        const UINT id = static_cast<UINT>(item.id);
        QObject::connect(a, &QAction::hovered, qm, [owner, h, id, flags = item.flags] {
            if (IsWindow(owner))
                SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(flags)),
                            reinterpret_cast<LPARAM>(h));
        });
        // When the caller wants the command returned, the id is written to its variable and
        // nothing is sent. Otherwise WM_COMMAND is posted, so it is handled from the message loop
        // and not inside Qt's menu handling.
        QObject::connect(a, &QAction::triggered, qm, [owner, id, returnCmd, chosen] {
            if (returnCmd && chosen) *chosen = id;
            else if (IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
        });
    }
}

void RebuildBar(Window& w) {
    QMenuBar* bar = w.menuBar;
    if (!bar) return;
    // Cleared before the lookup, so a window whose menu was destroyed or taken away ends with an
    // empty bar.
    bar->clear();
    Menu* m = FindMenu(w.menu);
    if (!m) return;
    const HWND owner = w.handle;
    const HMENU barMenu = w.menu;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        // Separators are not shown in a bar but still count in i, so the index sent with
        // WM_INITMENUPOPUP stays the model's position.
        if (item.flags & MF_SEPARATOR) continue;
        const bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
        if (item.flags & MF_POPUP) {
            // Passing the bar's handle makes the popup announce WM_INITMENU when it opens; nested
            // popups do not pass it.
            QMenu* sub = PopupFor(bar, item.popup, owner, static_cast<int>(i), false, false, nullptr, barMenu);
            sub->setTitle(Label(item));
            QObject::connect(sub, &QMenu::aboutToHide, bar, [owner] {
                // Flags of 0xFFFF with a null menu tell the owner by convention that the menu has
                // closed, so it can clear its help text.
                if (IsWindow(owner)) SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
            });
            QAction* a = bar->addMenu(sub);
            a->setEnabled(enabled);
        } else {
            QAction* a = bar->addAction(Label(item));
            a->setEnabled(enabled);
            const UINT id = static_cast<UINT>(item.id);
            QObject::connect(a, &QAction::triggered, bar, [owner, id] {
                if (IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
            });
        }
    }
}

} // namespace

// Windows whose outer widget is not a FrameWidget get no bar. The bar is made once and kept:
// without a menu it is hidden and emptied, and a later SetMenu shows it again.
void InstallMenuBar(Window& w) {
    auto* frame = dynamic_cast<FrameWidget*>(w.outer.data());
    if (!frame) return;
    if (!w.menuBar) {
        w.menuBar = new QMenuBar(frame);
        // Keeps the bar inside the window, where layoutChildren can make room for it, even on
        // platforms with a shared menu bar.
        w.menuBar->setNativeMenuBar(false);
        WatchMenuBar(w.menuBar);
    }
    w.menuBar->setVisible(w.menu != nullptr);
    RebuildBar(w);
    // Done last, because showing, hiding or refilling the bar can change the space left for the
    // children.
    frame->layoutChildren();
}

void FreeMenuBar(Window& w) {
    // Deletion waits for the event loop, in case the bar is still handling an event. The pointer
    // is cleared at once, so BarOwners passes this window over.
    if (w.menuBar) w.menuBar->deleteLater();
    w.menuBar = nullptr;
}

} // namespace win::detail

using namespace win::detail;

namespace win::test {
// Queues one command for a coming TrackPopupMenu. A command of 0 acts as a dismissal, and one that
// the popup does not offer becomes 0.
void AnswerNextPopupMenu(UINT command) { g_popupAnswers.push_back(command); }
} // namespace win::test

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }
BOOL IsMenu(HMENU menu) { return FindMenu(menu) != nullptr; }

// Takes nested popups along, so a popup that should live on has to be detached with RemoveMenu
// first.
BOOL DestroyMenu(HMENU menu) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    std::vector<HMENU> subs;
    for (const MenuItem& it : m->items)
        if (it.flags & MF_POPUP) subs.push_back(it.popup);
    // Erased before its popups are visited, so menus that contain each other end the recursion:
    // the second visit finds nothing and returns FALSE.
    Menus().erase(menu);
    for (HMENU s : subs) DestroyMenu(s); // popups go with their menu
    for (Window* w : AllWindows())
        if (w->menu == menu) {
            // Must be null before the rebuild, which then finds no menu and leaves the bar empty.
            w->menu = nullptr;
            if (w->menuBar) RebuildBar(*w);
        }
    return TRUE;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    Menu* m = FindMenu(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    MenuChanged(menu);
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    // This position stands for the end of the menu, whichever way the flags address items.
    if (position == 0xFFFFFFFF) return AppendMenu(menu, flags, idOrPopup, text);
    ItemRef r = Locate(menu, position, flags);
    if (!r.menu) {
        // By position past the end appends; an unknown command fails.
        if (flags & MF_BYPOSITION) return AppendMenu(menu, flags, idOrPopup, text);
        return FALSE;
    }
    // The new item goes in front of the one found, in the menu that holds it. By command, that can
    // be a nested popup.
    r.menu->items.insert(r.menu->items.begin() + static_cast<std::ptrdiff_t>(r.index), MakeItem(flags, idOrPopup, text));
    MenuChanged(r.handle);
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    ItemRef r = Locate(menu, position, flags);
    if (!r.menu) return FALSE;
    // The whole item is replaced: a check mark or gray state that is not in the new flags is lost.
    r.menu->items[r.index] = MakeItem(flags, idOrPopup, text);
    MenuChanged(r.handle);
    return TRUE;
}

static BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroy) {
    ItemRef r = Locate(menu, position, flags);
    if (!r.menu) return FALSE;
    // Copied, because the erase below ends the life of the stored item while its popup handle is
    // still needed.
    MenuItem it = r.menu->items[r.index];
    r.menu->items.erase(r.menu->items.begin() + static_cast<std::ptrdiff_t>(r.index));
    if (destroy && (it.flags & MF_POPUP)) DestroyMenu(it.popup);
    MenuChanged(r.handle);
    return TRUE;
}

// Destroys the popup behind a popup entry along with it, while RemoveMenu leaves that popup alive
// for the caller to use again or destroy.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false); }

int GetMenuItemCount(HMENU menu) {
    Menu* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = FindMenu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return 0xFFFFFFFF;
    const MenuItem& it = m->items[static_cast<std::size_t>(position)];
    // A popup entry gives the same answer as a position out of range; GetSubMenu tells the two
    // apart.
    return (it.flags & MF_POPUP) ? 0xFFFFFFFF : static_cast<UINT>(it.id);
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = FindMenu(menu);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m->items.size()) return nullptr;
    const MenuItem& it = m->items[static_cast<std::size_t>(position)];
    return (it.flags & MF_POPUP) ? it.popup : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    ItemRef r = Locate(menu, item, flags);
    if (!r.menu) return 0xFFFFFFFF;
    const MenuItem& it = r.menu->items[r.index];
    UINT state = it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_MENUBREAK |
                             MF_MENUBARBREAK | MF_HILITE | MF_DEFAULT);
    // A popup with five items and no other state answers 0x0510: 0x10 is MF_POPUP and the 5 sits
    // above it. Callers must test MF_POPUP before reading flags from the high byte, as the count
    // overlaps them there.
    if (it.flags & MF_POPUP) {
        // A popup answers its item count in the high byte.
        state = (state & 0xFF) | (static_cast<UINT>(GetMenuItemCount(it.popup)) << 8);
    }
    return state;
}

// Keeps at most one default item in a menu by clearing the mark everywhere before setting it. No
// rebuild follows: popups read the mark when they open, and bars do not show it.
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
    Menu* m = FindMenu(menu);
    if (!m) return FALSE;
    if (item == 0xFFFFFFFF) {
        for (MenuItem& it : m->items) it.flags &= ~MF_DEFAULT;
        return TRUE;
    }
    ItemRef r = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    // The search may have reached into a popup, but a default belongs to its own menu, so such an
    // item is refused and the old default stays.
    if (!r.menu || r.menu != m) return FALSE;
    for (MenuItem& it : m->items) it.flags &= ~MF_DEFAULT;
    m->items[r.index].flags |= MF_DEFAULT;
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT) {
    Menu* m = FindMenu(menu);
    if (!m) return 0xFFFFFFFF;
    for (std::size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].flags & MF_DEFAULT)
            return byPosition ? static_cast<UINT>(i) : static_cast<UINT>(m->items[i].id);
    return 0xFFFFFFFF;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    ItemRef r = Locate(menu, item, flags);
    if (!r.menu) return 0;
    const std::string& text = r.menu->items[r.index].text;
    // Without a usable buffer the answer is the full length, so a caller can ask for it first and
    // add one for the terminator.
    if (!buffer || size <= 0) return static_cast<int>(text.size());
    // Leaves room for the terminator: "&Open" with a size of 4 copies "&Op" and returns 3.
    std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    ItemRef r = Locate(menu, item, flags);
    if (!r.menu) return 0xFFFFFFFF;
    MenuItem& it = r.menu->items[r.index];
    // The answer is the former state, so 0 means it was unchecked, while a missing item gives
    // 0xFFFFFFFF.
    DWORD old = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    // Rebuilds just on a real change, so programs can set the same state repeatedly at little
    // cost.
    if (old != (it.flags & MF_CHECKED)) MenuChanged(r.handle);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    ItemRef r = Locate(menu, item, flags);
    // A missing item gives -1. The normal result is the old gray and disabled bits, so 0 means the
    // item was enabled, not that the call failed.
    if (!r.menu) return -1;
    MenuItem& it = r.menu->items[r.index];
    BOOL old = static_cast<BOOL>(it.flags & (MF_GRAYED | MF_DISABLED));
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    if (static_cast<UINT>(old) != (it.flags & (MF_GRAYED | MF_DISABLED))) MenuChanged(r.handle);
    return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    bool found = false;
    for (UINT i = first; i <= last; ++i) {
        // Ids in the range that no item has are skipped; one item found is enough for success. If
        // check lies outside the range, the whole group ends up unchecked.
        if (CheckMenuItem(menu, i, flags | (i == check ? MF_CHECKED : MF_UNCHECKED)) != 0xFFFFFFFF) found = true;
        // Leaves before the increment: with last at 0xFFFFFFFF, i would wrap to 0 and the loop
        // condition would hold for ever.
        if (i == last) break;
    }
    return found;
}

HMENU GetMenu(HWND hwnd) {
    Window* w = Find(hwnd);
    // Child windows have no menu bar, so they answer null whatever their menu field holds.
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* w = Find(hwnd);
    // Everything is checked before the window changes, so a refused call leaves the old menu in
    // place. A null menu is allowed and takes the bar away.
    if (!w || (w->style & WS_CHILD) || (menu && !IsMenu(menu))) return FALSE;
    // The former menu is neither destroyed nor returned; a caller who still needs it should fetch
    // it with GetMenu first.
    w->menu = menu;
    InstallMenuBar(*w);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    RebuildBar(*w);
    return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL) {
    static std::unordered_map<HWND, HMENU> system;
    if (!IsWindow(hwnd)) return nullptr;
    HMENU& m = system[hwnd];
    // Built on the first request and again if the program destroyed it. In between the same handle
    // comes back, so items a program adds remain.
    if (!IsMenu(m)) {
        m = CreatePopupMenu();
        AppendMenu(m, MF_STRING, SC_RESTORE, "&Restore");
        AppendMenu(m, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        AppendMenu(m, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        AppendMenu(m, MF_SEPARATOR, 0, nullptr);
        AppendMenu(m, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    }
    return m;
}

// Runs until the popup is closed. With neither a scripted answer nor a display it ends as if the
// user had dismissed it.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!IsMenu(menu) || !IsWindow(owner)) return FALSE;
    UINT chosen = 0;
    if (!g_popupAnswers.empty()) {
        // Scripted: the popup is set up as for a user, then answers the given command.
        SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        // Taken after the message, so the owner's handler has already set up the items that the
        // answer is checked against.
        chosen = g_popupAnswers.front();
        g_popupAnswers.pop_front();
        // As for a user: an item the popup does not offer (grayed or missing) is not chosen.
        const UINT state = GetMenuState(menu, chosen, MF_BYCOMMAND);
        if (state == 0xFFFFFFFF || (state & (MF_GRAYED | MF_DISABLED | MF_POPUP))) chosen = 0;
    } else if (HasDisplay()) {
        Window& w = Get(owner);
        // The pointer deletes the Qt menu at the end of this block, even though it has a parent.
        // It is therefore gone before chosen, which its slots write to.
        std::unique_ptr<QMenu> qm(PopupFor(w.outer, menu, owner, 0, false, true, &chosen));
        qm->exec(QPoint(x, y));
    }
    // The id itself is the result and no WM_COMMAND is posted, so the caller has to act on it; 0
    // means nothing was picked.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen && !(flags & TPM_NONOTIFY)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return chosen != 0;
}

// ---- accelerators ---------------------------------------------------------------------

namespace {
std::unordered_map<HACCEL, std::vector<ACCEL>>& Tables() {
    static std::unordered_map<HACCEL, std::vector<ACCEL>> tables;
    return tables;
}
std::uintptr_t g_nextAccel = 0x30000;
} // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    auto h = reinterpret_cast<HACCEL>(g_nextAccel);
    g_nextAccel += 4;
    // The entries are copied, so the caller's array may go away after the call.
    Tables()[h] = std::vector<ACCEL>(entries, entries + count);
    return h;
}

BOOL DestroyAcceleratorTable(HACCEL table) { return Tables().erase(table) > 0; }

int CopyAcceleratorTable(HACCEL table, ACCEL* entries, int count) {
    auto it = Tables().find(table);
    if (it == Tables().end()) return 0;
    // Without a buffer the table's full size is returned; otherwise at most count entries are
    // copied and their number comes back.
    if (!entries) return static_cast<int>(it->second.size());
    int n = std::min<int>(count, static_cast<int>(it->second.size()));
    std::copy_n(it->second.begin(), n, entries);
    return n;
}

// The first matching entry wins. A result of 1 tells the message loop that the key was used and
// must not be translated or dispatched further.
int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg) {
    auto it = Tables().find(table);
    if (it == Tables().end() || !msg || !IsWindow(hwnd)) return 0;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !character) return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    for (const ACCEL& a : it->second) {
        if (a.fVirt & FVIRTKEY) {
            if (!keyDown || a.key != msg->wParam) continue;
            // Modifiers must match exactly: an entry for Ctrl+S does not fire while Shift is held
            // as well.
            if (bool(a.fVirt & FSHIFT) != shift || bool(a.fVirt & FCONTROL) != ctrl || bool(a.fVirt & FALT) != alt)
                continue;
        } else {
            if (!character || a.key != msg->wParam) continue;
            // Shift and Ctrl are not compared for a character entry, since they are already
            // reflected in the character code.
            if (bool(a.fVirt & FALT) != alt) continue;
        }
        // A command whose menu item is disabled is not sent.
        if (HMENU bar = GetMenu(hwnd)) {
            UINT state = GetMenuState(bar, a.cmd, MF_BYCOMMAND);
            // The key still counts as used, so it does not reach the focused window. A command
            // that has no menu item is sent as usual.
            if (state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED))) return 1;
        }
        // Sent, not posted, so the command has been handled before this returns. The 1 in the high
        // word marks it as coming from an accelerator.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
