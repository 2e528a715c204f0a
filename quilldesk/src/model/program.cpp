/*
 * Holds the program side of the model: the hooks through which it reaches the main window, the ids
 * and modified state shared by its objects, and the list of pages. Objects find their program by
 * walking up their owners, so an object without an owner gets no id and marks nothing as modified.
 * Changes to the modified state pass through one function, which tells the hooks about real
 * changes and stays silent while notifications are held.
 */
#include <algorithm>
#include <limits>
#include <cstring>

#include "model/modelhooks.h"
#include "model/uiprog.h"
#include "vzcommon/msgbox.h"
#include "vzcommon/vzstringtable.h"

namespace {

ModelHooks gNoHooks;
ModelHooks* gHooks = &gNoHooks;

} // namespace

ModelHooks& Hooks() { return *gHooks; }
// Null puts the default hooks back, so Hooks() has an object to return at any time. The hooks are
// not owned and must outlive their use here.
void SetModelHooks(ModelHooks* hooks) { gHooks = hooks ? hooks : &gNoHooks; }

HWND ModelHooks::MainWindow() { return VZGetMainWindow(); }

void ModelHooks::SendMainWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HWND main = MainWindow())
        SendMessage(main, message, wParam, lParam);
}

void ModelHooks::ShowMessage(int id, const char* text, UINT icon)
{
    char entry[512] = "";
    // A nonzero id wins over the text.
    if (id)
        VZLoadStringEntry(UINT(id), entry, sizeof entry);
    MessageBoxPrintf("%s", "Quillmaker", icon, id ? entry : text ? text : "");
}

void ModelMessageById(int id, unsigned icon) { Hooks().ShowMessage(id, nullptr, icon); }

int RecordTypeForBlockType(int type)
{
    static constexpr int kRows[][2] = {
        {393, 23002}, {394, 23007}, {395, 23012}, {396, 23022}, {397, 23009}, {398, 23016}, {399, 23017},
        {400, 23019}, {401, 23023}, {402, 23001}, {403, 23005}, {404, 23020}, {405, 23003}, {406, 23006},
        {407, 23018}, {408, 23014}, {142, 23013}, {409, 23015}, {410, 23008}, {411, 23010}, {412, 23011},
        {413, 23004}, {414, 23021}, {415, 23025}, {289, 23026},
    };
    for (const auto& row : kRows)
        if (row[0] == type || row[0] == ObsoleteBlockType)
            return row[1];
    return 23026;
}

// Blocks outside the main page are qualified by their page: block "Menu" on a page "Fax" becomes
// "Fax$Menu", while on the main page it stays "Menu".
std::string EngineBlockName(const Page* page, const char* blockName)
{
    std::string name = blockName ? blockName : "";
    if (page && page->type != MainPageType)
        return page->name + "$" + name;
    return name;
}

bool OutputBits::Test(int bitNumber) const
{
    if (bitNumber < 1 || bitNumber > MaxOutputs)
        return false;
    // Bit numbers start at 1: number 10 gives byte 9 / 8 = 1 and mask 1 << 1 = 2.
    return bytes[(bitNumber - 1) / 8] & (1u << ((bitNumber - 1) % 8));
}

void OutputBits::Set(int bitNumber, bool on)
{
    if (bitNumber < 1 || bitNumber > MaxOutputs)
        return;
    std::uint8_t mask = std::uint8_t(1u << ((bitNumber - 1) % 8));
    std::uint8_t& b = bytes[(bitNumber - 1) / 8];
    b = on ? std::uint8_t(b | mask) : std::uint8_t(b & ~mask);
}

Program* ProgramObject::GetProgram() { return owner ? owner->GetProgram() : nullptr; }

Page* ProgramObject::GetPage() { return owner ? owner->GetPage() : nullptr; }

// An id is given out on first request and 0 means none yet. With the counter at 41 the object gets
// 42; without a program, or with the counter at its maximum, it stays 0.
std::int32_t ProgramObject::GetId()
{
    if (id == 0) {
        Program* p = GetProgram();
        if (p && p->idCounter < std::numeric_limits<std::int32_t>::max())
            id = ++p->idCounter;
    }
    return id;
}

void ProgramObject::SetModified()
{
    if (Program* p = GetProgram())
        p->SetModified();
}

Program::Program(const char* text, int kind) : name(text ? text : "")
{
    handle = qpfAddProgram(Hooks().MainWindow(), kind);
}

Program::~Program()
{
    // Set before the pages go, because their blocks read it to skip their own engine calls. The
    // icons and infos follow after the pages, since blocks may still point at them.
    id = -1;
    for (Page* page : pages)
        delete page;
    pages.clear();
    if (handle)
        qpfRemoveProgram(handle);
    for (GroupIcon* g : importGroups)
        delete g;
    for (GroupIcon* g : retiredGroups_)
        delete g;
    for (PowerBlockInfo* info : importInfos_)
        delete info;
}

void Program::Activate() { qpfActivateProgram(handle); }

void Program::SetModified() { ChangeModified(1); }

void Program::ClearModified() { ChangeModified(0); }

void Program::ChangeModified(std::uint8_t value)
{
    const bool changed = modified != value;
    modified = value;
    if (changed && notificationHolds_ == 0)
        Hooks().ModifiedChanged();
}

void Program::HoldModifiedNotifications()
{
    // The outermost hold alone records the state, so nested holds compare against the same start.
    if (notificationHolds_++ == 0)
        modifiedAtHold_ = modified;
}

bool Program::ReleaseModifiedNotifications()
{
    // Only a net change is announced: modified going from 0 to 1 and back to 0 during the hold
    // sends nothing. A release without a hold is ignored.
    if (notificationHolds_ > 0 && --notificationHolds_ == 0 && modified != modifiedAtHold_) {
        Hooks().ModifiedChanged();
        return true;
    }
    return false;
}

void Program::AddPage(Page* page)
{
    page->owner = this;
    // Pages go in at the front, so the newest page comes first and FindPage returns the newest of
    // two with the same name.
    pages.push_front(page);
    SetModified();
}

// The page is taken off the list but not deleted; RemovePage does both.
void Program::DetachPage(Page* page) { pages.remove(page); }

void Program::RemovePage(Page* page)
{
    DetachPage(page);
    delete page;
    SetModified();
}

Page* Program::FindPage(const char* text)
{
    for (Page* p : pages)
        if (text && p->name == text)
            return p;
    return nullptr;
}

Page* Program::FindMainPage()
{
    for (Page* p : pages)
        if (p->type == MainPageType)
            return p;
    return nullptr;
}

PowerBlock* Program::FindPowerBlockByHandle(qpfHandleType* h)
{
    for (Page* p : pages)
        if (PowerBlock* b = p->FindPowerBlockByHandle(h))
            return b;
    return nullptr;
}

void Program::ForEachPage(void (*f)(Page*, void*), void* user)
{
    for (Page* p : pages)
        f(p, user);
}

// Mode 0 asks every page, mode 1 leaves out pages named "Main", and mode 2 asks no page at all but
// is true when there is no page with another name. Other modes count as finished.
bool Program::ArePagesFinished(int mode)
{
    switch (mode) {
    case 0:
    case 1:
        for (Page* p : pages) {
            if (mode == 1 && p->name == "Main")
                continue;
            if (!p->IsFinished())
                return false;
        }
        return true;
    case 2:
        return std::all_of(pages.begin(), pages.end(), [](Page* p) { return p->name == "Main"; });
    default:
        return true;
    }
}

void Program::RefreshBlocksOfType(int type)
{
    for (Page* p : pages)
        p->RefreshBlocksOfType(type);
}
