// Controls: a window object over a control of a dialog template (made with the control's id,
// attached when the dialog sets up) or over a control it creates itself (made with an id, a
// text and a place, created with its parent). Data transfer moves each control's value to or
// from its part of the parent's transfer buffer, in the order the controls were made; the
// parts follow each other without padding (declare the buffer with #pragma pack(push, 1)).
#pragma once

#include "owl/window.h"
#include "win/controls.h"

#include <string>

class TControl : public TWindow {
public:
    TControl(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TModule* module = nullptr);
    TControl(TWindow* parent, int resourceId, TModule* module = nullptr);
    int GetId() const { return Attr.Id; }
};

// Static text: a part of TextLimit characters (with the end zero) when transfer is enabled.
class TStatic : public TControl {
public:
    TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h, UINT textLimit = 0,
            TModule* module = nullptr);
    TStatic(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
    const char* GetClassName() override;

    void SetText(const char* text);
    int GetText(char* buffer, int size) const; // at most size - 1 characters; answers how many
    std::string GetText() const;
    int GetTextLen() const;
    void Clear() { SetText(""); }
    UINT GetTextLimit() const { return TextLimit; }
    UINT Transfer(void* buffer, TTransferDirection direction) override;

protected:
    UINT TextLimit;
};

// An edit control; transfer is enabled, and a text limit also limits what the user types.
class TEdit : public TStatic {
public:
    TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT textLimit = 0,
          bool multiline = false, TModule* module = nullptr);
    TEdit(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
    const char* GetClassName() override;
    void SetupWindow() override;

    void LimitText(UINT length);
    void SetSelection(int start, int end);
    void GetSelection(int& start, int& end) const;
    void Insert(const char* text); // replaces the selection
    bool IsModified() const;
    void ClearModify();
    void SetReadOnly(bool readOnly);
};

class TButton : public TControl {
public:
    TButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, bool isDefault = false,
            TModule* module = nullptr);
    TButton(TWindow* parent, int resourceId, TModule* module = nullptr);
    const char* GetClassName() override;
    void Click(); // as the user's click: the parent hears BN_CLICKED
};

class TGroupBox : public TControl {
public:
    TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module = nullptr);
    TGroupBox(TWindow* parent, int resourceId, TModule* module = nullptr);
    const char* GetClassName() override;
};

// A check box; its transfer part is a 16-bit state (BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE).
class TCheckBox : public TButton {
public:
    TCheckBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TGroupBox* group = nullptr,
              TModule* module = nullptr);
    TCheckBox(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);

    UINT GetCheck() const;
    virtual void SetCheck(UINT state);
    void Check() { SetCheck(BST_CHECKED); }
    void Uncheck() { SetCheck(BST_UNCHECKED); }
    void Toggle() { SetCheck(GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); }
    TGroupBox* GetGroup() const { return Group; }
    UINT Transfer(void* buffer, TTransferDirection direction) override;

private:
    TGroupBox* Group;
};

// A radio button: checking it clears the other radio buttons of its group of the template
// (from the WS_GROUP control before it to the next one).
class TRadioButton : public TCheckBox {
public:
    TRadioButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TGroupBox* group = nullptr,
                 TModule* module = nullptr);
    TRadioButton(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);
    void SetCheck(UINT state) override;
};
