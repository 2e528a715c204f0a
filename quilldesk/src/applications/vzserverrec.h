// The lists the server defines, as one record for the soft dialogs: its applications, the
// restriction/permission lists, languages and volumes, and the fixed system prompts. The
// controller keeps one (GetServerRec) and drops it when fresh lists are wanted; choosers
// build short-lived ones of their own.
#pragma once

#include "vzsdo/softrec.h"

#include <windows.h>

class VZServerRec : public VZSoftRecDataLink {
public:
    enum : WORD {
        kRecordID = 22803,
        kApplications = 25350,  // VZUserApp records
        kPrompts = 25351,       // 22804
        kResPermLists = 25352,  // 22805
        kLanguages = 25353,     // 22806
        kVolumes = 25287,       // 22808

        kPromptRecord = 22804,
        kPromptName = 25370,
        kResPermRecord = 22805,
        kResPermListID = 25371,
        kResPermName = 25372,
        kLanguageRecord = 22806,
        kGlobalLanguageID = 25373,
        kLocalLanguageID = 25374,
        kLanguageCustomerID = 25375,
        kLanguageName = 25376,
        kLanguageModNum = 25377,
        kVolumeRecord = 22808,
        kVolumeID = 25400,
        kVolumeName = 25401,
    };
    // The list kind of a record built for every list's dialog: restriction/permission and
    // language failures are shown only for it.
    static constexpr int kAllLists = -1;
    // Volume failures are shown for the application list kinds below this.
    static constexpr int kFirstListType = 2300;
    static constexpr int kSystemPromptCount = 17;

    // Fetches the restriction/permission lists, languages and volumes and builds the prompts;
    // a list the server cannot give stays empty (shown or not by the kind). The applications
    // wait for LoadApplications.
    explicit VZServerRec(int nListKind);
    ~VZServerRec() override;
    VZServerRec(const VZServerRec&) = delete;
    VZServerRec& operator=(const VZServerRec&) = delete;

    void InitStorage(WORD) override {}
    void StoreField(WORD nFieldID) override;
    void* GetFieldStorage(WORD nFieldID) override { return GetListField(nFieldID); }
    BOOL CreateSymbol() override { return TRUE; }
    BOOL DeleteSymbol() override { return TRUE; }

    // The applications of the list kind from the server (8067 when it cannot give them; the
    // list then stays as it was).
    void LoadApplications();
    // Appends the server's further entries from position nStart on.
    void PumpApplications(int nStart);

    // Position of the first list or language with that id; -1 when there is none, also when
    // the list could not be fetched (ask Has... to tell the two apart).
    int FindResPermListIndex(LONG nListID) const;
    int FindLanguageIndex(LONG nLocalLanguageID) const;
    BOOL HasResPermLists() const { return m_bResPermFetched; }
    BOOL HasLanguages() const { return m_bLanguagesFetched; }
    BOOL HasVolumes() const { return m_bVolumesFetched; }

    // The list that is the storage of a list field.
    void* GetListField(WORD nFieldID);
    int GetListKind() const { return m_nListKind; }

    // The text of system prompt 0 to 16.
    static const char* GetSystemPromptText(int nIndex);
    // A list the server could not give (8067-8070): cause server lists, exclamation, OK.
    static void ReportListFailure(int nMessageID);

private:
    void FetchResPermLists();
    void FetchLanguages();
    void FetchVolumes();
    // Stores the entries of an application list from position nFirst on and frees it.
    void StoreApplications(struct VZAppListEntry* pList, int nFirst);

    int m_nListKind;
    VZObArray* m_pApplications;
    VZObArray* m_pPrompts;
    VZObArray* m_pResPermLists;
    VZObArray* m_pLanguages;
    VZObArray* m_pVolumes;
    BOOL m_bResPermFetched = FALSE;
    BOOL m_bLanguagesFetched = FALSE;
    BOOL m_bVolumesFetched = FALSE;
};

// The controller, which owns the server-lists record: the reference checks ask it for fresh
// lists. It registers itself once it exists.
class VZServerRecOwner {
public:
    virtual ~VZServerRecOwner() = default;
    // The record, built with the kind when there is none.
    virtual VZServerRec* GetServerRec(int nListKind) = 0;
    // Drops the record, so the next request fetches fresh lists.
    virtual void ReleaseServerRec() = 0;

    static VZServerRecOwner* Get() { return s_pOwner; }
    static void Set(VZServerRecOwner* pOwner) { s_pOwner = pOwner; }

private:
    static inline VZServerRecOwner* s_pOwner = nullptr;
};
