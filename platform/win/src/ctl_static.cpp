// Static controls: texts, frames and rectangles.
#include "internal/controls.h"
#include "internal/gdi_impl.h"
#include "internal/icon.h"

#include "windows.h"

#include <QLabel>
#include <QMouseEvent>

namespace win::detail {

namespace {

// Shows a text, frame, filled rectangle or image through one label, with the kind picked by the
// type bits of the window style. The constructor fixes the look once, MakeStatic fills in the
// first text or image, and later messages replace the image through setImage and the text through
// showText. Mouse clicks reach the parent only while SS_NOTIFY is set.
class StaticControl : public QLabel, public ControlWidget {
public:
    StaticControl(QWidget* parent, DWORD style) : QLabel(parent) {
        // The type is a number in the low bits, not a set of flags: SS_ICON is 3, which is also
        // SS_CENTER | SS_RIGHT, so it must be compared whole.
        DWORD type = style & SS_TYPEMASK;
        switch (type) {
        case SS_CENTER: setAlignment(Qt::AlignHCenter | Qt::AlignTop); break;
        case SS_RIGHT: setAlignment(Qt::AlignRight | Qt::AlignTop); break;
        default: setAlignment(Qt::AlignLeft | Qt::AlignTop); break;
        }
        setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
        // Swaps only the vertical part, so the left, center or right chosen above survives.
        if (style & SS_CENTERIMAGE) setAlignment((alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
        switch (type) {
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME: setFrameStyle(QFrame::Box | QFrame::Plain); break;
        case SS_ETCHEDFRAME: setFrameStyle(QFrame::Box | QFrame::Sunken); break;
        case SS_ETCHEDHORZ: setFrameStyle(QFrame::HLine | QFrame::Sunken); break;
        case SS_ETCHEDVERT: setFrameStyle(QFrame::VLine | QFrame::Sunken); break;
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT: {
            setAutoFillBackground(true);
            QPalette p = palette();
            p.setColor(QPalette::Window, type == SS_BLACKRECT ? Qt::black : type == SS_GRAYRECT ? Qt::gray : Qt::white);
            setPalette(p);
            break;
        }
        default: break;
        }
        // Comes after the switch because it replaces any frame chosen there.
        if (style & SS_SUNKEN) setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // True when ampersands are to be shown as they are instead of marking mnemonics.
        textFormat_ = style & SS_NOPREFIX;
        // Without this the label would guess the format, and a text such as "<b>x</b>" would be
        // rendered as markup.
        setTextFormat(Qt::PlainText);
    }

    LRESULT controlMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        switch (msg) {
        case STM_SETICON: return setImage(IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
        case STM_SETIMAGE: return setImage(static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam));
        case STM_GETICON:
        case STM_GETIMAGE: return reinterpret_cast<LRESULT>(image_);
        default: handled = false; return 0;
        }
    }
    // Returns the previous handle and deletes neither, so both stay with the caller. The label
    // holds its own copy of the pixels: drawing into the bitmap later shows only after it is set
    // again. A bitmap handle that isn't found clears the picture but is still remembered.
    LRESULT setImage(UINT type, HANDLE h) {
        HANDLE old = image_;
        QImage img;
        if (type == IMAGE_ICON) img = IconImage(reinterpret_cast<HICON>(h));
        else if (GdiObject* b = FindObject(reinterpret_cast<HGDIOBJ>(h), OBJ_BITMAP)) img = b->image;
        image_ = h;
        setPixmap(QPixmap::fromImage(img));
        return reinterpret_cast<LRESULT>(old);
    }
    void setControlText(const QString& text) override { showText(text); }
    void showText(const QString& text) {
        DWORD type = winStyleOr(SS_LEFT) & SS_TYPEMASK;
        // Setting a text on a QLabel drops its pixmap, so image types ignore it, as do rectangles
        // and frames (4 to 9) and etched types (16 to 18).
        if (type == SS_ICON || type == SS_BITMAP || (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) ||
            (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME))
            return;
        setText(textFormat_ ? text : WithoutMnemonics(text));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        if ((winStyle() & SS_NOTIFY) && e->button() == Qt::LeftButton) command(STN_CLICKED);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QLabel::mouseDoubleClickEvent(e);
        if (winStyle() & SS_NOTIFY) command(STN_DBLCLK);
    }

private:
    DWORD winStyleOr(DWORD fallback) const { return hwnd() ? winStyle() : fallback; }
    bool textFormat_ = false;
    HANDLE image_ = nullptr;
};

}  // namespace

QWidget* MakeStatic(HWND, const CREATESTRUCT& cs, QWidget* parent, ControlWidget*& control) {
    auto* s = new StaticControl(parent, cs.style);
    DWORD type = cs.style & SS_TYPEMASK;
    if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP)
        s->setText((cs.style & SS_NOPREFIX) ? FromUtf8(cs.lpszName) : WithoutMnemonics(FromUtf8(cs.lpszName)));
    if (type == SS_ICON || type == SS_BITMAP) {
        // The text names the image: "#123" or a resource name of the creating module.
        std::string name = cs.lpszName ? cs.lpszName : "";
        // A lone "#" counts as a name. Otherwise res may point into name, which must outlive the
        // load calls below.
        LPCSTR res = name.size() > 1 && name[0] == '#' ? MAKEINTRESOURCE(std::atoi(name.c_str() + 1)) : name.c_str();
        if (!name.empty()) {
            if (type == SS_ICON) s->setImage(IMAGE_ICON, LoadIcon(cs.hInstance, res));
            else s->setImage(IMAGE_BITMAP, LoadBitmap(cs.hInstance, res));
        }
    }
    control = s;
    return s;
}

}  // namespace win::detail
