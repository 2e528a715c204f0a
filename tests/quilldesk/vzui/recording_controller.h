// A controller that records what the frame asks of it and answers as a test says. The
// application controller comes with a later step of the designer; this stands in for it.
#pragma once

#include "fake_controller.h"

#include <string>
#include <vector>

// The rest of what the frame asks answers as the fake controller does; the application shown
// is complete.
class RecordingController : public FakeController {
public:
    RecordingController() { app.complete = true; }

    void Init(const char* line) override { calls.push_back(std::string("Init ") + line); }
    bool IsLocalMode() override { return local; }
    const char* CaptionText() override { return "Lab (Tessavone Server Version 1.06.04)"; }
    int RecoverApplications() override { calls.push_back("Recover"); return 0; }
    int Terminate() override { calls.push_back("Terminate"); return 0; }
    int OnAutoSaveTimer() override { calls.push_back("AutoSave"); return 0; }
    VZActiveApp* GetActiveUserApp() override { return active ? &app : nullptr; }
    int OpenApplication(const char* entry) override
    {
        calls.push_back(std::string("Open ") + (entry ? entry : "(chooser)"));
        return openAnswer;
    }
    int NewApplication() override { calls.push_back("New"); return 0; }
    int SaveApplicationAs() override { calls.push_back("SaveAs"); return 0; }
    int ImportApplication() override { calls.push_back("Import"); return 0; }
    int RemoveImport() override { calls.push_back("RemoveImport"); return 0; }
    int ExportApplication() override { calls.push_back("Export"); return 0; }
    int UndoExport() override { calls.push_back("UndoExport"); return 0; }
    int DeleteApplication() override { calls.push_back("Delete"); return 0; }
    int ShowLocks() override { calls.push_back("Locks"); return 0; }
    int EditProperties() override { calls.push_back("Properties"); return 0; }
    int EditAutoSaveOptions() override { calls.push_back("AutoSaveOptions"); return 0; }
    int SaveApplication() override { calls.push_back("Save"); return saveAnswer; }
    int CloseApplication() override { calls.push_back("Close"); return 0; }
    void DefineVoiceItems() override { calls.push_back("VoiceItems"); }
    void DefineFaxItems() override { calls.push_back("FaxItems"); }

    std::vector<std::string> calls;
    bool local = true;
    bool active = false;
    int openAnswer = 0;
    int saveAnswer = 0;
};
