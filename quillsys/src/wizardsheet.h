// The sheet of the server-system wizard: four pages over a copy of the record, saved in order
// when the sheet closes, then the caller's accept check.
#pragma once

#include <afxwin.h>

#include <quillinfo/system_info.h>

#include "page1.h"
#include "page2.h"
#include "page3.h"
#include "page4.h"

#include <string>

class CWizardSheet : public CPropertySheet {
public:
    using AcceptFunction = int (*)(void* user, const CSystemInfo& record);

    CWizardSheet(const std::string& caption, HWND parent, UINT startPage, const CSystemInfo& record,
                 const std::string& helpPath);

    void SetAccept(AcceptFunction accept, void* user) {
        accept_ = accept;
        user_ = user;
    }
    const CSystemInfo& Record() const { return record_; }
    const std::string& HelpPath() const { return helpPath_; }

    CPage1& Page1() { return page1_; }
    CPage2& Page2() { return page2_; }
    CPage3& Page3() { return page3_; }
    CPage4& Page4() { return page4_; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CSystemInfo record_;
    std::string helpPath_;
    CPage1 page1_;
    CPage2 page2_;
    CPage3 page3_;
    CPage4 page4_;
    AcceptFunction accept_ = nullptr;
    void* user_ = nullptr;
};
