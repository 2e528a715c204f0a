// Exceptions of the framework. Whatever a message handler throws is caught where the
// message entered the window, shown by the application (TApplication::UnhandledException),
// and the message loop goes on.
#pragma once

#include <stdexcept>
#include <string>

class TXOwl : public std::runtime_error {
public:
    explicit TXOwl(const std::string& message) : std::runtime_error(message) {}
};

// The application has no main window, or its window could not be made.
class TXInvalidMainWindow : public TXOwl {
public:
    TXInvalidMainWindow() : TXOwl("Invalid main window") {}
};

// A window or a control of a dialog template could not be made or found.
class TXWindow : public TXOwl {
public:
    explicit TXWindow(const std::string& message) : TXOwl(message) {}
};
