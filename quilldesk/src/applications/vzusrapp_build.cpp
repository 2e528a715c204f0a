// The build of an application's run file (and of its library file when it is exported), the
// diagnostics before each build, its library name, and the applications it imports.
#include "applications/vzusrapp.h"
#include "applications/vzusrapp_calls.h"
#include "applications/itemloader.h"
#include "applications/resperm_usage.h"
#include "applications/vzresperm.h"
#include "applications/serverresult.h"
#include "model/appchecker.h"
#include "model/uifile.h"
#include "model/uiprog.h"
#include "vzcommon/progdir.h"
#include "vzcommon/vzarglist.h"
#include "vzcommon/vzfault.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"
#include "vzsdo/softcontroller.h"
#include "vzplt/palettemdi.h"
#include "vzui/editmdi.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

#include <quillcore.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

UIMDIFrame* Frame() { return UIApp::MainFrame(); }

// Takes its argument by value, so the caller's text stays as it was. The cast to unsigned char is
// needed because toupper is undefined for negative char values, which accented letters can have.
std::string UpperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The program folder, where the engine finds the library files of imported applications.
void PointEngineAtProgramFolder()
{
    if (std::getenv("QUILL_LIBRARY_PATH"))
        return;  // an installation that keeps its libraries elsewhere says so
    char folder[VZ_MAX_PATH] = "";
    // The default folder is used both when the lookup fails and when it succeeds with an empty
    // path.
    if (!GetProgDir(folder) || !folder[0])
        GetDefaultProgDir(folder);
    qpfSetLibraryPath(folder);
}

