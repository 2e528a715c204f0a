// The designer's application object: it loads the resource libraries, reads the settings
// file into its option flags, levels and fonts, builds the main frame, hands the command
// line to the application controller, and writes every option back at exit.
#pragma once

#include <owl/applicat.h>

#include <memory>
#include <string>

class Fonts;
class TModule;
class UIMDIFrame;

class UIApp : public TApplication {
public:
    UIApp(const char* productName, HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine, int cmdShow);
    ~UIApp() override;

    void InitInstance() override;
    void InitMainWindow() override;
    bool IdleAction(long idleCount) override;
    // A memory shortage is reported with message 8003; anything else as the framework does.
    void UnhandledException(std::exception_ptr error) override;

    bool IsOptionSet(unsigned mask) const { return (OptionFlags & mask) != 0; }
    void SetOption(unsigned mask, bool on);
    int HasDiagLevel(int mask) const { return DiagLevel & mask; }
    void SetDiagLevel(int level) { DiagLevel = level; }
    int GetLogLevel() const { return LogLevel; }
    void SetLogLevel(int level) { LogLevel = level; }
    bool IsLogLevel(int level) const { return LogLevel == level; }
    int GetLogInterval() const { return LogInterval; }
    unsigned GetOptionFlags() const { return OptionFlags; }
    int GetDiagLevel() const { return DiagLevel; }
    // The command line as the controller gets it.
    const char* GetCommandLineCopy() const { return CommandLine.c_str(); }
    HINSTANCE GetBitmapLibrary() const { return BitmapLibrary; }
    TModule* GetDialogModule() const { return DialogModule.get(); }

    // The main window as the main frame, or null.
    UIMDIFrame* GetMainFrame() const;

    // The one application object, or null; and its main frame, or null.
    static UIApp* Get();
    static UIMDIFrame* MainFrame();
    // The engine's product name, the main frame's title.
    static const char* ProductName();
    static void SetProductName(const char* name);
    // The engine's toggle of the obsolete data types, called once at start when "Old
    // Variable Types" is set and by the command that toggles the option; a test puts in
    // its own to see when it runs.
    static void (*BackTypesToggle)();
    // The splash window's progress; nothing without a splash window.
    static void SplashProgress(int percent);
    // The splash window's last progress, -1 without one.
    static int SplashPercent();

private:
    unsigned OptionFlags = 0;
    int DiagLevel = 4;
    int LogLevel = 3;
    int LogInterval = 0;
    HINSTANCE BitmapLibrary = nullptr;
    std::unique_ptr<TModule> BitmapModule;
    std::unique_ptr<TModule> DialogModule;
    std::string CommandLine;
    bool ScreenshotDone = false;
};

// The program entry: single instance, splash, product name, the application's run.
int WinMain(HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine, int cmdShow);
// The named event that keeps a second designer from starting; closed once the options
// are written at exit.
constexpr const char* StartupEventName = "QuillmakerStartupEvent";
void CloseStartupEvent();

// The environment variable that asks the designer for a picture of its main window once
// it has started (the path of a PNG file), after which it closes as the user would.
constexpr const char* ScreenshotVariable = "QUILL_SCREENSHOT";
