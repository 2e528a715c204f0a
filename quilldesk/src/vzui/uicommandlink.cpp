/*
 * Forwards the frame's calls to the command state, menus, tool bar and status line, so the frame
 * needs only forward-declared types. The strips are children of the frame passed in, while the
 * command handler is owned here and lent to VZCmdInterface as a raw pointer, so setting and
 * clearing that pointer has to follow the handler's lifetime.
 */
#include "vzui/uicommandlink.h"

#include <owl/window.h>

#include "vzcommon/vzimagelist.h"
#include "vzui/bitbutton.h"
#include "vzui/commandtable.h"
#include "vzui/iconbox.h"
#include "vzui/statusline.h"
#include "vzui/vzcommand.h"

#include "vzui/uilayout.h"

#include <memory>

namespace commandlink {

StatusLineChild* MakeStatusLine(TWindow* frame) { return new StatusLineChild(frame); }
IconBoxChild* MakeToolBar(TWindow* frame) { return new IconBoxChild(frame, &ToolBarLayoutRecord); }
void ShowStatusLine(StatusLineChild* line, bool show) { if (line) line->SetVisible(show); }
void ShowToolBar(IconBoxChild* bar, bool show) { if (bar) bar->SetVisible(show); }
void SetStatusText(StatusLineChild* line, int priority, const char* text, bool update) {
    if (line) line->SetText(priority, text, update);
}
// A null strip is skipped and takes nothing off the rectangle.
void PlaceStrips(StatusLineChild* line, IconBoxChild* bar, TRect& rect) {
    if (line) line->PlaceAtBottom(rect);
    if (bar) bar->PlaceAtTop(rect);
}
namespace {
std::unique_ptr<VZCommandHandler> g_handler;
}
void CreateCommandHandler() {
    g_handler = std::make_unique<VZCommandHandler>();
    VZCmdInterface::SetCommandHandler(g_handler.get());
}
void RefreshCommands() { VZRefreshCommands(); }
// The interface's pointer is cleared before the handler it refers to is destroyed. A repeated call
// finds no handler and skips that part.
void ReleaseCommandViews() {
    VZReleaseCommandViews();
    if (g_handler) {
        VZCmdInterface::SetCommandHandler(nullptr);
        g_handler.reset();
    }
}
void RegisterButtonClass() { RegisterBitButtonClass(); }
int PopupHint(HMENU bar, HMENU popup) { return PopupHintId(bar, popup); }
void BuildOutputsMenu(HMENU popup, PowerBlock* block) {
    // Attach and Detach bracket the build, so the local menu object has let go of the caller's
    // popup before it is destroyed.
    VZGotoMenu menu(block);
    menu.Attach(popup);
    menu.Build();
    menu.Detach();
}
void CreateImageLists() { CreateIconImageLists(); }

} // namespace commandlink
