/*
 * Numbers shared by a dialog, 300, and its controls, 101 to 109.
 */
#pragma once
#define IDD_ALL 300
#define IDC_NAME 101
#define IDC_LABEL 102
#define IDC_ENABLED 103
#define IDC_SIDE 104
#define IDC_LEFT 105
#define IDC_RIGHT 106
#define IDC_LIST 107
#define IDC_COMBO 108
#define IDC_RESET 109
