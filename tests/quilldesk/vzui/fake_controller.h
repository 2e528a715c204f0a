// A controller and an active application whose state the test sets: what the command
// rules read, with no server behind them.
#pragma once

#include "vzui/vzcontroller.h"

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
    void SetZoomLevel(int percent) override { zoom = percent; }
};

struct FakeController : VZController {
    FakeApp app;
    bool hasApp = false, palette = false, fullScreen = false, clipboardEmpty = true;

    FakeController() { VZController::Set(this); }
    ~FakeController() override { VZController::Set(nullptr); }

    void Init(const char*) override {}
    bool IsLocalMode() override { return true; }
    int IsServerVersionSupported() override { return 1; }
    const char* CaptionText() override { return ""; }
    void RecoverApplications() override {}
    int Terminate() override { return 0; }
    void OnAutoSaveTimer() override {}
    VZActiveApp* GetActiveUserApp() override { return hasApp ? &app : nullptr; }
    bool IsPaletteShown() override { return palette; }
    bool IsFullScreen() override { return fullScreen; }
    bool IsBlockClipboardEmpty() override { return clipboardEmpty; }
    int OpenApplication(const char*) override { return 0; }
    void NewApplication() override {}
    void SaveApplicationAs() override {}
    void ImportApplication() override {}
    void RemoveImport() override {}
    void ExportApplication() override {}
    void UndoExport() override {}
    void DeleteApplication() override {}
    void ShowLocks() override {}
    void EditProperties() override {}
    int SaveApplication() override { return 0; }
    int CloseApplication() override { return 0; }
    void DefineVoiceItems() override {}
    void DefineFaxItems() override {}
    void EditAutoSaveOptions() override {}
};
