// Modules: a name and a handle, with resource loaders.
#include "owl/module.h"

#include "windows.h"

// Only records a handle the caller already has. Owned is set to true only in the loading
// constructor, so the destructor does not free a handle passed in here.
TModule::TModule(const char* name, HINSTANCE instance) : Name(name ? name : ""), Handle(instance) {}

TModule::TModule(const char* name, bool shouldLoad) : Name(name ? name : "") {
    if (shouldLoad && !Name.empty()) {
        Handle = ::LoadLibrary(Name.c_str());
        Owned = Handle != nullptr;
    }
}

TModule::~TModule() {
    if (Owned && Handle) ::FreeLibrary(Handle);
}

int TModule::LoadString(UINT id, char* buffer, int size) const {
    // The buffer is emptied first, so a caller that ignores the result still reads an empty string
    // when there is no handle.
    if (buffer && size > 0) buffer[0] = 0;
    return Handle ? ::LoadString(Handle, id, buffer, size) : 0;
}

std::string TModule::LoadString(UINT id) const {
    char text[4096];
    // Text beyond 4095 characters is cut, as the terminator takes the last place.
    return LoadString(id, text, sizeof text) > 0 ? std::string(text) : std::string();
}

HMENU TModule::LoadMenu(const char* name) const { return Handle ? ::LoadMenu(Handle, name) : nullptr; }
HACCEL TModule::LoadAccelerators(const char* name) const { return Handle ? ::LoadAccelerators(Handle, name) : nullptr; }
HBITMAP TModule::LoadBitmap(const char* name) const { return Handle ? ::LoadBitmap(Handle, name) : nullptr; }
HICON TModule::LoadIcon(const char* name) const { return Handle ? ::LoadIcon(Handle, name) : nullptr; }
HCURSOR TModule::LoadCursor(const char* name) const { return Handle ? ::LoadCursor(Handle, name) : nullptr; }
HRSRC TModule::FindResource(const char* name, const char* type) const {
    return Handle ? ::FindResource(Handle, name, type) : nullptr;
}

TModule& GetProgramModule() {
    // GetModuleHandle adds no reference to the program's own module, so there is none to give
    // back.
    static TModule program("", ::GetModuleHandle(nullptr));
    return program;
}
