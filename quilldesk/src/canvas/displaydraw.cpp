// How the display objects draw themselves. Every pen, brush and font an object selects is
// selected out again before it returns; what it creates for one drawing it deletes (the
// common one-colour pens and brushes are made once and kept).
#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include <quillcore.h>

#include "canvas/displayobjects.h"
#include "canvas/drawutil.h"
#include "canvas/editchild.h"
#include "canvas/objectchild.h"
#include "canvas/textnotes.h"
#include "model/uiprog.h"
#include "vzcommon/uirsrc.h"

namespace {

HPEN NamedPen(const char* name)
{
    // The handle belongs to the found pen object or, for an unknown name, is the stock black pen,
    // so drawing code selects it but does not delete it.
    PenObject* pen = FindPen(name);
    return pen ? pen->GetHandle() : static_cast<HPEN>(::GetStockObject(BLACK_PEN));
}

HBRUSH NamedBrush(const char* name)
{
    BrushObject* brush = FindBrush(name);
    return brush ? brush->GetHandle() : static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
}

// Gives a colour instead of a handle because the text background is set by SetBkColor, which
// cannot take a brush.
COLORREF NamedBrushColour(const char* name, COLORREF fallback)
{
    BrushObject* brush = FindBrush(name);
    return brush ? brush->GetColour() : fallback;
}

void Line(HDC dc, int x1, int y1, int x2, int y2)
{
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
}

// Lines of one pen drawn in one call, each with the pixels MoveToEx and LineTo give it.
class Lines {
public:
    // Collects lines for the pen that is selected when Draw runs, not when Add runs. Nothing is
    // drawn on destruction, so Draw must be called while the right pen is still selected.
    explicit Lines(HDC dc) : dc_(dc) {}
    void Add(LONG x1, LONG y1, LONG x2, LONG y2)
    {
        // A full buffer is drawn first, so the array cannot overflow. With 42 lines, the 33rd Add
        // draws the first 32 and the closing Draw the other 10.
        if (count_ == Capacity)
            Draw();
        points_[2 * count_] = POINT{x1, y1};
        points_[2 * count_ + 1] = POINT{x2, y2};
        ++count_;
    }
    void Draw()
    {
        // PolyPolyline wants a point count for each polyline. Here each has two points, so one
        // constant table serves every call.
        static const std::array<DWORD, Capacity> twos = [] {
            std::array<DWORD, Capacity> all{};
            all.fill(2);
            return all;
        }();
        if (count_ > 0)
            ::PolyPolyline(dc_, points_.data(), twos.data(), static_cast<DWORD>(count_));
        // Emptying the buffer lets the same object go on with the next pen.
        count_ = 0;
    }

private:
    static constexpr std::size_t Capacity = 32;
    HDC dc_;
    std::array<POINT, 2 * Capacity> points_{};
    std::size_t count_ = 0;
};

HFONT PaneFont(const ObjectChild* pane)
{
    return const_cast<ObjectChild*>(pane)->GetFont()->GetHandle();
}

// A null goto counts as no stub, so callers need no test of their own.
bool IsStub(const Goto* g) { return g && g->TestFlags(GotoStub | GotoLabelledStub); }

// One-pixel pens and solid brushes of a colour, made once for the run: every block and output
// of a page draws with the same few.
HPEN SolidPen(COLORREF colour)
{
    // The key is the colour value, so after a change of system colours the new colour gets its own
    // pen. Callers must not delete the handle, since later drawings get the same one.
    static std::map<COLORREF, HPEN> pens;
    auto [it, made] = pens.try_emplace(colour, nullptr);
    if (made)
        it->second = ::CreatePen(PS_SOLID, 1, colour);
    return it->second;
}

HBRUSH SolidBrush(COLORREF colour)
{
    static std::map<COLORREF, HBRUSH> brushes;
    auto [it, made] = brushes.try_emplace(colour, nullptr);
    if (made)
        it->second = ::CreateSolidBrush(colour);
    return it->second;
}

// A one-pixel checkerboard in the text colour on the background colour.
HBRUSH CheckerBrush()
{
    static const HBRUSH brush = [] {
        // CreateBitmap wants each scan line to fill whole words, so a row of eight pixels takes
        // one WORD.
        static const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        HBITMAP bits = ::CreateBitmap(8, 8, 1, 1, rows);
        // The pattern brush keeps its own copy of the bits, so the bitmap can go at once. Being
        // monochrome, it takes its two colours from the device context at each fill, which lets
        // one brush serve any colours.
        HBRUSH made = ::CreatePatternBrush(bits);
        ::DeleteObject(bits);
        return made;
    }();
    return brush;
}

} // namespace

