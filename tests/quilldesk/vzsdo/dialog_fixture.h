// Soft dialogs under test: the fixture's records with the lists their combo boxes show, and
// helpers that read a dialog's controls the way a person sees them.
#pragma once

#include "soft_fixture.h"

#include "vzsdo/fieldvalue.h"
#include "vzsdo/softdlg.h"

#include <win/dialog_testing.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class SoftDialogTest : public SoftRecTest {
protected:
    void SetUp() override
    {
        SoftRecTest::SetUp();
        win::test::ClearDialogsShown();
        // The combo boxes' list: three entries with the keys 70, 80 and 90.
        const char* names[] = {"Alpha", "Beta", "Gamma"};
        for (int i = 0; i < 3; ++i) {
            auto* e = new VZSoftRecMem(30004);
            VZFieldValue(30400, e).SetText(names[i]);
            VZFieldValue(30402, e).SetInt32(70 + 10 * i);
            ASSERT_TRUE(e->Commit());
            Cell(holder, 30320)->Add(e);
        }
        app.lists[31600] = VZFieldValue(30320, &holder);
    }
    void TearDown() override
    {
        FreeRecords(holder, 30320);
        SoftRecTest::TearDown();
    }

    static VZObArray* Cell(VZSoftRecMem& rec, WORD field) { return static_cast<VZObArray*>(rec.GetFieldStorage(field)); }
    static void FreeRecords(VZSoftRecMem& rec, WORD field)
    {
        VZObArray* cell = Cell(rec, field);
        for (int i = 0; i < cell->GetSize(); ++i)
            delete cell->GetAt(i);
        cell->RemoveAll();
    }
    // An output row of a block's output list (record 23024).
    static void AddOutput(VZSoftRecMem& rec, const char* name, const char* target)
    {
        auto* e = new VZSoftRecMem(23024);
        VZFieldValue(28111, e).SetText(name);
        VZFieldValue(28112, e).SetText(target);
        VZFieldValue(28114, e).SetInt16(1);
        ASSERT_TRUE(e->Commit());
        Cell(rec, 28115)->Add(e);
    }

    static std::string Text(HWND dialog, int id)
    {
        char buffer[256] = "";
        GetDlgItemText(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
    static LRESULT Send(HWND dialog, int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessage(GetDlgItem(dialog, id), msg, wParam, lParam);
    }
    static std::string Field(VZSoftRec& rec, WORD field) { return static_cast<const char*>(VZFieldValue(field, &rec).AsText()); }
    static LONG Number(VZSoftRec& rec, WORD field) { return VZFieldValue(field, &rec).AsInt32(); }

    // A picture of the window under the build folder, for a person to look at.
    static std::string SavePicture(HWND hwnd, const std::string& name)
    {
        const char* binary = std::getenv("QUILL_BINARY_DIR");
        std::filesystem::path out = std::filesystem::path(binary ? binary : ".") / "screenshots" / "vzsdo";
        std::filesystem::create_directories(out);
        const std::string path = (out / (name + ".png")).string();
        EXPECT_TRUE(win::test::SaveWindowPng(hwnd, path));
        return path;
    }

    // Records load their definitions through the controller: it is there before them.
    struct ControllerFirst {
        explicit ControllerFirst(TestController& a) { VZSoftObj::Initialize(&a); }
    } controllerFirst{app};
    VZSoftRecMem holder{30012};
};
