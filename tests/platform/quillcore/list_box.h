// The entries a list box of one of the engine's dialogs shows, in order.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

inline std::vector<std::string> listBoxEntries(HWND dialog, int listId) {
    std::vector<std::string> out;
    LRESULT n = SendDlgItemMessage(dialog, listId, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[64] = {};
        SendDlgItemMessage(dialog, listId, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}
