// The page window: an MDI child that shows one page of a program. Several page windows
// may share a program; the last one to close deletes it.
#pragma once

#include "vzui/uimdichild.h"

class Program;
class Page;

class EditMDI : public UIMDIChild {
public:
    EditMDI(TMDIClient& client, const LayoutGroup& group, Program* program, Page* page, const char* title);
    ~EditMDI() override;

    Program* GetProgram() const { return ShownProgram; }
    Page* GetPage() const { return ShownPage; }
    int GetWindowNumber() const { return WindowNumber; }

    // Another window of the same program with that number closed.
    void RenumberAfterClose(int number);
    bool CanClose() override;
    void ObjectChanged(UIObject* object, int kind, int flags) override;
    void EvMDIActivate(HWND activated, HWND deactivated);

private:
    // The save question of a changed program: false when the user cancelled or the save failed.
    bool AskToSave();

    Program* ShownProgram;
    Page* ShownPage;
    int WindowNumber;

    DECLARE_RESPONSE_TABLE(EditMDI);
};
