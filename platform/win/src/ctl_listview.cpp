// The list view: its items live here (texts per column, image, state, item data) and are
// shown by a QTreeWidget in report mode or a QListWidget in the icon and list modes.
// Every state change, by the user or by a message, is reported with LVN_ITEMCHANGED.
#include "internal/controls.h"
#include "internal/image_list.h"

#include "windows.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace win::detail {

namespace {

// Answers LVM_ messages from vectors of items and columns and copies them into one Qt view, whose
// rows must match items_ in order and number. Edits change the vectors first, then refresh one row
// through showRow or everything through rebuild. Selection runs both ways: changeState alters an
// item and showSelection passes it to the view, while userSelection reads the view back into the
// items. quiet_ is raised while the view is written, so that these two paths do not trigger each
// other. Event filters on the view start drags and catch the first navigation key.
struct LvItem {
    std::vector<QString> texts;     // by column
    std::vector<bool> callback;     // the text comes from LVN_GETDISPINFO
    int image = 0;
    UINT state = 0;
    LPARAM param = 0;
};

// The initial values stand for the fields that an LVCOLUMN mask leaves out. width is the width
// last set by a message; in report mode the header may have been dragged since, so readers ask the
// tree instead.
struct LvColumn {
    QString text;
    int width = 50;
    int fmt = LVCFMT_LEFT;
};

// Both views report presses and moves so that the control can start drags.
class DragWatcher : public QObject {
public:
    // The three functions must be set before the filter is installed: eventFilter calls them
    // without a test, and calling an empty std::function throws.
    std::function<void(QPoint)> onPress;
    std::function<void(QPoint)> onDrag;
    std::function<void()> onRelease;
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton) onPress(m->position().toPoint());
            break;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            // A move event names no button of its own, so the held buttons are tested here, where
            // a press tests the button that caused it.
            if (m->buttons() & Qt::LeftButton) onDrag(m->position().toPoint());
            break;
        }
        case QEvent::MouseButtonRelease: onRelease(); break;
        default: break;
        }
        // The event always goes on to the view, which still needs it for clicks and selection.
        return false;
    }
};

class ListView;

// The view's keys and focus pass by the control first (see ListView::viewEvent).
class KeyWatcher : public QObject {
public:
    ListView* owner = nullptr;
    bool eventFilter(QObject*, QEvent* e) override;
};

