// Filling a report list view item by item, as the application chooser fills its list of
// a server's applications.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Measures emptying a report list and refilling it with the given number of items, two texts each,
// all through window messages. The window and its three columns are made once outside the timed
// loop; deleting the previous pass's items is part of the timing.
void BM_FillReportList(benchmark::State& state) {
    // The final 0 keeps a platform the caller already chose.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    HWND list = CreateWindowEx(0, WC_LISTVIEW, "", WS_POPUP | LVS_REPORT, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    LVCOLUMN col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 100;
    for (const char* h : {"Name", "ID", "Volume"}) {
        col.pszText = const_cast<char*>(h);
        // Index 9 lies past the last column, so each column is appended in turn.
        SendMessage(list, LVM_INSERTCOLUMN, 9, reinterpret_cast<LPARAM>(&col));
    }
    for (auto _ : state) {
        SendMessage(list, LVM_DELETEALLITEMS, 0, 0);
        for (int i = 0; i < state.range(0); ++i) {
            std::string name = "Application " + std::to_string(i);
            LVITEM it{};
            it.mask = LVIF_TEXT | LVIF_PARAM;
            it.iItem = i;
            it.pszText = name.data();
            it.lParam = 1000 + i;
            SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
            std::string id = std::to_string(1000 + i);
            // The structure is reused for the second column; the row now comes from wParam.
            it.iSubItem = 1;
            it.pszText = id.data();
            SendMessage(list, LVM_SETITEMTEXT, i, reinterpret_cast<LPARAM>(&it));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    DestroyWindow(list);
}
BENCHMARK(BM_FillReportList)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
