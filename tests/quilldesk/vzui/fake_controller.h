// A controller and an active application whose state the test sets: what the command
// rules read, with no server behind them.
#pragma once

#include "vzui/vzcontroller.h"

// Supplies canned answers to the questions that command rules ask about the application and its
// controller. A test creates the controller, which registers itself as the current one, then sets
// the public fields and runs the rule. The getters return these fields directly, so a change takes
// effect at the next question. The commands do nothing and answer 0.
struct FakeApp : VZActiveApp {
    int kind = 0, count = 0, imports = 0, zoom = 100;
    bool editingNote = false, complete = false, exported = false;
    int GetSelectionKind() override { return kind; }
    int GetSelectionCount() override { return count; }
    bool IsEditingTextNote() override { return editingNote; }
    bool IsComplete() override { return complete; }
    bool IsExported() override { return exported; }
    int GetImportCount() override { return imports; }
    int GetZoomLevel() override { return zoom; }
    // Stored in the field that GetZoomLevel reads, so a test can check what was set.
    void SetZoomLevel(int percent) override { zoom = percent; }
};

struct FakeController : VZController {
    // Held by value, so the pointer handed out is valid only as long as the controller lives.
    FakeApp app;
    // The defaults describe an idle designer: no application open and nothing on the clipboard.
    bool hasApp = false, palette = false, fullScreen = false, clipboardEmpty = true;

    // Makes this the current controller for the whole process, so two should not be alive at once:
    // the second would replace the first.
    FakeController() { VZController::Set(this); }
    // Clears the global pointer before the object goes, so nothing reaches a destroyed controller.
    ~FakeController() override { VZController::Set(nullptr); }

    void Init(const char*) override {}
    bool IsLocalMode() override { return true; }
    int IsServerVersionSupported() override { return 1; }
    const char* CaptionText() override { return ""; }
    int RecoverApplications() override { return 0; }
    int Terminate() override { return 0; }
    int OnAutoSaveTimer() override { return 0; }
    // A null answer stands for no open application. The fields of app can be set beforehand and
    // count once hasApp is true.
    VZActiveApp* GetActiveUserApp() override { return hasApp ? &app : nullptr; }
    bool IsPaletteShown() override { return palette; }
    bool IsFullScreen() override { return fullScreen; }
    bool IsBlockClipboardEmpty() override { return clipboardEmpty; }
    int OpenApplication(const char*) override { return 0; }
    int NewApplication() override { return 0; }
    int SaveApplicationAs() override { return 0; }
    int ImportApplication() override { return 0; }
    int RemoveImport() override { return 0; }
    int ExportApplication() override { return 0; }
    int UndoExport() override { return 0; }
    int DeleteApplication() override { return 0; }
    int ShowLocks() override { return 0; }
    int EditProperties() override { return 0; }
    int SaveApplication() override { return 0; }
    int CloseApplication() override { return 0; }
    void DefineVoiceItems() override {}
    void DefineFaxItems() override {}
    int EditAutoSaveOptions() override { return 0; }
};