void PowerBlockObject::Draw(HDC dc, const DrawContext&, const RECT*)
{
    auto* block = static_cast<PowerBlock*>(model);
    UseFont font(dc, PaneFont(pane));
    // All three settings are read before the branches, since not every branch changes each of
    // them, and the end can then restore them the same way.
    const int oldMode = ::GetBkMode(dc);
    const COLORREF oldBack = ::GetBkColor(dc), oldText = ::GetTextColor(dc);
    // The first match wins: flag 4 hides flag 2, and both hide the selection. A selected block
    // with flag 2 set is therefore drawn in the breakpoint colour.
    if (block->flags & 4) {
        ::SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, NamedBrushColour("powerblock_current", RGB(0, 128, 0)));
        ::SetTextColor(dc, ::GetSysColor(COLOR_CAPTIONTEXT));
    } else if (block->flags & 2) {
        ::SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, NamedBrushColour("powerblock_breakpoint", RGB(255, 0, 0)));
        ::SetTextColor(dc, ::GetSysColor(COLOR_CAPTIONTEXT));
    } else if (pane->IsSelected(block)) {
        ::SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, ::GetSysColor(COLOR_ACTIVECAPTION));
        ::SetTextColor(dc, ::GetSysColor(COLOR_CAPTIONTEXT));
    } else {
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    }
    const char* typeName = BlockTypeName(block);
    ::TextOut(dc, nameBox.left + 1, nameBox.top, block->name.c_str(), static_cast<int>(block->name.size()));
    ::TextOut(dc, typeBox.left + 1, typeBox.top, typeName, static_cast<int>(std::strlen(typeName)));
    DrawBitmapStretched(dc, block->icon, iconBox);
    // The finished state the engine keeps: grey when finished, pink when not.
    {
        UsePen pen(dc, NamedPen(block->IsFinished() ? "gray_frame" : "pink_frame"));
        const RECT& b = iconBox;
        Lines frame(dc);
        // LineTo leaves out its end pixel, so each side starts at the corner where the one before
        // stopped, and all four corners get drawn. The right and bottom sides lie on b.right and
        // b.bottom, just outside the half-open icon box.
        frame.Add(b.right, b.top, b.left, b.top);
        frame.Add(b.left, b.top, b.left, b.bottom);
        frame.Add(b.left, b.bottom, b.right, b.bottom);
        frame.Add(b.right, b.bottom, b.right, b.top);
        frame.Draw();
    }
    ::SetBkMode(dc, oldMode);
    ::SetBkColor(dc, oldBack);
    ::SetTextColor(dc, oldText);
}

