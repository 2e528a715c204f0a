// The main frame's page windows, its current program and page, and program files by path.
#include "vzui/dlgfindpb.h"
#include "vzui/dlgsimple.h"
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

#include "vzplt/palettemdi.h"

#include "model/modelhooks.h"
#include "model/uifile.h"
#include "model/uiprog.h"
#include "vzcommon/progdir.h"

#include <quillcore.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <typeinfo>
#include <unistd.h>

// Opens, finds, titles and activates page windows, keeps the current program and page in step, and
// opens and saves program files by path. Children is the shared list: OpenPageWindow adds to it,
// RemovePageWindow takes from it, and lookups, titles and change notices walk it. Opening a path
// first looks for a program already open under the same canonical path and loads the file only
// when there is none. A change of page also changes the program, which is handed on to the
// palette. Titles come from the file name without folder or extension, so "work/demo.ed" gives
// "demo".
std::string UIMDIFrame::BaseName(const char* path) {
    return path ? std::filesystem::path(path).stem().string() : std::string();
}

// The exact type is compared, so a class derived from EditMDI does not count. The static_casts to
// EditMDI elsewhere rely on this test.
bool UIMDIFrame::IsPageWindow(UIMDIChild* child) const {
    return child && typeid(*child) == typeid(EditMDI);
}

EditMDI* UIMDIFrame::OpenPageWindow(Program* program, Page* page) {
    TMDIClient* client = GetClientWindow();
    const LayoutGroup* group = LayoutGroupFor(*Layout, LayoutPageWindow);
    auto* window = new EditMDI(*client, *group, program, page, BaseName(program->FilePath()).c_str());
    window->Attr.X = window->Attr.Y = CW_USEDEFAULT;
    window->Attr.W = window->Attr.H = CW_USEDEFAULT;
    window->Create();
    window->ShowWindow(SW_SHOWMAXIMIZED);
    // The window must be in the list before UpdateWindowTitles, which walks Children; otherwise
    // its title would miss the " *" of a modified program.
    Children.push_back(window);
    ++program->openPageWindows;
    window->RefreshPanes();
    UpdateWindowTitles();
    return window;
}

// When several windows show the page, the one that comes first in Children is returned.
EditMDI* UIMDIFrame::FindPageWindow(Page* page) const {
    for (UIMDIChild* child : Children)
        if (auto* window = dynamic_cast<EditMDI*>(child); window && window->GetPage() == page) return window;
    return nullptr;
}

void UIMDIFrame::RemovePageWindow(UIMDIChild* window) {
    if (!IsPageWindow(window)) return;
    // The window leaves the list first, so only the remaining windows of the same program are
    // renumbered. The object must still be alive here, because its program and number are read
    // after the erase.
    auto* closed = static_cast<EditMDI*>(window);
    Children.erase(std::remove(Children.begin(), Children.end(), window), Children.end());
    for (UIMDIChild* child : Children)
        if (IsPageWindow(child) && static_cast<EditMDI*>(child)->GetProgram() == closed->GetProgram())
            static_cast<EditMDI*>(child)->RenumberAfterClose(closed->GetWindowNumber());
    UpdateWindowTitles();
}

void UIMDIFrame::UpdateWindowTitles() {
    for (UIMDIChild* child : Children) {
        if (!IsPageWindow(child) || !child->GetHandle()) continue;
        Program* program = static_cast<EditMDI*>(child)->GetProgram();
        if (!program) continue;
        std::string want = BaseName(program->FilePath());
        if (program->IsModified()) want += " *";
        char now[512];
        ::GetWindowText(child->GetHandle(), now, sizeof now);
        // The caption is set only when it differs from the one on screen, so frequent calls cost
        // no needless repaint. A modified "demo" is shown as "demo *".
        if (want != now) child->SetCaption(want.c_str());
    }
}

