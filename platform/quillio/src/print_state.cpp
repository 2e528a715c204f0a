// Print jobs: one page DC for the process, cleared for every sheet. A finished sheet's
// drawing is played onto Qt's printer or into a PDF written beside its final name and
// moved there when the job ends, so a failed job never leaves half a file under the name
// of a good one.
#include "print_state.h"

#include <windows.h>
#include <win/commdlg.h>
#include <win/global_memory.h>
#include <win/page_dc.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdlib>
#include <cstring>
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
    std::unique_ptr<QPrinter> device;  // a printer of the system
    std::unique_ptr<QPainter> painter;
    std::string lastOutput;
    // The setup dialog's last choice, handed to it again next time.
    HGLOBAL devMode = nullptr, devNames = nullptr;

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
        if (device && painter && painter->isActive()) device->abort();
        painter.reset();
        pdf.reset();
        device.reset();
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

// The file a job goes to before any number: the one chosen, or one from the job's title
// in the folder (characters a file name cannot hold become blanks).
fs::path namedPath(const std::string& folder, const std::string& chosen, const char* title) {
    if (!chosen.empty()) return chosen;
    std::string base = title && *title ? title : "Printout";
    for (char& c : base)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = ' ';
    return fs::path(folder) / (base + ".pdf");
}

// A free file name: the named one, or, where a file of that name exists, the name with a
// number (never overwritten).
std::string outputPath(const std::string& folder, const std::string& chosen, const char* title) {
    const fs::path named = namedPath(folder, chosen, title);
    const fs::path dir = named.parent_path();
    const std::string base = named.stem().string();
    const std::string ext = named.has_extension() ? named.extension().string() : ".pdf";
    fs::path p = named;
    for (int n = 2; fs::exists(p) && n < 10000; ++n)
        p = dir / (base + " (" + std::to_string(n) + ")" + ext);
    return p.string();
}

// Asks for a PDF file, proposing the named one; with confirmReplace an existing file is
// chosen only once the user agreed to replace it. Empty when the user cancelled.
std::string askPdfFile(HWND owner, const std::string& folder, const std::string& chosen, const char* title,
                       bool confirmReplace) {
    char file[1024] = {};
    const std::string proposed = namedPath(folder, chosen, title).string();
    proposed.copy(file, sizeof file - 1);
    const std::string initialDir = fs::path(proposed).parent_path().string();
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = "PDF file (*.pdf)\0*.pdf\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = initialDir.c_str();
    ofn.lpstrTitle = "Print to PDF file";
    ofn.lpstrDefExt = "pdf";
    ofn.Flags = (confirmReplace ? OFN_OVERWRITEPROMPT : 0) | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    return GetSaveFileName(&ofn) ? std::string(file) : std::string();
}

