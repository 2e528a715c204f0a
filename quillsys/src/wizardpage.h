// What every page of the wizard does besides being a page: load its values from a record,
// validate and save them into one, and draw the side bitmap. A page never shown has no window;
// its save leaves the record as it was.
#pragma once

#include <afxwin.h>

#include <quillinfo/system_info.h>

#include <string>

class CWizardSheet;

class CWizardPage {
public:
    virtual ~CWizardPage() = default;

    virtual void Load(const CSystemInfo& record) = 0;
    // False keeps the sheet open on this page.
    virtual bool Save(CSystemInfo& record) = 0;
    // Shows the bitmap in the page's frame control, unscaled from its top-left corner.
    virtual void PaintSideBitmap(HWND page, UINT bitmapId, int frameId);

    bool Visited() const { return visited_; }

protected:
    bool visited_ = false;
};

// Common steps of the four pages.
namespace wizard {

// Shows a string of the wizard's table in a box with the icon given and puts the focus on
// `focusId` of `page` (0: nowhere).
void Refuse(HWND page, UINT stringId, UINT icon = MB_ICONEXCLAMATION, int focusId = 0);
std::string LoadText(UINT id);
// A plain OK box of the wizard, captioned with the calling program's name.
void Box(HWND page, const std::string& text, UINT icon);
// Opens the help topic of a page.
void ShowHelp(HWND page, const std::string& helpPath, UINT topic);

}  // namespace wizard
