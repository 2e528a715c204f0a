// The Help menu's work: the help file's contents, overview and how-to, the tutorial program
// and the server's online documentation.
#pragma once

#include <string>

#include <windows.h>

// The documentation page of the server named by the controller's caption text (its first
// word); the local host when offline or when that word is no host name or address.
std::string DocumentationAddress(const char* captionText);
// A host name (letters, digits, hyphens in dot-separated labels) or an IPv4 address.
bool IsValidHostName(const std::string& host);

// Each answers whether it started; a failure has been told to the user.
bool ShowHelpTopics(HWND owner);
bool ShowHelpOverview(HWND owner);
bool ShowUsingHelp(HWND owner);
bool StartTutorial(HWND owner);
bool OpenOnlineDocumentation(HWND owner, const char* captionText);
