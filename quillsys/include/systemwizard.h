// The server-system wizard library's export: CSystemWizard edits one known server system in
// a four-page sheet, as a wizard for a new system and tabbed for an existing one.
#pragma once

#include <afxwin.h>

#include <quillinfo/system_info.h>

#include <string>

#if defined(QUILLSYS_BUILD)
#define QUILLSYS_API __attribute__((visibility("default")))
#else
#define QUILLSYS_API
#endif

// Called once by the library that uses the wizard, before it.
QUILLSYS_API void InitVZSWizard();

class QUILLSYS_API CSystemWizard : public CObject {
    DECLARE_DYNCREATE(CSystemWizard)

public:
    // Decides whether the edited record may be kept: non-zero closes the sheet.
    using AcceptFunction = int (*)(void* user, const CSystemInfo& record);

    CSystemWizard();
    ~CSystemWizard() override;

    // 1 after OK or Finish with `record` holding the edited values; 0 after Cancel, the record
    // unchanged.
    int Edit(CSystemInfo& record, AcceptFunction accept, void* user);
    void GetHelpPath(std::string& path) const { path = helpPath_; }

protected:
    void SetHelpPath(const std::string& path) { helpPath_ = path; }

private:
    std::string helpPath_;
};
