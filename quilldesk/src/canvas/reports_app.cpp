// What the reports read of the open application, and the engine's lists of the block
// report built from it.
#include "canvas/reports.h"

#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"
#include "vzsdo/softcontroller.h"
#include "vzsdo/softrec.h"
#include "vzui/vzcontroller.h"

#include <cstdlib>
#include <cstring>

namespace {

// Field ids of the application record and its items.
enum : WORD {
    AppVoiceItems = 25251,
    AppFaxItems = 25252,
    AppID = 25255,
    AppName = 25256,
    VoiceName = 25300,
    VoiceID = 25301,
    VoiceDescription = 25302,
    FaxName = 25320,
    FaxID = 25321,
    FaxDescription = 25322,
    FaxConfirmation = 25323,
    PromptName = 25370,
    ListID = 25371,
    ListName = 25372,
    LanguageID = 25374,
    LanguageName = 25376,
};

// A null record reads as empty text. The result is copied into the string before the temporary
// field value goes away.
std::string Text(VZSoftRec* rec, WORD field) {
    if (!rec) return {};
    return static_cast<const char*>(VZFieldValue(field, rec).AsText());
}

long Number(VZSoftRec* rec, WORD field) { return rec ? VZFieldValue(field, rec).AsInt32() : 0; }

// The application record of the controller's active application, read through its fields.
class SoftReportApplication : public ReportApplication {
public:
    std::string Name() override { return Text(Record(), AppName); }
    std::string Id() override { return Text(Record(), AppID); }
    std::vector<Item> VoiceItems() override { return Items(AppVoiceItems, VoiceID, VoiceName, VoiceDescription, 0); }
    std::vector<Item> FaxItems() override {
        return Items(AppFaxItems, FaxID, FaxName, FaxDescription, FaxConfirmation);
    }
    // Turns one controller list into id and text pairs. An unknown list type, or no active
    // application record, gives an empty list without asking the controller for one.
    std::vector<Entry> ComboList(int listType) override {
        std::vector<Entry> out;
        VZSoftController* controller = VZSoftObj::GetWinApp();
        if (!controller || !Record()) return out;
        // Zero stands for "no such field". Prompts (2311) set only the text field, so each of
        // their entries gets id 0 below.
        WORD idField = 0, textField = 0;
        switch (listType) {
        case 2313: idField = LanguageID, textField = LanguageName; break;
        case 2311: textField = PromptName; break;
        case 2312: idField = ListID, textField = ListName; break;
        case 2302: idField = VoiceID, textField = VoiceName; break;
        case 2303: idField = FaxID, textField = FaxName; break;
        default: return out;
        }
        VZFieldValue value;
        controller->GetListValue(static_cast<WORD>(listType), value);
        // A value that holds no record leaves the list null, and the loop condition then ends at
        // once.
        VZRecArray* list = value.GetSoftRec() ? value.AsRecArray() : nullptr;
        for (int i = 0; list && i < list->GetSize(); ++i) {
            VZSoftRec* rec = list->PeekAt(i);
            out.push_back({idField ? Number(rec, idField) : 0, Text(rec, textField)});
        }
        return out;
    }

private:
    // Looked up anew on each call and not cached, so the answers follow a change of the active
    // application. Null when the controller, the application or its record is missing; callers
    // turn that into empty results.
    static VZSoftRec* Record() {
        VZController* c = VZController::Get();
        VZActiveApp* app = c ? c->GetActiveUserApp() : nullptr;
        return app ? app->GetApplicationRecord() : nullptr;
    }
    // Shared by voice and fax items, which differ only in their field ids. A confField of 0, as
    // voice items pass, leaves the confirmation empty.
    static std::vector<Item> Items(WORD listField, WORD idField, WORD nameField, WORD descField, WORD confField) {
        std::vector<Item> out;
        VZSoftRec* app = Record();
        VZRecArray* list = app ? VZFieldValue(listField, app).AsRecArray() : nullptr;
        for (int i = 0; list && i < list->GetSize(); ++i) {
            VZSoftRec* rec = list->PeekAt(i);
            out.push_back({Number(rec, idField), Text(rec, nameField), Text(rec, descField),
                           confField ? Text(rec, confField) : std::string()});
        }
        return out;
    }
};

SoftReportApplication g_softApplication;
// Borrowed, not owned: an installed source must outlive its use here. Null selects the default
// above.
ReportApplication* g_application = nullptr;

// A list block of the engine's form: the entries, then the end mark. An entry whose id
// would read as the end mark is left out, so it cannot cut the list short.
ComboStruct* MakeComboList(const std::vector<ReportApplication::Entry>& entries) {
    // No entries means a null pointer, not a block with only the end mark; FreeComboList accepts
    // both.
    if (entries.empty()) return nullptr;
    // One slot more than the entries, for the end mark. Skipped entries just leave slots unused
    // behind it.
    auto* list = new ComboStruct[entries.size() + 1];
    std::size_t n = 0;
    for (const auto& e : entries) {
        // Compared after the cut to 16 bits, since that is the value stored: an id of 65537
        // becomes 1, so a larger id can also turn into the mark.
        if (static_cast<std::int16_t>(e.id) == qpfComboEnd) continue;
        list[n].id = static_cast<std::int16_t>(e.id);
        // The list owns its own copy of the text, so it does not depend on the entries after this
        // call.
        list[n].text = strdup(e.text.c_str());
        ++n;
    }
    list[n].id = qpfComboEnd;
    list[n].text = nullptr;
    return list;
}

// Undoes MakeComboList with the matching calls: free for each strdup text, delete[] for the block.
// The walk relies on the end mark. The pointer is taken by reference and nulled, so freeing twice
// does nothing.
void FreeComboList(ComboStruct*& list) {
    if (!list) return;
    for (ComboStruct* e = list; e->id != qpfComboEnd; ++e) std::free(e->text);
    delete[] list;
    list = nullptr;
}

}  // namespace

ReportApplication* CurrentReportApplication() { return g_application ? g_application : &g_softApplication; }

void SetReportApplication(ReportApplication* source) { g_application = source; }

void BuildComboLists() {
    // The old lists go first, because the assignments below would otherwise lose their memory.
    // This also lets a build be repeated without a free in between.
    FreeComboLists();
    ReportApplication* app = CurrentReportApplication();
    qpfReportState& s = CurrentReportState().engine;
    s.languages = MakeComboList(app->ComboList(2313));
    s.prompts = MakeComboList(app->ComboList(2311));
    s.resPermLists = MakeComboList(app->ComboList(2312));
    s.voiceItems = MakeComboList(app->ComboList(2302));
    s.faxItems = MakeComboList(app->ComboList(2303));
}

// Leaves all five pointers null, so it can be called before any build or more than once.
void FreeComboLists() {
    qpfReportState& s = CurrentReportState().engine;
    FreeComboList(s.languages);
    FreeComboList(s.prompts);
    FreeComboList(s.resPermLists);
    FreeComboList(s.voiceItems);
    FreeComboList(s.faxItems);
}