// Copies the run file onto the library file through a temporary, so the last good library
// file survives a failed copy. True when the library file is the run file's copy.
bool CopyRunToLibrary(const std::filesystem::path& run, const std::filesystem::path& library)
{
    std::error_code ec;
    std::filesystem::path partial = library;
    // The suffix is appended to the whole file name, so "Menu.rll" is written as "Menu.rll.tmp" in
    // the same folder, and the rename below stays a move within one folder.
    partial += ".tmp";
    std::filesystem::copy_file(run, partial, std::filesystem::copy_options::overwrite_existing, ec);
    // The library name is touched only after a complete copy; the rename then replaces an earlier
    // library file.
    if (!ec)
        std::filesystem::rename(partial, library, ec);
    if (ec) {
        // Removing the temporary reuses the error code and overwrites the copy's or rename's
        // error, so the result is returned as a plain false rather than read from it.
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

void ShowBuildFailure(int nMessageID, const std::string& insert)
{
    GetFaultHandler()->Report(VZCAUSE_SERVER, VZSEV_STOP, VZBTN_OK, 0, VZArgList(nMessageID, insert.c_str()), nullptr,
                              0, __FILE__, __LINE__);
}

}  // namespace

// ---- save and build

bool VZUserApp::WriteProgramFile()
{
    if (!m_pProgram)
        return false;
    UIMDIFrame* pFrame = Frame();
    EditMDI* pWindow = pFrame ? pFrame->ActivePageWindow() : nullptr;
    // The frame saves the active program (ending an open note edit first); a program whose
    // window is not active is written directly, never another program in its place.
    if (pWindow && pWindow->GetProgram() == m_pProgram)
        return pFrame->SaveActiveProgram() == 1;
    return SaveProgramFile(m_pProgram->FilePath(), m_pProgram) == 1;
}

// Works in a fixed order: header, program file, diagnostics, run file, library file. A failure
// ends the sequence, and files written by earlier steps stay on disk.
int VZUserApp::SaveAndBuild(BOOL bBuild)
{
    // The record's fields go into the program header before the file is written; otherwise the
    // file would keep the old values.
    CopyToProgramHeader();
    if (!WriteProgramFile())
        return 1;  // the frame told the user why
    // An incomplete program still counts as success: the file is saved, no run file is built and 0
    // is returned.
    if (!bBuild || !IsComplete())
        return 0;
    const std::string path = static_cast<const char*>(GetLocalProgramPath());
    // The diagnostics only inform the user. Their result is ignored, so a loop or unreachable
    // block does not stop the build.
    RunDiagnostics();
    m_pProgram->Activate();
    const int rc = qpfBuildProgram(path.c_str(), GetInt(kCustomer), GetInt(kID), 0, nullptr, 0, 0, 0);
    // A run file that was not built must never be sent as the complete application.
    if (rc != 0) {
        ShowBuildFailure(8130, std::to_string(rc));
        return 1;
    }
    if (GetFlag(kExported)) {
        // Only the last extension is replaced: "Menu.v2.ed" gives "Menu.v2.run" and "Menu.v2.rll".
        std::filesystem::path run = path, library = path;
        run.replace_extension(".run");
        library.replace_extension(".rll");
        if (!CopyRunToLibrary(run, library)) {
            ShowBuildFailure(8131, library.string());
            return 1;
        }
    }
    return 0;
}

// Shows up to two message boxes, one for loops and one for unreachable parts; an empty text means
// there is nothing to show. The result is 1 whatever was found.
int VZUserApp::RunDiagnostics()
{
    UIApp* pApp = UIApp::Get();
    const int level = pApp ? pApp->GetDiagLevel() : DiagnosticNone;
    const ProgramDiagnostics d = CheckProgramDiagnostics(m_pProgram, level);
    if (d.loopText.GetLength())
        ::MessageBox(::GetActiveWindow(), d.loopText, d.loopCaption, MB_OK | MB_ICONWARNING);
    if (d.unreachableText.GetLength())
        ::MessageBox(::GetActiveWindow(), d.unreachableText, d.unreachableCaption, MB_OK);
    return 1;
}

// ---- library names and imports

void VZUserApp::MakeRllName(LONG nID, const char* pszName, char* pszOut)
{
    // When the whole would reach 32 characters the name is cut, not the ID, because LoadImports
    // reads the ID back from the end. With ID 1234 the suffix takes 5 characters: a name of 26
    // stays whole (31 in all), while one of 27 is cut to 25 (30 in all). The inner minimum keeps
    // the unsigned subtraction from wrapping.
    const std::string suffix = "." + std::to_string(nID);
    std::string name = pszName ? pszName : "";
    if (name.size() + suffix.size() >= 32)
        name.resize(30 - std::min<std::size_t>(suffix.size(), 30));
    const std::string whole = name + suffix;
    std::snprintf(pszOut, 32, "%s", whole.c_str());
}

// Returns the position of the first import with this ID, or -1 when there is none or the list does
// not exist.
int VZUserApp::FindImportIndex(LONG nID)
{
    for (int i = 0; m_pImportedApps && i < m_pImportedApps->GetSize(); ++i)
        if (static_cast<VZUserApp*>(m_pImportedApps->GetAt(i))->GetInt(kID) == nID)
            return i;
    return -1;
}

namespace {

// The palette window shows the program's groups again, its import group included.
void ShowProgramInPalette(Program* pProgram)
{
    UIMDIFrame* pFrame = Frame();
    PaletteMDI* pPalette = pFrame ? pFrame->GetCurrentPalette() : nullptr;
    if (!pPalette)
        return;
    // Clearing the program first makes the second call a real change even when the palette already
    // shows this program.
    pPalette->SetProgram(nullptr);
    pPalette->SetProgram(pProgram);
}

}  // namespace

// Local checks come first, then the engine, the imports list and the server. When the server
// refuses, the list and engine steps are undone, so all three agree again. The caller must not use
// the record after a result other than 0, as it has been deleted.
int VZUserApp::AddImport(VZUserApp* pImport)
{
    if (!pImport)
        return 1;
    if (!m_pProgram) {
        delete pImport;
        return 1;
    }
    const LONG nID = pImport->GetInt(kID);
    if (nID == GetInt(kID)) {
        const std::string id = std::to_string(nID);
        GetFaultHandler()->Report(VZCAUSE_USER, VZSEV_WARNING, VZBTN_OK, 0, VZArgList(8119, id.c_str()), nullptr, 0,
                                  __FILE__, __LINE__);
        delete pImport;
        return -1;
    }
    // A duplicate is dropped without a message, unlike the application's own ID above.
    if (FindImportIndex(nID) >= 0) {
        delete pImport;
        return -1;
    }
    char library[32];
    MakeRllName(nID, pImport->GetText(kName), library);
    PointEngineAtProgramFolder();
    if (!qpfImportRLL(m_pProgram->handle, library, nullptr)) {
        delete pImport;
        return 1;
    }
    // The record must be in the list before the server call, because BuildImportArray fills the
    // array sent from this list.
    m_pImportedApps->Add(pImport);
    DiscardChanges();  // the imports field shows the list again
    if (UpdateImportsOnServer(0) != 0) {
        // The record was just appended, so the last position is its own. It leaves the list before
        // it is deleted, so the list holds no dangling pointer.
        m_pImportedApps->RemoveAt(m_pImportedApps->GetSize() - 1);
        delete pImport;
        DiscardChanges();
        qpfRemoveRLL(m_pProgram->handle, UpperCase(library).c_str());
        return 1;
    }
    // The program is marked modified and its import group made only once the server has accepted
    // the new list.
    SetModified();
    m_pProgram->EnsureImportGroup(library);
    ShowProgramInPalette(m_pProgram);
    return 0;
}

// The record is deleted only when 0 is returned; with any other result it still belongs to the
// list or the caller.
int VZUserApp::RemoveImport(VZUserApp* pImport)
{
    if (!m_pProgram || !pImport)
        return 1;
    // The library name is made now because it is still needed after the record has been deleted.
    char library[32];
    MakeRllName(pImport->GetInt(kID), pImport->GetText(kName), library);
    // The search compares pointers, not IDs, so a different record with the same ID is not found
    // and the result is 1.
    int nPos = -1;
    for (int i = 0; i < m_pImportedApps->GetSize(); ++i)
        if (m_pImportedApps->GetAt(i) == pImport)
            nPos = i;
    if (nPos < 0)
        return 1;
    if (qpfRLLInUse(m_pProgram->handle, library) == 1) {
        GetFaultHandler()->Report(VZCAUSE_USER, VZSEV_WARNING, VZBTN_OK, 0, VZArgList(8042, library), nullptr, 0,
                                  __FILE__, __LINE__);
        return -1;
    }
    // The import leaves the list before the server call, so the array sent no longer contains it.
    m_pImportedApps->RemoveAt(nPos);
    DiscardChanges();
    if (UpdateImportsOnServer(0) != 0) {
        // After a refusal the record returns at the end of the list, which may not be its former
        // position.
        m_pImportedApps->Add(pImport);
        DiscardChanges();
        return 1;
    }
    delete pImport;
    qpfRemoveRLL(m_pProgram->handle, UpperCase(library).c_str());
    m_pProgram->RefillImportGroup(library);
    SetModified();
    ShowProgramInPalette(m_pProgram);
    return 0;
}

// The engine's library list decides which imports exist; the server's list only supplies their
// names. Records are appended to what the list already holds.
void VZUserApp::LoadImports()
{
    if (!m_pProgram)
        return;
    // The server's applications of list mode 1 name the imports.
    VZRecArray* pServerApps = nullptr;
    VZFieldValue serverList;
    if (VZSoftController* pController = GetWinApp()) {
        pController->GetListValue(2306, serverList);
        if (serverList.GetSoftRec())
            pServerApps = serverList.AsRecArray();
    }
    const char** names = nullptr;
    const int count = qpfGetRLList(m_pProgram->handle, &names);
    for (int i = 0; i < count && names && names[i]; ++i) {
        // A library is "name.ID"; the name may hold points of its own, the ID follows the last.
        const std::string library = names[i];
        // "Sales.v2.1234" gives the name "Sales.v2" and ID 1234. Without a point the ID text is
        // empty, which strtol turns into 0, and the whole text becomes the name.
        const std::size_t dot = library.rfind('.');
        const std::string idText = dot == std::string::npos ? std::string() : library.substr(dot + 1);
        const LONG nID = std::strtol(idText.c_str(), nullptr, 10);
        auto* pImport = new VZUserApp(static_cast<const char*>(nullptr));
        pImport->SetInt(kID, nID);
        std::string name = library.substr(0, dot);
        // The server's name is preferred because MakeRllName may have shortened the one in the
        // library name. Without a match the library's name stays.
        for (int j = 0; pServerApps && j < pServerApps->GetSize(); ++j) {
            VZSoftRec* pEntry = pServerApps->PeekAt(j);
            if (VZFieldValue(kID, pEntry).AsInt32() == nID) {
                name = static_cast<const char*>(VZFieldValue(kName, pEntry).AsText());
                break;
            }
        }
        pImport->SetText(kName, name.c_str());
        pImport->Commit();
        m_pImportedApps->Add(pImport);
    }
    DiscardChanges();
}

void VZUserApp::BuildImportArray()
{
    FreeImportArray();
    const int n = GetImportCount();
    // One entry more than needed is allocated and zeroed, so a blank entry follows the last import
    // and an empty list still gives a valid array.
    m_pAppArray = static_cast<VZImportedApp*>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(VZImportedApp)));
    if (!m_pAppArray)
        return;
    for (int i = 0; i < n; ++i) {
        m_pAppArray[i].customerId = 1;
        m_pAppArray[i].appId = static_cast<VZUserApp*>(m_pImportedApps->GetAt(i))->GetInt(kID);
        m_pAppArray[i].third = 0;
    }
}