class ListView : public QWidget, public ControlWidget {
public:
    // The mode is fixed here for the life of the control; styleChanged leaves it alone. So exactly
    // one of tree_ and list_ is created, and the rest of the class tests tree_ to tell which.
    ListView(QWidget* parent, DWORD style)
        : QWidget(parent), mode_(style & LVS_TYPEMASK), shareImages_(style & LVS_SHAREIMAGELISTS) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        QAbstractItemView* view;
        if (mode_ == LVS_REPORT) {
            tree_ = new QTreeWidget(this);
            tree_->setRootIsDecorated(false);
            // With rows of equal height Qt need not measure each one, which matters for long
            // lists.
            tree_->setUniformRowHeights(true);
            tree_->setColumnCount(0);
            tree_->setAllColumnsShowFocus(true);
            tree_->setHeaderHidden(style & LVS_NOCOLUMNHEADER);
            tree_->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
            tree_->header()->setStretchLastSection(false);
            connect(tree_->header(), &QHeaderView::sectionClicked, [this](int column) {
                NMLISTVIEW nm{};
                // -1 says that no item was hit; the clicked column travels in iSubItem.
                nm.iItem = -1;
                nm.iSubItem = column;
                notify(nm.hdr, LVN_COLUMNCLICK);
            });
            connect(tree_, &QTreeWidget::itemDoubleClicked, [this](QTreeWidgetItem* it, int column) {
                activate(NM_DBLCLK, tree_->indexOfTopLevelItem(it), column);
            });
            connect(tree_, &QTreeWidget::itemClicked, [this](QTreeWidgetItem* it, int column) {
                activate(NM_CLICK, tree_->indexOfTopLevelItem(it), column);
            });
            view = tree_;
        } else {
            list_ = new QListWidget(this);
            list_->setViewMode(mode_ == LVS_ICON ? QListView::IconMode : QListView::ListMode);
            list_->setMovement(QListView::Static);
            list_->setResizeMode(QListView::Adjust);
            list_->setWrapping(mode_ != LVS_LIST || true);
            list_->setFlow(mode_ == LVS_LIST ? QListView::TopToBottom : QListView::LeftToRight);
            list_->setWordWrap(!(style & LVS_NOLABELWRAP));
            list_->setDragEnabled(false);
            connect(list_, &QListWidget::itemDoubleClicked,
                    [this](QListWidgetItem* it) { activate(NM_DBLCLK, list_->row(it), 0); });
            connect(list_, &QListWidget::itemClicked, [this](QListWidgetItem* it) { activate(NM_CLICK, list_->row(it), 0); });
            view = list_;
        }
        view_ = view;
        selectionMode(style);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        layout->addWidget(view);
        // The keys given to the control go to its view, which moves through the items.
        setFocusProxy(view);
        keys_.owner = this;
        // Keys and focus events reach the view itself, while mouse events reach its viewport, so
        // the two filters sit on different widgets.
        view->installEventFilter(&keys_);
        // Both signals are needed, as the cursor can move without changing the selection. When one
        // action raises both, the second call finds the states already equal and reports nothing.
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, [this] { userSelection(); });
        connect(view->selectionModel(), &QItemSelectionModel::currentChanged, [this] { userSelection(); });

        watcher_.onPress = [this](QPoint p) {
            pressPos_ = p;
            // The point is in viewport coordinates, as indexAt expects. A press on empty space
            // gives row -1, which rules out a drag.
            pressItem_ = view_->indexAt(p).row();
            dragSent_ = false;
        };
        watcher_.onDrag = [this](QPoint p) {
            // One press starts one drag at most, however far the mouse goes on moving.
            if (dragSent_ || pressItem_ < 0) return;
            if ((p - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
            dragSent_ = true;
            NMLISTVIEW nm{};
            nm.iItem = pressItem_;
            // The reported point is where the button went down, not where the distance was
            // reached, converted from the viewport to the control.
            QPoint c = view_->viewport()->mapTo(this, pressPos_);
            nm.ptAction = {c.x(), c.y()};
            nm.lParam = items_[pressItem_].param;
            notify(nm.hdr, LVN_BEGINDRAG);
        };
        watcher_.onRelease = [this] { pressItem_ = -1; };
        view->viewport()->installEventFilter(&watcher_);
    }

    // A list view owns the image lists it was given and destroys them with itself, unless its
    // style says they are shared with other windows.
    ~ListView() override {
        if (shareImages_) return;
        // One handle may sit in several slots. Each test skips a handle that a later line
        // destroys, so it is destroyed once: with small_ equal to normal_ only the last line acts.
        if (state_ && state_ != small_ && state_ != normal_) ImageList_Destroy(state_);
        if (small_ && small_ != normal_) ImageList_Destroy(small_);
        if (normal_) ImageList_Destroy(normal_);
    }
    void styleChanged(DWORD style) override {
        // The destructor reads this flag, so the style in force last decides who destroys the
        // image lists.
        shareImages_ = (style & LVS_SHAREIMAGELISTS) != 0;
        selectionMode(style);
    }
    // A single-selection style set after creation holds for the user's clicks and keys too.
    void selectionMode(DWORD style) {
        view_->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                         : QAbstractItemView::ExtendedSelection);
    }

    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        int i = static_cast<int>(wParam);
        switch (msg) {
        case LVM_GETITEMCOUNT: return static_cast<LRESULT>(items_.size());
        case LVM_INSERTCOLUMN: return insertColumn(i, *reinterpret_cast<const LVCOLUMN*>(lParam));
        case LVM_DELETECOLUMN: return deleteColumn(i);
        case LVM_SETCOLUMN: return setColumn(i, *reinterpret_cast<const LVCOLUMN*>(lParam));
        case LVM_GETCOLUMN: return getColumn(i, *reinterpret_cast<LVCOLUMN*>(lParam));
        // The width is cut to a signed 16-bit value so that the negative codes survive:
        // LVSCW_AUTOSIZE, -1, arrives as 0xFFFF and becomes -1 again.
        case LVM_SETCOLUMNWIDTH: return setColumnWidth(i, static_cast<int>(static_cast<short>(LOWORD(lParam))));
        case LVM_GETCOLUMNWIDTH:
            if (i < 0 || i >= static_cast<int>(columns_.size())) return 0;
            return tree_ ? tree_->columnWidth(i) : columns_[i].width;
        case LVM_INSERTITEM: return insertItem(*reinterpret_cast<const LVITEM*>(lParam));
        case LVM_SETITEM: return setItem(*reinterpret_cast<const LVITEM*>(lParam));
        case LVM_GETITEM: return getItem(*reinterpret_cast<LVITEM*>(lParam));
        case LVM_SETITEMTEXT: {
            // Works on a copy, as the caller's structure is const. The item comes from wParam, the
            // column from iSubItem, and other fields are masked out.
            LVITEM it = *reinterpret_cast<const LVITEM*>(lParam);
            it.iItem = i;
            it.mask = LVIF_TEXT;
            return setItem(it);
        }
        case LVM_GETITEMTEXT: {
            auto* it = reinterpret_cast<LVITEM*>(lParam);
            if (!valid(i) || !it->pszText || it->cchTextMax <= 0) return 0;
            return CopyText(textOf(i, it->iSubItem), it->pszText, it->cchTextMax);
        }
        case LVM_DELETEITEM: return deleteItem(i);
        case LVM_DELETEALLITEMS:
            // The items go without a notification for each; rebuild then empties the view to
            // match.
            items_.clear();
            rebuild();
            return TRUE;
        case LVM_SETITEMSTATE: {
            auto* it = reinterpret_cast<const LVITEM*>(lParam);
            // An index of -1 applies the change to every item, each reporting only if its state
            // really changes.
            if (i == -1) {
                for (int k = 0; k < static_cast<int>(items_.size()); ++k) changeState(k, it->state, it->stateMask);
                return TRUE;
            }
            if (!valid(i)) return FALSE;
            changeState(i, it->state, it->stateMask);
            return TRUE;
        }
        case LVM_GETITEMSTATE: return valid(i) ? (items_[i].state & static_cast<UINT>(lParam)) : 0;
        case LVM_GETNEXTITEM: return nextItem(i, static_cast<UINT>(LOWORD(lParam)));
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(items_.begin(), items_.end(), [](const LvItem& it) { return it.state & LVIS_SELECTED; });
        case LVM_SORTITEMS: return sortItems(reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam));
        case LVM_SETIMAGELIST: {
            HIMAGELIST* slot = imageSlot(i);
            if (!slot) return 0;
            // The old handle goes back to the caller and is no longer destroyed with the control.
            HIMAGELIST old = *slot;
            *slot = reinterpret_cast<HIMAGELIST>(lParam);
            // Each view takes its icon size from one list only: the icon and list modes from the
            // normal one, report mode from the small one. An invalid cell size, if the new list
            // yields one, leaves the icon size as it was.
            if (list_ && i == LVSIL_NORMAL) {
                QSize cell = ImageListCellSize(*slot);
                if (cell.isValid()) list_->setIconSize(cell);
            }
            if (tree_ && i == LVSIL_SMALL) {
                QSize cell = ImageListCellSize(*slot);
                if (cell.isValid()) tree_->setIconSize(cell);
            }
            rebuild();
            return reinterpret_cast<LRESULT>(old);
        }
        case LVM_GETIMAGELIST: {
            HIMAGELIST* slot = imageSlot(i);
            return slot ? reinterpret_cast<LRESULT>(*slot) : 0;
        }
        case LVM_ENSUREVISIBLE:
            if (!valid(i)) return FALSE;
            view_->scrollTo(view_->model()->index(i, 0));
            return TRUE;
        case LVM_FINDITEM: return findItem(i, *reinterpret_cast<const LVFINDINFO*>(lParam));
        case LVM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!valid(i) || !r) return FALSE;
            // visualRect covers the first column alone, so in report mode the right edge is moved
            // out to the end of the header. A QRect's right and bottom lie inside it while a
            // RECT's lie outside, hence the added 1: left 0 and width 100 give right() 99 and a
            // RECT right of 100.
            QRect q = view_->visualRect(view_->model()->index(i, 0));
            if (tree_) q.setRight(std::max(q.right(), tree_->header()->length() - 1));
            q.translate(view_->viewport()->mapTo(this, QPoint(0, 0)));
            *r = {q.left(), q.top(), q.right() + 1, q.bottom() + 1};
            return TRUE;
        }
        case LVM_CREATEDRAGIMAGE: return createDragImage(i, reinterpret_cast<POINT*>(lParam));
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD old = exStyle_;
            // A mask of 0 means all bits. Otherwise bits outside the mask keep their value: style
            // 0x21 with mask 0x1 and lParam 0 becomes 0x20.
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
            exStyle_ = (exStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask);
            if (tree_) {
                tree_->setStyleSheet((exStyle_ & LVS_EX_GRIDLINES) ? "QTreeView::item { border: 1px solid lightgray; }" : "");
            }
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE: return exStyle_;
        case LVM_ARRANGE: return TRUE;
        // Items shown through the display callback ask again.
        case LVM_REDRAWITEMS:
            // A negative first index starts at 0, and the loop ends at the first index past the
            // items, so a range that is too long does no harm.
            for (int k = std::max(0, i); k <= static_cast<int>(lParam) && valid(k); ++k) showRow(k);
            return TRUE;
        case LVM_UPDATE:
            if (!valid(i)) return FALSE;
            showRow(i);
            return TRUE;
        case LVM_SETBKCOLOR:
        case LVM_GETBKCOLOR: return 0;
        default: handled = false; return 0;
        }
    }

    // The keys of a list view with no focused item: the first navigation key selects and focuses
    // the first item (End the last) instead of moving on from wherever the view's cursor stands,
    // and gaining the keys focuses no item by itself (the view would put its cursor on the first
    // one and report it). With a focused item the view moves, selects and extends as usual.
    bool viewEvent(QEvent* e) {
        // With no focused item the view handles the focus event under quiet_, so the cursor it
        // sets is not taken for the user's. Returning true then keeps Qt from delivering the event
        // a second time.
        if (e->type() == QEvent::FocusIn && focusedItem() < 0) {
            quiet_ = true;
            // event() is protected in the view class but public in QObject, hence the cast.
            static_cast<QObject*>(view_)->event(e);
            quiet_ = false;
            return true;
        }
        if (e->type() != QEvent::KeyPress || items_.empty() || focusedItem() >= 0) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        // Shift is not in this list, so Shift with Down also starts at the first item.
        // Combinations with the other modifiers go to the view untouched.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        int first;
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_Home:
        case Qt::Key_PageDown:
        case Qt::Key_PageUp:
        case Qt::Key_Space: first = 0; break;
        case Qt::Key_End: first = static_cast<int>(items_.size()) - 1; break;
        default: return false;
        }
        // The other items lose their selection first, each with its own report, before the new
        // item gains selection and focus in one change.
        for (int k = 0; k < static_cast<int>(items_.size()); ++k)
            if (k != first && (items_[k].state & LVIS_SELECTED)) changeState(k, 0, LVIS_SELECTED);
        changeState(first, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        view_->scrollTo(view_->model()->index(first, 0));
        return true;
    }

