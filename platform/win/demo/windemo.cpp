// windemo: the smallest program that shows the window layer at work.
#include "demo_window.h"

int main() {
    HACCEL keys = nullptr;
    HWND hwnd = windemo::CreateDemoWindow(GetModuleHandle(nullptr), &keys);
    if (!hwnd) return 1;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (!TranslateAccelerator(hwnd, keys, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    DestroyAcceleratorTable(keys);
    return static_cast<int>(msg.wParam);
}
