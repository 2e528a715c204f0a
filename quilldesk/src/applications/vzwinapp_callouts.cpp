// The call-outs of the item dialogs: recording and importing voice and fax media on the
// server, the spoken name, and removing a fax item's content.
#include "applications/vzwinapp.h"

#include "applications/serverresult.h"
#include "vzcommon/vzassert.h"
#include "vzsdo/fieldvalue.h"
#include "vzui/uiapp.h"
#include "vzui/uimdiframe.h"

#include <quillserv.h>
#include <quillsound.h>
#include <win/commdlg.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMediaVoice = 14, kMediaFax = 15;
constexpr SHORT kSpokenNameID = 9999;
// The server's answer for a file it cannot convert.
constexpr int kNotConvertible = 71;

enum class Action { Record, ImportWav, ImportTif, DeleteContent };

struct CallOutRow {
    WORD code;
    Action action;
    int media;
    bool spokenName;
    int refusal;         // message without an active application
    bool fullStoreShown; // the full-store answers 62-64 show 8063-8065
    int notConvertible;  // message for 71; 0: as any other answer
    int otherwise;       // message for any other answer; 0: the record operation told
    int failedAnswer;    // the call-out's answer after a failure shown
    int otherAnswer;     // ...and after one of the "otherwise" failures
};

constexpr CallOutRow kCallOuts[] = {
    {32000, Action::Record, kMediaVoice, false, 8018, true, 0, 8032, 1, 1},
    {32001, Action::ImportWav, kMediaVoice, false, 8019, true, 8110, 8033, 1, 1},
    {32002, Action::ImportTif, kMediaFax, false, 8020, true, 8106, 8034, 1, 1},
    {32003, Action::Record, kMediaFax, false, 8018, false, 0, 8032, 1, 1},
    {32004, Action::ImportWav, kMediaFax, false, 8019, true, 8110, 8033, 1, -1},
    {32005, Action::Record, kMediaVoice, true, 8018, false, 0, 8032, 1, 1},
    {32006, Action::ImportWav, kMediaVoice, true, 8019, true, 8110, 8033, 1, 1},
    {32007, Action::DeleteContent, kMediaFax, false, 8017, false, 0, 0, -1, -1},
};

const CallOutRow& RowOf(WORD code)
{
    for (const CallOutRow& row : kCallOuts)
        if (row.code == code)
            return row;
    VZASSERT(!"call-out code outside 32000-32007");
    return kCallOuts[0];
}

void CopyBounded(char* to, std::size_t size, const char* from)
{
    std::strncpy(to, from ? from : "", size - 1);
    to[size - 1] = 0;
}

// The open-file dialog for a media file to import, owned by the active window. The path has
// no length limit of its own: the buffer holds the longest path the system can name.
bool AskMediaFile(bool tif, std::string& path)
{
    std::vector<char> file(32768, 0);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = ::GetActiveWindow();
    ofn.lpstrFilter = tif ? "TIF File (*.TIF)\0*.tif\0" : "WAV File (*.WAV)\0*.wav\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = tif ? "Import fax item" : "Import voice item";
    ofn.lpstrDefExt = tif ? "TIF" : "WAV";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileName(&ofn))
        return false;
    path = file.data();
    return true;
}

} // namespace

VZWinApp::CallOutFailure VZWinApp::CallOutFailureOf(WORD nCode, int nServerAnswer)
{
    const CallOutRow& row = RowOf(nCode);
    // The recorder answers for itself: it has said what kept it from recording (no device, a
    // device that failed, no connection), and a cancel needs no word. Only what it passes on
    // from the server's side of the store is said here.
    if (row.action == Action::Record) {
        if (nServerAnswer == QUILLSOUND_CANCELLED)
            return {0, -1};
        if (nServerAnswer == QUILLSOUND_NO_DEVICE || nServerAnswer == QUILLSOUND_DEVICE_FAILED ||
            nServerAnswer == QUILLSOUND_NOT_CONNECTED)
            return {0, row.failedAnswer};
    }
    if (row.fullStoreShown && VZServerSpaceMessage(nServerAnswer))
        return {VZServerSpaceMessage(nServerAnswer), row.failedAnswer};
    if (row.notConvertible && nServerAnswer == kNotConvertible)
        return {row.notConvertible, row.failedAnswer};
    return {row.otherwise, row.otherAnswer};
}

int VZWinApp::CallOutRefusalOf(WORD nCode) { return RowOf(nCode).refusal; }

