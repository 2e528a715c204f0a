// A controller that records what the frame asks of it and answers as a test says. The
// application controller comes with a later step of the designer; this stands in for it.
#pragma once

#include "vzui/vzcontroller.h"

#include <string>
#include <vector>

class RecordingApp : public VZActiveApp {
public:
    int GetSelectionKind() override { return kind; }
    int GetSelectionCount() override { return count; }
    bool IsEditingTextNote() override { return false; }
    bool IsComplete() override { return true; }
    bool IsExported() override { return false; }
    int GetImportCount() override { return 0; }
    int GetZoomLevel() override { return zoom; }
    void SetZoomLevel(int percent) override { zoom = percent; }
    int kind = 0, count = 0, zoom = 100;
};

class RecordingController : public VZController {
public:
    void Init(const char* line) override { calls.push_back(std::string("Init ") + line); }
    bool IsLocalMode() override { return local; }
    int IsServerVersionSupported() override { return 1; }
    const char* CaptionText() override { return "Lab (Tessavone Server Version 1.06.04)"; }
    void RecoverApplications() override { calls.push_back("Recover"); }
    int Terminate() override { calls.push_back("Terminate"); return 0; }
    void OnAutoSaveTimer() override { calls.push_back("AutoSave"); }
    VZActiveApp* GetActiveUserApp() override { return active ? &app : nullptr; }
    bool IsPaletteShown() override { return false; }
    bool IsFullScreen() override { return false; }
    bool IsBlockClipboardEmpty() override { return true; }
    int OpenApplication(const char* entry) override
    {
        calls.push_back(std::string("Open ") + (entry ? entry : "(chooser)"));
        return openAnswer;
    }
    void NewApplication() override {}
    void SaveApplicationAs() override {}
    void ImportApplication() override {}
    void RemoveImport() override {}
    void ExportApplication() override {}
    void UndoExport() override {}
    void DeleteApplication() override {}
    void ShowLocks() override {}
    void EditProperties() override {}
    int SaveApplication() override { calls.push_back("Save"); return saveAnswer; }
    int CloseApplication() override { calls.push_back("Close"); return 0; }
    void DefineVoiceItems() override {}
    void DefineFaxItems() override {}
    void EditAutoSaveOptions() override {}

    std::vector<std::string> calls;
    bool local = true;
    bool active = false;
    int openAnswer = 0;
    int saveAnswer = 0;
    RecordingApp app;
};
