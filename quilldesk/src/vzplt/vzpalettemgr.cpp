// The palette manager: opening and closing the block palette, docking and floating it,
// and the modal loop that moves its frame with the pointer.
#include "vzplt/vzmainframe.h"
#include "vzplt/vzpalette.h"

#include "vzcommon/vzassert.h"
#include "vzui/vzcommand.h"

namespace {

constexpr const char* kPaletteClass = "Palette Class";
constexpr const char* kPaletteTitle = "Block palette";

// A null handle gives an all-zero rectangle, so callers that need a real window test MDIClient()
// themselves.
RECT WindowRectOf(HWND hwnd)
{
    RECT r{0, 0, 0, 0};
    if (hwnd)
        ::GetWindowRect(hwnd, &r);
    return r;
}

// Marks the moves the manager makes itself, which are no moves by the window manager.
struct OwnMove {
    // Counting instead of setting a flag lets scopes nest, and the destructor takes the mark back
    // on early returns too.
    explicit OwnMove(int& count) : count(count) { ++count; }
    ~OwnMove() { --count; }
    int& count;
};

// Halves towards minus infinity, where plain division rounds towards zero: -5 gives -3 and 5 gives
// 2.
int FloorHalf(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

} // namespace

VZPaletteManager::VZPaletteManager(VZMainFrame* pOwner) : m_pOwner(pOwner) {}

VZPaletteManager::~VZPaletteManager()
{
    // The run ends: the windows go (the frame may have taken them along already) and the
    // command state is left alone.
    DestroyWindows();
    delete m_pClassName;
}

// A derived manager has to supply the window, since CreatePalette creates the returned object at
// once.
VZInnerWnd* VZPaletteManager::CreateInnerWnd()
{
    VZASSERT(0);
    return nullptr;
}

VZInnerWnd* VZTabPaletteMgr::CreateInnerWnd() { return new VZInTabWnd(); }

// The inner window outlives the frame pointer for a moment in RecreatePalette, so the frame is
// tested as well; the cast gives null for an inner window of another kind.
VZInTabWnd* VZPaletteManager::GetTabWnd() const
{
    return m_pPalette ? dynamic_cast<VZInTabWnd*>(m_pInnerWnd) : nullptr;
}

HWND VZPaletteManager::MDIClient() const { return m_pOwner ? m_pOwner->GetMDIClient() : nullptr; }

// The result suits MoveWindow on the MDI client, which takes parent coordinates. Tests against the
// pointer or the floating frame use WindowRectOf instead, as those are in screen coordinates.
RECT VZPaletteManager::MDIClientRect() const
{
    RECT r = WindowRectOf(MDIClient());
    if (m_pOwner && m_pOwner->m_hWnd)
        m_pOwner->ScreenToClient(&r);
    return r;
}

void VZPaletteManager::MoveMDIClient(const RECT& r)
{
    HWND client = MDIClient();
    if (!client)
        return;
    ::MoveWindow(client, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    ::InvalidateRect(client, nullptr, TRUE);
}

// Serves both a first opening and RecreatePalette. The shape comes from m_bFloating, which must be
// set before the call; if the frame can't be created, m_pPalette is null again on return.
void VZPaletteManager::CreatePalette()
{
    VZASSERT(m_pPalette == 0);
    VZASSERT(m_pOwner && ::IsWindow(m_pOwner->m_hWnd));
    HWND owner = m_pOwner->m_hWnd;
    // m_pClassName doubles as the mark that this manager has registered the class.
    if (!m_pClassName) {
        RegisterPaletteWindowClass(reinterpret_cast<HINSTANCE>(::GetWindowLongPtr(owner, GWLP_HINSTANCE)),
                                   kPaletteClass, IDC_SIZEALL);
        m_pClassName = new CString(kPaletteClass);
    }

    RECT frame;
    if (m_bFloating) {
        frame = RECT{m_nFloatingX, m_nFloatingY, m_nFloatingX + m_nFloatingWidth, m_nFloatingY + m_nFloatingHeight};
    } else {
        RECT client = MDIClientRect();
        // The docked frame takes its top and height from the MDI client so that both line up;
        // without a client the last known values stay.
        if (MDIClient()) {
            m_nDockedHeight = client.bottom - client.top;
            m_nDockedY = client.top;
        }
        frame = RECT{m_nDockedX, m_nDockedY, m_nDockedX + m_nDockedWidth, m_nDockedY + m_nDockedHeight};
    }
    m_pPalette = new VZDragWnd(this);
    // Creation itself can send move messages, which OnPaletteMoved must not take for a move by the
    // user.
    OwnMove own(m_nOwnMoves);
    if (!m_pPalette->Create(kPaletteTitle, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                            owner, m_bFloating)) {
        delete m_pPalette;
        m_pPalette = nullptr;
        return;
    }

    RECT inner;
    if (m_bFloating)
        m_pPalette->GetClientRect(&inner);
    else
        m_pPalette->GetInnerRect(&inner);
    // A live inner window still belongs to the frame being replaced. It changes parent here,
    // before RecreatePalette destroys that frame, because destroying a window destroys its
    // children.
    if (m_pInnerWnd && m_pInnerWnd->m_hWnd) {
        m_pInnerWnd->SetParent(m_pPalette);
        m_pInnerWnd->MoveWindow(&inner, TRUE);
    } else {
        delete m_pInnerWnd;
        m_pInnerWnd = CreateInnerWnd();
        // If this fails the frame stays open without content, which is why the layout code tests
        // m_pInnerWnd before using it.
        if (!m_pInnerWnd->Create(inner.left, inner.top, inner.right, inner.bottom, m_pPalette)) {
            delete m_pInnerWnd;
            m_pInnerWnd = nullptr;
        }
    }
    VZRefreshCommands();
}

void VZPaletteManager::DestroyWindows()
{
    if (m_pInnerWnd) {
        m_pInnerWnd->DestroyWindow();
        delete m_pInnerWnd;
        m_pInnerWnd = nullptr;
    }
    if (m_pPalette) {
        VZDragWnd* palette = m_pPalette;
        // Cleared before the window is destroyed, so that messages sent during destruction find no
        // palette and the handlers here return early.
        m_pPalette = nullptr;
        if (::IsWindow(palette->m_hWnd))
            palette->DestroyWindow();
        palette->m_hWnd = nullptr;
        delete palette;
    }
}

void VZPaletteManager::DestroyPalette()
{
    DestroyWindows();
    VZRefreshCommands();
}

// The height is read from the MDI client and not from the second argument, so the client must
// already have its new vertical extent. With an owner 1000 wide and a palette 213 wide, the client
// is placed at x 213 with width 787.
void VZPaletteManager::OnOwnerResized(int cx, int)
{
    if (m_bFloating || !m_pPalette || !MDIClient())
        return;
    RECT client = MDIClientRect();
    m_nDockedY = client.top;
    m_nDockedHeight = client.bottom - client.top;
    m_pPalette->Invalidate();
    m_pPalette->MoveWindow(0, m_nDockedY, m_nDockedWidth, m_nDockedHeight, TRUE);
    ::MoveWindow(MDIClient(), m_nDockedWidth, m_nDockedY, cx - m_nDockedWidth, m_nDockedHeight, TRUE);
    if (m_pInnerWnd && m_pInnerWnd->m_hWnd) {
        RECT inner;
        m_pPalette->GetInnerRect(&inner);
        m_pInnerWnd->MoveWindow(&inner, TRUE);
    }
}

void VZPaletteManager::OnPaletteSized(int cx, int cy)
{
    if (!m_pPalette || !m_pPalette->m_hWnd)
        return;
    if (m_bFloating) {
        // The arguments are client sizes, but CreatePalette and MoveWindow need the outer size, so
        // that is read from the window.
        RECT r;
        m_pPalette->GetWindowRect(&r);
        m_nFloatingWidth = r.right - r.left;
        m_nFloatingHeight = r.bottom - r.top;
    } else {
        // The MDI client gives up or gains what the frame changed by, with its right edge fixed.
        // Widening from 213 to 250 gives dw = -37 and moves the client's left edge 37 to the
        // right; shrinking the height from 200 to 180 gives dh = 20 and raises its bottom by 20.
        int dw = m_nDockedWidth - cx;
        int dh = m_nDockedHeight - cy;
        m_nDockedWidth = cx;
        m_nDockedHeight = cy;
        m_pPalette->Invalidate();
        if (MDIClient() && (dw || dh)) {
            RECT client = MDIClientRect();
            client.left -= dw;
            client.bottom -= dh;
            MoveMDIClient(client);
        }
    }
    if (m_pInnerWnd && m_pInnerWnd->m_hWnd) {
        RECT inner;
        if (m_bFloating)
            m_pPalette->GetClientRect(&inner);
        else
            m_pPalette->GetInnerRect(&inner);
        m_pInnerWnd->MoveWindow(&inner, TRUE);
    }
}

void VZPaletteManager::ToggleDocked()
{
    // Flipped first, because CreatePalette and RecreatePalette both read the new shape from it.
    m_bFloating = !m_bFloating;
    RecreatePalette();
}

void VZPaletteManager::RecreatePalette()
{
    // The old frame is set aside so that CreatePalette finds no open palette, and is destroyed
    // once the new frame has taken over the inner window.
    VZDragWnd* old = m_pPalette;
    m_pPalette = nullptr;
    CreatePalette();
    if (old) {
        if (old->m_hWnd)
            old->DestroyWindow();
        delete old;
    }
    if (!MDIClient())
        return;
    // Floating hands the docked strip back to the MDI client; docking cuts it off the current left
    // edge, so 0 becomes 213 at the default width. Because docking adds to that edge, the client
    // must still cover the strip when this runs.
    RECT client = MDIClientRect();
    if (m_bFloating)
        client.left = m_nDockedX;
    else
        client.left = client.left + m_nDockedWidth;
    MoveMDIClient(client);
}

void VZPaletteManager::DrawFeedback(const RECT& r)
{
    if (!m_pDragDC)
        return;
    // DrawFocusRect inverts pixels, so drawing the same rectangle a second time removes it. Three
    // nested rectangles make an outline three pixels thick.
    RECT outline = r;
    for (int i = 0; i < 3; ++i) {
        ::DrawFocusRect(m_pDragDC->m_hDC, &outline);
        ::InflateRect(&outline, -1, -1);
    }
}

void VZPaletteManager::EndTrack(bool drawn)
{
    // The outline is erased first, while the device context is still held.
    if (drawn)
        DrawFeedback(m_rcFeedback);
    // Cleared before the capture is released, since ReleaseCapture sends WM_CAPTURECHANGED at once
    // and its handler should find no move running.
    m_bDragging = 0;
    if (m_pPalette && ::GetCapture() == m_pPalette->m_hWnd)
        ::ReleaseCapture();
    if (m_bLocked) {
        ::LockWindowUpdate(nullptr);
        m_bLocked = false;
    }
    if (m_pDragDC) {
        VZWnd::GetDesktopWindow()->ReleaseDC(m_pDragDC);
        m_pDragDC = nullptr;
    }
}

// Just sets a flag: the loop in TrackPaletteDrag sees it at its next check and does the cleaning
// up. A flag left from earlier is cleared when a move starts.
void VZPaletteManager::CancelTrack() { m_bCancelTrack = 1; }

void VZPaletteManager::OnPaletteMoved()
{
    if (!m_bFloating || !m_pPalette || !m_pPalette->m_hWnd || m_nOwnMoves || m_bDragging)
        return;
    RECT r;
    m_pPalette->GetWindowRect(&r);
    m_nFloatingX = r.left;
    m_nFloatingY = r.top;
    RECT client = WindowRectOf(MDIClient());
    // At the width of 526 a third is 175, so with the client's left edge at screen x 100 the frame
    // docks once its left is below -75. The request is posted because docking destroys this very
    // window, which is still handling its move message.
    if (MDIClient() && r.left + ::MulDiv(r.right - r.left, 1, 3) < client.left)
        ::PostMessage(m_pPalette->m_hWnd, VZDragWnd::DockMessage, 0, 0);
}

void VZPaletteManager::DockAfterMove()
{
    // The palette may have been closed or docked between the posting and the arrival of the
    // message.
    if (m_bFloating && m_pPalette)
        ToggleDocked();
}

void VZPaletteManager::TrackPaletteDrag()
{
    if (!m_pPalette || m_bDragging)
        return;
    m_bDragging = 1;
    m_bCancelTrack = 0;
    RECT start;
    m_pPalette->GetWindowRect(&start);
    HWND frame = m_pPalette->m_hWnd;
    ::SetCapture(frame);
    VZWnd* desktop = VZWnd::GetDesktopWindow();
    // The lock keeps other windows from painting over the outline, and DCX_LOCKWINDOWUPDATE lets
    // this device context draw in spite of it. The lock can be refused, so m_bLocked records
    // whether there is one to give back.
    m_bLocked = desktop->LockWindowUpdate() != 0;
    m_pDragDC = desktop->GetDCEx(nullptr, (m_bLocked ? DCX_LOCKWINDOWUPDATE : 0) | DCX_CACHE | DCX_WINDOW);
    VZASSERT(m_pDragDC != 0);
    m_bFirstFeedback = 1;
    m_rcFeedback = RECT{0, 0, 0, 0};
    bool moved = false;

    const int width = start.right - start.left;
    MSG msg;
    while (m_bDragging) {
        // A WM_QUIT taken here is posted again, so that the outer message loop sees it too.
        if (::GetMessage(&msg, nullptr, 0, 0) <= 0) {
            EndTrack(!m_bFirstFeedback);
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // The move ends without moving on ESC, when the palette loses the capture or the
        // program loses activation.
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || m_bCancelTrack) {
            EndTrack(!m_bFirstFeedback);
            return;
        }
        if (msg.message != WM_MOUSEMOVE && msg.message != WM_LBUTTONUP) {
            ::DispatchMessage(&msg);
            // The dispatched message may have closed or replaced the palette, so the capture is
            // compared with the handle saved at the start.
            if (m_bCancelTrack || !m_pPalette || ::GetCapture() != frame) {
                EndTrack(!m_bFirstFeedback);
                return;
            }
            continue;
        }
        POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        ::ClientToScreen(msg.hwnd ? msg.hwnd : frame, &p);
        if (msg.message == WM_MOUSEMOVE) {
            // The grab offset runs from the pointer to the frame's corner: a frame at 300 grabbed
            // at 340 gives -40. Until a first mouse move arrives there is no offset, and a plain
            // click moves nothing.
            if (!moved) {
                m_nGrabX = start.left - p.x;
                m_nGrabY = start.top - p.y;
                moved = true;
            }
            RECT client = WindowRectOf(MDIClient());
            RECT candidate;
            // The same one-third rule as in OnPaletteMoved, with the width at the start. A frame
            // 213 wide has a third of 71; with the client's left edge at 313, it floats once its
            // left edge reaches 242.
            if (p.x + m_nGrabX + ::MulDiv(width, 1, 3) < client.left) {
                candidate = RECT{p.x, p.y, p.x + m_nDockedWidth, p.y + (client.bottom - client.top)};
                m_bWillFloat = 0;
            } else {
                candidate = RECT{p.x, p.y, p.x + m_nFloatingWidth, p.y + m_nFloatingHeight};
                m_bWillFloat = 1;
                // A grab point beyond the floating size would leave the outline away from the
                // pointer, so the offset is reset to half the size: grabbed 600 in, a width of 526
                // gives -263.
                if (m_nFloatingWidth < -m_nGrabX)
                    m_nGrabX = -FloorHalf(m_nFloatingWidth);
                if (m_nFloatingHeight < -m_nGrabY)
                    m_nGrabY = -FloorHalf(m_nFloatingHeight);
            }
            ::OffsetRect(&candidate, m_nGrabX, m_nGrabY);
            if (::EqualRect(&candidate, &m_rcFeedback))
                continue;
            if (!m_bFirstFeedback)
                DrawFeedback(m_rcFeedback);
            DrawFeedback(candidate);
            m_rcFeedback = candidate;
            m_bFirstFeedback = 0;
            continue;
        }
        // WM_LBUTTONUP
        EndTrack(!m_bFirstFeedback);
        if (!moved)
            return;
        POINT topLeft{p.x + m_nGrabX, p.y + m_nGrabY};
        // A change of shape needs a new frame window. The drop point is kept just for floating, as
        // CreatePalette works out the docked place itself; a docked palette dropped in the docking
        // zone stays as it is.
        if (m_bWillFloat != m_bFloating) {
            m_bFloating = m_bWillFloat;
            if (m_bFloating) {
                m_nFloatingX = topLeft.x;
                m_nFloatingY = topLeft.y;
            }
            RecreatePalette();
        } else if (m_bFloating) {
            m_nFloatingX = topLeft.x;
            m_nFloatingY = topLeft.y;
            // EndTrack has already cleared m_bDragging, so this mark is what keeps OnPaletteMoved
            // out of the move below.
            OwnMove own(m_nOwnMoves);
            m_pPalette->MoveWindow(m_nFloatingX, m_nFloatingY, m_nFloatingWidth, m_nFloatingHeight, TRUE);
        }
        return;
    }
}