void UIMDIFrame::SetCurrentProgram(Program* program) {
    if (program != CurrentProgram) {
        CurrentProgram = program;
        if (CurrentPalette) {
            CurrentPalette->SetProgram(program);
            CurrentPalette->RefreshPanes();
        }
    }
    // The find dialog is refreshed even when the program stays the same, unlike the palette.
    RefreshFindBlockDialog();
}

void UIMDIFrame::SetCurrentPage(Page* page) {
    if (page == CurrentPage) return;
    if (EditMDI* window = FindPageWindow(page)) {
        // Several windows may show one page: the active one keeps the activation.
        EditMDI* active = ActivePageWindow();
        if (!active || active->GetPage() != page) ActivatePageWindow(window);
    }
    CurrentPage = page;
    // The program follows the page: no page means no program, and a page of the program already
    // current leaves palette and find dialog untouched.
    if (!page)
        SetCurrentProgram(nullptr);
    else if (page->GetProgram() != CurrentProgram)
        SetCurrentProgram(page->GetProgram());
}

void UIMDIFrame::ActivatePageWindow(UIMDIChild* window) {
    if (!window || !window->GetHandle()) return;
    // A maximized window is left as it is, since SW_SHOWNORMAL would restore it to its smaller
    // size.
    if (!window->IsZoomed()) window->ShowWindow(SW_SHOWNORMAL);
    ::BringWindowToTop(window->GetHandle());
    window->SetFocus();
    if (TMDIClient* client = GetClientWindow())
        client->SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window->GetHandle()));
    // The active window is asked for again after the activation, so the palette icons take the
    // zoom of the page that is really in front.
    if (EditMDI* active = ActivePageWindow())
        if (UIPane* pane = active->FindPane(PanePage)) RescalePaletteIcons(pane->GetZoom());
}

void UIMDIFrame::NotifyObjectChanged(UIObject* object, int kind, int flags) {
    // A page window may close itself on the way (its page was removed).
    std::vector<UIMDIChild*> windows = Children;
    // The loop walks the copy, and each entry is looked up again in Children before it is used. If
    // the call for A removes B from A, B, C, the loop passes over B and goes on with C.
    for (UIMDIChild* child : windows)
        if (std::find(Children.begin(), Children.end(), child) != Children.end()) child->ObjectChanged(object, kind, flags);
}

// This walks Children itself, not a copy, so RefreshPanes must not add or remove windows. The same
// holds for RecalcPanes below.
void UIMDIFrame::RefreshAllChildren() {
    for (UIMDIChild* child : Children) child->RefreshPanes();
}

void UIMDIFrame::RecalcAllChildren() {
    for (UIMDIChild* child : Children) child->RecalcPanes();
}

namespace {

// Paths compare as the files they name: "a/../b.ed" and "./b.ed" are one file.
std::string CanonicalPath(const char* path) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and tidies the rest, so a path
    // whose file is not on disk can be compared too. On an error the text is used as given.
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? std::string(path) : p.string();
}

} // namespace

// Tells whether the file is already open, and makes its program current if so. The answer is true
// even when no window shows the Main page. The path must not be null; both callers test it.
bool UIMDIFrame::ShowOpenProgram(const char* path) {
    std::string wanted = CanonicalPath(path);
    for (UIMDIChild* child : Children) {
        if (!IsPageWindow(child)) continue;
        Program* program = static_cast<EditMDI*>(child)->GetProgram();
        if (!program || CanonicalPath(program->FilePath()) != wanted) continue;
        SetCurrentProgram(program);
        if (Page* main = program->FindPage("Main"))
            if (EditMDI* window = FindPageWindow(main)) ActivatePageWindow(window);
        return true;
    }
    return false;
}

// A failed load leaves another program current in the engine: give it back to the active window's.
void UIMDIFrame::ReactivateActiveProgram() {
    if (EditMDI* active = ActivePageWindow())
        if (active->GetProgram()) active->GetProgram()->Activate();
}