QPageLayout paperLayout(const PrintState::Settings& s) {
    QSizeF inches(double(s.width) / s.dpi, double(s.height) / s.dpi);
    return QPageLayout(QPageSize(inches, QPageSize::Inch), QPageLayout::Portrait, QMarginsF());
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
    if (!p.sink && !p.settings.printer.empty()) {
        // A printer of the system: the sheet's pixels map onto the whole paper.
        p.device = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p.device->setPrinterName(QString::fromStdString(p.settings.printer));
        p.device->setDocName(QString::fromUtf8(title ? title : ""));
        p.device->setFullPage(true);
        p.device->setPageLayout(paperLayout(p.settings));
        if (!p.device->isValid()) {
            p.device.reset();
            return 0;
        }
    } else if (!p.sink) {
        std::string folder = printFolder(p.settings);
        if (p.settings.ask) {
            // Where to, each time: the file chosen before is proposed; the answer is the
            // target itself, an existing file replaced as the user agreed.
            const std::string file = askPdfFile(p.owner, folder, p.settings.file, title, true);
            if (file.empty()) return 0;
            p.settings.file = file;
            p.settings.folder = fs::path(file).parent_path().string();
            folder = p.settings.folder;
        }
        std::error_code ec;
        std::string chosenDir = p.settings.file.empty() ? folder : fs::path(p.settings.file).parent_path().string();
        if (!fs::is_directory(chosenDir, ec)) return 0;
        p.target = p.settings.ask ? p.settings.file : outputPath(folder, p.settings.file, title);
        p.temp = p.target + ".part";
        p.pdf = std::make_unique<QPdfWriter>(QString::fromStdString(p.temp));
        p.pdf->setResolution(p.settings.dpi);
        p.pdf->setTitle(QString::fromUtf8(title ? title : ""));
        p.pdf->setCreator(QStringLiteral("Quilvista"));
        p.pdf->setPageLayout(paperLayout(p.settings));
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
    QPaintDevice* target = p.pdf ? static_cast<QPaintDevice*>(p.pdf.get()) : p.device.get();
    if (!target) return 0;
    if (!p.painter) {
        p.painter = std::make_unique<QPainter>();
        if (!p.painter->begin(target)) {
            p.jobFailed = true;
            return 0;
        }
    } else if (!(p.pdf ? p.pdf->newPage() : p.device->newPage())) {
        p.jobFailed = true;
        return 0;
    }
    // The sheet in the page DC's pixels, scaled to the device's resolution.
    p.painter->save();
    double scale = double(target->logicalDpiX()) / p.dcDpi;
    if (p.device) scale = double(p.device->resolution()) / p.dcDpi;
    p.painter->scale(scale, scale);
    bool played = win::PlayPage(p.dc, *p.painter);
    p.painter->restore();
    if (!played) {
        p.jobFailed = true;
        return 0;
    }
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
    if (p.device) {
        p.device.reset();
        p.target.clear();
        return ok ? 1 : 0;
    }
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

// The setup dialog's answer: the device named and the paper of its DEVMODE.
int PrintState::setup() {
    Printer& p = printer();
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = p.owner;
    pd.hDevMode = p.devMode;
    pd.hDevNames = p.devNames;
    pd.Flags = PD_PRINTSETUP;
    if (!PrintDlg(&pd)) return 0;
    p.devMode = pd.hDevMode;
    p.devNames = pd.hDevNames;
    DEVMODE dm{};
    std::string device;
    if (const void* m = GlobalLock(p.devMode)) {
        std::memcpy(&dm, m, sizeof dm);
        GlobalUnlock(p.devMode);
    }
    if (const char* n = static_cast<const char*>(GlobalLock(p.devNames))) {
        DEVNAMES dn;
        std::memcpy(&dn, n, sizeof dn);
        device = n + dn.wDeviceOffset;
        GlobalUnlock(p.devNames);
    }
    Settings s = p.settings;
    s.printer = device == "PDF file" ? std::string() : device;
    HDC measure = CreateDC("printer", device.c_str(), nullptr, &dm);
    if (measure) {
        s.width = GetDeviceCaps(measure, HORZRES);
        s.height = GetDeviceCaps(measure, VERTRES);
        s.dpi = GetDeviceCaps(measure, LOGPIXELSY);
        DeleteDC(measure);
    }
    if (s.printer.empty()) {
        // Into a PDF file: which one (whether to replace it is asked when a job writes it).
        const std::string file = askPdfFile(p.owner, printFolder(s), s.file, "Printout", false);
        if (file.empty()) return 0;
        s.file = file;
        s.folder = fs::path(file).parent_path().string();
    }
    p.settings = s;
    return 1;
}

bool PrintState::any_system_printer() {
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (!info.printerName().isEmpty()) return true;
    return false;
}

int PrintState::cleanup(int) {
    Printer& p = printer();
    if (p.inJob) return 0;
    p.dropDC();
    p.settings = Settings{};
    if (p.devMode) GlobalFree(p.devMode);
    if (p.devNames) GlobalFree(p.devNames);
    p.devMode = p.devNames = nullptr;
    return 1;
}

PrintState::Settings PrintState::settings() { return printer().settings; }
void PrintState::set_settings(const Settings& s) { printer().settings = s; }
void PrintState::set_sheet_sink(SheetSink sink) { printer().sink = std::move(sink); }
std::string PrintState::last_output() { return printer().lastOutput; }
