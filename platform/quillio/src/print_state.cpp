// Print jobs: one page DC for the process, cleared for every sheet; finished sheets are
// painted into a PDF written beside its final name and moved there when the job ends, so
// a failed job never leaves half a file under the name of a good one.
#include "print_state.h"

#include <windows.h>
#include <win/commdlg.h>
#include <win/page_dc.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct Printer {
    PrintState::Settings settings;
    PrintState::SheetSink sink;
    HWND owner = nullptr;
    HDC dc = nullptr;
    int dcWidth = 0, dcHeight = 0, dcDpi = 0;
    // The open job.
    std::int32_t jobs = 0;
    bool inJob = false, inPage = false, jobFailed = false;
    int sheets = 0;
    std::string target, temp;
    std::unique_ptr<QPdfWriter> pdf;
    std::unique_ptr<QPainter> painter;
    std::string lastOutput;

    void dropDC() {
        if (dc) DeleteDC(dc);
        dc = nullptr;
    }
    // The DC is made again only when the paper changed, and never under an open job:
    // callers keep the DC they were given and never release it.
    HDC ensureDC() {
        const auto& s = settings;
        if (dc && !inJob && (dcWidth != s.width || dcHeight != s.height || dcDpi != s.dpi))
            dropDC();
        if (!dc && s.width > 0 && s.height > 0 && s.dpi > 0) {
            dc = win::CreatePageDC(s.width, s.height, s.dpi);
            dcWidth = s.width, dcHeight = s.height, dcDpi = s.dpi;
        }
        return dc;
    }
    void abandon() {
        painter.reset();
        pdf.reset();
        if (!temp.empty()) {
            std::error_code ec;
            fs::remove(temp, ec);
        }
        temp.clear();
        target.clear();
    }
};

Printer& printer() {
    static Printer p;
    return p;
}

std::string printFolder(const PrintState::Settings& s) {
    if (!s.folder.empty()) return s.folder;
    const char* home = std::getenv("HOME");
    return home && *home ? home : ".";
}

// A file name from the job's title: characters a file name cannot hold become blanks;
// an existing file is never overwritten, the name gets a number instead.
std::string outputPath(const std::string& folder, const char* title) {
    std::string base = title && *title ? title : "Printout";
    for (char& c : base)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = ' ';
    fs::path dir(folder);
    fs::path p = dir / (base + ".pdf");
    for (int n = 2; fs::exists(p) && n < 10000; ++n)
        p = dir / (base + " (" + std::to_string(n) + ").pdf");
    return p.string();
}

}  // namespace

PrintState::PrintState(HWND mainWindow) { printer().owner = mainWindow; }

PrintState::~PrintState() {
    // An object destroyed with its job open ends the job unprinted.
    Printer& p = printer();
    if (job && p.inJob && p.jobs == job) {
        p.abandon();
        p.inJob = p.inPage = false;
    }
}

HDC PrintState::make_printer_dc(int) {
    HDC dc = printer().ensureDC();
    failed = dc ? 0 : 1;
    return dc;
}

// Modes 1 and 2 only measure the page; 2 follows a printer change, which the settings
// already carry.
HDC PrintState::get_printer_dc(int) { return printer().ensureDC(); }

int PrintState::begin_job(const char* title) {
    Printer& p = printer();
    if (p.inJob || !p.ensureDC()) return 0;
    p.sheets = 0;
    p.jobFailed = false;
    p.lastOutput.clear();
    if (!p.sink) {
        std::string folder = printFolder(p.settings);
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) return 0;
        p.target = outputPath(folder, title);
        p.temp = p.target + ".part";
        p.pdf = std::make_unique<QPdfWriter>(QString::fromStdString(p.temp));
        p.pdf->setResolution(p.settings.dpi);
        p.pdf->setTitle(QString::fromUtf8(title ? title : ""));
        QSizeF inches(double(p.settings.width) / p.settings.dpi,
                      double(p.settings.height) / p.settings.dpi);
        p.pdf->setPageLayout(QPageLayout(QPageSize(inches, QPageSize::Inch),
                                         QPageLayout::Portrait, QMarginsF()));
    }
    job = ++p.jobs;
    p.inJob = true;
    return 1;
}

int PrintState::new_page() {
    Printer& p = printer();
    if (!p.inJob || p.jobFailed || p.inPage || !p.dc) return 0;
    win::ClearPage(p.dc);
    p.inPage = true;
    ++p.sheets;
    return 1;
}

int PrintState::end_page() {
    Printer& p = printer();
    if (!p.inJob || !p.inPage) return 0;
    p.inPage = false;
    int w = 0, h = 0, bpl = 0;
    const unsigned char* px = win::PagePixels(p.dc, &w, &h, &bpl);
    if (!px) {
        p.jobFailed = true;
        return 0;
    }
    if (p.sink) {
        p.sink(p.sheets, px, w, h, bpl);
        return 1;
    }
    if (!p.pdf) return 0;
    if (!p.painter) {
        p.painter = std::make_unique<QPainter>();
        if (!p.painter->begin(p.pdf.get())) {
            p.jobFailed = true;
            return 0;
        }
    } else if (!p.pdf->newPage()) {
        p.jobFailed = true;
        return 0;
    }
    QImage sheet(px, w, h, bpl, QImage::Format_RGB32);
    p.painter->drawImage(QRect(0, 0, w, h), sheet);
    return 1;
}

int PrintState::end_job() {
    Printer& p = printer();
    if (!p.inJob) return 0;
    if (p.inPage) end_page();
    p.inJob = false;
    job = 0;
    if (p.sink) return p.jobFailed ? 0 : 1;
    bool ok = !p.jobFailed && p.painter && p.painter->end();
    p.painter.reset();
    p.pdf.reset();
    std::error_code ec;
    if (ok) fs::rename(p.temp, p.target, ec);
    if (!ok || ec) {
        p.abandon();
        return 0;
    }
    p.lastOutput = p.target;
    p.temp.clear();
    p.target.clear();
    return 1;
}

int PrintState::setup() {
    Printer& p = printer();
    char file[1024] = {};
    std::string proposed = (fs::path(printFolder(p.settings)) / "Printout.pdf").string();
    proposed.copy(file, sizeof file - 1);
    std::string initialDir = printFolder(p.settings);
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = p.owner;
    ofn.lpstrFilter = "PDF file (*.pdf)\0*.pdf\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = initialDir.c_str();
    ofn.lpstrTitle = "Print Setup: folder for printed files";
    ofn.lpstrDefExt = "pdf";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileName(&ofn)) return 0;
    p.settings.folder = fs::path(file).parent_path().string();
    return 1;
}

int PrintState::cleanup(int) {
    Printer& p = printer();
    if (p.inJob) return 0;
    p.dropDC();
    p.settings = Settings{};
    return 1;
}

PrintState::Settings PrintState::settings() { return printer().settings; }
void PrintState::set_settings(const Settings& s) { printer().settings = s; }
void PrintState::set_sheet_sink(SheetSink sink) { printer().sink = std::move(sink); }
std::string PrintState::last_output() { return printer().lastOutput; }
