// The tab control: a row of tabs over a framed display area in which the owner places its
// pages. A click, or an arrow, Home or End key while the control has the focus, asks
// TCN_SELCHANGING first (a non-zero answer keeps the tab) and reports TCN_SELCHANGE;
// TCM_SETCURSEL changes the tab silently. Notifications and commands of the tab control's
// own children go on to its parent.
#include "internal/controls.h"

#include "windows.h"

#include <QKeyEvent>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

namespace win::detail {

namespace {

// A tab is as wide as its text and the system's padding of 6 pixels a side, as tab
// controls are (the style's own padding is twice that), so a row holds more tabs.
class TabStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TabBarTabHSpace) return 12;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    static TabStyle* Get() {
        static QPointer<TabStyle> style;
        if (!style) {
            style = new TabStyle;
            style->setParent(qApp);  // goes with the application
        }
        return style;
    }
};

class TabBar : public QTabBar {
public:
    explicit TabBar(QWidget* parent) : QTabBar(parent) { setStyle(TabStyle::Get()); }
    std::function<bool(int)> canSelect;  // answers whether the tab may become current

protected:
    void mousePressEvent(QMouseEvent* e) override {
        int at = tabAt(e->position().toPoint());
        if (e->button() != Qt::LeftButton || at < 0 || at == currentIndex()) return;
        if (canSelect && !canSelect(at)) return;
        QTabBar::mousePressEvent(e);
    }
    void wheelEvent(QWheelEvent*) override {}
    // The current tab shows the control's focus (the bar itself never takes it).
    void initStyleOption(QStyleOptionTab* option, int index) const override {
        QTabBar::initStyleOption(option, index);
        if (index == currentIndex() && parentWidget() && parentWidget()->hasFocus())
            option->state |= QStyle::State_HasFocus;
    }
};

class TabControl : public QWidget, public ControlWidget {
public:
    TabControl(QWidget* parent, DWORD) : QWidget(parent), bar_(new TabBar(this)) {
        bar_->setFocusPolicy(Qt::NoFocus);
        bar_->setDrawBase(false);
        bar_->setExpanding(false);
        bar_->canSelect = [this](int) { return notifyCode(TCN_SELCHANGING) == 0; };
        connect(bar_, &QTabBar::currentChanged, [this](int) {
            if (!quiet_) notifyCode(TCN_SELCHANGE);
        });
    }

    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        int i = static_cast<int>(wParam);
        auto valid = [&] { return i >= 0 && i < bar_->count(); };
        switch (msg) {
        case TCM_GETITEMCOUNT: return bar_->count();
        case TCM_INSERTITEM: {
            auto* item = reinterpret_cast<const TCITEM*>(lParam);
            Quiet q(this);
            int at = bar_->insertTab(std::clamp(i, 0, bar_->count()),
                                     (item->mask & TCIF_TEXT) && item->pszText ? FromUtf8(item->pszText) : QString());
            params_.insert(params_.begin() + at, (item->mask & TCIF_PARAM) ? item->lParam : 0);
            layoutBar();
            return at;
        }
        case TCM_SETITEM: {
            if (!valid()) return FALSE;
            auto* item = reinterpret_cast<const TCITEM*>(lParam);
            if ((item->mask & TCIF_TEXT) && item->pszText) bar_->setTabText(i, FromUtf8(item->pszText));
            if (item->mask & TCIF_PARAM) params_[i] = item->lParam;
            layoutBar();
            return TRUE;
        }
        case TCM_GETITEM: {
            if (!valid()) return FALSE;
            auto* item = reinterpret_cast<TCITEM*>(lParam);
            if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0)
                CopyText(bar_->tabText(i), item->pszText, item->cchTextMax);
            if (item->mask & TCIF_PARAM) item->lParam = params_[i];
            return TRUE;
        }
        case TCM_DELETEITEM: {
            if (!valid()) return FALSE;
            Quiet q(this);
            bar_->removeTab(i);
            params_.erase(params_.begin() + i);
            return TRUE;
        }
        case TCM_DELETEALLITEMS: {
            Quiet q(this);
            while (bar_->count()) bar_->removeTab(0);
            params_.clear();
            return TRUE;
        }
        case TCM_GETCURSEL: return bar_->currentIndex();
        case TCM_SETCURSEL: {
            if (!valid()) return -1;
            int old = bar_->currentIndex();
            Quiet q(this);
            bar_->setCurrentIndex(i);
            return old;
        }
        case TCM_GETITEMRECT: {
            if (!valid()) return FALSE;
            QRect r = bar_->tabRect(i).translated(bar_->pos());
            *reinterpret_cast<RECT*>(lParam) = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            return TRUE;
        }
        case WM_NOTIFY:
        case WM_COMMAND:
            // Controls placed on the tab control report to its parent, which owns the pages.
            return SendMessage(GetParent(hwnd()), msg, wParam, lParam);
        case TCM_ADJUSTRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            int top = barHeight() + kBorder, side = kBorder;
            if (wParam) {  // display rectangle to window rectangle
                r->left -= side, r->right += side, r->top -= top, r->bottom += side;
            } else {
                r->left += side, r->right -= side, r->top += top, r->bottom -= side;
            }
            return 0;
        }
        default: handled = false; return 0;
        }
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        const int last = bar_->count() - 1, now = bar_->currentIndex();
        int to = now;
        switch (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier) ? 0 : e->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: to = now - 1; break;
        case Qt::Key_Right:
        case Qt::Key_Down: to = now + 1; break;
        case Qt::Key_Home: to = 0; break;
        case Qt::Key_End: to = last; break;
        default:
            e->ignore();  // the dialog's keys (Tab, Return, Escape, Ctrl+Tab) go on to it
            return;
        }
        e->accept();
        if (to < 0 || to > last || to == now) return;
        if (notifyCode(TCN_SELCHANGING) != 0) return;
        bar_->setCurrentIndex(to);
    }
    void focusInEvent(QFocusEvent*) override { bar_->update(); }
    void focusOutEvent(QFocusEvent*) override { bar_->update(); }
    void resizeEvent(QResizeEvent*) override { layoutBar(); }
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionTabWidgetFrame frame;
        frame.initFrom(this);
        frame.rect = rect().adjusted(0, barHeight() - 1, 0, 0);
        frame.tabBarSize = bar_->sizeHint();
        p.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
    }

private:
    static constexpr int kBorder = 2;
    int barHeight() const { return bar_->sizeHint().height(); }
    void layoutBar() { bar_->setGeometry(0, 0, std::min(width(), bar_->sizeHint().width()), barHeight()); }
    LRESULT notifyCode(UINT code) {
        NMHDR hdr{};
        return notify(hdr, code);
    }
    struct Quiet {
        explicit Quiet(TabControl* t) : t(t), old(t->quiet_) { t->quiet_ = true; }
        ~Quiet() { t->quiet_ = old; }
        TabControl* t;
        bool old;
    };

    TabBar* bar_;
    std::vector<LPARAM> params_;
    bool quiet_ = false;
};

}  // namespace

QWidget* MakeTabControl(HWND, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control) {
    auto* t = new TabControl(parent, cs.style);
    control = t;
    return t;
}

}  // namespace win::detail
