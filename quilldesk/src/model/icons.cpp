// Palette icons over the engine's block-type records, the "Obsoleted" stand-in, the
// imported-application group and the calls that follow a renamed page or application.
#include <cstdio>
#include <cstring>
#include <new>

#include "model/modelhooks.h"
#include "model/uiprog.h"

Icons* BlockIconSet = nullptr;
Icons* OldBlockIconSet = nullptr;

namespace {

// EnsureImportGroup builds its group from this entry whichever library is asked for, so all
// imported applications share one group.
IconGroupEntry gImportEntry{"Imported Applications", 0, "Imported Applications", "RLL", 0, nullptr};

struct DefaultName {
    int type;
    const char* name;
};
constexpr DefaultName kDefaultNames[] = {
    {393, "Announcement"}, {394, "Call_Transfer"}, {395, "Day_Control"}, {397, "Expr_Vce_Msg"},
    {398, "Fax_Send"},     {399, "FIM"},           {402, "Menu"},        {403, "Lang_Select"},
    {404, "MultimediaMsg"}, {405, "Thru_Dial"},    {406, "Time_Control"}, {407, "VIM"},
    {410, "Date_Control"}, {411, "Pwd_Check"},     {412, "Expr_Fax_Msg"}, {413, "Fax_Select"},
    {414, "SA_Msg"},       {415, "Custom_Cmds"},   {409, "ImportedPB"},
};

// Types missing from the table are named "Block".
const char* DefaultBlockName(int type)
{
    for (const DefaultName& d : kDefaultNames)
        if (d.type == type)
            return d.name;
    return "Block";
}

} // namespace

// One record built on the first call and shared from then on, so pointers to it stay valid until
// the program ends.
PowerBlockInfo* ObsoletedInfo()
{
    static PowerBlockInfo info = [] {
        PowerBlockInfo i{};
        i.name = "Obsoleted";
        i.hint = "Obseleted";
        i.bitmap = "OBSOLETED";
        i.numOutputs = 0;
        i.type = ObsoleteBlockType;
        return i;
    }();
    return &info;
}

// This icon is static and must never be put into a GroupIcon, whose destructor deletes its icons.
PowerBlockIcon* ObsoletedIcon()
{
    static PowerBlockIcon icon(ObsoletedInfo());
    return &icon;
}

Icon::Icon(const char* n, const char* h, const char* b) : name(n), hint(h), bitmapName(b) {}

PowerBlockIcon::PowerBlockIcon(PowerBlockInfo* i) : Icon(i->name, i->hint, i->bitmap), info(i) {}

// Tries the default name with 1, 2, 3 and so on until the engine knows no block of that name.
// Names are held to 15 characters by cutting the stem: "MultimediaMsg" with 100 becomes
// "MultimediaMs100". The buffer must hold 20 bytes and is left empty if no number is free.
void PowerBlockIcon::MakeUniqueBlockName(char* out)
{
    out[0] = '\0';
    std::string base = DefaultBlockName(info ? info->type : 0);
    for (unsigned n = 1; n < 1000000000u; ++n) {
        std::string digits = std::to_string(n);
        std::string stem = base;
        if (stem.size() + digits.size() > 15)
            stem.resize(15 - digits.size());
        std::string candidate = stem + digits;
        if (!qpfFindPowerBlock(candidate.c_str(), 0, 0)) {
            std::snprintf(out, 20, "%s", candidate.c_str());
            return;
        }
    }
}

GroupIcon::GroupIcon(IconGroupEntry* e) : Icon(e->name, e->hint, e->bitmap), entry(e)
{
    // The entry's infos end with one without a name.
    PowerBlockInfo* infos = e->infos;
    std::size_t count = 0;
    while (infos && infos[count].name)
        ++count;
    // Walking backwards while pushing to the front keeps the icons in the order of the infos.
    for (std::size_t i = count; i-- > 0;) {
        PowerBlockIcon* icon = new (std::nothrow) PowerBlockIcon(&infos[i]);
        if (!icon) {
            ModelMessageById(48);
            break;
        }
        icons.push_front(icon);
    }
}

// Frees the icons, including retired ones, but not the infos they point to.
GroupIcon::~GroupIcon()
{
    for (PowerBlockIcon* i : icons)
        delete i;
    for (PowerBlockIcon* i : retired)
        delete i;
}

PowerBlockIcon* GroupIcon::FindIconByType(int type)
{
    for (PowerBlockIcon* i : icons)
        if (i->info && i->info->type == type)
            return i;
    return nullptr;
}