void VZWinApp::FillItemRef(VZMediaItemRef& ref, VZSoftRec* pItem, BOOL bFax)
{
    ref = VZMediaItemRef{};
    ref.mediaType = static_cast<std::int16_t>(bFax ? kMediaFax : kMediaVoice);
    if (!pItem)
        return;
    ref.itemId = VZFieldValue(bFax ? 25321 : 25301, pItem).AsInt16();
    CopyBounded(ref.name, sizeof ref.name, VZFieldValue(bFax ? 25320 : 25300, pItem).AsText());
    CopyBounded(ref.description, sizeof ref.description, VZFieldValue(bFax ? 25322 : 25302, pItem).AsText());
}

// One call-out: refused without an active application; the import ones ask for the file;
// the server does the work; its failure is shown by the table.
int VZWinApp::RunCallOut(WORD nCode, VZSoftRec* pContext)
{
    const CallOutRow& row = RowOf(nCode);
    VZUserApp* app = GetActiveUserApp();
    if (!app) {
        Report(VZCAUSE_USER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(row.refusal), nullptr, 0, __FILE__, __LINE__);
        return -1;
    }
    if (row.action == Action::DeleteContent) {
        UIApp* ui = UIApp::Get();
        if (ui && ui->IsOptionSet(0x80) &&
            Report(VZCAUSE_USER, VZSEV_QUESTION, VZBTN_YESNO, VZANS_NO, VZArgList(8113), nullptr, 0, __FILE__, __LINE__) !=
                VZANS_YES)
            return 1;
        SetWaitCursor();
        const int answer = app->DeleteFaxItemContent(pContext);
        SetArrowCursor();
        RefreshCommands();
        return answer == 0 ? 0 : -1;
    }

    if (IsLocalMode()) {
        TellMediaNotKept();
        return -1;
    }
    std::string file;
    if (row.action != Action::Record && !AskMediaFile(row.action == Action::ImportTif, file))
        return -1;

    SetWaitCursor();
    VZMediaItemRef ref{};
    if (row.spokenName) {
        if (!app->HasSpokenName())
            app->CreateSpokenNameItem();
        ref.itemId = kSpokenNameID;
        ref.mediaType = kMediaVoice;
    } else {
        FillItemRef(ref, pContext, row.media == kMediaFax);
    }
    const LONG appID = VZFieldValue(25255, app).AsInt32();
    int answer = 0;
    switch (row.action) {
    case Action::Record: answer = VZRecordVoiceItem(1, appID, &ref); break;
    case Action::ImportWav: answer = VZImportVoiceItem(1, appID, &ref, file.c_str()); break;
    default: answer = VZImportFaxItem(1, appID, &ref, file.c_str()); break;
    }
    SetArrowCursor();
    if (answer != 0) {
        const CallOutFailure failure = CallOutFailureOf(nCode, answer);
        if (failure.message)
            Report(VZCAUSE_SERVER, VZSEV_WARNING, VZBTN_OK, VZANS_OK, VZArgList(failure.message), nullptr, 0, __FILE__,
                   __LINE__);
        return failure.answer;
    }
    app->SetModified();
    RefreshCommands();
    return 0;
}

void VZWinApp::TellMediaNotKept()
{
    constexpr int kNotKept = 8161, kNotKeptShort = 8162;
    if (!m_bToldMediaNotKept) {
        m_bToldMediaNotKept = true;
        Report(VZCAUSE_USER, VZSEV_INFORMATION, VZBTN_OK, VZANS_OK, VZArgList(kNotKept), nullptr, 0, __FILE__, __LINE__);
        return;
    }
    if (UIMDIFrame* frame = UIApp::MainFrame())
        frame->SetStatusTextById(kNotKeptShort, 1);
    ::MessageBeep(MB_ICONEXCLAMATION);
}

int VZWinApp::RecordVoiceItem(VZSoftRec* p) { return RunCallOut(32000, p); }
int VZWinApp::ImportVoiceItem(VZSoftRec* p) { return RunCallOut(32001, p); }
int VZWinApp::ImportFaxItem(VZSoftRec* p) { return RunCallOut(32002, p); }
int VZWinApp::RecordFaxItemPrompt(VZSoftRec* p) { return RunCallOut(32003, p); }
int VZWinApp::ImportFaxItemPrompt(VZSoftRec* p) { return RunCallOut(32004, p); }
int VZWinApp::RecordSpokenName(VZSoftRec* p) { return RunCallOut(32005, p); }
int VZWinApp::ImportSpokenName(VZSoftRec* p) { return RunCallOut(32006, p); }
int VZWinApp::DeleteFaxItemContent(VZSoftRec* p) { return RunCallOut(32007, p); }
