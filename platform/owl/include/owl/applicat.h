// The application object: the program's module, its main window and the message loop.
//
// Run calls InitApplication (first instance only), InitInstance (InitMainWindow, then the
// main window is created and shown) and the message loop, which ends when the main window is
// destroyed; the loop translates the MDI keys and the accelerators and calls IdleAction while
// the queue is empty. Deleting the application deletes the main window object.
#pragma once

#include "owl/module.h"
#include "win/messages.h"
#include "win/types.h"

#include <exception>
#include <string>

class TFrameWindow;

class TApplication : public TModule {
public:
    // A null instance means the program itself.
    explicit TApplication(const char* name = nullptr, HINSTANCE instance = nullptr, HINSTANCE prevInstance = nullptr,
                          const char* cmdLine = nullptr, int cmdShow = SW_SHOWNORMAL);
    ~TApplication() override;

    virtual int Run();
    virtual void InitApplication();
    // InitMainWindow, then the main window is created and shown with nCmdShow; throws
    // TXInvalidMainWindow without one.
    virtual void InitInstance();
    virtual void InitMainWindow(); // a plain frame titled with the application's name
    virtual int TermInstance(int status);
    virtual int MessageLoop();
    // Keys of a message before it is dispatched: the windows from the message's window up to
    // its top-level window get PreProcessMsg in turn. True when one took it.
    virtual bool ProcessAppMsg(MSG& msg);
    virtual bool IdleAction(long idleCount); // the main window's IdleAction
    virtual bool CanClose();                 // the main window's CanClose
    // Shows what a message handler threw (caption: the application's name); the loop goes on.
    virtual void UnhandledException(std::exception_ptr error);

    TFrameWindow* GetMainWindow() const { return MainWindow; }
    // Makes the window the main window (flagged as such); answers the previous one, which the
    // caller then owns.
    TFrameWindow* SetMainWindow(TFrameWindow* window);

    // The accelerator table the main window translates.
    HACCEL GetAccelerators() const { return HAccTable; }
    void SetAccelerators(HACCEL table) { HAccTable = table; }
    bool LoadAcceleratorTable(const char* name); // from this module

    const char* GetCmdLine() const { return CmdLine.c_str(); }
    int GetStatus() const { return Status; }

    HINSTANCE hPrevInstance;
    int nCmdShow;

protected:
    TFrameWindow* MainWindow = nullptr;
    HACCEL HAccTable = nullptr;
    int Status = 0;

private:
    std::string CmdLine;
};

// The application object, or null before it is made and after it is gone.
TApplication* GetApplicationObject();
