// A controller for the soft records under test: it answers from settable values and makes
// typed records whose engine symbols succeed or fail on demand. The messages the records
// show are read back from the window layer's scripted message boxes.
#pragma once

#include "vzsdo/softcontroller.h"
#include "vzsdo/softrec.h"
#include "vzcommon/vzarglist.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"

#include <windows.h>
#include <win/testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// The two engine steps return the flags given to the constructor, so a test can make creation or
// deletion fail without an engine. The flags are copied, so changing symbolsCreate or
// symbolsDelete later doesn't affect a record already made.
class TestTypedRecord : public VZSoftRecDataLink {
public:
    TestTypedRecord(WORD id, BOOL bCreates, BOOL bDeletes)
        : VZSoftRecDataLink(id), m_bCreates(bCreates), m_bDeletes(bDeletes)
    {
    }
    BOOL CreateSymbol() override { return m_bCreates; }
    BOOL DeleteSymbol() override { return m_bDeletes; }

private:
    BOOL m_bCreates;
    BOOL m_bDeletes;
};

// Tests set the public values before an action and read the logs and counters after it. The
// counters and reference maps are not reset between steps, so they add up over a test.
class TestController : public VZSoftController {
public:
    HINSTANCE GetInstanceHandle() const override { return GetModuleHandle(nullptr); }
    BOOL IsLocalMode() const override { return localMode; }
    WORD GetCustomerProfileValue() override { return profileValue; }

    // These eight services share Call: each logs its own code, 32000 to 32007, and returns
    // callResult, so a test can tell which one ran and choose its answer.
    int RecordVoiceItem(VZSoftRec* p) override { return Call(32000, p); }
    int ImportVoiceItem(VZSoftRec* p) override { return Call(32001, p); }
    int ImportFaxItem(VZSoftRec* p) override { return Call(32002, p); }
    int RecordFaxItemPrompt(VZSoftRec* p) override { return Call(32003, p); }
    int ImportFaxItemPrompt(VZSoftRec* p) override { return Call(32004, p); }
    int RecordSpokenName(VZSoftRec* p) override { return Call(32005, p); }
    int ImportSpokenName(VZSoftRec* p) override { return Call(32006, p); }
    int DeleteFaxItemContent(VZSoftRec* p) override { return Call(32007, p); }

    // The dialogs' services: lists by type from the test's table, the attached view and the
    // help ids asked for are recorded.
    void GetListValue(WORD nListType, VZFieldValue& rValue) override
    {
        auto it = lists.find(nListType);
        // ASSERT_TRUE returns from this void function, so an unlisted type fails the test and
        // leaves rValue untouched instead of dereferencing end().
        ASSERT_TRUE(it != lists.end()) << "list type " << nListType;
        rValue = it->second;
    }
    void RefreshList(WORD nListType) override { refreshed.push_back(nListType); }
    void PumpList(WORD nListType, int nFirst) override { pumped.push_back({nListType, nFirst}); }
    std::vector<WORD> refreshed;
    std::vector<std::pair<WORD, int>> pumped;
    void AttachView(void* pView) override
    {
        attachedView = pView;
        ++attachCount;
    }
    // Forgets the attached view without comparing the argument. The count lets a test check that
    // the view was released just once.
    void DetachView(void*) override
    {
        attachedView = nullptr;
        ++detachCount;
    }
    BOOL HasAttachedView() override { return attachedView != nullptr; }
    void ShowHelp(DWORD nContextID) override { helpShown.push_back(nContextID); }

