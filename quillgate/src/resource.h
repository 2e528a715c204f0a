// Resource ids of the login library: its dialogs, controls, bitmaps and strings.
#pragma once

#define IDS_DATA_KEY 1

#define IDR_MAINFRAME 128
#define IDB_LOGO 130

#define IDD_LOGIN 102
#define IDD_PWDCHANGE 134
#define IDD_RELOGIN 135
#define IDD_CERTIFICATE 136

// Login dialog.
#define IDC_SYSTEM 1000
#define IDC_DELETE_SYSTEM 1001
#define IDC_VERSION 1002
#define IDC_SECURITY 1005
#define IDC_USERID 21000
#define IDC_PASSWORD 21001
#define IDC_LOCATION 21002
#define IDC_ADD_EDIT_SYSTEM 21011
#define IDC_LOGIN_HELP 51000
#define IDC_LOGIN_OK 51001
#define IDC_LOGIN_CANCEL 51002

// Relogin dialog.
#define IDC_RELOGIN_USERID 21300
#define IDC_RELOGIN_PASSWORD 21301
#define IDC_RELOGIN_OK 52001
#define IDC_RELOGIN_CANCEL 52002

// Password-change dialog.
#define IDC_CURRENT_PASSWORD 1003
#define IDC_NEW_PASSWORD 1004
#define IDC_REENTER_PASSWORD 1005

// Certificate question: OK trusts, Cancel does not.
#define IDC_CERT_INTRO 1010
#define IDC_CERT_DETAILS 1011

#define IDS_DIALUP_ERROR 21210
#define IDS_NOT_CONNECTED 21211
#define IDS_ADD_SYSTEM 21212
#define IDS_EDIT_SYSTEM 21213
#define IDS_SYSTEM_DELETE_CAPTION 21214
#define IDS_CONFIRM_DELETE 21215

#define HID_LOGIN 20000
