// List boxes and combo boxes. Notifications follow the user only: LB_SETCURSEL and
// CB_SETCURSEL change the selection without LBN_SELCHANGE or CBN_SELCHANGE.
#include "internal/controls.h"

#include "windows.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace win::detail {

namespace {

// Two Qt widgets answer Win32 list and combo messages: controlMessage turns LB_ and CB_ messages
// into calls on the Qt widget, which holds the strings and item data itself. Qt signals travel the
// other way and leave through command() as LBN_ or CBN_ codes. A quiet_ flag in each class, raised
// by a scope guard, lets the signal handlers drop a selection made by a message. Searching and
// sorted insertion are templates that reach either widget through a count function and a text
// function. The Make functions return one object in two roles, widget and message handler.
constexpr int kDataRole = Qt::UserRole + 1;

// Where a sorted list puts a new string: after the entries that compare lower or equal,
// ignoring case (found by halving, as lists may hold thousands).
template <class Count, class Text>
int SortedPosition(const QString& s, Count count, Text textAt) {
    // The answer stays within lo..hi, both included, so it can be count() when no entry compares
    // greater. With "apple", "Pear", "plum" and s = "pear": mid 1 is equal, so lo becomes 2; mid 2
    // is greater, so hi becomes 2, and 2 puts the new entry after its equal. The entries must
    // already be in this order.
    int lo = 0, hi = count();
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (QString::compare(textAt(mid), s, Qt::CaseInsensitive) <= 0) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// LB_FINDSTRING and CB_FINDSTRING: the first entry after start (wrapping) that begins with
// the text (or equals it), ignoring case.
template <class Count, class Text>
LRESULT FindString(WPARAM start, LPCSTR text, bool exact, Count count, Text textAt) {
    int n = count();
    // -1 is also the value of LB_ERR and CB_ERR, so the callers return this result unchanged.
    if (n == 0 || !text) return -1;
    QString s = FromUtf8(text);
    // With n = 4 and start = 2 the order is 3, 0, 1, 2: start itself comes last. A start of 3
    // gives 4, which the modulo below brings back to 0. A start of -1 or past the end begins at 0.
    int first = (static_cast<int>(start) < 0 || static_cast<int>(start) >= n) ? 0 : static_cast<int>(start) + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        QString t = textAt(i);
        if (exact ? QString::compare(t, s, Qt::CaseInsensitive) == 0 : t.startsWith(s, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

// Entries of a list with LBS_USETABSTOPS: each tab moves the text to the next tab stop,
// given in dialog units of the list's dialog (every 32 units unless set otherwise).
class TabStopDelegate : public QStyledItemDelegate {
public:
    TabStopDelegate(QObject* parent, std::function<int(int)> toPixels)
        : QStyledItemDelegate(parent), toPixels_(std::move(toPixels)) {}
    void setStops(std::vector<int> stops) { stops_ = std::move(stops); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QString text = index.data(Qt::DisplayRole).toString();
        if (!text.contains('\t')) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The style draws background, selection and icon from an option without text; the parts
        // are then drawn over it by hand, so the text does not appear twice.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        const QRect area = opt.rect.adjusted(2, 0, -2, 0);
        const QStringList parts = text.split('\t');
        int x = area.left();
        for (int k = 0; k < parts.size(); ++k) {
            if (k > 0) {
                // The next stop to the right of what was drawn.
                int used = x - area.left();
                int stop = nextStop(used);
                x = area.left() + stop;
            }
            // A part that begins past the right edge gets a width of 0 instead of a negative one.
            QRect r(x, area.top(), std::max(0, area.right() - x), area.height());
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, parts[k]);
            x += opt.fontMetrics.horizontalAdvance(parts[k]);
        }
        painter->restore();
    }

private:
    int nextStop(int used) const {
        // Several stops are taken in the order given and the first one beyond the text wins, so
        // they must ascend.
        if (stops_.size() > 1) {
            for (int du : stops_)
                if (int px = toPixels_(du); px > used) return px;
        }
        // A single stop repeats as an interval; with none, or past the last of several, the
        // interval is 32 units. At 48 pixels for 32 units, text ending at 20 moves on to 48, and
        // text ending exactly at 48 moves to 96, so a tab always advances. The minimum of 1 keeps
        // the division valid.
        const int every = std::max(1, toPixels_(stops_.size() == 1 ? stops_[0] : 32));
        return (used / every + 1) * every;
    }
    std::function<int(int)> toPixels_;
    std::vector<int> stops_;
};

class ListBox : public QListWidget, public ControlWidget {
public:
    ListBox(QWidget* parent, DWORD style) : QListWidget(parent) {
        if (style & LBS_USETABSTOPS) {
            // MapDialogRect converts the horizontal units placed in r.right. If it fails, a unit
            // counts as one and a half pixels: 32 units become 48. The conversion runs while
            // painting, so hwnd() need not be usable during construction.
            tabs_ = new TabStopDelegate(this, [this](int du) {
                RECT r{0, 0, du, 0};
                if (!MapDialogRect(GetParent(hwnd()), &r)) r.right = du * 3 / 2;
                return static_cast<int>(r.right);
            });
            // The view does not own its delegate; the parent passed above does. Without the style
            // tabs_ stays null, which LB_SETTABSTOPS tests.
            setItemDelegate(tabs_);
        }
        setSelectionMode((style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) ? ExtendedSelection
                         : (style & LBS_NOSEL)                         ? NoSelection
                                                                       : SingleSelection);
        if (!(style & WS_BORDER)) setFrameStyle(QFrame::NoFrame);
        connect(this, &QListWidget::itemSelectionChanged, [this] {
            if (!quiet_ && (winStyle() & LBS_NOTIFY)) command(LBN_SELCHANGE);
        });
        connect(this, &QListWidget::itemDoubleClicked, [this] {
            if (winStyle() & LBS_NOTIFY) command(LBN_DBLCLK);
        });
    }

    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        auto textAt = [this](int i) { return item(i)->text(); };
        auto n = [this] { return count(); };
        // Read as signed, so that an index of -1 arrives as -1 and fails valid(). Messages that
        // carry something else in wParam ignore i.
        int i = static_cast<int>(wParam);
        auto valid = [&] { return i >= 0 && i < count(); };
        switch (msg) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            QString s = FromUtf8(reinterpret_cast<LPCSTR>(lParam));
            // LB_INSERTSTRING takes its position as given, even in a sorted list; a negative
            // position or one past the end appends.
            int at = (msg == LB_ADDSTRING) ? ((winStyle() & LBS_SORT) ? SortedPosition(s, n, textAt) : count())
                                           : (i < 0 || i > count() ? count() : i);
            insertItem(at, s);
            return at;
        }
        case LB_DELETESTRING:
            if (!valid()) return LB_ERR;
            // takeItem gives the item up to the caller, so it has to be deleted here.
            delete takeItem(i);
            return count();
        case LB_RESETCONTENT: {
            Quiet q(this);
            clear();
            return 0;
        }
        case LB_GETCOUNT: return count();
        case LB_SETCURSEL: {
            Quiet q(this);
            if (!valid()) {
                setCurrentRow(-1);
                clearSelection();
                // An index of -1 asks for no selection and succeeds; another invalid index clears
                // the selection too but returns LB_ERR.
                return i == -1 ? 0 : LB_ERR;
            }
            setCurrentRow(i);
            scrollToItem(item(i));
            return i;
        }
        case LB_GETCURSEL: {
            QList<QListWidgetItem*> sel = selectedItems();
            // With single selection a row can be current without being selected, so the selection
            // decides. The other modes return the current row, selected or not.
            if (selectionMode() == SingleSelection) return sel.isEmpty() ? LB_ERR : row(sel.front());
            return currentRow() < 0 ? LB_ERR : currentRow();
        }
        case LB_SETSEL: {
            Quiet q(this);
            // This message has its arguments the other way round: wParam is on or off, lParam the
            // index, with -1 for all entries.
            int at = static_cast<int>(lParam);
            if (at == -1)
                for (int k = 0; k < count(); ++k) item(k)->setSelected(wParam != 0);
            else if (at >= 0 && at < count()) item(at)->setSelected(wParam != 0);
            else return LB_ERR;
            return 0;
        }
        case LB_GETSEL: return valid() ? (item(i)->isSelected() ? 1 : 0) : LB_ERR;
        case LB_GETSELCOUNT: return selectedItems().size();
        case LB_GETTEXT:
            if (!valid()) return LB_ERR;
            // The message carries no buffer size, so the largest int stands in and the caller must
            // provide room, from LB_GETTEXTLEN. That length is in UTF-8 bytes: "é" counts as 2.
            return CopyText(item(i)->text().toUtf8(), reinterpret_cast<LPSTR>(lParam), 0x7FFFFFFF);
        case LB_GETTEXTLEN: return valid() ? item(i)->text().toUtf8().size() : LB_ERR;
        // Data never set reads as 0. Stored data of -1 looks the same as LB_ERR.
        case LB_GETITEMDATA: return valid() ? item(i)->data(kDataRole).toLongLong() : LB_ERR;
        case LB_SETITEMDATA:
            if (!valid()) return LB_ERR;
            item(i)->setData(kDataRole, static_cast<qlonglong>(lParam));
            return 0;
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            return FindString(wParam, reinterpret_cast<LPCSTR>(lParam), msg == LB_FINDSTRINGEXACT, n, textAt);
        case LB_SELECTSTRING: {
            LRESULT at = FindString(wParam, reinterpret_cast<LPCSTR>(lParam), false, n, textAt);
            if (at >= 0) {
                Quiet q(this);
                setCurrentRow(static_cast<int>(at));
            }
            return at;
        }
        // An empty list has no entry at that point, giving row -1, which is returned as 0.
        case LB_GETTOPINDEX: return std::max(0, indexAt(QPoint(1, 1)).row());
        case LB_SETTOPINDEX:
            if (!valid()) return LB_ERR;
            scrollToItem(item(i), PositionAtTop);
            return 0;
        case LB_SETTABSTOPS: {
            if (!tabs_) return FALSE;
            const int* stops = reinterpret_cast<const int*>(lParam);
            // The stops are copied, so the caller's array is not needed afterwards. A count of 0
            // or a null pointer restores the default spacing.
            tabs_->setStops(stops && wParam ? std::vector<int>(stops, stops + wParam) : std::vector<int>());
            viewport()->update();
            return TRUE;
        }
        default: handled = false; return 0;
        }
    }

protected:
    void focusInEvent(QFocusEvent* e) override {
        QListWidget::focusInEvent(e);
        if (winStyle() & LBS_NOTIFY) command(LBN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QListWidget::focusOutEvent(e);
        if (winStyle() & LBS_NOTIFY) command(LBN_KILLFOCUS);
    }

private:
    struct Quiet {
        // The earlier value is kept and put back, so a nested guard does not end the silence of
        // the outer one.
        explicit Quiet(ListBox* l) : l(l), old(l->quiet_) { l->quiet_ = true; }
        ~Quiet() { l->quiet_ = old; }
        ListBox* l;
        bool old;
    };
    bool quiet_ = false;
    TabStopDelegate* tabs_ = nullptr;
};

class ComboBox : public QComboBox, public ControlWidget {
public:
    ComboBox(QWidget* parent, DWORD style) : QComboBox(parent) {
        // The low two bits of the style hold the kind; CBS_DROPDOWNLIST is the one without an edit
        // field.
        setEditable((style & 0x3) != CBS_DROPDOWNLIST);
        // Otherwise Qt would add the typed text as a new entry when Enter is pressed.
        setInsertPolicy(NoInsert);
        setMaxVisibleItems(12);
        // A template's height includes the dropped list; closed, the box is one line high.
        if ((style & 0x3) != CBS_SIMPLE) setFixedHeight(sizeHint().height());
        connect(this, &QComboBox::currentIndexChanged, [this](int) {
            if (!quiet_) command(CBN_SELCHANGE);
        });
        if (lineEdit()) {
            // textEdited comes from typing alone, so text set by the program sends no edit
            // notifications. The text is stored first, ahead of both notifications.
            connect(lineEdit(), &QLineEdit::textEdited, [this] {
                storeText(currentText());
                command(CBN_EDITUPDATE);
                command(CBN_EDITCHANGE);
            });
            connect(lineEdit(), &QLineEdit::textChanged, [this](const QString& t) { storeText(t); });
        }
        connect(this, &QComboBox::currentTextChanged, [this](const QString& t) { storeText(t); });
    }

    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        auto textAt = [this](int i) { return itemText(i); };
        auto n = [this] { return count(); };
        int i = static_cast<int>(wParam);
        auto valid = [&] { return i >= 0 && i < count(); };
        switch (msg) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            // Qt makes the first entry put into an empty combo box current. The guard silences
            // that, and the code after the insertion takes it back.
            Quiet q(this);
            QString s = FromUtf8(reinterpret_cast<LPCSTR>(lParam));
            int at = (msg == CB_ADDSTRING) ? ((winStyle() & CBS_SORT) ? SortedPosition(s, n, textAt) : count())
                                           : (i < 0 || i > count() ? count() : i);
            // Adding an entry never changes what the edit field shows.
            const QString typed = isEditable() ? currentText() : QString();
            insertItem(at, s);
            if (count() == 1 && isEditable()) {
                // Going to index -1 empties the edit field, hence the saved text is written back
                // after it.
                setCurrentIndex(-1);
                setEditText(typed);
            } else if (count() == 1) {
                setCurrentIndex(-1);
            }
            return at;
        }
        case CB_DELETESTRING: {
            if (!valid()) return CB_ERR;
            Quiet q(this);
            removeItem(i);
            return count();
        }
        case CB_RESETCONTENT: {
            Quiet q(this);
            clear();
            if (isEditable()) setEditText(QString());
            return CB_OKAY;
        }
        case CB_GETCOUNT: return count();
        case CB_SETCURSEL: {
            Quiet q(this);
            setCurrentIndex(valid() ? i : -1);
            if (!valid() && isEditable()) setEditText(QString());
            return valid() ? i : CB_ERR;
        }
        case CB_GETCURSEL: {
            if (currentIndex() < 0) return CB_ERR;
            // Once the user types over a chosen entry, it no longer counts as selected: with "Red"
            // current and "Re" in the field the answer is CB_ERR.
            if (isEditable() && itemText(currentIndex()) != currentText()) return CB_ERR;
            return currentIndex();
        }
        case CB_GETLBTEXT:
            if (!valid()) return CB_ERR;
            return CopyText(itemText(i).toUtf8(), reinterpret_cast<LPSTR>(lParam), 0x7FFFFFFF);
        case CB_GETLBTEXTLEN: return valid() ? itemText(i).toUtf8().size() : CB_ERR;
        case CB_GETITEMDATA: return valid() ? itemData(i, kDataRole).toLongLong() : CB_ERR;
        case CB_SETITEMDATA:
            if (!valid()) return CB_ERR;
            setItemData(i, static_cast<qlonglong>(lParam), kDataRole);
            return CB_OKAY;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            return FindString(wParam, reinterpret_cast<LPCSTR>(lParam), msg == CB_FINDSTRINGEXACT, n, textAt);
        case CB_SELECTSTRING: {
            LRESULT at = FindString(wParam, reinterpret_cast<LPCSTR>(lParam), false, n, textAt);
            if (at >= 0) {
                Quiet q(this);
                setCurrentIndex(static_cast<int>(at));
            }
            return at;
        }
        case CB_LIMITTEXT:
            // A limit of 0 means the largest one; bigger values are cut so that they fit an int.
            if (lineEdit()) lineEdit()->setMaxLength(wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE);
            return TRUE;
        case CB_SHOWDROPDOWN:
            if (wParam) showPopup();
            else hidePopup();
            return TRUE;
        case CB_GETDROPPEDSTATE: return dropped_;
        case CB_GETEDITSEL: return 0;
        case CB_SETEDITSEL: return TRUE;
        default: handled = false; return 0;
        }
    }
    void setControlText(const QString& t) override {
        if (isEditable()) {
            setEditText(t);
            return;
        }
        // Without an edit field, text can only choose an entry that equals it as a whole, ignoring
        // case. Unknown text leaves the selection alone.
        int at = findText(t, Qt::MatchFixedString);
        if (at >= 0) {
            Quiet q(this);
            setCurrentIndex(at);
        }
    }

    void showPopup() override {
        // Sent before the list opens, so a handler can still fill it.
        command(CBN_DROPDOWN);
        dropped_ = true;
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        // Qt may call this with no list open; the flag keeps CBN_CLOSEUP to lists that were really
        // shown.
        if (dropped_) {
            dropped_ = false;
            command(CBN_CLOSEUP);
        }
    }

protected:
    void focusInEvent(QFocusEvent* e) override {
        QComboBox::focusInEvent(e);
        command(CBN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QComboBox::focusOutEvent(e);
        command(CBN_KILLFOCUS);
    }

private:
    struct Quiet {
        explicit Quiet(ComboBox* c) : c(c), old(c->quiet_) { c->quiet_ = true; }
        ~Quiet() { c->quiet_ = old; }
        ComboBox* c;
        bool old;
    };
    bool quiet_ = false;
    bool dropped_ = false;
};

}  // namespace

// The Qt parent owns the widget, and control points to that same object, so it must not be deleted
// separately.
QWidget* MakeListBox(HWND, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control) {
    auto* l = new ListBox(parent, cs.style);
    control = l;
    return l;
}

QWidget* MakeComboBox(HWND, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control) {
    auto* c = new ComboBox(parent, cs.style);
    control = c;
    return c;
}

}  // namespace win::detail
