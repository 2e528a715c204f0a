/*
 * Keeps the outlines of a drag on one pane and draws or erases them as a group. Begin sets the
 * pane and the reference point, Append adds shapes, and MoveTo shifts them. The flag shown_ tells
 * whether the outlines are on the screen, so it has to change with every full drawing pass;
 * otherwise an erase would paint instead.
 */
#include "canvas/bandlist.h"

#include <new>

#include "canvas/objectchild.h"
#include "vzcommon/msgbox.h"

namespace {

// NOT-XOR with a black pen of one pixel.
class XorScope {
public:
    explicit XorScope(HDC dc)
        : dc_(dc), pen_(::CreatePen(PS_SOLID, 1, RGB(0, 0, 0))), was_(::SelectObject(dc, pen_)),
          rop_(::SetROP2(dc, R2_NOTXORPEN))
    {
    }
    // The old pen goes back first because GDI cannot delete a pen that is still selected.
    ~XorScope()
    {
        ::SetROP2(dc_, rop_);
        ::SelectObject(dc_, was_);
        ::DeleteObject(pen_);
    }
    XorScope(const XorScope&) = delete;
    XorScope& operator=(const XorScope&) = delete;

private:
    HDC dc_;
    HPEN pen_;
    HGDIOBJ was_;
    int rop_;
};

} // namespace

void RectBandObject::Draw(ObjectChild& pane)
{
    pane.DrawRubberBand(rect);
}

void LineBandObject::Draw(ObjectChild& pane)
{
    HDC dc = pane.PaneDC();
    if (!dc)
        return;
    XorScope scope(dc);
    ::MoveToEx(dc, from.x, from.y, nullptr);
    ::LineTo(dc, to.x, to.y);
}

void LineBandObject::Offset(LONG dx, LONG dy)
{
    from.x += dx;
    from.y += dy;
    to.x += dx;
    to.y += dy;
}

void ObjectChild::DrawRubberBand(const RECT& r)
{
    HDC dc = PaneDC();
    if (!dc)
        return;
    XorScope scope(dc);
    ::MoveToEx(dc, r.left, r.top, nullptr);
    ::LineTo(dc, r.right, r.top);
    ::LineTo(dc, r.right, r.bottom);
    ::LineTo(dc, r.left, r.bottom);
    ::LineTo(dc, r.left, r.top);
}

void BandList::Begin(ObjectChild* pane, LONG x, LONG y)
{
    if (pane == pane_ && pane)
        return;
    Show(false);
    shapes_.clear();
    pane_ = pane;
    x_ = x;
    y_ = y;
}

void BandList::Append(BandObject* shape)
{
    if (!shape) {
        MessageBoxById(56, "Error!", MB_ICONEXCLAMATION);
        return;
    }
    shapes_.emplace_back(shape);
    // A shape added while the list is shown is drawn at once, or the next Show(false) would draw
    // it rather than erase it.
    if (shown_ && pane_)
        shape->Draw(*pane_);
}

void BandList::AddRect(const RECT& r) { Append(new (std::nothrow) RectBandObject(r)); }

void BandList::AddLine(LONG x1, LONG y1, LONG x2, LONG y2) { Append(new (std::nothrow) LineBandObject(x1, y1, x2, y2)); }

void BandList::Show(bool shown)
{
    if (shown == shown_)
        return;
    if (pane_)
        for (auto& shape : shapes_)
            shape->Draw(*pane_);
    shown_ = shown;
}

void BandList::MoveTo(LONG x, LONG y)
{
    // The erase must happen at the old place, before the offsets change. With the reference at
    // (10, 10), MoveTo(13, 8) shifts the shapes by (3, -2).
    const bool was = shown_;
    Show(false);
    for (auto& shape : shapes_)
        shape->Offset(x - x_, y - y_);
    x_ = x;
    y_ = y;
    Show(was);
}

void BandList::Clear()
{
    Show(false);
    shapes_.clear();
    pane_ = nullptr;
}

void BandList::Forget(const ObjectChild* pane)
{
    if (pane_ != pane)
        return;
    shapes_.clear();
    shown_ = false;
    pane_ = nullptr;
}

BandList& TheBandList()
{
    static BandList bands;
    return bands;
}
