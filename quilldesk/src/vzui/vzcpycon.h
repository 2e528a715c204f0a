// Paste and import conflicts: the engine reports the clipboard symbols whose names or item
// ids the target already uses; the resolution writes into each record a new name, a new id,
// a skip or a replace flag (asking the user where needed), which the paste then applies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <quillcore.h>

#include "vzui/uidialog.h"

// What the resolution asks the application controller about voice and fax items.
class VZPasteItemSource {
public:
    virtual ~VZPasteItemSource() = default;
    // The clipboard's content was copied from the active application itself.
    virtual bool IsClipboardFromActiveApp() = 0;
    // The clipboard application holds an item of the media (0 voice, 3 fax, -1 either)
    // with that id or, for id 0, with that name.
    virtual bool FindClipboardItem(int media, long id, const char* name) = 0;
    virtual bool IsVoiceItemIdInUse(long id) = 0;
    virtual bool IsFaxItemIdInUse(long id) = 0;
};

constexpr int MaxPastedNameLength = 30;
constexpr long MaxItemId = 3000;

class TConflictResolveObj {
public:
    // The engine's conflicts; voice and fax items pasted back into the application they came
    // from are left out (they are there already). items may be null: no application.
    TConflictResolveObj(const TClipInfoList& conflicts, VZPasteItemSource* items);

    int GetCount() const { return int(m_pClipInfoArray.size()); }
    TClipInfo* GetAt(int index) const;
    // Appended once: a record already in the run is not added again.
    void Add(TClipInfo* record);

    // 1 when every record is resolved, 2 when the user cancelled (nothing is to be pasted).
    int ResolveAll();

    bool IsNameFree(const char* name, bool checkClipboard) const;
    bool IsNewNameValid(const char* name) const;
    bool IsItemIdFree(int media, long id, bool checkClipboard) const;
    bool IsItemIdValid(int media, long id) const;
    bool IsIdenticalItem(const TClipInfo& r) const;
    // Proposals written into the record; without a free one it keeps its previous one.
    void MakeDefaultName(TClipInfo& r) const;
    void AssignFreeItemId(TClipInfo& r) const;

    int CurrentIndex() const { return current_; }
    VZPasteItemSource* Items() const { return items_; }

    // The run's flags, shared with the conflict dialogs.
    struct RunFlags {
        bool allNames = false;     // Change All in a name dialog
        bool allIdentical = false; // the all button of an identical-item dialog
        bool replaceAll = false;
        bool skipAll = false;      // Skip All: later identical items are skipped too
    };

private:
    int ResolveNameConflict(TClipInfo& r, RunFlags& flags);
    int ResolveIdenticalItem(TClipInfo& r, RunFlags& flags);

    std::vector<TClipInfo*> m_pClipInfoArray; // the records stay the engine's
    VZPasteItemSource* items_;
    int current_ = 0;
};

// The two conflict dialogs over one record: 1 OK, 2 Cancel.
int RunNameConflictDialog(TConflictResolveObj& resolver, TClipInfo& record, TConflictResolveObj::RunFlags& flags);
int RunIdenticalItemDialog(TConflictResolveObj& resolver, TClipInfo& record, TConflictResolveObj::RunFlags& flags);

// Media of the clipboard records.
constexpr int MediaVoice = 0;
constexpr int MediaFax = 3;
inline bool IsItemMedia(int media) { return media == MediaVoice || media == MediaFax; }

class TEdit;
class TRadioButton;
class TStatic;
class TButton;

// One conflict dialog on one record: "DIALOG_CONFLICT1" for a name (and id) conflict,
// "DIALOG_CONFLICT2" for an item identical to one the application has.
class TResolveConflictDlg : public TBaseDialog {
public:
    TResolveConflictDlg(TWindow* parent, TConflictResolveObj& resolver, TClipInfo& record,
                        TConflictResolveObj::RunFlags& flags, bool identical);
    void SetupWindow() override;
    bool CanClose() override;

private:
    void DefaultNameClicked();
    void NewNameClicked();
    void SkipClicked();
    void ReplaceClicked();
    void ChangeClicked();
    void AllClicked();
    void HelpClicked();
    void Enable(std::initializer_list<int> ids, bool on);
    bool Checked(int id) const;
    bool IsItem() const { return IsItemMedia(record_.media); }
    // Reports the refusal and puts the focus back into the field with its text selected.
    void Refuse(int messageId, int field);

    TConflictResolveObj& resolver_;
    TClipInfo& record_;
    TConflictResolveObj::RunFlags& flags_;
    bool identical_;
    unsigned long helpId_;

    DECLARE_RESPONSE_TABLE(TResolveConflictDlg);
};
