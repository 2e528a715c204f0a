// The settings file "QUILPREF.INI": every section and key the designer reads or writes,
// and the readers and writers the application object and the main frame use at start and
// at exit. Every access opens the file by name; nothing is cached, so a key written by
// one part is seen by the next reader at once.
#pragma once

#include <windows.h>

class Fonts;

namespace settings {

constexpr const char* File = "QUILPREF.INI";

constexpr const char* Main = "Main";
constexpr const char* Edit = "Edit";
constexpr const char* Palette = "Palette";
constexpr const char* TextNote = "TextNote";
constexpr const char* PastPrograms = "Quillmaker Past Programs Opened";
constexpr const char* UserTypes = "User Defined Multimedia Sentence Types";
constexpr const char* DefaultPositions = "Default Positions";

// One option flag of the application object, one [Main] truth key each. The rows stand in
// the order the keys are read at start and written at exit.
struct OptionKey {
    unsigned bit;
    const char* key;
    bool defaultOn;
    int menuCommand; // the menu item that shows the bit as its check mark
};
constexpr int OptionKeyCount = 10;
extern const OptionKey OptionKeys[OptionKeyCount];

// The option bits by name.
constexpr unsigned OptSmartRouting = 0x1;
constexpr unsigned OptStatusLine = 0x4;
constexpr unsigned OptToolBar = 0x8;
constexpr unsigned OptLabelStubGotos = 0x10;
constexpr unsigned OptSnapToGrid = 0x20;
constexpr unsigned OptOldVariableTypes = 0x40;
constexpr unsigned OptConfirmDeletes = 0x80;
constexpr unsigned OptPrintGrid = 0x100;
constexpr unsigned OptPrintFrame = 0x200;
constexpr unsigned OptAutoName = 0x400;

// Every key of the file, with its kind and who reads and writes it; the readers and
// writers below use these rows, and the tests walk them.
enum class Kind { Truth, Integer, Text };
struct Setting {
    const char* section;
    const char* key;
    Kind kind;
    const char* defaultText; // null: no fixed default (see the owner)
    const char* owner;       // who reads and writes it
};
extern const Setting Table[];
extern const int TableSize;

// Truth keys: the text upper-cased equals "TRUE"; anything else is false.
bool ReadTruth(const char* section, const char* key, bool defaultOn);
void WriteTruth(const char* section, const char* key, bool on);
int ReadInt(const char* section, const char* key, int defaultValue);
void WriteInt(const char* section, const char* key, int value);
// A text key read into a buffer of the given size (the designer's buffers hold 128).
void ReadText(const char* section, const char* key, char* buffer, int size);
void WriteText(const char* section, const char* key, const char* text);

// The ten option keys into a bit set; onOldTypes runs once, at its key's turn, when "Old
// Variable Types" reads true (the engine's toggle of the obsolete data types).
unsigned ReadOptions(void (*onOldTypes)() = nullptr);
void WriteOptions(unsigned flags);

struct Levels {
    int diag = 4;
    int log = 3;
    int logInterval = 0;
};
Levels ReadLevels();
void WriteLevels(const Levels& levels);

// The named fonts of [Edit], [Palette] and [TextNote]: a section with a face replaces the
// built-in font of its name in the table; at exit all three are written.
struct FontSection {
    const char* section;
    const char* fontName;
};
extern const FontSection FontSections[3];
void ReadFonts(Fonts& fonts);
void WriteFonts(const Fonts& fonts);

// The main window's placement: the keys replace the given rectangle and show state (each
// defaults to the value given). A rectangle that would leave the window unreachable is
// moved and, if need be, shrunk onto the screen. Show state 2 (minimised) becomes 3.
void ReadPlacement(RECT& normal, int& showState);
// Moves a rectangle onto a screen of the given size, shrinking it when it is larger.
void ClampToScreen(RECT& r, int screenWidth, int screenHeight);
// Written by the close check; nothing for show state 0.
void WritePlacement(const RECT& normal, int showState);
void WriteZoomLevel(int percent);

// At exit: a missing or zero count of user-defined sentence types gets the example entry.
void WriteUserTypesExample();

} // namespace settings
