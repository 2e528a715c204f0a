// A module of the framework: the program or a shared library, by name and handle, with the
// resource loaders that look in it.
#pragma once

#include "win/types.h"

#include <string>

class TModule {
public:
    // Over a handle already there (null allowed: every loader then answers null). Not freed.
    TModule(const char* name, HINSTANCE instance);
    // Loads the library by name (LoadLibrary rules) when shouldLoad; freed by the destructor.
    // A library that cannot be loaded leaves the handle null.
    explicit TModule(const char* name, bool shouldLoad = true);
    virtual ~TModule();
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    HINSTANCE GetHandle() const { return Handle; }
    HINSTANCE GetInstance() const { return Handle; }
    operator HINSTANCE() const { return Handle; }
    const char* GetName() const { return Name.c_str(); }

    int LoadString(UINT id, char* buffer, int size) const;
    std::string LoadString(UINT id) const; // empty when missing
    HMENU LoadMenu(const char* name) const;
    HACCEL LoadAccelerators(const char* name) const;
    HBITMAP LoadBitmap(const char* name) const;
    HICON LoadIcon(const char* name) const;
    HCURSOR LoadCursor(const char* name) const;
    HRSRC FindResource(const char* name, const char* type) const;

protected:
    void SetHandle(HINSTANCE instance) { Handle = instance; }

private:
    std::string Name;
    HINSTANCE Handle = nullptr;
    bool Owned = false;
};

// The program's own module (its resources), made on first use.
TModule& GetProgramModule();