private:
    // Returns -1 when no item is focused. changeState and userSelection keep the focus to one
    // item, so the first match is the only one.
    int focusedItem() const {
        for (int k = 0; k < static_cast<int>(items_.size()); ++k)
            if (items_[k].state & LVIS_FOCUSED) return k;
        return -1;
    }

    bool valid(int i) const { return i >= 0 && i < static_cast<int>(items_.size()); }

    // Gives the address of the slot, so the same lookup serves for reading and for replacing a
    // list. An unknown kind gives null.
    HIMAGELIST* imageSlot(int which) {
        switch (which) {
        case LVSIL_NORMAL: return &normal_;
        case LVSIL_SMALL: return &small_;
        case LVSIL_STATE: return &state_;
        default: return nullptr;
        }
    }

    int insertColumn(int at, const LVCOLUMN& c) {
        // A negative position becomes 0 and one past the end appends.
        at = std::clamp(at, 0, static_cast<int>(columns_.size()));
        LvColumn col;
        if ((c.mask & LVCF_TEXT) && c.pszText) col.text = FromUtf8(c.pszText);
        if (c.mask & LVCF_WIDTH) col.width = c.cx;
        if (c.mask & LVCF_FMT) col.fmt = c.fmt;
        columns_.insert(columns_.begin() + at, col);
        for (LvItem& it : items_) {
            // An item stores texts only up to the last column set for it, so only items reaching
            // this far are shifted: {"a", "b"} with a column inserted at 1 becomes {"a", "", "b"},
            // while one inserted at 2 changes nothing. texts and callback must keep the same
            // length, so both are changed together.
            if (static_cast<int>(it.texts.size()) > at) {
                it.texts.insert(it.texts.begin() + at, QString());
                it.callback.insert(it.callback.begin() + at, false);
            }
        }
        rebuild();
        return at;
    }

    int deleteColumn(int at) {
        if (at < 0 || at >= static_cast<int>(columns_.size())) return FALSE;
        columns_.erase(columns_.begin() + at);
        // The later texts move down with their columns; items too short to have this column stay
        // as they are.
        for (LvItem& it : items_)
            if (static_cast<int>(it.texts.size()) > at) {
                it.texts.erase(it.texts.begin() + at);
                it.callback.erase(it.callback.begin() + at);
            }
        rebuild();
        return TRUE;
    }

    int setColumn(int at, const LVCOLUMN& c) {
        if (at < 0 || at >= static_cast<int>(columns_.size())) return FALSE;
        LvColumn& col = columns_[at];
        if ((c.mask & LVCF_TEXT) && c.pszText) col.text = FromUtf8(c.pszText);
        if (c.mask & LVCF_WIDTH) col.width = c.cx;
        if (c.mask & LVCF_FMT) col.fmt = c.fmt;
        rebuild();
        return TRUE;
    }

    int getColumn(int at, LVCOLUMN& c) {
        if (at < 0 || at >= static_cast<int>(columns_.size())) return FALSE;
        const LvColumn& col = columns_[at];
        if ((c.mask & LVCF_TEXT) && c.pszText && c.cchTextMax > 0) CopyText(col.text, c.pszText, c.cchTextMax);
        // The tree knows the width after a drag of the header; the stored one is for the modes
        // without columns.
        if (c.mask & LVCF_WIDTH) c.cx = tree_ ? tree_->columnWidth(at) : col.width;
        if (c.mask & LVCF_FMT) c.fmt = col.fmt;
        if (c.mask & LVCF_SUBITEM) c.iSubItem = at;
        return TRUE;
    }

    int setColumnWidth(int at, int cx) {
        if (at < 0 || at >= static_cast<int>(columns_.size())) return FALSE;
        // Takes the widest text plus 12, plus 20 in the first column when a small image list is
        // set; the header text, if asked for, counts with 16. A widest text of 80 in the first
        // column with images gives 80 + 12 + 20 = 112, and a header of 100 raises that to 116. The
        // result is at least 8.
        if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
            QFontMetrics fm(font());
            int w = 0;
            if (cx == LVSCW_AUTOSIZE_USEHEADER) w = fm.horizontalAdvance(columns_[at].text) + 16;
            for (int k = 0; k < static_cast<int>(items_.size()); ++k)
                w = std::max(w, fm.horizontalAdvance(textOf(k, at)) + 12 + (at == 0 && small_ ? 20 : 0));
            cx = std::max(w, 8);
        }
        columns_[at].width = cx;
        if (tree_) tree_->setColumnWidth(at, cx);
        return TRUE;
    }

    QString textOf(int item, int column) {
        if (!valid(item) || column < 0) return {};
        LvItem& it = items_[item];
        if (column < static_cast<int>(it.callback.size()) && it.callback[column]) {
            // The program may fill this buffer or point pszText at its own text, so the answer is
            // read through pszText. The buffer starts zeroed, so an unanswered request gives an
            // empty text.
            char buffer[1024] = {0};
            NMLVDISPINFO di{};
            di.item.mask = LVIF_TEXT;
            di.item.iItem = item;
            di.item.iSubItem = column;
            di.item.pszText = buffer;
            di.item.cchTextMax = sizeof buffer;
            di.item.lParam = it.param;
            notify(di.hdr, LVN_GETDISPINFO);
            return di.item.pszText ? FromUtf8(di.item.pszText) : QString();
        }
        // A column beyond the stored texts reads as empty, which lets items hold fewer texts than
        // there are columns.
        return column < static_cast<int>(it.texts.size()) ? it.texts[column] : QString();
    }

    void setText(LvItem& it, int column, LPSTR text) {
        // Bounds the growth below: a column outside 0 to 255 is ignored.
        if (column < 0 || column > 255) return;
        if (static_cast<int>(it.texts.size()) <= column) {
            it.texts.resize(column + 1);
            it.callback.resize(column + 1, false);
        }
        // LPSTR_TEXTCALLBACK is a marker, not a readable address, so it is compared before the
        // text is converted. A null text stores an empty string.
        it.callback[column] = text == LPSTR_TEXTCALLBACK;
        it.texts[column] = (text && text != LPSTR_TEXTCALLBACK) ? FromUtf8(text) : QString();
    }

    int insertItem(const LVITEM& src) {
        // A new item always begins with its first column; the others are filled later through
        // setItem.
        if (src.iSubItem != 0) return -1;
        LvItem it;
        if (src.mask & LVIF_TEXT) setText(it, 0, src.pszText);
        if (src.mask & LVIF_IMAGE) it.image = src.iImage;
        if (src.mask & LVIF_PARAM) it.param = src.lParam;
        if (src.mask & LVIF_STATE) it.state = src.state & src.stateMask;
        int at = std::clamp(src.iItem, 0, static_cast<int>(items_.size()));
        DWORD sort = winStyle() & (LVS_SORTASCENDING | LVS_SORTDESCENDING);
        // A sort style overrides the requested position, but only for an item that came with a
        // text. The scan stops at the first item that belongs after the new one, so equal texts
        // keep their order of arrival: "b" put ascending into "a", "B", "c" lands at 2. textOf is
        // used because existing texts may come from the program.
        if (sort && !it.texts.empty()) {
            at = 0;
            while (at < static_cast<int>(items_.size())) {
                int c = QString::compare(textOf(at, 0), it.texts[0], Qt::CaseInsensitive);
                if (sort & LVS_SORTASCENDING ? c > 0 : c < 0) break;
                ++at;
            }
        }
        items_.insert(items_.begin() + at, it);
        // One new row, not a new view: lists of thousands are filled item by item.
        quiet_ = true;
        if (tree_) tree_->insertTopLevelItem(at, new QTreeWidgetItem());
        else list_->insertItem(at, new QListWidgetItem());
        quiet_ = false;
        showRow(at);
        // The state an item arrives with is shown but not reported. Skipping this for plain items
        // avoids a pass over the whole list at each insertion.
        if (it.state & (LVIS_SELECTED | LVIS_FOCUSED)) showSelection();
        return at;
    }

    BOOL setItem(const LVITEM& src) {
        if (!valid(src.iItem)) return FALSE;
        LvItem& it = items_[src.iItem];
        if (src.mask & LVIF_TEXT) setText(it, src.iSubItem, src.pszText);
        // Image and item data belong to the item as a whole, so they are accepted only together
        // with the first column.
        if (src.iSubItem == 0) {
            if (src.mask & LVIF_IMAGE) it.image = src.iImage;
            if (src.mask & LVIF_PARAM) it.param = src.lParam;
        }
        showRow(src.iItem);
        // State goes through changeState, unlike the other fields, because it must be reported and
        // may take focus or selection from other items.
        if ((src.mask & LVIF_STATE) && src.iSubItem == 0) changeState(src.iItem, src.state, src.stateMask);
        return TRUE;
    }

    BOOL getItem(LVITEM& dst) {
        if (!valid(dst.iItem)) return FALSE;
        const LvItem& it = items_[dst.iItem];
        // Text is copied only if the caller gave a buffer with room; the remaining fields are
        // filled regardless.
        if ((dst.mask & LVIF_TEXT) && dst.pszText && dst.cchTextMax > 0)
            CopyText(textOf(dst.iItem, dst.iSubItem), dst.pszText, dst.cchTextMax);
        if (dst.mask & LVIF_IMAGE) dst.iImage = it.image;
        if (dst.mask & LVIF_PARAM) dst.lParam = it.param;
        if (dst.mask & LVIF_STATE) dst.state = it.state & dst.stateMask;
        return TRUE;
    }

    BOOL deleteItem(int i) {
        if (!valid(i)) return FALSE;
        items_.erase(items_.begin() + i);
        quiet_ = true;
        // Taking a row out of the view passes its ownership here, so it is deleted. The same index
        // serves both containers because their order is the same.
        if (tree_) delete tree_->takeTopLevelItem(i);
        else delete list_->takeItem(i);
        quiet_ = false;
        return TRUE;
    }

    LRESULT nextItem(int start, UINT flags) {
        int n = static_cast<int>(items_.size());
        // The search begins after start, so -1 includes the first item. With no flags want is 0
        // and the very next item matches; with both flags an item must be selected and focused.
        for (int k = std::max(start + 1, 0); k < n; ++k) {
            UINT want = 0;
            if (flags & LVNI_SELECTED) want |= LVIS_SELECTED;
            if (flags & LVNI_FOCUSED) want |= LVIS_FOCUSED;
            if ((items_[k].state & want) == want) return k;
        }
        return -1;
    }

    LRESULT findItem(int start, const LVFINDINFO& fi) {
        int n = static_cast<int>(items_.size());
        // Starts after the given item and does not wrap. If both flags are set, either match is
        // enough; a string must equal the whole first text, ignoring case.
        for (int k = std::max(start + 1, 0); k < n; ++k) {
            if ((fi.flags & LVFI_PARAM) && items_[k].param == fi.lParam) return k;
            if ((fi.flags & LVFI_STRING) && fi.psz && QString::compare(textOf(k, 0), FromUtf8(fi.psz), Qt::CaseInsensitive) == 0)
                return k;
        }
        return -1;
    }

    LRESULT sortItems(PFNLVCOMPARE compare, LPARAM sortParam) {
        if (!compare) return FALSE;
        // The program's function sees the item data of two items, not their indexes. Items that
        // compare equal keep their order, and states move with the items, so rebuild shows the
        // selection at its new rows.
        std::stable_sort(items_.begin(), items_.end(),
                         [&](const LvItem& a, const LvItem& b) { return compare(a.param, b.param, sortParam) < 0; });
        rebuild();
        return TRUE;
    }

    LRESULT createDragImage(int i, POINT* topLeft) {
        if (!valid(i)) return 0;
        HIMAGELIST from = mode_ == LVS_ICON ? normal_ : small_;
        QImage img = ImageListImage(from, items_[i].image);
        // An item without a picture is dragged as it is shown.
        if (img.isNull() && !tree_ && list_->item(i))
            img = list_->viewport()->grab(list_->visualItemRect(list_->item(i))).toImage();
        if (img.isNull()) return 0;
        // The result is a new image list holding one picture, separate from the control's own
        // lists; it is not kept here, so it belongs to the caller.
        HIMAGELIST copy = ImageList_Create(img.width(), img.height(), ILC_COLOR32 | ILC_MASK, 1, 0);
        AddImageToList(copy, img);
        if (topLeft) {
            QRect r = view_->visualRect(view_->model()->index(i, 0));
            *topLeft = {r.left(), r.top()};
        }
        return reinterpret_cast<LRESULT>(copy);
    }

    void changeState(int i, UINT state, UINT mask) {
        LvItem& it = items_[i];
        UINT old = it.state;
        // Only bits in the mask change: state 2 with state 1 and mask 1 gives (2 & ~1) | 1 = 3. If
        // nothing changes the function ends silently, which also stops the nested calls below.
        UINT now = (old & ~mask) | (state & mask);
        if (now == old) return;
        // One focused item at most.
        if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED))
            for (int k = 0; k < static_cast<int>(items_.size()); ++k)
                if (k != i && (items_[k].state & LVIS_FOCUSED)) changeState(k, 0, LVIS_FOCUSED);
        // With single selection the other items are cleared, and reported, before this one is
        // stored.
        if ((now & LVIS_SELECTED) && (winStyle() & LVS_SINGLESEL))
            for (int k = 0; k < static_cast<int>(items_.size()); ++k)
                if (k != i && (items_[k].state & LVIS_SELECTED)) changeState(k, 0, LVIS_SELECTED);
        // The item and the view are both up to date before the report, so a handler that asks for
        // the state gets the new one.
        it.state = now;
        showSelection();
        reportChange(i, old, now);
    }

    void reportChange(int i, UINT old, UINT now) {
        NMLISTVIEW nm{};
        nm.iItem = i;
        // Both full states are sent, so the receiver finds what changed by comparing them.
        nm.uNewState = now;
        nm.uOldState = old;
        nm.uChanged = LVIF_STATE;
        nm.lParam = items_[i].param;
        notify(nm.hdr, LVN_ITEMCHANGED);
    }

    // The view's selection and current item became the items' states.
    void userSelection() {
        // The signal came from this class writing to the view, not from the user.
        if (quiet_) return;
        QItemSelectionModel* sel = view_->selectionModel();
        // Without a current item this is -1 and matches no row.
        int current = view_->currentIndex().row();
        for (int k = 0; k < static_cast<int>(items_.size()); ++k) {
            UINT old = items_[k].state;
            // Only these two bits are taken from the view; the rest, such as the state image
            // number, stay as they are.
            UINT now = old & ~(LVIS_SELECTED | LVIS_FOCUSED);
            if (sel->isRowSelected(k, QModelIndex())) now |= LVIS_SELECTED;
            if (k == current) now |= LVIS_FOCUSED;
            if (now != old) {
                items_[k].state = now;
                reportChange(k, old, now);
            }
        }
    }

    void showSelection() {
        quiet_ = true;
        QItemSelectionModel* sel = view_->selectionModel();
        QAbstractItemModel* model = view_->model();
        int columns = model->columnCount();
        for (int k = 0; k < static_cast<int>(items_.size()); ++k) {
            // The range spans the whole row, as report mode has one cell per column.
            QItemSelection row(model->index(k, 0), model->index(k, std::max(columns - 1, 0)));
            sel->select(row, (items_[k].state & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
            // NoUpdate moves the cursor alone; otherwise setting it could change the selection
            // just written.
            if (items_[k].state & LVIS_FOCUSED) sel->setCurrentIndex(model->index(k, 0), QItemSelectionModel::NoUpdate);
        }
        // No focused item: no cursor either, so the view's keys do not start from an item that
        // the control no longer counts as focused.
        if (focusedItem() < 0) sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        quiet_ = false;
    }

    QIcon iconOf(int i) {
        const LvItem& it = items_[i];
        HIMAGELIST from = mode_ == LVS_ICON ? normal_ : small_;
        QImage img = ImageListImage(from, it.image);
        if (state_) {
            // Bits 12 and up hold the number of the state image counted from 1, with 0 for none:
            // 0x2000 gives 2, which is image 1 of the list.
            int si = static_cast<int>((it.state & LVIS_STATEIMAGEMASK) >> 12);
            QImage st = si > 0 ? ImageListImage(state_, si - 1) : QImage();
            if (!st.isNull()) {
                if (img.isNull()) return QIcon(QPixmap::fromImage(st));
                // The state image goes to the left of the item's own: 16 by 16 beside 32 by 32
                // needs 48 by 32. Transparent filling covers the room under the shorter one.
                QImage both(st.width() + img.width(), std::max(st.height(), img.height()), QImage::Format_ARGB32);
                both.fill(Qt::transparent);
                QPainter p(&both);
                p.drawImage(0, 0, st);
                p.drawImage(st.width(), 0, img);
                // Painting must be finished before the image is converted.
                p.end();
                return QIcon(QPixmap::fromImage(both));
            }
        }
        if (img.isNull() && mode_ == LVS_ICON) {
            // The icon's room stays, empty, as the other items have it: the label keeps its
            // place under it.
            int cx = 0, cy = 0;
            if (from && ImageList_GetIconSize(from, &cx, &cy) && cx > 0 && cy > 0) {
                QPixmap blank(cx, cy);
                blank.fill(Qt::transparent);
                return QIcon(blank);
            }
        }
        return img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img));
    }

    void showRow(int i) {
        if (tree_) {
            QTreeWidgetItem* row = tree_->topLevelItem(i);
            if (!row) return;
            // Goes by the columns, not by the stored texts, so a text for a column not yet
            // inserted is kept but not shown until insertColumn rebuilds the view.
            for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
                row->setText(c, textOf(i, c));
                Qt::Alignment a = columns_[c].fmt == LVCFMT_RIGHT    ? Qt::AlignRight
                                  : columns_[c].fmt == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                     : Qt::AlignLeft;
                row->setTextAlignment(c, a | Qt::AlignVCenter);
            }
            row->setIcon(0, iconOf(i));
        } else {
            QListWidgetItem* row = list_->item(i);
            if (!row) return;
            // The modes without columns show the first text only.
            row->setText(textOf(i, 0));
            row->setIcon(iconOf(i));
            if (mode_ == LVS_ICON) row->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        }
    }

    void rebuild() {
        quiet_ = true;
        if (tree_) {
            tree_->clear();
            tree_->setColumnCount(static_cast<int>(columns_.size()));
            QStringList headers;
            for (const LvColumn& c : columns_) headers << c.text;
            tree_->setHeaderLabels(headers);
            // Widths are set after the column count and labels, when the sections exist.
            for (int c = 0; c < static_cast<int>(columns_.size()); ++c) tree_->setColumnWidth(c, columns_[c].width);
            for (std::size_t k = 0; k < items_.size(); ++k) tree_->addTopLevelItem(new QTreeWidgetItem());
        } else {
            list_->clear();
            for (std::size_t k = 0; k < items_.size(); ++k) list_->addItem(new QListWidgetItem());
        }
        // All rows exist before this loop, so each index finds its row. Clearing the view also
        // lost its selection, which showSelection then restores from the items, raising quiet_
        // itself.
        for (int k = 0; k < static_cast<int>(items_.size()); ++k) showRow(k);
        quiet_ = false;
        showSelection();
    }

    void activate(UINT code, int item, int column) {
        NMITEMACTIVATE nm{};
        nm.iItem = item;
        nm.iSubItem = column;
        // Qt's click signals carry no position, so the cursor's present one is used, in the
        // control's coordinates.
        QPoint p = mapFromGlobal(QCursor::pos());
        nm.ptAction = {p.x(), p.y()};
        // The index can be -1 if the view no longer has the item; the item data then stays 0.
        if (valid(item)) nm.lParam = items_[item].param;
        notify(nm.hdr, code);
    }

    DWORD mode_;
    QTreeWidget* tree_ = nullptr;
    QListWidget* list_ = nullptr;
    // The same object as tree_ or list_, for work that is alike in both.
    QAbstractItemView* view_ = nullptr;
    std::vector<LvItem> items_;
    std::vector<LvColumn> columns_;
    HIMAGELIST normal_ = nullptr, small_ = nullptr, state_ = nullptr;
    bool shareImages_;
    DWORD exStyle_ = 0;
    bool quiet_ = false;
    DragWatcher watcher_;
    KeyWatcher keys_;
    QPoint pressPos_;
    // -1 while no item is pressed; onDrag relies on it before it indexes items_.
    int pressItem_ = -1;
    bool dragSent_ = false;
};

// Defined here because viewEvent can only be called once ListView is complete. A true result keeps
// the event from the view.
bool KeyWatcher::eventFilter(QObject*, QEvent* e) { return owner && owner->viewEvent(e); }

}  // namespace

// The Qt parent owns the control; the pointer put in control is the same object seen as message
// handler.
QWidget* MakeListView(HWND, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control) {
    auto* l = new ListView(parent, cs.style);
    control = l;
    return l;
}

}  // namespace win::detail
