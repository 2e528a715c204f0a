// The recent-files list of the main frame: up to ten entries "name|id|volume", the most
// recent first, shown as items 4211 to 4220 at the end of the File menu behind one
// separator. The settings file keeps the list between runs.
#pragma once

#include <windows.h>

#include <string>

constexpr int RecentFileFirstId = 4211;
constexpr int RecentFileMax = 10;
constexpr int RecentFileEntrySize = 127;

class RecentFileList {
public:
    // Reads the limit and the ten entries from the settings file.
    void Load();
    // Writes the limit and all ten entries, empty ones included.
    void Save() const;

    // Appends the items of the entries up to the limit (the frame's set-up).
    void Build(HMENU fileMenu);
    // Puts the entry at the top, adding an item while fewer than the limit are shown.
    void Add(HMENU fileMenu, const char* entry);
    // 1 when a shown entry equal to the text was removed, else 0.
    int Remove(HMENU fileMenu, const char* entry);
    // 1 for positions 1 to 10 (the entry moved to the top), else 0.
    int MoveToTop(HMENU fileMenu, int position);
    // The entry at a position 1 to 10, or null.
    const char* Get(int position) const;

    int Limit() const { return m_limit; }
    int Shown() const { return m_shown; }

    // The menu text of item k for an entry: "&k name", item 10 "1&0 name"; the name is
    // the text before the first "|" (a leading "|" skipped), with "&" doubled.
    static std::string ItemText(int k, const char* entry);
    // An entry cut to the size of a slot; a long one loses the end of its name, never
    // its "|id|volume".
    static std::string CutEntry(const char* entry);

private:
    void AppendItem(HMENU fileMenu, int k);
    void RetextItem(HMENU fileMenu, int k);

    int m_limit = RecentFileMax;
    std::string m_entries[RecentFileMax];
    int m_shown = 0;
};
