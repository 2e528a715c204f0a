// The scroll bar control. It reports to its parent as WM_HSCROLL or WM_VSCROLL with the
// control's handle: arrows and page clicks as line and page steps, dragging as
// SB_THUMBTRACK, the release of the thumb as SB_THUMBPOSITION, each run ending with
// SB_ENDSCROLL. The owner moves the position itself, as with the original control. The
// wheel over the bar steps it by lines, as the wheel over what it scrolls would. A bar
// takes the keyboard focus only as a tab stop of a dialog (see control_host.cpp): a click
// on it leaves the keys where they were.
#include "internal/controls.h"

#include "windows.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace win::detail {

namespace {

class ScrollBarControl : public QScrollBar, public ControlWidget {
public:
    ScrollBarControl(QWidget* parent, DWORD style) : QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent) {
        setRange(0, 100);
        setTracking(false);
        connect(this, &QAbstractSlider::actionTriggered, [this](int action) { onAction(action); });
        connect(this, &QAbstractSlider::sliderMoved, [this](int p) { send(SB_THUMBTRACK, p); });
        connect(this, &QAbstractSlider::sliderReleased, [this] {
            send(SB_THUMBPOSITION, sliderPosition());
            send(SB_ENDSCROLL, 0);
        });
    }

    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        switch (msg) {
        case SBM_SETPOS: {
            int old = value();
            Quiet q(this);
            setValue(static_cast<int>(wParam));
            pos_ = value();
            return old;
        }
        case SBM_GETPOS: return value();
        case SBM_SETRANGE: {
            Quiet q(this);
            min_ = static_cast<int>(wParam);
            max_ = static_cast<int>(lParam);
            applyRange();
            pos_ = value();
            return 0;
        }
        case SBM_GETRANGE:
            if (wParam) *reinterpret_cast<int*>(wParam) = min_;
            if (lParam) *reinterpret_cast<int*>(lParam) = max_;
            return 0;
        case SBM_SETSCROLLINFO: return lParam ? setInfo(*reinterpret_cast<const SCROLLINFO*>(lParam)) : 0;
        case SBM_GETSCROLLINFO:
            if (!lParam) return FALSE;
            getInfo(*reinterpret_cast<SCROLLINFO*>(lParam));
            return TRUE;
        default: handled = false; return 0;
        }
    }

    int setInfo(const SCROLLINFO& si) {
        Quiet q(this);
        if (si.fMask & SIF_RANGE) min_ = si.nMin, max_ = si.nMax;
        if (si.fMask & SIF_PAGE) page_ = static_cast<int>(std::min<UINT>(si.nPage, 0x7FFFFFFF));
        applyRange();
        if (si.fMask & SIF_POS) setValue(si.nPos);
        pos_ = value();
        return value();
    }
    void getInfo(SCROLLINFO& si) const {
        if (si.fMask & SIF_RANGE) si.nMin = min_, si.nMax = max_;
        if (si.fMask & SIF_PAGE) si.nPage = static_cast<UINT>(page_);
        if (si.fMask & SIF_POS) si.nPos = value();
        if (si.fMask & SIF_TRACKPOS) si.nTrackPos = sliderPosition();
    }

protected:
    void wheelEvent(QWheelEvent* e) override {
        e->accept();
        // Up or left is back; a tilt of a vertical bar's wheel counts as a turn.
        const QPoint d = e->angleDelta();
        wheel_ += (orientation() == Qt::Horizontal && d.x()) ? d.x() : (d.y() ? d.y() : d.x());
        const int notches = wheel_ / WHEEL_DELTA;
        if (!notches) return;
        wheel_ -= notches * WHEEL_DELTA;
        UINT lines = 3;
        SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        const WORD code = notches > 0 ? SB_LINEUP : SB_LINEDOWN;
        for (int i = std::abs(notches) * static_cast<int>(lines); i > 0; --i) send(code, 0);
        send(SB_ENDSCROLL, 0);
    }

private:
    // With a page, the last position is max - page + 1, as the original control has it.
    void applyRange() {
        int top = page_ > 0 ? std::max(min_, max_ - page_ + 1) : max_;
        setRange(min_, top);
        setPageStep(std::max(page_, 1));
    }

    void onAction(int action) {
        if (quiet_) return;
        // The owner decides where the bar goes: whatever the slider did is undone here,
        // before the slider applies it, and the owner moves it with SetScrollPos.
        setSliderPosition(pos_);
        WORD code;
        switch (action) {
        case SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case SliderSingleStepSub: code = SB_LINEUP; break;
        case SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case SliderPageStepSub: code = SB_PAGEUP; break;
        case SliderToMinimum: code = SB_TOP; break;
        case SliderToMaximum: code = SB_BOTTOM; break;
        default: return;
        }
        send(code, 0);
        send(SB_ENDSCROLL, 0);
    }

    void send(WORD code, int pos) {
        if (quiet_ || !hwnd()) return;
        UINT msg = orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
        SendMessage(GetParent(hwnd()), msg, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd()));
    }

    struct Quiet {
        explicit Quiet(ScrollBarControl* s) : s(s), old(s->quiet_) { s->quiet_ = true; }
        ~Quiet() { s->quiet_ = old; }
        ScrollBarControl* s;
        bool old;
    };
    int min_ = 0, max_ = 100, page_ = 0;
    int pos_ = 0;  // where the owner put the bar
    int wheel_ = 0;  // wheel turned but not yet a notch (fine-grained wheels)
    bool quiet_ = false;
};

}  // namespace

}  // namespace win::detail

using win::detail::FindControlAs;
using win::detail::ScrollBarControl;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL) {
    auto* s = bar == SB_CTL && info ? FindControlAs<ScrollBarControl>(hwnd) : nullptr;
    return s ? s->setInfo(*info) : 0;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    auto* s = bar == SB_CTL && info ? FindControlAs<ScrollBarControl>(hwnd) : nullptr;
    if (!s) return FALSE;
    s->getInfo(*info);
    return TRUE;
}

namespace win::detail {

QWidget* MakeScrollBar(HWND, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control) {
    auto* s = new ScrollBarControl(parent, cs.style);
    control = s;
    return s;
}

}  // namespace win::detail