void BranchObject::Draw(HDC dc, const DrawContext& context, const RECT*)
{
    // The trunk's ends are read from the first and last point below, which an empty list does not
    // have.
    if (points.empty())
        return;
    // The shift is applied to copies, so the stored points stay in the pane's coordinates for the
    // next drawing.
    std::vector<POINT> p = points;
    POINT s = start;
    if (context.originX || context.originY || context.resolutionX || context.resolutionY) {
        // Half the resolution less the origin: a resolution of 600 and an origin of 1000 give 300
        // - 1000 = -700. Screen painting passes zeros and skips this.
        const LONG dx = context.resolutionX / 2 - context.originX, dy = context.resolutionY / 2 - context.originY;
        for (POINT& q : p) {
            q.x += dx;
            q.y += dy;
        }
        s.x += dx;
        s.y += dy;
    }
    // The trunk stands in the middle of rect, which gets no shift here: SetBounds moves rect but
    // not start or points, so only those two need it.
    const LONG m = rect.left + (rect.right - rect.left) / 2;
    // The trunk spans the first to the last point, so the points are expected in order from top to
    // bottom.
    const LONG y0 = p.front().y, yL = p.back().y;
    HPEN shadow = SolidPen(::GetSysColor(COLOR_BTNSHADOW));
    HPEN light = SolidPen(::GetSysColor(COLOR_BTNHIGHLIGHT));
    HPEN face = SolidPen(::GetSysColor(COLOR_BTNFACE));
    Lines lines(dc);
    {
        // The passes overlap, so their order matters. Shadow goes below and to the right of each
        // line, and the later passes paint over it where a branch leaves the trunk.
        UsePen use(dc, shadow);
        lines.Add(s.x + 1, s.y + 1, m - 1, s.y + 1);
        lines.Add(m + 1, y0 + 1, m + 1, yL - 1);
        for (const POINT& q : p)
            lines.Add(m + 1, q.y + 1, q.x + 1, q.y + 1);
        lines.Draw();
    }
    {
        // The highlight runs one pixel above the lines and one to the left of the trunk.
        UsePen use(dc, light);
        lines.Add(s.x + 1, s.y - 1, m - 1, s.y - 1);
        lines.Add(m - 1, y0 - 2, m - 1, yL + 2);
        for (const POINT& q : p)
            lines.Add(m + 1, q.y - 1, q.x + 1, q.y - 1);
        lines.Draw();
    }
    {
        // The face colour draws the outer edge above and to the left and then the middle of every
        // line. Its branches start at m and so cut through the trunk's shadow at m + 1.
        UsePen use(dc, face);
        lines.Add(s.x + 1, s.y - 2, m - 1, s.y - 2);
        lines.Add(m - 2, y0 - 2, m - 2, yL + 2);
        lines.Add(m - 2, y0 - 2, m + 1, y0 - 2);
        for (const POINT& q : p)
            lines.Add(m + 1, q.y - 2, q.x + 1, q.y - 2);
        lines.Add(s.x + 1, s.y, m - 2, s.y);
        lines.Add(m, y0, m, yL);
        for (const POINT& q : p)
            lines.Add(m, q.y, q.x, q.y);
        lines.Draw();
    }
    {
        // Closes the trunk's lower end. It must come last, because the highlight and face strokes
        // of the trunk also reach the row yL + 1 and would cover it.
        UsePen use(dc, shadow);
        lines.Add(m - 2, yL + 1, m + 1, yL + 1);
        lines.Draw();
    }
}

void GotoBlockObject::Draw(HDC dc, const DrawContext&, const RECT* clip)
{
    auto* box = static_cast<GotoBlock*>(model);
    const bool selected = pane->IsSelected(box);
    const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
    // A square box is only a filled marker whose brush shows the selection; the frame, engine
    // query and name below are for the wider form.
    if (w == h) {
        ::FillRect(dc, &rect, NamedBrush(selected ? "selected_gotoblock" : "normal_gotoblock"));
        return;
    }
    UseFont font(dc, PaneFont(pane));
    // The engine is asked at every drawing, so nothing here has to be refreshed when a connection
    // changes. A box without a block gets 0 and so the checkerboard.
    const int answer =
        block ? qpfSDOIsOutputOptionalApplicable(block->type, block->handle, box->outputName.c_str()) : 0;
    if (answer & (qpfOutputOptional | qpfOutputConnected)) {
        ::FillRect(dc, &rect, SolidBrush(::GetSysColor(COLOR_BTNFACE)));
    } else {
        // A one-pixel magenta checkerboard marks an output that still wants its line.
        const COLORREF oldText = ::SetTextColor(dc, RGB(255, 0, 255));
        const COLORREF oldBack = ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        ::FillRect(dc, &rect, CheckerBrush());
        ::SetTextColor(dc, oldText);
        ::SetBkColor(dc, oldBack);
    }
    HPEN shadow = SolidPen(::GetSysColor(COLOR_BTNSHADOW));
    HPEN light = SolidPen(::GetSysColor(COLOR_BTNHIGHLIGHT));
    Lines lines(dc);
    {
        // Raised when not selected, pressed when selected.
        UsePen use(dc, selected ? light : shadow);
        lines.Add(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1);
        lines.Add(rect.right, rect.bottom - 1, rect.right, rect.top);
        lines.Draw();
    }
    {
        UsePen use(dc, selected ? shadow : light);
        lines.Add(rect.left, rect.bottom - 1, rect.left, rect.top);
        lines.Add(rect.left, rect.top, rect.right, rect.top);
        lines.Draw();
    }
    if (!box->outputName.empty()) {
        // With right alignment the x passed below is the end of the text, so a name too long for
        // the box runs out to the left.
        const UINT oldAlign = ::SetTextAlign(dc, TA_RIGHT);
        const int oldMode = ::SetBkMode(dc, TRANSPARENT);
        const COLORREF oldText = ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        RECT area = rect;
        RECT met;
        // The result is used only when the rectangles overlap, because IntersectRect otherwise
        // leaves met empty.
        const bool clipped = clip && ::IntersectRect(&met, &rect, clip);
        if (clipped)
            area = met;
        const int margin = pane->GetPageMetrics().gapX;
        ::ExtTextOut(dc, rect.right - margin, rect.top, clipped ? ETO_CLIPPED : 0, clipped ? &area : nullptr,
                     box->outputName.c_str(), static_cast<UINT>(box->outputName.size()), nullptr);
        ::SetTextAlign(dc, oldAlign);
        ::SetBkMode(dc, oldMode);
        ::SetTextColor(dc, oldText);
    }
}

