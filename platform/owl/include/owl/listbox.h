// List boxes and combo boxes. Their transfer part is a pointer to a TListBoxData or
// TComboBoxData that the caller keeps: set fills the control from it, get reads the
// control's strings and selection back into it.
#pragma once

#include "owl/control.h"

#include <string>
#include <vector>

struct TListBoxData {
    std::vector<std::string> Strings;
    std::vector<int> SelIndices; // the selected items; the first one for a single-selection box
    void AddString(const char* text, bool select = false);
    void Clear();
};

struct TComboBoxData {
    std::vector<std::string> Strings;
    int SelIndex = -1;     // the selected item, or -1
    std::string Selection; // the text of the edit field (or of the selected item)
    void AddString(const char* text, bool select = false);
    void Clear();
};

class TListBox : public TControl {
public:
    TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
    TListBox(TWindow* parent, int resourceId, TModule* module = nullptr);
    const char* GetClassName() override;

    // Indexes are 0-based; -1 (LB_ERR) answers "none" or a failure.
    int AddString(const char* text);
    int InsertString(const char* text, int index);
    int DeleteString(int index);
    void ClearList();
    int GetCount() const;
    int FindString(const char* prefix, int startAfter = -1) const;
    int FindExactString(const char* text, int startAfter = -1) const;
    int GetStringLen(int index) const;
    int GetString(char* buffer, int index) const; // buffer of GetStringLen + 1
    std::string GetString(int index) const;
    int GetSelIndex() const;
    int SetSelIndex(int index);
    std::string GetSelString() const;
    int GetSelString(char* buffer, int size) const;
    int SetSelString(const char* prefix, int startAfter = -1);
    LPARAM GetItemData(int index) const;
    int SetItemData(int index, LPARAM data);
    // Multiple-selection boxes.
    int GetSelCount() const;
    std::vector<int> GetSelIndexes() const;
    int SetSel(int index, bool select);
    bool SetTabStops(int count, const int* stops);

    UINT Transfer(void* buffer, TTransferDirection direction) override;

    // The list messages of the class (LB_xxx or CB_xxx).
    struct TMessages {
        UINT Add, Insert, Delete, Reset, Count, Find, FindExact, TextLen, Text, GetCur, SetCur, Select, GetData, SetData;
    };

protected:
    TListBox(TWindow* parent, int id, int x, int y, int w, int h, const TMessages& messages, TModule* module);
    TListBox(TWindow* parent, int resourceId, const TMessages& messages, TModule* module);
    bool IsMultipleSel() const;
    const TMessages& Msgs;
};

class TComboBox : public TListBox {
public:
    // style: CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST, with CBS_SORT and the like.
    TComboBox(TWindow* parent, int id, int x, int y, int w, int h, DWORD style, UINT textLimit = 0,
              TModule* module = nullptr);
    TComboBox(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr);
    const char* GetClassName() override;
    void SetupWindow() override;

    std::string GetText() const;
    void SetText(const char* text); // selects the item with that text, else puts it in the edit field
    void LimitText(UINT length);
    void ShowList(bool show = true);
    UINT GetTextLimit() const { return TextLimit; }
    UINT Transfer(void* buffer, TTransferDirection direction) override;

private:
    UINT TextLimit;
};
