/*
 * Draws a page's side bitmap and gives the pages their shared text, message box and help steps.
 * Refuse builds on LoadText and Box, so the user has closed the message before the focus moves to
 * the control at fault.
 */
#include "wizardpage.h"

#include <windows.h>

void CWizardPage::PaintSideBitmap(HWND page, UINT bitmapId, int frameId) {
    HWND frame = GetDlgItem(page, frameId);
    if (!frame) return;
    HBITMAP bitmap = LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(bitmapId));
    if (bitmap) SendMessage(frame, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

namespace wizard {

std::string LoadText(UINT id) {
    // The zeroed buffer makes a string that cannot be loaded come back as empty text.
    char text[1024] = {};
    LoadString(AfxGetResourceHandle(), id, text, sizeof text);
    return text;
}

void Box(HWND page, const std::string& text, UINT icon) {
    // The wizard extends its caller: its boxes carry the caller's name.
    MessageBox(page, text.c_str(), "Quillmaker", MB_OK | icon);
}

void Refuse(HWND page, UINT stringId, UINT icon, int focusId) {
    Box(page, LoadText(stringId), icon);
    if (focusId) SetFocus(GetDlgItem(page, focusId));
}

void ShowHelp(HWND page, const std::string& helpPath, UINT topic) {
    if (helpPath.empty()) return;
    WinHelp(page, (helpPath + ">proc4").c_str(), HELP_CONTEXT, topic);
}

}  // namespace wizard