void VZUserApp::FreeImportArray()
{
    // Freeing null does nothing, and resetting the pointer lets this be called again, as
    // BuildImportArray does before each new array.
    std::free(m_pAppArray);
    m_pAppArray = nullptr;
}

// A failure is reported here and its code returned, so AddImport and RemoveImport only undo their
// changes and show nothing more.
int VZUserApp::UpdateImportsOnServer(int nMode)
{
    BuildImportArray();
    VZImportList list{};
    list.customerId = 1;
    list.appId = GetInt(kID);
    list.imports = m_pAppArray;
    const int rc = nMode == 1 ? VZUserAppServer().GetDataFromQW(&list) : VZUserAppServer().FileImport(&list);
    if (rc != 0)
        VZReportServerFailure(rc, 8039, VZSEV_WARNING);
    // The list only points to the array, so it can be freed only after the server call has
    // returned.
    FreeImportArray();
    return rc;
}

// ---- items and restriction/permission lists at open

void VZUserApp::LoadItemsOfMedia(BOOL bFax)
{
    if (!m_pProgram)
        return;
    // The flag both picks the list to fill and tells the loader which media to load.
    VZLoadMediaItems(bFax ? *m_pFaxItems : *m_pVoiceItems, bFax);
}

void VZUserApp::LoadResPermItems()
{
    if (!m_pProgram)
        return;
    VZLoadResPermItems(*m_pUsedResPerms);
    DiscardChanges();
}