void LineSegmentObject::Draw(HDC dc, const DrawContext&, const RECT*)
{
    // Selection is tested before the stub, so a selected stub gets the selected pen. In pointer
    // mode 2 the selection does not show.
    const bool selectedPen = pane->IsSelected(gotoLine) && pane->PointerMode() != 2;
    const char* name = selectedPen ? "selected_goto" : IsStub(gotoLine) ? "stub_goto" : "normal_goto";
    UsePen pen(dc, NamedPen(name));
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    if (horizontal) {
        const LONG y = rect.top + (rect.bottom - rect.top) / 2;
        // LineTo stops one pixel short. With rect.right at 50, a one-pixel unselected line ends on
        // 50 and a selected one on 49.
        Line(dc, rect.left, y, selectedPen ? rect.right : rect.right + 1, y);
    } else {
        const LONG x = rect.left + (rect.right - rect.left) / 2;
        Line(dc, x, rect.top, x, rect.bottom);
    }
    ::SetBkMode(dc, oldMode);
}

void LineBlockObject::Draw(HDC dc, const DrawContext&, const RECT*)
{
    // The joint shows only on a selected, reselected goto that is no stub, outside pointer mode 2;
    // otherwise it draws nothing but still takes part in hit tests.
    if (pane->IsSelected(gotoLine) && !IsStub(gotoLine) && pane->IsReselected() && pane->PointerMode() != 2)
        ::FillRect(dc, &rect, NamedBrush("goto_line_block"));
}

void LineLabelObject::Draw(HDC dc, const DrawContext&, const RECT* clip)
{
    auto* g = static_cast<Goto*>(model);
    // A goto without a target has an empty label, though its background is still filled.
    const char* name = g->target ? g->target->name.c_str() : "";
    UseFont font(dc, PaneFont(pane));
    ::FillRect(dc, &rect, NamedBrush("goto_label_background"));
    const COLORREF oldText = ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    RECT met;
    // The text is clipped to the overlap with the repaint area or else to the label's own
    // rectangle, so a long target name cannot run over its neighbours.
    if (clip && ::IntersectRect(&met, &rect, clip))
        ::ExtTextOut(dc, rect.left, rect.top, ETO_OPAQUE | ETO_CLIPPED, &met, name, static_cast<UINT>(std::strlen(name)),
                     nullptr);
    else
        ::ExtTextOut(dc, rect.left, rect.top, ETO_CLIPPED, &rect, name, static_cast<UINT>(std::strlen(name)), nullptr);
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldText);
}

void VZTextDObj::Draw(HDC dc, const DrawContext&, const RECT*)
{
    auto* note = static_cast<VZTextUI*>(model);
    // Starting from 1/1 leaves the note unscaled if the pane does not change the values.
    int numerator = 1, denominator = 1;
    pane->NoteFontScale(numerator, denominator);
    // Must be declared before UseFont: locals are destroyed in reverse order, so the font is
    // selected out before its handle goes.
    TextNoteFontHandle font(*note, numerator, denominator);
    UseFont use(dc, font.Get() ? font.Get() : PaneFont(pane));
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    if (pane->IsSelected(note))
        ::FrameRect(dc, &rect, NamedBrush("text_note"));
    const COLORREF oldText = ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    // DrawText takes a writable rectangle, so it gets a copy.
    RECT area = rect;
    // The text must end in a null, as DrawText is given a length of -1. Prefix handling is off so
    // that an ampersand shows as typed.
    const char* text = note->text;
    ::DrawText(dc, text, -1, &area, DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK);
    ::SetTextColor(dc, oldText);
    ::SetBkMode(dc, oldMode);
}
