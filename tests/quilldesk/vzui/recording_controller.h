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
    int RecoverApplications() override { calls.push_back("Recover"); return 0; }
    int Terminate() override { calls.push_back("Terminate"); return 0; }
    int OnAutoSaveTimer() override { calls.push_back("AutoSave"); return 0; }
    VZActiveApp* GetActiveUserApp() override { return active ? &app : nullptr; }
    bool IsPaletteShown() override { return false; }
    bool IsFullScreen() override { return false; }
    bool IsBlockClipboardEmpty() override { return true; }
    int OpenApplication(const char* entry) override
    {
        calls.push_back(std::string("Open ") + (entry ? entry : "(chooser)"));
        return openAnswer;
    }
    int NewApplication() override { return 0; }
    int SaveApplicationAs() override { return 0; }
    int ImportApplication() override { return 0; }
    int RemoveImport() override { return 0; }
    int ExportApplication() override { return 0; }
    int UndoExport() override { return 0; }
    int DeleteApplication() override { return 0; }
    int ShowLocks() override { return 0; }
    int EditProperties() override { return 0; }
    int SaveApplication() override { calls.push_back("Save"); return saveAnswer; }
    int CloseApplication() override { calls.push_back("Close"); return 0; }
    void DefineVoiceItems() override { calls.push_back("VoiceItems"); }
    void DefineFaxItems() override { calls.push_back("FaxItems"); }
    int EditAutoSaveOptions() override { return 0; }

    std::vector<std::string> calls;
    bool local = true;
    bool active = false;
    int openAnswer = 0;
    int saveAnswer = 0;
    RecordingApp app;
};
