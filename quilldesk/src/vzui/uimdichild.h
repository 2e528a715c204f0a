// MDI children of the main frame (page windows and palette windows): each takes one
// group of the pane layout table, places itself by the group's header, keeps its panes
// where their entries say, and passes the frame's notifications to every pane.
#pragma once

#include "vzui/uilayout.h"
#include "vzui/uipane.h"

#include <owl/mdi.h>

class UIMDIFrame;
class UIObject;

// Answered by the MDI children to the pane capability query (message 2026).
#include "vzui/uimessages.h"

class UIMDIChild : public TMDIChild {
public:
    UIMDIChild(TMDIClient& client, const LayoutGroup& group, const char* title, TModule* module = nullptr);

    void SetupWindow() override;
    const char* GetClassName() override;
    void GetWindowClass(WNDCLASS& wc) override;

    virtual void RefreshPanes();
    virtual void ObjectChanged(UIObject* object, int kind, int flags);
    virtual void ShowObject(UIObject* object, int flag);
    virtual void RecalcPanes();

    // The first pane (in child order) made from an entry of that pane type, or null.
    UIPane* FindPane(short paneType) const;
    // The panes in child order.
    std::vector<UIPane*> Panes() const;
    UIMDIFrame* GetMainFrame() const;
    const LayoutGroup& GetLayoutGroup() const { return *Group; }

    void EvSize(UINT sizeType, const TSize& size);
    LRESULT EvCapabilityQuery(WPARAM, LPARAM) { return 2; }
    // Exit reaches a child first while the focus is inside it: it is the main frame's.
    void CmExit();

protected:
    // Makes the panes of the group's entries of the given types through the pane factory;
    // a pane that cannot be allocated is reported with message 30 and the others are made.
    void MakePanes(std::initializer_list<short> types);

private:
    const LayoutGroup* Group;

    DECLARE_RESPONSE_TABLE(UIMDIChild);
};
