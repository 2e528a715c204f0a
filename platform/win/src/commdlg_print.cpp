// The print setup dialog: a printer of the system or "PDF file", the paper and its
// orientation. The choice goes back in global memory blocks the caller hands in again
// next time; with PD_RETURNDC also a page DC of the chosen paper.
#include "internal/commdlg_impl.h"
#include "internal/dialog_impl.h"

#include "windows.h"
#include "win/commdlg.h"
#include "win/global_memory.h"
#include "win/page_dc.h"

#include <QLocale>
#include <QPageSize>
#include <QPrinterInfo>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace win::detail {

namespace {

// Builds a printer list, settles a first choice, lets a modal dialog change it and packs the
// result into DEVMODE and DEVNAMES blocks. PrintDlg drives this: the choice comes from the default
// printer or from the caller's blocks, and Answer writes it back. One PrintSetup carries printers
// and choice through all steps. The choice holds indices into the printer list and the paper
// table, which double as combo box positions, so the boxes must be filled in the same order. A
// cancelled or failed call leaves the caller's blocks in place.
constexpr char kPdfPrinter[] = "PDF file";
// Page DCs are made at this resolution: fine enough for print, small enough to hold a
// whole sheet in memory.
constexpr int kPageDpi = 150;

// The measures stay portrait whatever the orientation; landscape travels separately in
// dmOrientation.
struct Paper {
    short id;
    const char* name;
    short width, length;  // tenths of a millimetre, portrait
    QPageSize::PageSizeId qt;
};
// A row's position is what Choice::paper and the paper combo box hold. LocalPaper uses its lookup
// unchecked, so the Letter and A4 rows must stay.
constexpr Paper kPapers[] = {
    {DMPAPER_LETTER, "Letter", 2159, 2794, QPageSize::Letter},
    {DMPAPER_LEGAL, "Legal", 2159, 3556, QPageSize::Legal},
    {DMPAPER_EXECUTIVE, "Executive", 1842, 2667, QPageSize::Executive},
    {DMPAPER_A3, "A3", 2970, 4200, QPageSize::A3},
    {DMPAPER_A4, "A4", 2100, 2970, QPageSize::A4},
    {DMPAPER_A5, "A5", 1480, 2100, QPageSize::A5},
};
constexpr int kPaperCount = static_cast<int>(std::size(kPapers));

// Gives -1 for a paper outside the table, which must not be used as an index.
int PaperIndex(short id) {
    for (int i = 0; i < kPaperCount; ++i)
        if (kPapers[i].id == id) return i;
    return -1;
}

// The three strings end up in DEVNAMES; name is also the key by which a later call finds the
// printer again.
struct Printer {
    std::string name, driver, output;
    bool isDefault = false;
    int paper = 0;  // its default paper
};

// Both numbers are indices, valid only with the printer list they were made for.
struct Choice {
    int printer = 0;
    int paper = 0;
    short orientation = DMORIENT_PORTRAIT;
};

// Where no printer says otherwise, the paper of the user's country.
int LocalPaper() {
    // With the table as it stands this gives 0 (Letter) for the US system and 4 (A4) for all
    // others, the British imperial one included.
    return PaperIndex(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? DMPAPER_LETTER : DMPAPER_A4);
}

// The PDF entry is added last whatever the system reports, so the list is never empty and has
// exactly one default. DefaultPrinter and the unchecked indexing elsewhere rely on that.
std::vector<Printer> Printers() {
    std::vector<Printer> out;
    bool haveDefault = false;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        Printer p;
        // The cut keeps the DEVNAMES block to a few hundred bytes, well within its WORD offsets.
        p.name = info.printerName().toStdString().substr(0, 255);
        // A system printer named like the PDF entry is dropped, as a choice is found again by name
        // alone.
        if (p.name.empty() || p.name == kPdfPrinter) continue;
        p.driver = "printer";
        p.output = info.location().isEmpty() ? p.name : info.location().toStdString().substr(0, 255);
        // Only the first default counts, and one skipped above doesn't, so the PDF entry can still
        // take its place.
        p.isDefault = info.isDefault() && !haveDefault;
        haveDefault = haveDefault || p.isDefault;
        p.paper = LocalPaper();
        // A page size missing from the table leaves the local paper set just before.
        for (int i = 0; i < kPaperCount; ++i)
            if (info.defaultPageSize().id() == kPapers[i].qt) p.paper = i;
        out.push_back(p);
    }
    out.push_back(Printer{kPdfPrinter, "PDF", "FILE:", !haveDefault, LocalPaper()});
    return out;
}

