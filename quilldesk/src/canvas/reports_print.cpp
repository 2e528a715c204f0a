// The three reports of a program, each one print job of its own.
#include "canvas/reports.h"

#include "model/uiprog.h"
#include "canvas/drawutil.h"
#include "vzcommon/msgbox.h"

#include <print_state.h>
#include <quillcore.h>

#include <cstdio>
#include <memory>
#include <ranges>
#include <string>

ReportApplication* CurrentReportApplication();  // reports_app.cpp

namespace {

enum ReportFont { Title, Heading, Subheading, Body, Note, FontCount };

// The SuperBlock report's heights, 82, 98 and 121 pixels on the 600-dpi printers they were
// made for, keep their size on paper at any other resolution (82 pixels at 150 dpi would be
// half-inch lines).
ReportFontHeights FixedFontHeights(HDC dc) {
    constexpr int kMadeFor = 600;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    if (dpi <= 0 || dpi == kMadeFor) return {82, 98, 121};
    return {MulDiv(82, dpi, kMadeFor), MulDiv(98, dpi, kMadeFor), MulDiv(121, dpi, kMadeFor)};
}

// One report's job: its print state, printer DC and fonts, and y on the current sheet.
class ReportJob {
public:
    ~ReportJob() { Finish(); }

    // Starts the job; false when nothing can be printed (no printer, the failure flag,
    // a job or first sheet that did not start). report names it in the status line once
    // its PDF file is written ("SuperBlock report printed into ...").
    bool Start(const char* title, const char* report, bool fixedFonts, int columnChars) {
        report_ = report;
        ps_ = std::make_unique<PrintState>(VZGetMainWindow());
        dc_ = ps_->make_printer_dc(0);
        if (!dc_ || ps_->failed) return false;
        if (!ps_->begin_job(title)) return false;
        inJob_ = true;
        if (!ps_->new_page()) return false;
        ReportFontHeights h = fixedFonts ? FixedFontHeights(dc_) : ReportFontHeightsFor(GetDeviceCaps(dc_, VERTRES));
        const int subheading = h.body;
        fonts_[Title] = MakeFont(h.title, 700, false, false);
        fonts_[Heading] = MakeFont(h.heading, 700, false, true);
        fonts_[Subheading] = MakeFont(subheading, 400, false, true);
        fonts_[Body] = MakeFont(h.body, 400, false, false);
        fonts_[Note] = MakeFont(h.body, 200, true, false);
        oldFont_ = SelectObject(dc_, fonts_[Body]);
        TEXTMETRIC tm{};
        GetTextMetrics(dc_, &tm);
        ReportState& s = CurrentReportState();
        s = ReportState{};
        s.averageCharWidth = tm.tmAveCharWidth;
        s.lineHeight = tm.tmHeight + tm.tmExternalLeading;
        s.pageHeight = GetDeviceCaps(dc_, VERTRES);
        s.pageWidth = GetDeviceCaps(dc_, HORZRES);
        s.frameMarginX = s.frameMarginY = 2 * s.lineHeight;
        s.leftMargin = s.top = 4 * s.lineHeight;
        s.engine.pageNumber = 1;
        s.engine.bodyFont = fonts_[Body];
        y_ = s.top;
        column_ = columnChars * s.averageCharWidth + s.leftMargin;
        started_ = true;
        return true;
    }

