/*
 * Moves the designer's settings between memory and one settings file through the Windows
 * private-profile calls. Small typed helpers for truth values, integers and texts do the file
 * access, and the functions for options, levels, fonts, window placement and the user-type example
 * are built on them. OptionKeys and FontSections drive both reading and writing, so the two
 * directions stay matched. Table only describes the keys as data: the functions here carry their
 * own defaults, so a changed default has to be changed in both places.
 */
#include "vzui/uisettings.h"

#include "vzcommon/uirsrc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace settings {

// ReadOptions and WriteOptions both walk these rows, so a new option needs its row here and a
// matching OptionKeyCount. A count larger than the rows would leave entries with a null key, and
// writing a null key deletes the whole section.
const OptionKey OptionKeys[OptionKeyCount] = {
    {OptStatusLine, "Status Line", true, 4157},
    {OptToolBar, "Tool Bar", true, 4156},
    {OptSmartRouting, "Smart Routing", true, 4163},
    {OptLabelStubGotos, "Label Stub Gotos", true, 4172},
    {OptConfirmDeletes, "Confirm PB Deletes", false, 4210},
    {OptOldVariableTypes, "Old Variable Types", false, 4200},
    {OptSnapToGrid, "Snap to Grid", true, 4175},
    {OptPrintGrid, "Print Grid", true, 4195},
    {OptPrintFrame, "Print Frame", true, 4196},
    {OptAutoName, "Auto Name", false, 4247},
};

// Pairs each section of the settings file with the name under which the Fonts collection holds the
// font.
const FontSection FontSections[3] = {
    {Edit, "powerblock_label"},
    {Palette, "icon_label"},
    {TextNote, "default_textnotes"},
};

// A null default means there is no fixed fallback text: font sizes, for example, fall back to the
// font already loaded, and the frame position to the caller's values. The last row has a null key
// as well, so code that walks the table must expect null in both columns.
const Setting Table[] = {
    {Main, "Status Line", Kind::Truth, "TRUE", "application object"},
    {Main, "Tool Bar", Kind::Truth, "TRUE", "application object"},
    {Main, "Smart Routing", Kind::Truth, "TRUE", "application object"},
    {Main, "Label Stub Gotos", Kind::Truth, "TRUE", "application object"},
    {Main, "Confirm PB Deletes", Kind::Truth, "FALSE", "application object"},
    {Main, "Old Variable Types", Kind::Truth, "FALSE", "application object"},
    {Main, "Snap to Grid", Kind::Truth, "TRUE", "application object"},
    {Main, "Print Grid", Kind::Truth, "TRUE", "application object"},
    {Main, "Print Frame", Kind::Truth, "TRUE", "application object"},
    {Main, "Auto Name", Kind::Truth, "FALSE", "application object"},
    {Main, "Diag Level", Kind::Integer, "4", "application object"},
    {Main, "Log Level", Kind::Integer, "3", "application object"},
    {Main, "Log Interval", Kind::Integer, "0", "application object"},
    {Main, "left", Kind::Integer, nullptr, "main frame close check"},
    {Main, "top", Kind::Integer, nullptr, "main frame close check"},
    {Main, "right", Kind::Integer, nullptr, "main frame close check"},
    {Main, "bottom", Kind::Integer, nullptr, "main frame close check"},
    {Main, "WinState", Kind::Integer, nullptr, "main frame close check"},
    {Main, "Zoom Level", Kind::Integer, nullptr, "main frame close check (written only)"},
    {Main, "Auto Save Enabled", Kind::Truth, "TRUE", "application controller"},
    {Main, "Auto Save Interval", Kind::Integer, "10", "application controller"},
    {Edit, "Font Typeface", Kind::Text, "", "application object"},
    {Edit, "Font Size", Kind::Integer, nullptr, "application object"},
    {Edit, "Font Weight", Kind::Integer, nullptr, "application object"},
    {Edit, "Font Italic", Kind::Integer, nullptr, "application object"},
    {Palette, "Font Typeface", Kind::Text, "", "application object"},
    {Palette, "Font Size", Kind::Integer, nullptr, "application object"},
    {Palette, "Font Weight", Kind::Integer, nullptr, "application object"},
    {Palette, "Font Italic", Kind::Integer, nullptr, "application object"},
    {TextNote, "Font Typeface", Kind::Text, "", "application object"},
    {TextNote, "Font Size", Kind::Integer, nullptr, "application object"},
    {TextNote, "Font Weight", Kind::Integer, nullptr, "application object"},
    {TextNote, "Font Italic", Kind::Integer, nullptr, "application object"},
    {PastPrograms, "Number of Past Programs Opened", Kind::Integer, "10", "main frame (recent files)"},
    {PastPrograms, "Last Opened 1", Kind::Text, "", "main frame (recent files)"},
    {PastPrograms, "Last Opened 2", Kind::Text, "", "main frame (recent files)"},
    {PastPrograms, "Last Opened 3", Kind::Text, "", "main frame (recent files)"},
    {PastPrograms, "Last Opened 4", Kind::Text, "", "main frame (recent files)"},
    {PastPrograms, "Last Opened 5", Kind::Text, "", "main frame (recent files)"},
    {PastPrograms, "Last Opened 6", Kind::Text, "", "main frame (recent files)"},
    {PastPrograms, "Last Opened 7", Kind::Text, "", "main frame (recent files)"},
    {PastPrograms, "Last Opened 8", Kind::Text, "", "main frame (recent files)"},
    {PastPrograms, "Last Opened 9", Kind::Text, "", "main frame (recent files)"},
    {PastPrograms, "Last Opened 10", Kind::Text, "", "main frame (recent files)"},
    {UserTypes, "Number of User Defined Types", Kind::Integer, "0", "application object (example at exit)"},
    {UserTypes, "User Defined Media 1", Kind::Text, nullptr, "application object (example at exit)"},
    {UserTypes, "User Defined Name 1", Kind::Text, nullptr, "application object (example at exit)"},
    {UserTypes, "User Defined Language Table 1", Kind::Text, nullptr, "application object (example at exit)"},
    {DefaultPositions, nullptr, Kind::Integer, nullptr, "program model"},
};
const int TableSize = static_cast<int>(sizeof(Table) / sizeof(Table[0]));

