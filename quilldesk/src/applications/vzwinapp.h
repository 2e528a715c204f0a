// The designer's application controller: it starts the client-server library from the
// launch command line, gates old servers, titles the frame, keeps the command state and
// carries out the commands that need the server. There is one; the application object makes
// it at start-up (through the factory InstallWinApp registers) and deletes it at exit.
#pragma once

#include "vzcommon/vzfault.h"
#include "vzui/vzcontroller.h"

#include <array>
#include <memory>
#include <string>

class VZCommandHandler;
struct VZInitArguments;

class VZWinApp : public VZFaultHandlerObj, public VZController {
public:
    // The four numbers of a version text: major, minor, build, letter flag.
    using VersionNumbers = std::array<int, 4>;
    // The oldest server version whose PowerBlock types the designer offers in full.
    static constexpr const char kOldestFullServer[] = "1.06.04";
    // The block type an older server cannot run.
    static constexpr int kNewServerBlockType = 415;
    // VZInitQuillmaker's answer for a server too old for this designer.
    static constexpr int kUnsupportedServerAnswer = 74;
    // The exit code of a start-up that could not reach the server.
    static constexpr int kStartFailedExitCode = 3;

    explicit VZWinApp(HINSTANCE instance);
    ~VZWinApp() override;
    VZWinApp(const VZWinApp&) = delete;
    VZWinApp& operator=(const VZWinApp&) = delete;

    static VZWinApp* GetWinApp();
    static HINSTANCE GetInstance();

    // The fault report's caption: "<application> - Quillmaker" with an active application.
    void LoadCaption() override;
    virtual void AssertValid() const {}

    static VersionNumbers ParseVersionText(const char* text);
    // 0 equal, 2 the first lower, 1 the first higher.
    static int CompareVersionTexts(const char* first, const char* second);
    int IsBlockTypeUnsupported(int blockType);
    const std::string& GetServerVersionText() const { return m_serverVersion; }
    const std::string& GetTitle() const { return m_szTitle; }

    // The string table entry of a failed start-up's message.
    static int StartFailureMessage(int initAnswer)
    {
        return initAnswer == kUnsupportedServerAnswer ? 8116 : 8115;
    }

    // Cursors around server work.
    static void SetWaitCursor();
    static void SetArrowCursor();
    static void SetCrossCursor();
    static void SetNoCursor();

    // The command states recomputed and pushed to the menu bar and the tool bar.
    static void RefreshCommands();
    void ShowHelp(unsigned long contextId);
    void ShowAboutDialog();

    // What the client-server library knows of the dialog that runs now.
    void AttachView(void* view);
    void DetachView(void* view);
    bool HasAttachedView() const { return m_pAttachedView != nullptr; }
    // The customer's minimum telset password length; 0 when the server cannot say.
    unsigned short GetCustomerProfileValue();

    // VZController
    void Init(const char* commandLine) override;
    bool IsLocalMode() override { return m_bLocalMode; }
    int IsServerVersionSupported() override;
    const char* CaptionText() override { return m_szTitle.c_str(); }
    int RecoverApplications() override;
    int Terminate() override;
    int OnAutoSaveTimer() override;
    VZActiveApp* GetActiveUserApp() override;
    bool IsPaletteShown() override;
    bool IsFullScreen() override;
    bool IsBlockClipboardEmpty() override { return !m_bClipBlocks; }
    bool CarriesOut(unsigned commandId) override;
    const char* ServerVersionText() override { return m_serverVersion.c_str(); }
    int OpenApplication(const char* entry) override;
    int NewApplication() override;
    int SaveApplicationAs() override;
    int ImportApplication() override;
    int RemoveImport() override;
    int ExportApplication() override;
    int UndoExport() override;
    int DeleteApplication() override;
    int ShowLocks() override;
    int EditProperties() override;
    int SaveApplication() override;
    int CloseApplication() override;
    void DefineVoiceItems() override;
    void DefineFaxItems() override;
    int EditAutoSaveOptions() override;

protected:
    // The client-server library's start-up call; a test replaces it to see the arguments.
    virtual int CallInit(const VZInitArguments& args);
    virtual int CallGetServerVersion(int field6, const char* serverAddress, std::string& version);
    // Ends the process after a failed start-up (the message is shown by then).
    [[noreturn]] virtual void EndAfterFailedStart();
    // The session the login library handed over; false when there is none.
    virtual bool ReadSession(std::string& contextId, std::string& encodedPassword);

private:
    std::string m_szTitle;  // at most 254 characters
    bool m_bLocalMode = false;
    bool m_bClipBlocks = false;
    bool m_bClipVoiceItems = false;
    bool m_bClipFaxItems = false;
    bool m_bClipImports = false;
    bool m_bClipResPerms = false;
    void* m_pAttachedView = nullptr;
    std::unique_ptr<VZCommandHandler> m_pCommandHandler;
    std::string m_serverVersion;  // bounded, empty until start-up fetched it
    HINSTANCE m_hInstance = nullptr;
};

// Registers the factory with which the application object makes the controller at start-up.
void InstallWinApp();