    // Items of the application record the test makes active: the program's symbols are a set
    // of names; a new item gets the lowest ID no item of the list has.
    VZSoftRec* GetActiveUserApp() override { return activeApp; }
    // The arguments are the new record's definition, the list field of the application and the
    // item's ID field. activeApp must be set first, because the search for a free ID reads its
    // list.
    VZSoftRec* CreateVoiceItemRecord() override { return NewItem(22801, 25251, 25301); }
    VZSoftRec* CreateFaxItemRecord() override { return NewItem(22802, 25252, 25321); }
    // Takes name and ID out of the record and hands over to the check by value. n comes back as
    // "the name is free" and i as "the ID is free"; the result is TRUE when both are.
    BOOL CheckVoiceItem(VZSoftRec* p, BOOL& n, BOOL& i) override
    {
        return CheckVoiceItemNameAndId(VZFieldValue(25300, p).AsText(), VZFieldValue(25301, p).AsInt16(), n, i);
    }
    BOOL CheckFaxItem(VZSoftRec* p, BOOL& n, BOOL& i) override
    {
        return CheckFaxItemNameAndId(VZFieldValue(25320, p).AsText(), VZFieldValue(25321, p).AsInt16(), n, i);
    }
    BOOL CheckVoiceItemNameAndId(const char* name, int id, BOOL& n, BOOL& i) override
    {
        return CheckItem(name, id, 25251, 25301, n, i);
    }
    BOOL CheckFaxItemNameAndId(const char* name, int id, BOOL& n, BOOL& i) override
    {
        return CheckItem(name, id, 25252, 25321, n, i);
    }
    // The item clipboard: copies are recorded by name; a paste answers pasteAnswer and, when
    // it is 1, counts itself.
    void CopyVoiceItemToClipboard(VZSoftRec* p, BOOL first, BOOL) override
    {
        // A first call drops the earlier copy and later calls append. Voice and fax items share
        // this one list, so copying voice items also replaces copied fax items, and both
        // clipboard-empty answers change together.
        if (first)
            copied.clear();
        copied.push_back(static_cast<const char*>(VZFieldValue(25300, p).AsText()));
    }
    void CopyFaxItemToClipboard(VZSoftRec* p, BOOL first, BOOL) override
    {
        if (first)
            copied.clear();
        copied.push_back(static_cast<const char*>(VZFieldValue(25320, p).AsText()));
    }
    int PasteVoiceItems(TClipInfoList&, int) override { return Paste(); }
    int PasteFaxItems(TClipInfoList&, int) override { return Paste(); }
    BOOL IsVoiceClipboardEmpty() override { return copied.empty(); }
    BOOL IsFaxClipboardEmpty() override { return copied.empty(); }
    BOOL IsClipboardFromActiveApp() override { return clipboardFromActiveApp; }
    bool IsBlockClipboardEmpty() override { return true; }

    // Borrowed: the controller does not delete it.
    VZSoftRec* activeApp = nullptr;
    std::vector<std::string> symbols;
    std::vector<std::string> copied;
    BOOL clipboardFromActiveApp = FALSE;
    int pasteAnswer = 1;
    int pastes = 0;

    // An id other than typedID gets null. No pointer is kept here, so the new record is the
    // caller's to delete.
    VZSoftRec* CreateTypedRecord(WORD id) override
    {
        return id == typedID ? new TestTypedRecord(id, symbolsCreate, symbolsDelete) : nullptr;
    }

    // The active application's references and clipboard, by item or list id.
    void AddVoiceItemReference(SHORT id) override { ++voiceRefs[id]; }
    // operator[] starts a missing id at 0, so a release without an earlier add shows up as -1. A
    // balanced pair leaves an entry of 0, not a missing entry, and expected maps have to list it.
    void ReleaseVoiceItemReference(SHORT id) override { --voiceRefs[id]; }
    void AddFaxItemReference(SHORT id) override { ++faxRefs[id]; }
    void ReleaseFaxItemReference(SHORT id) override { --faxRefs[id]; }
    void AddResPermReference(LONG id) override { ++resPermRefs[id]; }
    void RemoveResPermReference(LONG id) override { --resPermRefs[id]; }
    void SaveResPermUsage() override { ++resPermSaves; }
    void CheckLanguageReferences() override { ++languageChecks; }
    // The three copy calls write to one log, as in "voice 12" or "list 5", so a test can also
    // check the order across kinds.
    void CopyVoiceItemIdToClipboard(SHORT id, BOOL, BOOL) override { clipboard.push_back("voice " + std::to_string(id)); }
    void CopyFaxItemIdToClipboard(SHORT id, BOOL, BOOL) override { clipboard.push_back("fax " + std::to_string(id)); }
    void CopyResPermListToClipboard(LONG id, BOOL) override { clipboard.push_back("list " + std::to_string(id)); }
    void ReleaseServerRec() override { ++serverRecReleases; }
    int FindResPermListIndex(LONG id) override { return IndexIn(serverResPermLists, id); }
    int FindLanguageIndex(LONG id) override { return IndexIn(serverLanguages, id); }
    // True for type 415 on a server older than 1.06.04. The versions are compared as text:
    // "1.06.03" sorts before "1.06.04", and an empty version sorts before both.
    int IsBlockTypeUnsupported(int type) override { return type == 415 && !localMode && serverVersion < "1.06.04"; }