int VZUserApp::AddResPermReference(LONG nListID)
{
    return m_pProgram ? VZAddResPermReference(this, nListID) : 1;
}

int VZUserApp::RemoveResPermReference(LONG nListID, BOOL bRemove)
{
    return m_pProgram ? VZRemoveResPermReference(this, nListID, bRemove) : 1;
}

void VZUserApp::BuildResPermArray()
{
    FreeResPermArray();
    const int n = m_pUsedResPerms->GetSize();
    // As with the imports, a zeroed entry follows the last one. If the allocation fails the
    // pointer stays null.
    m_pResPermArray = static_cast<VZUsedResPerm*>(std::calloc(static_cast<std::size_t>(n) + 1, sizeof(VZUsedResPerm)));
    if (!m_pResPermArray)
        return;
    for (int i = 0; i < n; ++i) {
        auto* pItem = static_cast<VZSoftRec*>(m_pUsedResPerms->GetAt(i));
        VZUsedResPerm& e = m_pResPermArray[i];
        // Customer, application and version come from this application and repeat in each entry;
        // only the list ID and its count come from the item.
        e.customerId = GetInt(kCustomer);
        e.appId = GetInt(kID);
        e.version = GetInt(kVersion);
        e.rplId = VZFieldValue(VZResPermItem::kListID, pItem).AsInt32();
        e.count = VZFieldValue(VZResPermItem::kCount, pItem).AsInt32();
    }
}

void VZUserApp::FreeResPermArray()
{
    std::free(m_pResPermArray);
    m_pResPermArray = nullptr;
}
