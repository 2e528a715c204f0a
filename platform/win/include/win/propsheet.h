// Property sheets: tabbed pages from dialog templates with OK, Cancel, Apply and Help, or
// a wizard with Back, Next and Finish. Pages learn of activation, deactivation, apply and
// cancel through WM_NOTIFY (PSHNOTIFY) and answer through DWLP_MSGRESULT.
#pragma once

#include "win/types.h"

// Declares the records, flags, codes and messages through which a caller builds a property sheet
// and talks to it while it runs. The caller fills a PROPSHEETPAGE for each page and a
// PROPSHEETHEADER that refers to them, either as an array of records or as handles made by
// CreatePropertySheetPage, and passes the header to PropertySheet. PSN codes then travel from the
// sheet to a page, and PSM messages to the sheet. Flag words tell which member of a union holds
// the value, so flags and fields must be set together.
struct PSP;
using HPROPSHEETPAGE = PSP*;
struct PROPSHEETPAGE;
using LPFNPSPCALLBACK = UINT (*)(HWND, UINT, PROPSHEETPAGE*);
using PFNPROPSHEETCALLBACK = int (*)(HWND, UINT, LPARAM);
struct DLGTEMPLATE;

struct PROPSHEETPAGE {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    // Both members share one pointer's storage, so nothing in the record but dwFlags tells a
    // template name from a template in memory.
    union {
        LPCSTR pszTemplate;
        const DLGTEMPLATE* pResource;  // PSP_DLGINDIRECT
    };
    LPCSTR pszIcon;
    LPCSTR pszTitle;  // PSP_USETITLE
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACK pfnCallback;  // PSP_USECALLBACK
    UINT* pcRefParent;
};
using LPPROPSHEETPAGE = PROPSHEETPAGE*;
using LPCPROPSHEETPAGE = const PROPSHEETPAGE*;

struct PROPSHEETHEADER {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    LPCSTR pszIcon;
    LPCSTR pszCaption;
    UINT nPages;
    // PSH_USEPSTARTPAGE selects pStartPage, a page's name; without it the storage is read as the
    // index nStartPage, counted from 0.
    union {
        UINT nStartPage;
        LPCSTR pStartPage;
    };
    // Without PSH_PROPSHEETPAGE the storage is phpage, an array of handles. In both forms nPages
    // gives the number of elements.
    union {
        LPCPROPSHEETPAGE ppsp;  // PSH_PROPSHEETPAGE
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;  // PSH_USECALLBACK
};
using LPCPROPSHEETHEADER = const PROPSHEETHEADER*;

constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_DLGINDIRECT = 0x0001;
constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_HASHELP = 0x0020;
constexpr DWORD PSP_USECALLBACK = 0x0080;
constexpr UINT PSPCB_RELEASE = 1;
constexpr UINT PSPCB_CREATE = 2;

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_PROPTITLE = 0x0001;
constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;
constexpr DWORD PSH_WIZARD = 0x0020;
constexpr DWORD PSH_USEPSTARTPAGE = 0x0040;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSH_USECALLBACK = 0x0100;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_MODELESS = 0x0400;
constexpr UINT PSCB_INITIALIZED = 1;
constexpr UINT PSCB_PRECREATE = 2;

// hdr must stay the first member: WM_NOTIFY carries a pointer to an NMHDR, which a page casts to
// this type after looking at the code.
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
using LPPSHNOTIFY = PSHNOTIFY*;

// The codes count down from -200 and are kept unsigned to match NMHDR::code. PSN_APPLY is
// therefore -202, stored as 4294967094 in a 32-bit UINT.
constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
constexpr UINT PSN_APPLY = PSN_FIRST - 2;
constexpr UINT PSN_RESET = PSN_FIRST - 3;
constexpr UINT PSN_HELP = PSN_FIRST - 5;
constexpr UINT PSN_WIZBACK = PSN_FIRST - 6;
constexpr UINT PSN_WIZNEXT = PSN_FIRST - 7;
constexpr UINT PSN_WIZFINISH = PSN_FIRST - 8;
constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;
constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;

// 0x0400 is WM_USER, where messages private to a window class begin, so these numbers have this
// meaning only when sent to a sheet.
constexpr UINT PSM_SETCURSEL = 0x0400 + 101;
constexpr UINT PSM_REMOVEPAGE = 0x0400 + 102;
constexpr UINT PSM_ADDPAGE = 0x0400 + 103;
constexpr UINT PSM_CHANGED = 0x0400 + 104;
constexpr UINT PSM_CANCELTOCLOSE = 0x0400 + 107;
constexpr UINT PSM_UNCHANGED = 0x0400 + 109;
constexpr UINT PSM_APPLY = 0x0400 + 110;
constexpr UINT PSM_SETTITLE = 0x0400 + 111;
constexpr UINT PSM_SETWIZBUTTONS = 0x0400 + 112;
constexpr UINT PSM_PRESSBUTTON = 0x0400 + 113;
constexpr UINT PSM_SETFINISHTEXT = 0x0400 + 115;
constexpr UINT PSM_GETTABCONTROL = 0x0400 + 116;
constexpr UINT PSM_ISDIALOGMESSAGE = 0x0400 + 117;
constexpr UINT PSM_GETCURRENTPAGEHWND = 0x0400 + 118;

// The PSWIZB values are bits to be combined: Back and Next together are 0x0003. The PSBTN values
// below are plain indexes naming one button and must not be combined.
constexpr DWORD PSWIZB_BACK = 0x0001;
constexpr DWORD PSWIZB_NEXT = 0x0002;
constexpr DWORD PSWIZB_FINISH = 0x0004;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x0008;
constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

// Ids of the sheet's own controls besides IDOK, IDCANCEL and IDHELP.
constexpr int ID_APPLY_NOW = 0x3021;
constexpr int ID_WIZBACK = 0x3023;
constexpr int ID_WIZNEXT = 0x3024;
constexpr int ID_WIZFINISH = 0x3025;
constexpr int ID_PSTABCONTROL = 0x3020;

HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGE page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Modal: runs the sheet and returns 1 after OK or Finish, 0 after Cancel, -1 when it
// could not be made. PSH_MODELESS: returns the sheet's window handle.
INT_PTR PropertySheet(LPCPROPSHEETHEADER header);
