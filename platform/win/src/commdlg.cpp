// The open, save and font dialogs (print setup: commdlg_print.cpp), made from templates
// in code with the standard controls, so that they look and are driven like the
// program's own dialogs.
#include "internal/commdlg_impl.h"
#include "internal/control.h"
#include "internal/dialog_impl.h"
#include "internal/gdi_impl.h"

#include "windows.h"
#include "win/commdlg.h"

#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <strings.h>

namespace fs = std::filesystem;

namespace win::detail {

namespace {

// Shared by the file and font dialogs, and by outside code through SetCommDlgError. RunFileDialog
// and ChooseFont clear it before anything else, so after a FALSE from them zero means the user
// cancelled and another value says what failed.
DWORD g_lastError = 0;

// State of one open or save dialog. It lives on RunFileDialog's stack and reaches the dialog
// procedure by address, which holds because RunFileDialog does not return before RunModal does.
struct FileDialog {
    OPENFILENAME* ofn;
    bool save;
    fs::path folder;
    std::vector<std::pair<std::string, std::string>> filters;  // text, patterns
    // The filter in force now: a pair from filters or a wildcard the user typed. The default shows
    // all names when the caller passes no filters.
    std::string patterns = "*";
};

// Walks the caller's list of null-terminated strings, taken in pairs and closed by an empty
// string: "Sounds\0*.wav;*.mid\0\0" gives one pair, "Sounds" and "*.wav;*.mid". A null pointer
// gives an empty list.
std::vector<std::pair<std::string, std::string>> ParseFilters(LPCSTR f) {
    std::vector<std::pair<std::string, std::string>> out;
    while (f && *f) {
        std::string text = f;
        f += text.size() + 1;
        std::string pattern = *f ? f : "*";
        f += std::strlen(f) + 1;
        out.emplace_back(text, pattern);
    }
    return out;
}

// Tries the semicolon-separated patterns in turn, ignoring case: with "*.mid;*.wav" the name
// "ITEM.WAV" fails the first piece and matches the second. Empty pieces are skipped, so a trailing
// semicolon matches nothing extra.
bool Matches(const std::string& name, const std::string& patterns) {
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(';', start);
        std::string p = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!p.empty() && fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

// Rebuilds the list from d.folder and d.patterns, so callers change those first and then call
// this. Folders go in as "[name]", unfiltered; the brackets are what FileDialogProc later uses to
// tell them from files.
void FillFileList(HWND dialog, FileDialog& d) {
    SetDlgItemText(dialog, IDC_FILE_FOLDER, d.folder.string().c_str());
    HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> folders, files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    for (const fs::directory_entry& e : fs::directory_iterator(d.folder, fs::directory_options::skip_permission_denied, ec)) {
        std::string name = e.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        if (e.is_directory(ec)) folders.push_back("[" + name + "]");
        else if (Matches(name, d.patterns)) files.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    // Inserted after the sort so that it stays on top. The comparison with the root is needed
    // because "/" counts as having a parent path, namely itself.
    if (d.folder.has_parent_path() && d.folder != d.folder.root_path()) folders.insert(folders.begin(), "[..]");
    for (const std::string& s : folders) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    for (const std::string& s : files) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

std::string ItemText(HWND dialog, int id) {
    // Zeroed, so the result is an empty string if nothing gets written; longer text is cut to 1023
    // characters.
    char text[1024] = {0};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// OK with the typed name: a folder opens, a pattern filters, a file ends the dialog.
bool AcceptName(HWND dialog, FileDialog& d) {
    // The result is true once the dialog has been ended, even with IDCANCEL for a short buffer,
    // and false while it stays open for another try.
    std::string name = ItemText(dialog, IDC_FILE_NAME);
    if (name.empty()) return false;
    if (name.find_first_of("*?") != std::string::npos) {
        // The typed wildcard replaces the pattern of the selected file type until another type is
        // picked.
        d.patterns = name;
        FillFileList(dialog, d);
        return false;
    }
    // A relative name counts from the folder shown, not from the process's current directory:
    // "../b/x.wav" typed in /home/a becomes /home/b/x.wav. The normalizing works on the text alone
    // and does not follow symbolic links.
    fs::path path = fs::path(name).is_absolute() ? fs::path(name) : d.folder / name;
    path = path.lexically_normal();
    std::error_code ec;
    // Tested before the default extension is added; otherwise typing the folder name "music" could
    // turn into "music.wav" and never open the folder.
    if (fs::is_directory(path, ec)) {
        d.folder = path;
        SetDlgItemText(dialog, IDC_FILE_NAME, "");
        FillFileList(dialog, d);
        return false;
    }
    OPENFILENAME& o = *d.ofn;
    // Added only to a name without an extension: with "wav" as default, "song" becomes "song.wav"
    // and "song.mid" stays. The checks below must see this final name.
    if (!path.has_extension() && o.lpstrDefExt && *o.lpstrDefExt) path += std::string(".") + o.lpstrDefExt;
    bool exists = fs::exists(path, ec);
    if (!exists) {
        // Names are written as on a file system that ignores case ("ITEM.WAV" for item.wav).
        std::string want = path.filename().string();
        for (const fs::directory_entry& e : fs::directory_iterator(path.parent_path(), ec))
            if (strcasecmp(e.path().filename().string().c_str(), want.c_str()) == 0) {
                // The spelling on disk replaces the typed one, so the overwrite question and the
                // returned path refer to the existing file. If several names differ only in case,
                // the first one the iterator yields wins, and that order is unspecified.
                path = e.path();
                exists = true;
                break;
            }
    }
    if ((o.Flags & OFN_PATHMUSTEXIST) && !fs::is_directory(path.parent_path(), ec)) {
        MessageBox(dialog, (path.parent_path().string() + "\nPath does not exist.\nCheck the path and try again.").c_str(),
                   o.lpstrTitle ? o.lpstrTitle : "Open", MB_OK | MB_ICONWARNING);
        return false;
    }
    // Applies to opening only, since saving under a new name is normal.
    if (!d.save && (o.Flags & OFN_FILEMUSTEXIST) && !exists) {
        MessageBox(dialog, (path.filename().string() + "\nFile not found.\nCheck the file name and try again.").c_str(),
                   o.lpstrTitle ? o.lpstrTitle : "Open", MB_OK | MB_ICONWARNING);
        return false;
    }
    // Any answer but Yes keeps the dialog open, with nothing yet written to the caller's
    // structure.
    if (d.save && exists && (o.Flags & OFN_OVERWRITEPROMPT) &&
        MessageBox(dialog, (path.filename().string() + " already exists.\nDo you want to replace it?").c_str(),
                   o.lpstrTitle ? o.lpstrTitle : "Save As", MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;

    std::string full = path.string();
    // The extra one is for the terminating null: "/tmp/a.wav" has 10 characters and needs nMaxFile
    // of at least 11. Ending with IDCANCEL makes the caller get FALSE, and the error code set here
    // tells this from a real cancel.
    if (!o.lpstrFile || full.size() + 1 > o.nMaxFile) {
        g_lastError = FNERR_BUFFERTOOSMALL;
        EndDialog(dialog, IDCANCEL);
        return true;
    }
    std::memcpy(o.lpstrFile, full.c_str(), full.size() + 1);
    std::string title = path.filename().string();
    // The bare file name is optional: if it does not fit with its null, the buffer is left as it
    // was and the call still succeeds.
    if (o.lpstrFileTitle && o.nMaxFileTitle > title.size()) std::memcpy(o.lpstrFileTitle, title.c_str(), title.size() + 1);
    // Both offsets index into the full path. For "/tmp/a.wav" the name starts at 10 - 5 = 5, and
    // the dot at 1 within the name puts the extension at 5 + 1 + 1 = 7, the "w". Without a dot the
    // extension offset points at the terminating null.
    o.nFileOffset = static_cast<WORD>(full.size() - title.size());
    std::size_t dot = title.rfind('.');
    o.nFileExtension = static_cast<WORD>(dot == std::string::npos ? full.size() : o.nFileOffset + dot + 1);
    // The combo box counts from 0 and nFilterIndex from 1. No selection reads as a negative
    // number, is raised to 0 and so reports 1.
    o.nFilterIndex = static_cast<DWORD>(std::max<LRESULT>(0, SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0)) + 1);
    EndDialog(dialog, IDOK);
    return true;
}

// Runs the file dialog. The lists and the edit field only change the FileDialog or the typed name;
// every way of accepting a file goes through AcceptName, so its checks cannot be bypassed from
// here.
INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<FileDialog*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        d = reinterpret_cast<FileDialog*>(lParam);
        // Later calls find the state only through this slot, so it is filled before any control is
        // touched.
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        for (const auto& f : d->filters)
            SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
        // Turns the caller's 1-based index into a 0-based one: 2 of 3 filters selects item 1. Zero
        // or a number past the end selects the first.
        int index = d->ofn->nFilterIndex > 0 && d->ofn->nFilterIndex <= d->filters.size() ? static_cast<int>(d->ofn->nFilterIndex) - 1 : 0;
        if (!d->filters.empty()) {
            SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_SETCURSEL, index, 0);
            d->patterns = d->filters[index].second;
        }
        // A folder in the proposed name wins over the initial directory: "/tmp/a.wav" lists /tmp
        // and puts just "a.wav" in the name field.
        std::string proposed = d->ofn->lpstrFile ? d->ofn->lpstrFile : "";
        if (!proposed.empty() && fs::path(proposed).has_parent_path()) {
            d->folder = fs::path(proposed).parent_path();
            proposed = fs::path(proposed).filename().string();
        }
        SetDlgItemText(dialog, IDC_FILE_NAME, proposed.c_str());
        FillFileList(dialog, *d);
        return TRUE;
    }
    case WM_COMMAND:
        // Controls can send notifications before WM_INITDIALOG has stored the state.
        if (!d) return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK: AcceptName(dialog, *d); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDC_FILE_TYPES:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                LRESULT i = SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0);
                if (i >= 0 && i < static_cast<LRESULT>(d->filters.size())) d->patterns = d->filters[i].second;
                FillFileList(dialog, *d);
            }
            return TRUE;
        case IDC_FILE_LIST: {
            LRESULT i = SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_GETCURSEL, 0, 0);
            if (i < 0) return TRUE;
            char text[512] = {0};
            SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            std::string entry = text;
            // Undoes the marking made by FillFileList; the length test keeps a bare "[]" from
            // counting as a folder.
            bool folder = entry.size() > 2 && entry.front() == '[' && entry.back() == ']';
            // Selecting a folder leaves the name field alone, so a name typed for saving survives
            // browsing.
            if (HIWORD(wParam) == LBN_SELCHANGE && !folder) SetDlgItemText(dialog, IDC_FILE_NAME, entry.c_str());
            if (HIWORD(wParam) == LBN_DBLCLK) {
                if (folder) {
                    // Strips the brackets and lets normalizing resolve "..": "[..]" in /home/a
                    // leads to /home/.
                    d->folder = (d->folder / entry.substr(1, entry.size() - 2)).lexically_normal();
                    FillFileList(dialog, *d);
                } else {
                    SetDlgItemText(dialog, IDC_FILE_NAME, entry.c_str());
                    AcceptName(dialog, *d);
                }
            }
            return TRUE;
        }
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// Checks the structure, builds the template and runs it modally. The caller's buffers are filled
// by AcceptName while the dialog is still up, not after RunModal returns.
BOOL RunFileDialog(LPOPENFILENAME ofn, bool save) {
    g_lastError = 0;
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAME)) {
        g_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // The folder is left empty here and set just below; patterns keeps its default until
    // WM_INITDIALOG picks a filter.
    FileDialog d{ofn, save, {}, ParseFilters(ofn->lpstrFilter)};
    std::error_code ec;
    d.folder = ofn->lpstrInitialDir && *ofn->lpstrInitialDir ? fs::path(ofn->lpstrInitialDir) : fs::current_path(ec);

    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    t.caption = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Save As" : "Open");
    t.pointSize = 8;
    t.cx = 250, t.cy = 150;
    // Order matters: it is the tab order, and a label's & key moves to the next control that takes
    // the focus, so each label stands right before its field. The combo box height includes its
    // dropped list.
    t.items = {
        MakeItem(WC_STATIC, "File &name:", -1, 7, 7, 120, 9, SS_LEFT),
        MakeItem(WC_EDIT, "", IDC_FILE_NAME, 7, 17, 120, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        MakeItem(WC_LISTBOX, "", IDC_FILE_LIST, 7, 33, 120, 80, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY),
        MakeItem(WC_STATIC, "Folder:", -1, 135, 7, 108, 9, SS_LEFT),
        MakeItem(WC_STATIC, "", IDC_FILE_FOLDER, 135, 17, 108, 30, SS_LEFT),
        MakeItem(WC_STATIC, "Files of &type:", -1, 7, 117, 120, 9, SS_LEFT),
        MakeItem(WC_COMBOBOX, "", IDC_FILE_TYPES, 7, 127, 120, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        MakeItem(WC_BUTTON, save ? "&Save" : "&Open", IDOK, 193, 110, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
        MakeItem(WC_BUTTON, "Cancel", IDCANCEL, 193, 128, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
    };
    HWND dialog = CreateDialogFromTemplate(nullptr, t, ofn->hwndOwner, FileDialogProc, reinterpret_cast<LPARAM>(&d));
    if (!dialog) {
        g_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // AcceptName ends with IDCANCEL when the path does not fit, so that case gives FALSE too.
    return RunModal(dialog, ofn->hwndOwner) == IDOK;
}

// ---- fonts ------------------------------------------------------------------------------

struct FontDialog {
    // The caller's structure, read to set up the controls and written only once OK has passed the
    // checks.
    CHOOSEFONT* cf;
    // Vertical screen resolution, used to convert between points and pixels. It must be at least 1
    // because it is a divisor.
    int dpi;
};

// Reads the controls afresh and sets the font straight on the sample's Qt widget. If InstalledFace
// finds nothing, the typed name goes to Qt, which picks its own fallback. The size is raised to at
// least 1 because an empty or non-numeric field reads as 0, which Qt does not accept.
void ShowSample(HWND dialog) {
    const QString face = QString::fromStdString(ItemText(dialog, IDC_FONT_FACE));
    const QString drawn = InstalledFace(face);
    QFont f(drawn.isEmpty() ? face : drawn);
    f.setPointSize(std::max(1, atoi(ItemText(dialog, IDC_FONT_SIZE).c_str())));
    f.setBold(IsDlgButtonChecked(dialog, IDC_FONT_BOLD) == BST_CHECKED);
    f.setItalic(IsDlgButtonChecked(dialog, IDC_FONT_ITALIC) == BST_CHECKED);
    if (QWidget* w = WidgetOf(GetDlgItem(dialog, IDC_FONT_SAMPLE))) w->setFont(f);
}

INT_PTR CALLBACK FontDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* d = reinterpret_cast<FontDialog*>(GetWindowLongPtr(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        d = reinterpret_cast<FontDialog*>(lParam);
        SetWindowLongPtr(dialog, DWLP_USER, lParam);
        for (const QString& family : QFontDatabase::families())
            SendDlgItemMessage(dialog, IDC_FONT_FACE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(family.toUtf8().constData()));
        // This combo box is unsorted, unlike the one for faces: sorted as text, 10 would come
        // before 8.
        for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
            SendDlgItemMessage(dialog, IDC_FONT_SIZE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(size).c_str()));
        const LOGFONT* lf = d->cf->lpLogFont;
        std::string face = "DejaVu Sans";
        int points = 10;
        bool bold = false, italic = false;
        if (lf && (d->cf->Flags & CF_INITTOLOGFONTSTRUCT)) {
            // The length is bounded because the name may fill the whole array without a
            // terminating null.
            face = std::string(lf->lfFaceName, strnlen(lf->lfFaceName, LF_FACESIZE));
            // Pixels to points, rounded to nearest: a height of -13 at 96 dpi gives (936 + 48) /
            // 96 = 10. The sign is dropped, and a height of zero keeps the default of 10 points.
            if (lf->lfHeight) points = std::max(1, (std::abs(static_cast<int>(lf->lfHeight)) * 72 + d->dpi / 2) / d->dpi);
            // The dialog knows only bold or not, so a weight of 500 shows as normal and 700 as
            // bold; OK then writes back one of the two standard weights.
            bold = lf->lfWeight >= 600;
            italic = lf->lfItalic != 0;
        }
        SetDlgItemText(dialog, IDC_FONT_FACE, face.c_str());
        SetDlgItemText(dialog, IDC_FONT_SIZE, std::to_string(points).c_str());
        CheckDlgButton(dialog, IDC_FONT_BOLD, bold ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, IDC_FONT_ITALIC, italic ? BST_CHECKED : BST_UNCHECKED);
        ShowSample(dialog);
        return TRUE;
    }
    case WM_COMMAND: {
        if (!d) return FALSE;
        int id = LOWORD(wParam);
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        // Any other control's notification refreshes the sample, without working out which one
        // changed.
        if (id != IDOK) {
            ShowSample(dialog);
            return FALSE;
        }
        std::string face = ItemText(dialog, IDC_FONT_FACE);
        int points = atoi(ItemText(dialog, IDC_FONT_SIZE).c_str());
        // A face the system draws with a metric-compatible family counts as there.
        if ((d->cf->Flags & CF_FORCEFONTEXIST) &&
            SendDlgItemMessage(dialog, IDC_FONT_FACE, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(face.c_str())) < 0 &&
            InstalledFace(QString::fromStdString(face)).isEmpty()) {
            MessageBox(dialog, "There is no font with that name.\nChoose a font from the list of fonts.", "Font",
                       MB_OK | MB_ICONINFORMATION);
            return TRUE;
        }
        int lo = (d->cf->Flags & CF_LIMITSIZE) ? d->cf->nSizeMin : 1;
        int hi = (d->cf->Flags & CF_LIMITSIZE) ? d->cf->nSizeMax : 1638;
        // Text that is not a number reads as 0 and is refused here under the default lower limit.
        // The dialog stays open after the message.
        if (points < lo || points > hi) {
            std::string m = "Size must be between " + std::to_string(lo) + " and " + std::to_string(hi) + " points.";
            MessageBox(dialog, m.c_str(), "Font", MB_OK | MB_ICONINFORMATION);
            return TRUE;
        }
        // Without a LOGFONT the call can still succeed, and just the point size is returned.
        if (LOGFONT* lf = d->cf->lpLogFont) {
            // Clearing first and copying at most LF_FACESIZE - 1 bytes keeps the name
            // null-terminated when a long one is cut.
            std::memset(lf->lfFaceName, 0, sizeof lf->lfFaceName);
            std::memcpy(lf->lfFaceName, face.c_str(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
            // A negative height asks for the character height rather than the cell height. The
            // conversion rounds to nearest: 10 points at 96 dpi give (960 + 36) / 72 = 13, stored
            // as -13, which WM_INITDIALOG turns back into 10.
            lf->lfHeight = -((points * d->dpi + 36) / 72);
            lf->lfWidth = 0;
            lf->lfWeight = IsDlgButtonChecked(dialog, IDC_FONT_BOLD) == BST_CHECKED ? FW_BOLD : FW_NORMAL;
            lf->lfItalic = IsDlgButtonChecked(dialog, IDC_FONT_ITALIC) == BST_CHECKED;
        }
        // In tenths of a point, so 10 points are stored as 100.
        d->cf->iPointSize = points * 10;
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

// Gives code outside this file a way to set the error, since the variable itself is local to it.
void SetCommDlgError(DWORD error) { g_lastError = error; }

}  // namespace win::detail

using namespace win::detail;

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME ofn) { return RunFileDialog(ofn, true); }
// Reading does not clear the value; it stands until the next dialog resets or replaces it.
DWORD CommDlgExtendedError() { return g_lastError; }

// Follows the same course as RunFileDialog: clear the error, check the size, build the template,
// run it. FontDialogProc writes the result on OK only, so cancelling leaves the caller's
// structures unchanged.
BOOL ChooseFont(LPCHOOSEFONT cf) {
    g_lastError = 0;
    if (!cf || cf->lStructSize < sizeof(CHOOSEFONT)) {
        g_lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // A null window gives the device context of the whole screen, borrowed just to read its
    // resolution and released at once.
    HDC screen = GetDC(nullptr);
    FontDialog d{cf, std::max(1, GetDeviceCaps(screen, LOGPIXELSY))};
    ReleaseDC(nullptr, screen);
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    t.caption = "Font";
    t.pointSize = 8;
    t.cx = 230, t.cy = 130;
    // The check boxes toggle themselves, so FontDialogProc only reads their state. The sample is a
    // plain static control whose text never changes, only its font.
    t.items = {
        MakeItem(WC_STATIC, "&Font:", -1, 7, 7, 110, 9, SS_LEFT),
        MakeItem(WC_COMBOBOX, "", IDC_FONT_FACE, 7, 17, 110, 90, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        MakeItem(WC_STATIC, "&Size:", -1, 125, 7, 40, 9, SS_LEFT),
        MakeItem(WC_COMBOBOX, "", IDC_FONT_SIZE, 125, 17, 40, 90, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
        MakeItem(WC_BUTTON, "&Bold", IDC_FONT_BOLD, 7, 37, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP),
        MakeItem(WC_BUTTON, "&Italic", IDC_FONT_ITALIC, 60, 37, 50, 10, BS_AUTOCHECKBOX | WS_TABSTOP),
        MakeItem(WC_BUTTON, "Sample", -1, 7, 52, 158, 50, BS_GROUPBOX),
        MakeItem(WC_STATIC, "AaBbYyZz", IDC_FONT_SAMPLE, 12, 62, 148, 36, SS_CENTER | SS_CENTERIMAGE),
        MakeItem(WC_BUTTON, "OK", IDOK, 173, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP),
        MakeItem(WC_BUTTON, "Cancel", IDCANCEL, 173, 25, 50, 14, BS_PUSHBUTTON | WS_TABSTOP),
    };
    HWND dialog = CreateDialogFromTemplate(nullptr, t, cf->hwndOwner, FontDialogProc, reinterpret_cast<LPARAM>(&d));
    if (!dialog) {
        g_lastError = CDERR_INITIALIZATION;
        return FALSE;
    }
    return RunModal(dialog, cf->hwndOwner) == IDOK;
}