// The table ends with a null entry. Groups are pushed to the front, so they stand in reverse table
// order, and a type found in two groups resolves to the later one.
Icons::Icons(IconInfoTable t) : table(t)
{
    for (IconGroupEntry** e = table; e && *e; ++e) {
        GroupIcon* g = new (std::nothrow) GroupIcon(*e);
        if (!g) {
            ModelMessageById(47);
            break;
        }
        groups.push_front(g);
    }
}

Icons::~Icons()
{
    for (GroupIcon* g : groups)
        delete g;
}

PowerBlockIcon* Icons::FindIconByType(int type)
{
    for (GroupIcon* g : groups)
        if (PowerBlockIcon* i = g->FindIconByType(type))
            return i;
    return nullptr;
}

GroupIcon* Program::FindImportGroup(const char* groupName)
{
    for (GroupIcon* g : importGroups)
        if (groupName && g->name && std::strcmp(g->name, groupName) == 0)
            return g;
    return nullptr;
}

// Rebuilds the first import group from the engine's library list; there must be one. The result is
// the engine's count, even when no call icon was found to copy and no icons were made.
int Program::RefillImportIcons()
{
    GroupIcon* group = importGroups.front();
    // The old icons are set aside, not deleted, so pointers to them stay valid as long as the
    // group lives.
    group->retired.splice(group->retired.end(), group->icons);
    const char** names = nullptr;
    int count = qpfGetRLList(handle, &names);
    PowerBlockIcon* callIcon = BlockIconSet ? BlockIconSet->FindIconByType(ImportedAppCallType) : nullptr;
    for (int i = 0; i < count && names && callIcon; ++i) {
        // Each library gets its own copy of the call block's info, differing only in name, and
        // importInfos_ keeps track of it.
        auto* copy = new PowerBlockInfo(*callIcon->info);
        copy->name = names[i];
        importInfos_.push_back(copy);
        group->icons.push_back(new PowerBlockIcon(copy));
    }
    return count;
}

void Program::RefillImportGroup()
{
    if (importGroups.empty())
        return;
    if (RefillImportIcons() <= 0) {
        // With no libraries left the group leaves the palette but is kept, like the retired icons,
        // for those still pointing into it.
        retiredGroups_.push_back(importGroups.front());
        importGroups.pop_front();
    }
}

// The name is only tested for null; the refill always takes the whole library list.
void Program::EnsureImportGroup(const char* libraryName)
{
    if (!libraryName)
        return;
    if (importGroups.empty()) {
        GroupIcon* group = new (std::nothrow) GroupIcon(&gImportEntry);
        if (!group) {
            ModelMessageById(36);
            return;
        }
        importGroups.push_back(group);
    }
    RefillImportIcons();
}

void Program::LoadImportedApplications()
{
    // Existing groups are retired first, so the loop starts with a new one, and a program without
    // libraries ends up with none.
    retiredGroups_.splice(retiredGroups_.end(), importGroups);
    const char** names = nullptr;
    int count = qpfGetRLList(handle, &names);
    for (int i = 0; i < count && names; ++i)
        EnsureImportGroup(names[i]);
    RefreshBlocksOfType(SuperBlockCallType);
}

// Longer names are cut to the buffers, and null becomes an empty name.
void RenameInfo::Set(const char* oldText, const char* newText)
{
    std::snprintf(oldName, sizeof oldName, "%s", oldText ? oldText : "");
    std::snprintf(newName, sizeof newName, "%s", newText ? newText : "");
}

// Has the form of a per-page callback; user must point to a RenameInfo. Only blocks whose type
// name equals the old name exactly are touched.
void RenameSuperBlockCalls(Page* page, void* user)
{
    auto* r = static_cast<RenameInfo*>(user);
    for (PowerBlock* b : page->blocks) {
        if (b->customType != r->oldName)
            continue;
        b->SetTypeName(r->newName);
        if (b->info && b->info->name && std::strcmp(b->info->name, r->oldName) == 0) {
            // The info's name must outlive the rename; the program keeps the copy.
            static std::list<std::string> names;
            // A list never moves its elements, so the pointers handed out earlier stay valid as
            // names are added.
            names.emplace_back(r->newName);
            b->info->name = names.back().c_str();
        }
        // Reloading comes after both names are changed, so that it works from the new one.
        b->ReloadInfo(true);
        Hooks().NotifyObjectChanged(b, 2, 0);
    }
}