// The default counts only when the key is absent. A value that is present is on only if it spells
// TRUE in any letter case, so "1", "yes" or an empty value reads as off even where defaultOn is
// true.
bool ReadTruth(const char* section, const char* key, bool defaultOn) {
    char text[128];
    GetPrivateProfileString(section, key, defaultOn ? "TRUE" : "FALSE", text, sizeof text, File);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // characters above 127 can have.
    for (char* c = text; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return std::strcmp(text, "TRUE") == 0;
}

void WriteTruth(const char* section, const char* key, bool on) {
    WritePrivateProfileString(section, key, on ? "TRUE" : "FALSE", File);
}

// The profile call returns an unsigned number; the cast brings back negative values such as a left
// edge of -8. A value that is not a number reads as 0, not as the default.
int ReadInt(const char* section, const char* key, int defaultValue) {
    return static_cast<int>(GetPrivateProfileInt(section, key, defaultValue, File));
}

void WriteInt(const char* section, const char* key, int value) {
    // Room for the longest int, "-2147483648", which takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    WritePrivateProfileString(section, key, text, File);
}

// The size includes the terminator, and a longer value is cut to fit. An absent key and an empty
// value both give an empty text, so callers cannot tell them apart.
void ReadText(const char* section, const char* key, char* buffer, int size) {
    GetPrivateProfileString(section, key, "", buffer, static_cast<DWORD>(size), File);
}

// A null text removes the key from the file; pass an empty text to keep the key with no value.
void WriteText(const char* section, const char* key, const char* text) {
    WritePrivateProfileString(section, key, text, File);
}

// Builds the option mask by adding the bit of each row that reads as on, with the row's default
// standing in for an absent key. The callback may be null; it runs only when the old variable
// types are on, and before the caller has the mask.
unsigned ReadOptions(void (*onOldTypes)()) {
    unsigned flags = 0;
    for (const OptionKey& option : OptionKeys) {
        if (!ReadTruth(Main, option.key, option.defaultOn)) continue;
        flags |= option.bit;
        if (option.bit == OptOldVariableTypes && onOldTypes) onOldTypes();
    }
    return flags;
}

void WriteOptions(unsigned flags) {
    // Options that are off are written too. If Smart Routing were left out when off, its default
    // of on would return at the next read.
    for (const OptionKey& option : OptionKeys) WriteTruth(Main, option.key, (flags & option.bit) != 0);
}

// The numbers are passed on as the file has them, with no range check; the fallbacks 4, 3 and 0
// repeat those in Table.
Levels ReadLevels() {
    Levels levels;
    levels.diag = ReadInt(Main, "Diag Level", 4);
    levels.log = ReadInt(Main, "Log Level", 3);
    levels.logInterval = ReadInt(Main, "Log Interval", 0);
    return levels;
}

void WriteLevels(const Levels& levels) {
    WriteInt(Main, "Diag Level", levels.diag);
    WriteInt(Main, "Log Level", levels.log);
    WriteInt(Main, "Log Interval", levels.logInterval);
}

// Replaces a font only where its section names a typeface. The built-in fonts must already be in
// the collection, because their values fill in for a size, weight or italic key that is absent.
void ReadFonts(Fonts& fonts) {
    for (const FontSection& s : FontSections) {
        char face[128];
        ReadText(s.section, "Font Typeface", face, sizeof face);
        if (!face[0]) continue; // the built-in font stays
        const FontObject* builtIn = fonts.FindFont(s.fontName);
        // The file holds the height with its sign turned, as WriteFonts stores it: a height of -11
        // stands there as 11. The fallback is negated too, so both sources give the same form.
        int size = ReadInt(s.section, "Font Size", builtIn ? -builtIn->GetHeight() : -8);
        int weight = ReadInt(s.section, "Font Weight", builtIn ? builtIn->GetWeight() : FW_NORMAL);
        int italic = ReadInt(s.section, "Font Italic", builtIn ? builtIn->IsItalic() : 0);
        fonts.AddFont(new FontObject(s.fontName, face, size, weight, italic), 1);
    }
}

void WriteFonts(const Fonts& fonts) {
    for (const FontSection& s : FontSections) {
        const FontObject* font = fonts.FindFont(s.fontName);
        // A font the collection does not hold leaves its section in the file untouched.
        if (!font) continue;
        WriteText(s.section, "Font Typeface", font->GetFaceName());
        WriteInt(s.section, "Font Size", -font->GetHeight());
        WriteInt(s.section, "Font Weight", font->GetWeight());
        WriteInt(s.section, "Font Italic", font->IsItalic());
    }
}

// Limits the size first and the position second, because the room left for the position depends on
// the final size, and std::clamp needs an upper bound not below the lower one. On a screen 1024
// wide, left 900 and right 1500 keep the width of 600 and become 424 and 1024. A rectangle with
// right before left gets width 1; a screen size of zero or less leaves it unchanged.
void ClampToScreen(RECT& r, int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return;
    int width = std::clamp<int>(r.right - r.left, 1, screenWidth);
    int height = std::clamp<int>(r.bottom - r.top, 1, screenHeight);
    r.left = std::clamp<int>(r.left, 0, screenWidth - width);
    r.top = std::clamp<int>(r.top, 0, screenHeight - height);
    r.right = r.left + width;
    r.bottom = r.top + height;
}

// The caller fills both arguments beforehand, since each value serves as the default for its own
// absent key.
void ReadPlacement(RECT& normal, int& showState) {
    normal.left = ReadInt(Main, "left", normal.left);
    normal.top = ReadInt(Main, "top", normal.top);
    normal.right = ReadInt(Main, "right", normal.right);
    normal.bottom = ReadInt(Main, "bottom", normal.bottom);
    showState = ReadInt(Main, "WinState", showState);
    // A window last closed as an icon comes back maximized, not minimized.
    if (showState == SW_SHOWMINIMIZED) showState = SW_SHOWMAXIMIZED;
    // These metrics cover the primary screen only, so a window saved on a second monitor is moved
    // onto the primary one.
    ClampToScreen(normal, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

void WritePlacement(const RECT& normal, int showState) {
    // State 0 is SW_HIDE; the placement saved earlier then stays in the file.
    if (showState == 0) return;
    WriteInt(Main, "left", normal.left);
    WriteInt(Main, "top", normal.top);
    WriteInt(Main, "right", normal.right);
    WriteInt(Main, "bottom", normal.bottom);
    WriteInt(Main, "WinState", showState);
}

void WriteZoomLevel(int percent) { WriteInt(Main, "Zoom Level", percent); }

// Writes sample keys while the count is absent or 0, and leaves the section alone once the count
// is anything else. The count itself is written as 0, so the sample does not count as a defined
// type, and the next call writes it again over edits made without raising the count.
void WriteUserTypesExample() {
    if (ReadInt(UserTypes, "Number of User Defined Types", 0) != 0) return;
    WriteText(UserTypes, "Number of User Defined Types", "0");
    WriteText(UserTypes, "User Defined Media 1", "Voice");
    WriteText(UserTypes, "User Defined Name 1", "Example");
    WriteText(UserTypes, "User Defined Language Table 1", "12");
}

} // namespace settings
