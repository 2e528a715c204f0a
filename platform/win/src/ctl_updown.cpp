// The up-down control: two arrows that step a position within a range and, with
// UDS_SETBUDDYINT, write it into the buddy window (with UDS_AUTOBUDDY the window created
// just before it). Each step asks UDN_DELTAPOS first and then sends WM_VSCROLL (WM_HSCROLL
// with UDS_HORZ) with SB_THUMBPOSITION to the parent.
#include "internal/controls.h"

#include "windows.h"

#include <QBoxLayout>
#include <QShowEvent>
#include <QToolButton>

namespace win::detail {

namespace {

// Steps a number by two arrow buttons and keeps it in line with the text of a buddy window. Both
// the messages and step read the number through position, which prefers a valid number in the
// buddy's text to pos_, and write it through setPosition, which clamps it and updates that text.
// The buddy is looked up on first use by buddy, and align places the control against it when it is
// set or first shown.
class UpDown : public QWidget, public ControlWidget {
public:
    UpDown(QWidget* parent, DWORD style) : QWidget(parent) {
        // The up button is added first, so right-to-left order puts it on the right, where its
        // arrow points.
        auto* layout = new QBoxLayout((style & UDS_HORZ) ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom, this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* up = new QToolButton(this);
        auto* down = new QToolButton(this);
        up->setArrowType((style & UDS_HORZ) ? Qt::RightArrow : Qt::UpArrow);
        down->setArrowType((style & UDS_HORZ) ? Qt::LeftArrow : Qt::DownArrow);
        for (QToolButton* b : {up, down}) {
            // A held button repeats clicked, and each repeat is a full step with its own
            // notifications.
            b->setAutoRepeat(true);
            // A click leaves the focus where it was, for instance in the buddy.
            b->setFocusPolicy(Qt::NoFocus);
            // Ignored size hints let the two buttons share whatever size the control is given.
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            layout->addWidget(b);
        }
        connect(up, &QToolButton::clicked, [this] { step(+1); });
        connect(down, &QToolButton::clicked, [this] { step(-1); });
    }

    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        switch (msg) {
        case UDM_SETRANGE:
            // The words are signed: 0xFFFB is read as -5. The upper bound is in the low word. Only
            // pos_ is clamped to the new range; the buddy's text stays until the next setPosition.
            upper_ = static_cast<short>(LOWORD(lParam));
            lower_ = static_cast<short>(HIWORD(lParam));
            pos_ = clamp(pos_);
            return 0;
        case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(upper_), static_cast<WORD>(lower_));
        case UDM_SETRANGE32:
            lower_ = static_cast<int>(wParam);
            upper_ = static_cast<int>(lParam);
            pos_ = clamp(pos_);
            return 0;
        case UDM_GETRANGE32:
            if (wParam) *reinterpret_cast<int*>(wParam) = lower_;
            if (lParam) *reinterpret_cast<int*>(lParam) = upper_;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            // Read before setPosition overwrites the buddy's text, so a number typed there is
            // returned as the old position.
            int old = position(nullptr);
            setPosition(msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam));
            return msg == UDM_SETPOS ? static_cast<WORD>(old) : old;
        }
        case UDM_GETPOS: {
            bool error = false;
            int p = position(&error);
            // The high word is 1 when the buddy's text is no number within the range; the low word
            // is then the last good position.
            return MAKELONG(static_cast<WORD>(p), error ? 1 : 0);
        }
        case UDM_GETPOS32: {
            bool error = false;
            int p = position(&error);
            if (lParam) *reinterpret_cast<BOOL*>(lParam) = error;
            return p;
        }
        case UDM_SETBUDDY: {
            HWND old = buddy();
            buddy_ = reinterpret_cast<HWND>(wParam);
            // Marks even a null buddy as settled, so that UDS_AUTOBUDDY does not look for another
            // one.
            buddyResolved_ = true;
            align();
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(buddy());
        default: handled = false; return 0;
        }
    }

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        if (!aligned_) align();
    }

