// Control ids shared by the dialog test script and the tests.
#pragma once
#define IDD_ALL 100
#define IDC_NAME 101
#define IDC_NOTES 102
#define IDC_ENABLED 103
#define IDC_MIXED 104
#define IDC_MANUAL 105
#define IDC_ONE 106
#define IDC_TWO 107
#define IDC_THREE 108
#define IDC_LEFT 109
#define IDC_RIGHT 110
#define IDC_LIST 111
#define IDC_COMBO 112
#define IDC_ITEMS 113
#define IDC_COUNT 114
#define IDC_SPIN 115
#define IDC_SCROLL 116
#define IDC_TABS 117
#define IDD_PAGE1 120
#define IDD_PAGE2 121
#define IDD_CENTERED 122
#define IDD_UNPLACED 123