    std::map<LONG, int> voiceRefs, faxRefs, resPermRefs;
    int resPermSaves = 0, languageChecks = 0, serverRecReleases = 0;
    std::vector<std::string> clipboard;
    std::vector<LONG> serverResPermLists, serverLanguages;
    std::string serverVersion = "1.06.04";

    std::map<WORD, VZFieldValue> lists;
    void* attachedView = nullptr;
    int attachCount = 0;
    int detachCount = 0;
    std::vector<DWORD> helpShown;
    // Local by default, so a test has to turn this off before serverVersion plays a part in
    // IsBlockTypeUnsupported.
    BOOL localMode = TRUE;
    WORD profileValue = 0;
    int callResult = 0;
    std::vector<int> calls;
    WORD typedID = 0;
    BOOL symbolsCreate = TRUE;
    BOOL symbolsDelete = TRUE;

private:
    int Paste()
    {
        if (pasteAnswer == 1)
            ++pastes;
        return pasteAnswer;
    }
    VZRecArray* Items(WORD listField) { return VZFieldValue(listField, activeApp).AsRecArray(); }
    // Tries IDs from 1 upwards: with items 1, 2 and 4 in the list it stops at 3. The new record is
    // not put into the list here, so two calls in a row give the same ID.
    VZSoftRec* NewItem(WORD recordID, WORD listField, WORD idField)
    {
        auto* item = new VZSoftRecMem(recordID);
        int id = 1;
        BOOL n, i;
        // CheckItem runs first and fills i, which the second operand then reads. The loop
        // continues on i alone, so a name clash can't keep it running.
        while (!CheckItem("", id, listField, idField, n, i) && !i)
            ++id;
        VZFieldValue(idField, item).SetInt16(static_cast<SHORT>(id));
        return item;
    }
    // Both answers are filled in whatever the result, so a caller can tell which one clashes.
    // Names are looked up in symbols, which voice and fax items share, while IDs are compared
    // within one list: voice item 3 and fax item 3 can both exist. An item already in the list
    // clashes with its own ID.
    BOOL CheckItem(const char* name, int id, WORD listField, WORD idField, BOOL& nameFree, BOOL& idFree)
    {
        nameFree = std::find(symbols.begin(), symbols.end(), name) == symbols.end();
        idFree = TRUE;
        VZRecArray* items = Items(listField);
        for (int k = 0; k < items->GetSize(); ++k)
            if (VZFieldValue(idField, items->PeekAt(k)).AsInt16() == id)
                idFree = FALSE;
        return nameFree && idFree;
    }
    // Gives the position of the first match, counted from 0, or -1 when the list lacks the id.
    static int IndexIn(const std::vector<LONG>& list, LONG id)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == id)
                return static_cast<int>(i);
        return -1;
    }
    int Call(int code, VZSoftRec*)
    {
        calls.push_back(code);
        return callResult;
    }
};

// Makes app the controller of the soft objects for one test. Each test gets a new fixture object,
// so app's counters and settings start from their defaults.
class SoftRecTest : public testing::Test {
protected:
    void SetUp() override
    {
        VZSoftObj::Initialize(&app);
        win::test::ClearMessageBoxes();
    }
    // app dies with the fixture, so soft objects must let go of it first or they would keep a
    // dangling pointer.
    void TearDown() override { VZSoftObj::Initialize(nullptr); }

    // The text of a message as the program builds it from its string table.
    template <class... Inserts>
    static std::string Msg(int id, const Inserts&... inserts)
    {
        return VZArgList(id, inserts...).GetText();
    }

    // Whether texts load through CString from the program's string table; checks of texts
    // assembled from several entries need it.
    static bool StringTableReadable()
    {
        CString s;
        return s.LoadString(8118) != 0;
    }

    // The texts of the message boxes shown so far; each must be an input fault's box.
    static std::vector<std::string> Reports()
    {
        std::vector<std::string> texts;
        for (const auto& box : win::test::MessageBoxes()) {
            // The masks compare the icon and the button set and leave out other flags. EXPECT lets
            // the loop go on, so the texts are all returned even when a box is of another kind.
            EXPECT_EQ(box.type & (MB_ICONMASK | MB_TYPEMASK), UINT(MB_ICONEXCLAMATION | MB_OK));
            texts.push_back(box.text);
        }
        return texts;
    }

    TestController app;
};
