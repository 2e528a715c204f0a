/*
 * Runs an MDI child window that makes its panes from one layout group and puts them back in place
 * when it is resized. The constructor settles style and size and makes the scroll bars and
 * divider; panes of other types are left to further MakePanes calls. Panes are found through the
 * window's own child list, so notifications and resizing reach whichever panes are children at
 * that moment. The pane factory is shared by all children and has to be set before one is
 * constructed, or its scroll bars and divider are not made.
 */
#include "vzui/uimdichild.h"

#include "vzcommon/msgbox.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

#include <owl/applicat.h>

#include <cstring>
#include <new>

namespace {
PaneFactory g_paneFactory = nullptr;
SnapPointFunction g_snapPoint = nullptr;
}

void SetSnapPointFunction(SnapPointFunction snap) { g_snapPoint = snap; }
SnapPointFunction GetSnapPointFunction() { return g_snapPoint; }

void SetPaneFactory(PaneFactory factory) { g_paneFactory = factory; }
PaneFactory GetPaneFactory() { return g_paneFactory; }

DEFINE_RESPONSE_TABLE1(UIMDIChild, TMDIChild)
    EV_WM_SIZE,
    EV_MESSAGE(CapabilityQuery, EvCapabilityQuery),
    EV_COMMAND(CM_EXIT, CmExit),
END_RESPONSE_TABLE;

// The group is kept by address and must outlive the window, as an entry of the static table does.
UIMDIChild::UIMDIChild(TMDIClient& client, const LayoutGroup& group, const char* title, TModule* module)
    : TMDIChild(client, title, nullptr, module), Group(&group) {
    // An MDI child is a child window: its panes are placed against its client size as it is.
    Attr.Style |= WS_CHILD;
    // Scroll bars are separate panes here, so the window's built-in ones are turned off.
    Attr.Style &= ~(WS_HSCROLL | WS_VSCROLL);
    // The title alone decides this: only a child named exactly "Blocks" loses its caption and
    // sizing frame, so renaming it would bring them back.
    if (title && std::strcmp(title, "Blocks") == 0)
        Attr.Style &= ~(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);

    // Until the client has a window, its requested size stands in for the real client area.
    int w = client.Attr.W, h = client.Attr.H;
    if (client.GetHandle()) {
        TRect r = client.GetClientRect();
        w = r.Width();
        h = r.Height();
    }
    LayoutRect place = ComputeMDIChildPlacement(group.header, w, h);
    Attr.X = place.x;
    Attr.Y = place.y;
    Attr.W = place.width;
    Attr.H = place.height;
    // The factory receives a child still under construction, so overrides of a derived class are
    // not yet in effect when it runs.
    MakePanes({PaneHScrollBar, PaneVScrollBar, PaneDivider});
}

void UIMDIChild::MakePanes(std::initializer_list<short> types) {
    // Panes are made in the order of the group's entries, whatever the order of the types; a type
    // the group lacks is passed over.
    for (int i = 0; i < Group->count; ++i) {
        const LayoutEntry& entry = Group->entries[i];
        bool wanted = false;
        for (short t : types) wanted = wanted || t == entry.type;
        if (!wanted || !g_paneFactory) continue;
        try {
            g_paneFactory(*this, entry);
        } catch (const std::bad_alloc&) {
            MessageBoxById(30, "Error!", MB_ICONEXCLAMATION, static_cast<int>(entry.type));
        }
    }
}

void UIMDIChild::SetupWindow() {
    // The small icon comes with the class: the window layer draws one icon per window.
    TMDIChild::SetupWindow();
}

const char* UIMDIChild::GetClassName() { return "UIMDI"; }

void UIMDIChild::GetWindowClass(WNDCLASS& wc) {
    TMDIChild::GetWindowClass(wc);
    // If the resource is missing, the base class's icon stays.
    if (HICON icon = GetProgramModule().LoadIcon("QPFPAGEICON")) wc.hIcon = icon;
}

// The list is built anew at each call, so callers loop over a snapshot. It doesn't own the panes,
// and children that are not panes are left out.
std::vector<UIPane*> UIMDIChild::Panes() const {
    std::vector<UIPane*> panes;
    for (TWindow* child : GetChildren())
        if (auto* pane = dynamic_cast<UIPane*>(child)) panes.push_back(pane);
    return panes;
}

UIPane* UIMDIChild::FindPane(short paneType) const {
    for (UIPane* pane : Panes())
        if (pane->GetLayoutEntry().type == paneType) return pane;
    return nullptr;
}

void UIMDIChild::RefreshPanes() {
    for (UIPane* pane : Panes()) pane->Rebuild();
}

void UIMDIChild::ObjectChanged(UIObject* object, int kind, int flags) {
    for (UIPane* pane : Panes()) pane->ObjectChanged(object, kind, flags);
}

void UIMDIChild::ShowObject(UIObject* object, int flag) {
    for (UIPane* pane : Panes()) pane->ScrollIntoView(object, flag);
}

void UIMDIChild::RecalcPanes() {
    for (UIPane* pane : Panes()) pane->ComputeMetrics();
}

UIMDIFrame* UIMDIChild::GetMainFrame() const { return UIApp::MainFrame(); }

void UIMDIChild::EvSize(UINT sizeType, const TSize& size) {
    // Other size types, such as minimised, keep the last stored size, so the panes are not laid
    // out for a collapsed window.
    if (sizeType == SIZE_RESTORED || sizeType == SIZE_MAXIMIZED) {
        TRect client = GetClientRect();
        Attr.W = client.Width();
        Attr.H = client.Height();
    }
    // The style carries WS_CHILD from the constructor, which keeps ResolveLayoutRect from taking
    // frame metrics off a size that is already the client's.
    LayoutParent parent{Attr.W, Attr.H, Attr.Style};
    for (TWindow* child : GetChildren()) {
        auto* pane = dynamic_cast<UIPane*>(child);
        if (!pane || !child->GetHandle()) continue;
        LayoutRect want = ResolveLayoutRect(pane->GetLayoutEntry(), parent);
        TRect now = child->GetWindowRect();
        POINT origin{now.left, now.top};
        // GetWindowRect answers in screen coordinates, while the wanted place is relative to this
        // window, so the corner is converted before the two are compared.
        ScreenToClient(GetHandle(), &origin);
        if (origin.x == want.x && origin.y == want.y && now.Width() == want.width && now.Height() == want.height)
            continue;
        // Reached only when the place or size differs, which spares unchanged panes a move and a
        // refresh. The old pixels are discarded, and the contents are refreshed once the new size
        // is set.
        child->SetWindowPos(nullptr, want.x, want.y, want.width, want.height,
                            SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
        pane->RefreshContents();
    }
    TMDIChild::EvSize(sizeType, size);
}

void UIMDIChild::CmExit()
{
    if (UIMDIFrame* frame = GetMainFrame())
        frame->CmExit();
}