int DefaultPrinter(const std::vector<Printer>& printers) {
    for (std::size_t i = 0; i < printers.size(); ++i)
        if (printers[i].isDefault) return static_cast<int>(i);
    // Without a marked default the last entry, the PDF one, is taken.
    return static_cast<int>(printers.size()) - 1;
}

// A copy of a block the caller handed in, or empty when it is not one of ours or too small.
std::vector<char> ReadBlock(HGLOBAL h, std::size_t atLeast) {
    std::vector<char> out;
    // A null handle counts as size 0 and so fails the size test.
    SIZE_T size = h ? GlobalSize(h) : 0;
    if (size < atLeast) return out;
    if (const void* p = GlobalLock(h)) {
        // The whole block is copied, not just atLeast bytes, because the strings of DEVNAMES lie
        // behind the structure.
        out.assign(static_cast<const char*>(p), static_cast<const char*>(p) + size);
        GlobalUnlock(h);
    }
    return out;
}

// The last choice, from the caller's blocks: the device named in DEVNAMES (or DEVMODE),
// its paper and orientation.
Choice InitialChoice(const PRINTDLG& pd, const std::vector<Printer>& printers) {
    Choice c;
    c.printer = DefaultPrinter(printers);
    // Paper is settled in steps, each overriding the one before: the default printer's, then the
    // named printer's, then the size in DEVMODE.
    c.paper = printers[c.printer].paper;
    std::string device;
    std::vector<char> names = ReadBlock(pd.hDevNames, sizeof(DEVNAMES));
    if (!names.empty()) {
        DEVNAMES dn;
        std::memcpy(&dn, names.data(), sizeof dn);
        std::size_t at = dn.wDeviceOffset;
        // The offset must point behind the header and inside the block, with a terminator before
        // the block's end. In a block of 40 bytes an offset of 40 is refused, and the name in
        // DEVMODE is tried instead.
        if (at >= sizeof dn && at < names.size() && std::memchr(names.data() + at, 0, names.size() - at))
            device = names.data() + at;
    }
    std::vector<char> mode = ReadBlock(pd.hDevMode, sizeof(DEVMODE));
    DEVMODE dm{};
    if (!mode.empty()) std::memcpy(&dm, mode.data(), sizeof dm);
    // strnlen, since a name filling the whole field has no terminator.
    if (device.empty() && !mode.empty()) device.assign(dm.dmDeviceName, strnlen(dm.dmDeviceName, sizeof dm.dmDeviceName));
    // A name must match in full, unless it has just the length to which MakeDevMode cuts long
    // ones. If the field has 32 bytes, a name of 40 is stored as its first 31 and still matches by
    // that prefix. With no match the default printer stays.
    for (std::size_t i = 0; i < printers.size(); ++i)
        if (!device.empty() && printers[i].name.compare(0, device.size(), device) == 0 &&
            (printers[i].name.size() == device.size() || device.size() == sizeof dm.dmDeviceName - 1)) {
            c.printer = static_cast<int>(i);
            c.paper = printers[i].paper;
            break;
        }
    if (!mode.empty()) {
        // A size counts only if dmFields marks it as set; an unknown one gives -1 and keeps the
        // printer's paper.
        int paper = (dm.dmFields & DM_PAPERSIZE) ? PaperIndex(dm.dmPaperSize) : -1;
        if (paper >= 0) c.paper = paper;
        if ((dm.dmFields & DM_ORIENTATION) && dm.dmOrientation == DMORIENT_LANDSCAPE) c.orientation = DMORIENT_LANDSCAPE;
    }
    return c;
}

// Lives on PrintDlg's stack and reaches the dialog procedure by address, which holds because the
// dialog is modal.
struct PrintSetup {
    std::vector<Printer> printers;
    Choice choice;
};

