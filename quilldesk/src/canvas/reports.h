// The printed reports of a program: the SuperBlock report, the voice and fax item script
// and the block report, laid out on printer sheets from the print library.
#pragma once

#include <windows.h>

#include <quillcore/records.h>

#include <cstdint>
#include <string>
#include <vector>

class PrintState;
class Program;

// What the reports read of the open application. The default reads the application
// record of the controller's active application and the controller's lists; tests and
// other callers may install their own.
class ReportApplication {
public:
    struct Item {
        long id = 0;
        std::string name, description, confirmation;
    };
    struct Entry {
        long id = 0;
        std::string text;
    };
    virtual ~ReportApplication() = default;
    virtual std::string Name() = 0;
    virtual std::string Id() = 0;
    virtual std::vector<Item> VoiceItems() = 0;
    virtual std::vector<Item> FaxItems() = 0;
    // The entries of a list type (2313 languages, 2311 prompts, 2312 restriction and
    // permission lists, 2302 voice items, 2303 fax items), in list order.
    virtual std::vector<Entry> ComboList(int listType) = 0;
};
// Null puts the default back.
void SetReportApplication(ReportApplication* source);

// The report state: one report at a time. The part from the page number on is the
// engine's record, handed to it by address.
struct ReportState {
    std::int32_t averageCharWidth = 0;
    std::int32_t lineHeight = 0;
    std::int32_t pageHeight = 0;
    std::int32_t pageWidth = 0;
    std::int32_t frameMarginX = 0;
    std::int32_t frameMarginY = 0;
    std::int32_t leftMargin = 0;
    std::int32_t top = 0;
    qpfReportState engine{};
};
ReportState& CurrentReportState();

// Body, heading and title heights (S1, S2, S3) of the script and the block report for a
// page of vertRes pixels.
struct ReportFontHeights {
    int body, heading, title;
};
ReportFontHeights ReportFontHeightsFor(int vertRes);

void PrintSuperBlockReport(Program* program);
void PrintVoiceFaxScript(Program* program);
void PrintBlockReport(Program* program);

// One text of a report: printed at x and the current y, wrapped within the right margin,
// continued on new sheets; y advances past it when advance is set.
struct ReportTextRecord {
    HDC dc;
    PrintState* printState;
    const char* text;
    int x;
    int* y;
    HFONT font;
    bool advance;
};
void PrintReportText(const ReportTextRecord& record);
// The frame and the centred "Page n" of the current sheet; the page number grows.
void DrawReportFooter(HDC dc);
// The text with blanks inserted into words too wide for the line from x to the right
// margin; unchanged when it fits.
std::string BreakLongWords(HDC dc, const std::string& text, int x, int y);
// The five lists of the report state, from the open application; freed again.
void BuildComboLists();
void FreeComboLists();