    void Text(const std::string& text, ReportFont font, bool advance = true, bool atColumn = false) {
        ReportTextRecord r{dc_, ps_.get(), text.c_str(), atColumn ? column_ : CurrentReportState().leftMargin, &y_,
                           fonts_[font], advance};
        PrintReportText(r);
    }
    void Skip(int lines) { y_ += lines * CurrentReportState().lineHeight; }
    // Keeps a heading with the lines after it: a new sheet first when fewer than that many
    // body lines are left on this one (never on a fresh sheet). False when no sheet started.
    bool KeepLines(int lines) {
        const ReportState& s = CurrentReportState();
        if (y_ <= s.top || y_ + lines * s.lineHeight <= s.pageHeight - 4 * s.lineHeight) return true;
        return NewSheet();
    }
    // A new sheet for a new part; false when it could not start.
    bool NewSheet() {
        DrawReportFooter(dc_);
        ps_->end_page();
        if (!ps_->new_page()) return false;
        y_ = CurrentReportState().top;
        return true;
    }
    HDC dc() const { return dc_; }
    PrintState* printState() const { return ps_.get(); }
    int& y() { return y_; }

private:
    HFONT MakeFont(int height, int weight, bool italic, bool underline) {
        return CreateFont(height, 0, 0, 0, weight, italic, underline, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Helv");
    }
    void Finish() {
        if (started_) {
            DrawReportFooter(dc_);
            ps_->end_page();
        }
        if (inJob_ && ps_->end_job() && !PrintState::last_output().empty())
            ShowStatusMessage((report_ + " printed into " + PrintState::last_output()).c_str(), false);
        if (oldFont_) SelectObject(dc_, oldFont_);
        for (HFONT& f : fonts_)
            if (f) DeleteObject(f), f = nullptr;
        CurrentReportState().engine.bodyFont = nullptr;
        ps_.reset();
    }

    std::unique_ptr<PrintState> ps_;
    HDC dc_ = nullptr;
    HFONT fonts_[FontCount] = {};
    HGDIOBJ oldFont_ = nullptr;
    bool inJob_ = false, started_ = false;
    int y_ = 0, column_ = 0;
    std::string report_;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
std::string QuotedOrNone(const std::string& text) { return text.empty() ? "<no description>" : Quoted(text); }

std::string ProgramTitle(const Program* program) {
    // The file name after the folder, whichever separator the path uses.
    std::string name = program->name;
    std::size_t slash = name.find_last_of("\\/");
    return Quoted(slash == std::string::npos ? name : name.substr(slash + 1));
}

std::string TypeName(const PowerBlock* b) {
    if (b->info && b->info->name) return b->info->name;
    return b->customType;
}

int ListKind(const std::string& typeName) {
    static const char* const kinds[] = {"Language Select", "Thru-Dial", "Announcement", "Menu",
                                        "Password Check", "Call Transfer", "Fax Select"};
    for (int i = 0; i < 7; ++i)
        if (typeName == kinds[i]) return i + 1;
    return 0;
}

}  // namespace

void PrintSuperBlockReport(Program* program) {
    if (!program) return;
    ReportJob job;
    if (!job.Start("Printing SuperBlocks", "SuperBlock report", true, 20)) return;
    job.Text("Quilvista SuperBlock Report", Title);
    job.Text(ProgramTitle(program), Title);
    job.Skip(2);
    // The model keeps pages and blocks newest first; the reports follow the order the
    // program's page lists show (Main first) and the order blocks were placed.
    for (Page* page : std::views::reverse(program->pages)) {
        if (!job.KeepLines(6)) return;  // name, comments, "Return Vectors" and a first line
        job.Text(page->name, Heading);
        job.Skip(1);
        std::string description = static_cast<const char*>(page->description);
        job.Text(description.empty() ? "No SuperBlock comments" : description, Note);
        job.Skip(1);
        job.Text("Return Vectors", Subheading);
        bool any = false;
        for (PowerBlock* b : std::views::reverse(page->blocks)) {
            if (b->type != VerificationEndType) continue;
            any = true;
            job.Text(b->name, Body, false);
            job.Text(b->description, Note, true, true);
        }
        if (!any) job.Text("None", Body);
        job.Skip(2);
    }
}

void PrintVoiceFaxScript(Program* program) {
    if (!program) return;
    ReportApplication* app = CurrentReportApplication();
    ReportJob job;
    if (!job.Start("Printing Voice and Fax Script", "Voice and fax item script", false, 53)) return;
    const std::string appTag = "(" + app->Name() + "/" + app->Id() + ")";
    // One part: its title, then every item or the text for none.
    auto printPart = [&](const char* title, const std::vector<ReportApplication::Item>& items, const char* none,
                         const char* descLabel, const char* confLabel) {
        job.Text(std::string(title) + appTag, Title);
        job.Skip(2);
        if (items.empty()) {
            job.Text(none, Note);
            job.Skip(2);
        }
        for (const auto& item : items) {
            if (!job.KeepLines(confLabel ? 4 : 3)) return;  // name and descriptions
            job.Text(item.name + "/" + std::to_string(item.id), Heading);
            job.Text(descLabel, Body, false);
            job.Text(QuotedOrNone(item.description), Note, true, true);
            if (confLabel) {
                job.Text(confLabel, Body, false);
                job.Text(QuotedOrNone(item.confirmation), Note, true, true);
            }
            job.Skip(2);
        }
    };
    printPart("Quillmaker Voice Items ", app->VoiceItems(), "No voice items", "Voice Item Description:", nullptr);
    if (!job.NewSheet()) return;
    printPart("Quillmaker Fax Items ", app->FaxItems(), "No fax items", "Fax Item Description:",
              "Fax Confirmation Description:");
}

void PrintBlockReport(Program* program) {
    if (!program) return;
    ReportApplication* app = CurrentReportApplication();
    ReportJob job;
    if (!job.Start("Printing Blocks", "Block report", false, 35)) return;
    job.Text("Quillmaker Block Report \"" + app->Name() + " (" + app->Id() + ")\"", Title);
    job.Skip(2);
    bool sheetsGo = true;
    for (Page* page : std::views::reverse(program->pages)) {
        if (!sheetsGo) break;
        BuildComboLists();
        for (PowerBlock* b : std::views::reverse(page->blocks)) {
            // Name, type, completion, comments, "Block Fields" and a first field together.
            if (!(sheetsGo = job.KeepLines(6))) break;
            job.Text(b->name, Heading);
            const std::string type = TypeName(b);
            job.Text("Block Type", Body, false);
            job.Text(type, Body, true, true);
            job.Text("Completed?", Body, false);
            job.Text(b->IsFinished() ? "Yes" : "No", Body, true, true);
            job.Text("Comments", Body, false);
            job.Text(b->description.empty() ? "None" : b->description, Note, true, true);
            job.Text("Block Fields", Subheading);
            std::string symbol = page->type == MainPageType ? b->name : page->name + "$" + b->name;
            ReportState& s = CurrentReportState();
            qpfSetupComboString(ListKind(type), s.engine.languages, s.engine.prompts, s.engine.resPermLists,
                                s.engine.voiceItems, s.engine.faxItems);
            qpfPrintAppPB(symbol.c_str(), job.dc(), job.printState(), job.y(), &s.engine);
            job.Skip(1);
        }
        job.Skip(1);
        FreeComboLists();
    }
}