// The PrintSetup pointer is kept in DWLP_USER from WM_INITDIALOG on and is null before that. The
// choice is written on OK alone, so Cancel changes nothing.
INT_PTR CALLBACK PrintSetupProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<PrintSetup*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        d = reinterpret_cast<PrintSetup*>(lParam);
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        // Added in list order to a box without CBS_SORT, so a position in the box is an index into
        // printers.
        for (const Printer& p : d->printers)
            SendDlgItemMessage(dialog, IDC_PRINT_NAME, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name.c_str()));
        SendDlgItemMessage(dialog, IDC_PRINT_NAME, CB_SETCURSEL, d->choice.printer, 0);
        SetDlgItemText(dialog, IDC_PRINT_WHERE, d->printers[d->choice.printer].output.c_str());
        for (const Paper& p : kPapers)
            SendDlgItemMessage(dialog, IDC_PRINT_PAPER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name));
        SendDlgItemMessage(dialog, IDC_PRINT_PAPER, CB_SETCURSEL, d->choice.paper, 0);
        CheckRadioButton(dialog, IDC_PRINT_PORTRAIT, IDC_PRINT_LANDSCAPE,
                         d->choice.orientation == DMORIENT_LANDSCAPE ? IDC_PRINT_LANDSCAPE : IDC_PRINT_PORTRAIT);
        return TRUE;
    }
    case WM_COMMAND:
        // Controls may send notifications before WM_INITDIALOG has stored the pointer.
        if (!d) return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_PRINT_NAME:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                // CB_GETCURSEL gives -1 when nothing is selected, hence the range test before
                // indexing.
                LRESULT i = SendDlgItemMessage(dialog, IDC_PRINT_NAME, CB_GETCURSEL, 0, 0);
                if (i >= 0 && i < static_cast<LRESULT>(d->printers.size()))
                    SetDlgItemText(dialog, IDC_PRINT_WHERE, d->printers[i].output.c_str());
            }
            return TRUE;
        case IDOK: {
            LRESULT printer = SendDlgItemMessage(dialog, IDC_PRINT_NAME, CB_GETCURSEL, 0, 0);
            LRESULT paper = SendDlgItemMessage(dialog, IDC_PRINT_PAPER, CB_GETCURSEL, 0, 0);
            // A selection out of range leaves the earlier choice standing.
            if (printer >= 0 && printer < static_cast<LRESULT>(d->printers.size())) d->choice.printer = static_cast<int>(printer);
            if (paper >= 0 && paper < kPaperCount) d->choice.paper = static_cast<int>(paper);
            d->choice.orientation = IsDlgButtonChecked(dialog, IDC_PRINT_LANDSCAPE) == BST_CHECKED ? DMORIENT_LANDSCAPE
                                                                                                 : DMORIENT_PORTRAIT;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// True means OK was pressed and d holds the new choice. Failure to create the dialog sets an error
// code, while Cancel sets none here.
bool RunSetupDialog(const PRINTDLG& pd, PrintSetup& d) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    t.caption = (pd.Flags & PD_PRINTSETUP) ? "Print Setup" : "Print";
    t.pointSize = 8;
    t.cx = 250, t.cy = 112;
    // The order matters: WS_GROUP on Portrait opens the radio group and WS_GROUP on OK closes it,
    // so Landscape must stay between them. Items with id -1 are never addressed.
    t.items = {
        MakeItem(WC_BUTTON, "Printer", -1, 7, 4, 236, 44, BS_GROUPBOX),
        MakeItem(WC_STATIC, "&Name:", -1, 14, 17, 36, 9, SS_LEFT),
        MakeItem(WC_COMBOBOX, "", IDC_PRINT_NAME, 52, 15, 184, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        MakeItem(WC_STATIC, "Where:", -1, 14, 33, 36, 9, SS_LEFT),
        MakeItem(WC_STATIC, "", IDC_PRINT_WHERE, 52, 33, 184, 9, SS_LEFT),
        MakeItem(WC_BUTTON, "Paper", -1, 7, 52, 130, 34, BS_GROUPBOX),
        MakeItem(WC_STATIC, "Si&ze:", -1, 14, 66, 30, 9, SS_LEFT),
        MakeItem(WC_COMBOBOX, "", IDC_PRINT_PAPER, 46, 64, 84, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        MakeItem(WC_BUTTON, "Orientation", -1, 143, 52, 100, 34, BS_GROUPBOX),
        MakeItem(WC_BUTTON, "P&ortrait", IDC_PRINT_PORTRAIT, 150, 62, 86, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP),
        MakeItem(WC_BUTTON, "L&andscape", IDC_PRINT_LANDSCAPE, 150, 73, 86, 10, BS_AUTORADIOBUTTON),
        MakeItem(WC_BUTTON, "OK", IDOK, 139, 92, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
        MakeItem(WC_BUTTON, "Cancel", IDCANCEL, 193, 92, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
    };
    HWND dialog = CreateDialogFromTemplate(nullptr, t, pd.hwndOwner, PrintSetupProc, reinterpret_cast<LPARAM>(&d));
    if (!dialog) {
        SetCommDlgError(CDERR_INITIALIZATION);
        return false;
    }
    return RunModal(dialog, pd.hwndOwner) == IDOK;
}

DEVMODE MakeDevMode(const Printer& printer, const Choice& c) {
    DEVMODE dm{};
    // copy() writes no terminator; the zeroed structure supplies it, as the last byte is left
    // alone.
    printer.name.copy(dm.dmDeviceName, sizeof dm.dmDeviceName - 1);
    dm.dmSize = sizeof dm;
    // Names the members filled in below. InitialChoice tests two of these flags when the block
    // comes back.
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_PRINTQUALITY |
                  DM_YRESOLUTION | DM_FORMNAME;
    const Paper& paper = kPapers[c.paper];
    dm.dmOrientation = c.orientation;
    dm.dmPaperSize = paper.id;
    dm.dmPaperWidth = paper.width;
    dm.dmPaperLength = paper.length;
    dm.dmCopies = 1;
    // At 150 dpi an A4 sheet of 2100 by 2970 tenths of a millimetre is about 1240 by 1754 pixels.
    dm.dmPrintQuality = dm.dmYResolution = kPageDpi;
    std::strncpy(dm.dmFormName, paper.name, sizeof dm.dmFormName - 1);
    return dm;
}

// Lays out the header and then three terminated strings, with offsets counted from the block's
// start. With a header of 8 bytes the PDF entry gives "PDF" at 8, "PDF file" at 12 and "FILE:" at
// 21, 27 bytes in all.
std::vector<char> MakeDevNames(const Printer& printer) {
    std::vector<char> out(sizeof(DEVNAMES));
    DEVNAMES dn{};
    auto add = [&out](const std::string& text) {
        WORD at = static_cast<WORD>(out.size());
        out.insert(out.end(), text.begin(), text.end());
        out.push_back('\0');
        return at;
    };
    dn.wDriverOffset = add(printer.driver);
    dn.wDeviceOffset = add(printer.name);
    dn.wOutputOffset = add(printer.output);
    dn.wDefault = printer.isDefault ? DN_DEFAULTPRN : 0;
    // The header goes in last, once the offsets are known and the vector has stopped growing.
    std::memcpy(out.data(), &dn, sizeof dn);
    return out;
}

// The block comes back unlocked and belongs to the caller; null means that nothing was left
// allocated.
HGLOBAL NewBlock(const void* data, std::size_t size) {
    HGLOBAL h = GlobalAlloc(GHND, size);
    void* p = h ? GlobalLock(h) : nullptr;
    if (!p) {
        if (h) GlobalFree(h);
        return nullptr;
    }
    std::memcpy(p, data, size);
    GlobalUnlock(h);
    return h;
}

// The page of the chosen paper, turned for landscape, in device pixels.
HDC MakePageDC(const DEVMODE& dm) { return CreateDC("printer", dm.dmDeviceName, nullptr, &dm); }

// Gives the choice back: new blocks replace the caller's (freed only once every new
// piece exists, so a failure leaves the caller's settings as they were).
BOOL Answer(PRINTDLG& pd, const Printer& printer, const Choice& c) {
    DEVMODE dm = MakeDevMode(printer, c);
    std::vector<char> names = MakeDevNames(printer);
    HDC dc = nullptr;
    // The DC is made first, so its failure has nothing to clean up.
    if (pd.Flags & PD_RETURNDC) {
        dc = MakePageDC(dm);
        if (!dc) {
            SetCommDlgError(PDERR_CREATEICFAILURE);
            return FALSE;
        }
    }
    HGLOBAL mode = NewBlock(&dm, sizeof dm);
    // Skipped when the first block failed, so one null test below covers both.
    HGLOBAL devNames = mode ? NewBlock(names.data(), names.size()) : nullptr;
    if (!devNames) {
        if (mode) GlobalFree(mode);
        if (dc) DeleteDC(dc);
        SetCommDlgError(CDERR_MEMALLOCFAILURE);
        return FALSE;
    }
    // From here on nothing can fail. Handles the caller copied elsewhere are no longer valid after
    // this.
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    pd.hDevMode = mode;
    pd.hDevNames = devNames;
    // Without PD_RETURNDC the caller's hDC is not touched.
    if (dc) pd.hDC = dc;
    return TRUE;
}

}  // namespace

}  // namespace win::detail

using namespace win::detail;

BOOL PrintDlg(LPPRINTDLG pd) {
    SetCommDlgError(0);
    if (!pd || pd->lStructSize < sizeof(PRINTDLG)) {
        SetCommDlgError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    // The list is read once per call, so the indices stay right even if the system's printers
    // change while the dialog is open.
    PrintSetup d{Printers(), {}};
    if (pd->Flags & PD_RETURNDEFAULT) {
        // Only the default is asked for: blocks handed in would be ambiguous.
        if (pd->hDevMode || pd->hDevNames) {
            SetCommDlgError(PDERR_RETDEFFAILURE);
            return FALSE;
        }
        d.choice.printer = DefaultPrinter(d.printers);
        d.choice.paper = d.printers[d.choice.printer].paper;
    } else {
        d.choice = InitialChoice(*pd, d.printers);
        // Returning before Answer keeps the caller's structure as it was.
        if (!RunSetupDialog(*pd, d)) return FALSE;
    }
    return Answer(*pd, d.printers[d.choice.printer], d.choice);
}
