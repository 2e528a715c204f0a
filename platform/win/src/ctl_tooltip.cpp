// Tool tips: a tool is a window (TTF_IDISHWND) or a rectangle of a window; its text shows
// as Qt's tool tip when the pointer rests on it. Texts given as LPSTR_TEXTCALLBACK are
// asked of the tool's window with TTN_GETDISPINFO when they are shown.
#include "internal/control.h"
#include "internal/controls.h"

#include "windows.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <vector>

namespace win::detail {

namespace {

// Keeps a list of tools and answers Qt's tool tip events for the windows they belong to.
// TTM_ADDTOOL installs the control as an event filter on the tool's widget and stores the tool in
// tools_; a QEvent::ToolTip on that widget then passes through eventFilter, which looks for the
// first tool that fits the point and takes its text from textOf. The other tool messages find
// their entry by window and id through matches.
struct Tool {
    HWND window = nullptr;  // the window the tool belongs to (or is)
    UINT_PTR id = 0;
    UINT flags = 0;
    RECT rect{};
    bool callback = false;
    QString text;
    LPARAM param = 0;
};

class ToolTip : public QWidget, public ControlWidget {
public:
    explicit ToolTip(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_DontShowOnScreen); }

    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
        switch (msg) {
        case TTM_ACTIVATE: active_ = wParam != 0; return 0;
        case TTM_ADDTOOL: {
            if (!ti) return FALSE;
            Tool t;
            t.flags = ti->uFlags;
            // With TTF_IDISHWND the id is itself the handle of the tool's window, so the filter
            // goes on that window and not on hwnd. matches applies the same rule, or later
            // messages would miss the tool.
            t.window = (ti->uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(ti->uId) : ti->hwnd;
            t.id = ti->uId;
            t.rect = ti->rect;
            t.param = ti->lParam;
            setText(t, *ti);
            QWidget* w = WidgetOf(t.window);
            if (!w) return FALSE;
            // Installing one filter twice on a widget still leaves it there once, so several
            // rectangles can share a window.
            w->installEventFilter(this);
            tools_.push_back(t);
            return TRUE;
        }
        case TTM_DELTOOL: {
            if (!ti) return 0;
            std::erase_if(tools_, [&](const Tool& t) { return matches(t, *ti); });
            return 0;
        }
        case TTM_UPDATETIPTEXT:
            if (ti)
                for (Tool& t : tools_)
                    if (matches(t, *ti)) setText(t, *ti);
            return 0;
        case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(tools_.size());
        case TTM_GETTEXT:
            // A wParam of 0 gives no buffer size, and 80 is assumed. A callback tool is asked for
            // its text here too.
            if (ti && ti->lpszText)
                for (Tool& t : tools_)
                    if (matches(t, *ti)) CopyText(textOf(t), ti->lpszText, static_cast<int>(wParam ? wParam : 80));
            return 0;
        default: handled = false; return 0;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::ToolTip || !active_) return false;
        auto* help = static_cast<QHelpEvent*>(e);
        HWND window = HandleOf(watched);
        for (Tool& t : tools_) {
            if (t.window != window) continue;
            bool whole = t.flags & TTF_IDISHWND;
            QPoint p = help->pos();
            // Right and bottom lie outside: a rectangle from 10 to 20 takes x from 10 to 19.
            if (!whole && !(p.x() >= t.rect.left && p.x() < t.rect.right && p.y() >= t.rect.top && p.y() < t.rect.bottom))
                continue;
            QString text = textOf(t);
            // An empty text ends the search, so a later tool under the same point is not tried.
            if (text.isEmpty()) break;
            QToolTip::showText(help->globalPos(), text, static_cast<QWidget*>(watched));
            return true;
        }
        // Without this a tip shown for one tool would stay up while the pointer rests beside it.
        QToolTip::hideText();
        e->ignore();
        return true;
    }

private:
    static bool matches(const Tool& t, const TOOLINFO& ti) {
        HWND window = (ti.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(ti.uId) : ti.hwnd;
        return t.window == window && t.id == ti.uId;
    }
    void setText(Tool& t, const TOOLINFO& ti) {
        // LPSTR_TEXTCALLBACK is a marker and not an address, so it has to be recognised before the
        // pointer is read as text.
        t.callback = ti.lpszText == LPSTR_TEXTCALLBACK;
        if (t.callback || !ti.lpszText) {
            t.text.clear();
        } else if (IS_INTRESOURCE(ti.lpszText)) {
            char buffer[512];
            LoadString(ti.hinst, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(ti.lpszText)), buffer, sizeof buffer);
            t.text = QString::fromUtf8(buffer);
        } else {
            t.text = QString::fromUtf8(ti.lpszText);
        }
    }
    QString textOf(const Tool& t) {
        if (!t.callback) return t.text;
        NMTTDISPINFO di{};
        di.hdr.hwndFrom = hwnd();
        di.hdr.idFrom = t.id;
        di.hdr.code = TTN_GETDISPINFO;
        di.uFlags = t.flags;
        di.lParam = t.param;
        // The window may fill szText, point lpszText at its own string, or put a resource id there
        // with hinst. Left untouched, the zeroed szText gives an empty text and no tip.
        di.lpszText = di.szText;
        SendMessage(t.window, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
        if (!di.lpszText) return {};
        if (IS_INTRESOURCE(di.lpszText)) {
            char buffer[512];
            LoadString(di.hinst, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(di.lpszText)), buffer, sizeof buffer);
            return QString::fromUtf8(buffer);
        }
        return QString::fromUtf8(di.lpszText);
    }

    std::vector<Tool> tools_;
    bool active_ = true;
};

}  // namespace

QWidget* MakeToolTip(HWND, const CREATESTRUCT&, QWidget* parent, ControlWidget*& control) {
    auto* t = new ToolTip(parent);
    control = t;
    return t;
}

}  // namespace win::detail