private:
    int lo() const { return std::min(lower_, upper_); }
    int hi() const { return std::max(lower_, upper_); }
    int clamp(int p) const { return std::clamp(p, lo(), hi()); }

    HWND buddy() {
        if (!buddyResolved_ && hwnd() && (winStyle() & UDS_AUTOBUDDY)) {
            buddy_ = GetWindow(hwnd(), GW_HWNDPREV);
            buddyResolved_ = true;
        }
        return buddy_;
    }

    // The position, read back from the buddy's text when the buddy shows it.
    int position(bool* error) {
        HWND b = buddy();
        if (b && (winStyle() & UDS_SETBUDDYINT)) {
            char text[64] = {0};
            GetWindowText(b, text, sizeof text);
            // Thousands separators are dropped, so "1,234" reads as 1234.
            QString s = QString::fromUtf8(text).remove(',').trimmed();
            bool ok = false;
            int v = s.toInt(&ok);
            if (ok && v >= lo() && v <= hi()) pos_ = v;
            else if (error) *error = true;
        }
        return pos_;
    }

    void setPosition(int p) {
        pos_ = clamp(p);
        HWND b = buddy();
        if (b && (winStyle() & UDS_SETBUDDYINT)) SetWindowText(b, std::to_string(pos_).c_str());
    }

    // One press of an arrow; "up" moves toward the upper bound.
    void step(int direction) {
        int current = position(nullptr);
        // Up adds 1 in a normal range and subtracts 1 in a reversed one: with the default of lower
        // 100 and upper 0, up goes from 50 to 49.
        int delta = upper_ >= lower_ ? direction : -direction;
        NMUPDOWN nm{};
        nm.iPos = current;
        nm.iDelta = delta;
        if (notify(nm.hdr, UDN_DELTAPOS)) return;
        // The parent may have changed iDelta in its handler, so it is read back. In a range of 0
        // to 100, 98 with a delta of 5 gives 103, which becomes 100, or 0 with UDS_WRAP.
        int next = current + nm.iDelta;
        if (next < lo() || next > hi()) {
            if (!(winStyle() & UDS_WRAP)) next = clamp(next);
            else next = next < lo() ? hi() : lo();
        }
        // At a bound without wrapping nothing moves, and neither the text nor the parent hears of
        // it.
        if (next == current) return;
        setPosition(next);
        HWND parent = GetParent(hwnd());
        UINT scroll = (winStyle() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        // Only 16 bits of the position fit: 70000 arrives as 4464, and UDM_GETPOS32 gives the
        // whole value.
        SendMessage(parent, scroll, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos_)), reinterpret_cast<LPARAM>(hwnd()));
        SendMessage(parent, scroll, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(pos_)), reinterpret_cast<LPARAM>(hwnd()));
    }

    // UDS_ALIGNRIGHT and UDS_ALIGNLEFT put the arrows inside the buddy's edge.
    void align() {
        HWND b = buddy();
        if (!b || !hwnd() || !(winStyle() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
        // Set only once there is a buddy to align to; it keeps showEvent from narrowing the buddy
        // a second time.
        aligned_ = true;
        RECT r;
        GetWindowRect(b, &r);
        POINT tl{r.left, r.top};
        // The buddy's parent gives the coordinates for both moves, so the control must be a child
        // of the same parent.
        ScreenToClient(GetParent(b), &tl);
        int w = r.right - r.left, h = r.bottom - r.top;
        int own = std::max(width(), 12);
        if (winStyle() & UDS_ALIGNRIGHT) {
            // The two overlap by 2 pixels: a buddy 100 wide with arrows 16 wide becomes 86 wide,
            // and the arrows start at 84.
            MoveWindow(b, tl.x, tl.y, w - own + 2, h, TRUE);
            MoveWindow(hwnd(), tl.x + w - own, tl.y, own, h, TRUE);
        } else {
            MoveWindow(b, tl.x + own - 2, tl.y, w - own + 2, h, TRUE);
            MoveWindow(hwnd(), tl.x, tl.y, own, h, TRUE);
        }
    }

    int lower_ = 100, upper_ = 0;  // the control's own default: a reversed range
    int pos_ = 0;
    HWND buddy_ = nullptr;
    bool buddyResolved_ = false;
    bool aligned_ = false;
};

}  // namespace

QWidget* MakeUpDown(HWND, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control) {
    auto* u = new UpDown(parent, cs.style);
    control = u;
    return u;
}

}  // namespace win::detail
