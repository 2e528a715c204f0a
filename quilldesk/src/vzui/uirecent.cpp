/*
 * Keeps an array of entry texts in recency order and mirrors its first m_shown slots in the File
 * menu. A menu id belongs to a position, not to an entry, so a reordering shifts texts through the
 * array and then rewrites the affected items in place. Load has to come before Build, which
 * creates the items and counts them in m_shown; Add, MoveToTop and Remove then keep array, count
 * and menu in step, and also work on the array alone when the menu handle is null.
 */
#include "vzui/uirecent.h"

#include "vzui/uisettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

std::string SlotKey(int k) { return "Last Opened " + std::to_string(k); }

} // namespace

void RecentFileList::Load() {
    m_limit = std::clamp(settings::ReadInt(settings::PastPrograms, "Number of Past Programs Opened", RecentFileMax), 0,
                         RecentFileMax);
    for (int k = 1; k <= RecentFileMax; ++k) {
        char text[RecentFileEntrySize + 1];
        settings::ReadText(settings::PastPrograms, SlotKey(k).c_str(), text, sizeof text);
        m_entries[k - 1] = text;
    }
}

void RecentFileList::Save() const {
    settings::WriteInt(settings::PastPrograms, "Number of Past Programs Opened", m_limit);
    for (int k = 1; k <= RecentFileMax; ++k)
        settings::WriteText(settings::PastPrograms, SlotKey(k).c_str(), m_entries[k - 1].c_str());
}

std::string RecentFileList::ItemText(int k, const char* entry) {
    char number[16];
    // Item 10 takes 0 as its access key, since "&10" would underline the 1 that item 1 already
    // uses.
    if (k == 10)
        std::snprintf(number, sizeof number, "%d&%d ", 1, 0);
    else
        std::snprintf(number, sizeof number, "&%d ", k);
    std::string text = number;
    const char* name = entry ? entry : "";
    if (*name == '|') ++name;
    for (const char* c = name; *c && *c != '|'; ++c) {
        // A single "&" would become an access key: "Tom & Jo|7|C" as item 3 gives "&3 Tom && Jo".
        if (*c == '&') text += '&';
        text += *c;
    }
    return text;
}

std::string RecentFileList::CutEntry(const char* entry) {
    std::string text = entry ? entry : "";
    if (text.size() <= static_cast<std::size_t>(RecentFileEntrySize)) return text;
    // The name ends at the first "|" after a leading one.
    std::size_t bar = text.find('|', text[0] == '|' ? 1 : 0);
    if (bar == std::string::npos || text.size() - bar >= static_cast<std::size_t>(RecentFileEntrySize))
        return text.substr(0, RecentFileEntrySize);
    // The tail from the bar is kept whole and the name gets the rest: with 130 characters and the
    // bar at index 120 the tail is 10, so 117 characters of the name stay and the result is 127.
    std::size_t keep = RecentFileEntrySize - (text.size() - bar);
    return text.substr(0, keep) + text.substr(bar);
}

void RecentFileList::AppendItem(HMENU fileMenu, int k) {
    if (k == 1) AppendMenu(fileMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(fileMenu, MF_STRING, RecentFileFirstId - 1 + k, ItemText(k, m_entries[k - 1].c_str()).c_str());
}

void RecentFileList::RetextItem(HMENU fileMenu, int k) {
    UINT id = RecentFileFirstId - 1 + k;
    ModifyMenu(fileMenu, id, MF_BYCOMMAND | MF_STRING, id, ItemText(k, m_entries[k - 1].c_str()).c_str());
}

void RecentFileList::Build(HMENU fileMenu) {
    if (m_limit == 0 || !fileMenu) return;
    // Stops at the first empty slot, so entries behind a gap get no item. It starts at item 1
    // whatever m_shown is, so the menu must not hold these items yet.
    for (int k = 1; k <= RecentFileMax && m_shown < m_limit; ++k) {
        if (m_entries[k - 1].empty()) break;
        AppendItem(fileMenu, k);
        ++m_shown;
    }
}

void RecentFileList::Add(HMENU fileMenu, const char* entry) {
    if (m_limit == 0 || !entry) return;
    std::string text = CutEntry(entry);
    for (int k = 1; k <= m_shown; ++k) {
        if (m_entries[k - 1] != text) continue;
        MoveToTop(fileMenu, k);
        return;
    }
    bool grow = m_shown < m_limit;
    // Runs from the bottom up so that no slot is overwritten before it is copied; the tenth entry
    // drops out.
    for (int k = RecentFileMax; k >= 2; --k) m_entries[k - 1] = m_entries[k - 2];
    m_entries[0] = text;
    if (grow) {
        ++m_shown;
        if (fileMenu) AppendItem(fileMenu, m_shown);
    }
    if (fileMenu)
        for (int k = 1; k <= m_shown; ++k) RetextItem(fileMenu, k);
}

int RecentFileList::MoveToTop(HMENU fileMenu, int position) {
    if (position < 1 || position > RecentFileMax) return 0;
    if (position == 1) return 1;
    std::string kept = m_entries[position - 1];
    // For position 4, entries 3, 2 and 1 move to 4, 3 and 2, and the kept text fills slot 1. Slots
    // beyond m_shown have no item to rewrite.
    for (int j = position; j >= 2; --j) {
        m_entries[j - 1] = m_entries[j - 2];
        if (fileMenu && j <= m_shown) RetextItem(fileMenu, j);
    }
    m_entries[0] = kept;
    if (fileMenu && m_shown >= 1) RetextItem(fileMenu, 1);
    return 1;
}

int RecentFileList::Remove(HMENU fileMenu, const char* entry) {
    if (!entry) return 0;
    int found = 0;
    for (int k = 1; k <= m_shown && !found; ++k)
        if (m_entries[k - 1] == entry) found = k;
    if (!found) return 0;
    for (int j = found; j < m_shown; ++j) {
        m_entries[j - 1] = m_entries[j];
        if (fileMenu) RetextItem(fileMenu, j);
    }
    m_entries[m_shown - 1].clear();
    if (fileMenu) {
        // The texts have already moved up, so the item to delete is the last one, not the one that
        // showed the removed entry.
        UINT lastId = RecentFileFirstId - 1 + m_shown;
        int count = GetMenuItemCount(fileMenu);
        int at = -1;
        for (int i = 0; i < count; ++i)
            if (GetMenuItemID(fileMenu, i) == lastId) at = i;
        if (at >= 0) {
            DeleteMenu(fileMenu, at, MF_BYPOSITION);
            // The separator goes with the last item, so a later first item brings one again.
            if (m_shown == 1 && at > 0 && (GetMenuState(fileMenu, at - 1, MF_BYPOSITION) & MF_SEPARATOR))
                DeleteMenu(fileMenu, at - 1, MF_BYPOSITION);
        }
    }
    --m_shown;
    return 1;
}

// An unused slot gives an empty text, not null. The pointer refers to the stored string, so copy
// it before changing the list.
const char* RecentFileList::Get(int position) const {
    if (position < 1 || position > RecentFileMax) return nullptr;
    return m_entries[position - 1].c_str();
}