// Returns 0 when the program is open at the end, including when it already was, and 1 for a null
// path or a failed load.
int UIMDIFrame::OpenProgramFile(const char* path) {
    if (!path) return 1;
    if (ShowOpenProgram(path)) return 0;
    Program* program = LoadProgramFile(path);
    if (!program) {
        ReactivateActiveProgram();
        return 1;
    }
    SetFocus();
    // Laying the lines out marks the program modified, and the open clears it again: the
    // frame is told once, at the end, for the window's title and the commands may have
    // followed the flag meanwhile.
    program->HoldModifiedNotifications();
    OpenPageWindow(program, program->FindMainPage());
    program->ClearModified();
    if (!program->ReleaseModifiedNotifications())
        Hooks().ModifiedChanged();
    // The engine imports first, then the program reads the list, so the list includes what was
    // just imported.
    qpfImportAllRLLs(program->handle, nullptr);
    program->LoadImportedApplications();
    if (Page* main = program->FindPage("Main"))
        if (EditMDI* window = FindPageWindow(main)) ActivatePageWindow(window);
    return 0;
}

// The path is read while the message is handled, so the sender must keep the text alive until
// then. The result is 0 whether or not a program was opened.
LRESULT UIMDIFrame::EvOpenProgramFile(WPARAM, LPARAM lParam) {
    const char* path = reinterpret_cast<const char*>(lParam);
    if (!path) return 0;
    if (ShowOpenProgram(path)) return 0;
    Program* program = LoadProgramFile(path);
    if (!program) {
        ReactivateActiveProgram();
        return 0;
    }
    OpenPageWindow(program, program->FindMainPage());
    qpfImportAllRLLs(program->handle, nullptr);
    program->LoadImportedApplications();
    return 0;
}

// The UPROG folder under the QPF variable comes first, if it exists: QPF "/opt/q" gives
// "/opt/q/UPROG". Next comes the program folder from GetProgDir, and the default one when that
// fails or is empty.
std::string UIMDIFrame::UntitledSaveFolder() {
    if (const char* qpf = std::getenv("QPF"); qpf && *qpf) {
        std::filesystem::path folder = std::filesystem::path(qpf) / "UPROG";
        std::error_code ec;
        if (std::filesystem::is_directory(folder, ec)) return folder.string();
    }
    char folder[VZ_MAX_PATH] = "";
    if (!GetProgDir(folder) || !folder[0]) GetDefaultProgDir(folder);
    return folder;
}

// Returns 1 only when the file was written. No page window, a cancelled name dialog, a read-only
// file and a failed save give 0.
int UIMDIFrame::SaveActiveProgram() {
    EditMDI* window = ActivePageWindowOrWarn();
    if (!window || !window->GetProgram()) return 0;
    // A note still being edited is ended first, so its text goes into the file.
    if (UIPane* pane = window->FindPane(PanePage)) pane->EndTextNoteEdit();
    Program* program = window->GetProgram();
    if (std::string(program->FilePath()) == "Untitled") {
        char name[16] = "";
        if (!AskSaveProgramName(name)) return 0;
        std::string path = (std::filesystem::path(UntitledSaveFolder()) / name).string();
        program->SetFilePath(path.c_str());
        UpdateWindowTitles();
        int saved = SaveProgramFile(path.c_str(), program);
        FinishSaveProgramName(name, saved != 0);
        return saved ? 1 : 0;
    }
    std::string path = program->FilePath();
    std::error_code ec;
    // Write access is tested only for a file that exists, because access also fails for a missing
    // one, which the save may still create.
    if (std::filesystem::exists(path, ec) && ::access(path.c_str(), W_OK) != 0) {
        MessageBox(GetHandle(), "Program is set to read only cannot save over.", "Error!", MB_ICONERROR);
        return 0;
    }
    return SaveProgramFile(path.c_str(), program) ? 1 : 0;
}
