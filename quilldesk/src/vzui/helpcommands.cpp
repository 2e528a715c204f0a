/*
 * Opens the designer's help topics, its tutorial and the online documentation through WinHelp and
 * ShellExecute. Each command reports a failed start to the user in a message box and also returns
 * false. The documentation address is built from a window caption, whose first word must pass the
 * host name check before it is used.
 */
#include "vzui/helpcommands.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "vzcommon/msgbox.h"
#include "vzui/uidialog.h"

namespace {

constexpr unsigned long kOverviewContext = 10020;
constexpr const char* kDocumentationPath = "/tqmgr/tqaa/en-us/default.asp";

std::string HelpFolder() { return DesignerHelpFolder(); }

bool CallHelp(HWND owner, const std::string& file, UINT command, ULONG_PTR data)
{
    if (WinHelp(owner, file.c_str(), command, data))
        return true;
    MessageBoxPrintf("Could not load WinHelp program.", "Quillmaker", MB_OK | MB_ICONWARNING);
    return false;
}

bool IsIPv4(const std::string& host)
{
    int parts = 0;
    std::size_t i = 0;
    while (i <= host.size()) {
        std::size_t dot = host.find('.', i);
        std::string part = host.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
        // At most three digits get through, so atoi below can't overflow.
        if (part.empty() || part.size() > 3)
            return false;
        for (char c : part)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
        if (std::atoi(part.c_str()) > 255)
            return false;
        ++parts;
        if (dot == std::string::npos)
            break;
        i = dot + 1;
    }
    return parts == 4;
}

} // namespace

// Takes an IPv4 address or dot-separated labels of letters, digits and inner hyphens, within the
// DNS limits of 63 characters a label and 253 in all. An empty label fails, so a leading, doubled
// or trailing dot does too.
bool IsValidHostName(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    if (IsIPv4(host))
        return true;
    std::size_t i = 0;
    while (true) {
        std::size_t dot = host.find('.', i);
        std::string label = host.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                return false;
        if (dot == std::string::npos)
            return true;
        i = dot + 1;
    }
}

std::string DocumentationAddress(const char* captionText)
{
    std::string caption = captionText ? captionText : "";
    // "srv1 - Orders" gives "srv1"; a caption without a blank is taken whole. A null or empty
    // caption ends up as localhost.
    std::string host = caption.substr(0, caption.find(' '));
    // Whatever else the caption holds never reaches the address: it names a host or nothing.
    if (!IsValidHostName(host))
        host = "localhost";
    return "http://" + host + kDocumentationPath;
}

bool ShowHelpTopics(HWND owner) { return CallHelp(owner, HelpFolder() + "quilldesk.hlp", HELP_FINDER, 0); }

bool ShowHelpOverview(HWND owner)
{
    // In WinHelp syntax the part after ">" names the help window that shows the topic.
    return CallHelp(owner, HelpFolder() + "quilldesk.hlp>proc4", HELP_CONTEXT, kOverviewContext);
}

bool ShowUsingHelp(HWND owner) { return CallHelp(owner, HelpFolder() + "quilldesk.hlp>proc4", HELP_HELPONHELP, 0); }

bool StartTutorial(HWND owner)
{
    // Only the tutorial of the configured help folder is started, never one found elsewhere.
    std::string folder = HelpFolder();
    std::string program = folder + "qwtutor";
    std::error_code ec;
    // The empty-folder test comes first, since a bare "qwtutor" would be looked up in the current
    // directory. The error_code overload reports a failed lookup as false instead of throwing.
    bool started = !folder.empty() && std::filesystem::is_regular_file(program, ec) &&
                   reinterpret_cast<std::intptr_t>(ShellExecute(owner, "open", program.c_str(), "\"\" \"\"",
                                                                folder.c_str(), SW_SHOW)) > 32;
    if (!started)
        WindowMessageBoxPrintf(owner, "Could not start the Quillmaker tutorial.", "Quillmaker", MB_OK | MB_ICONWARNING);
    return started;
}

bool OpenOnlineDocumentation(HWND owner, const char* captionText)
{
    std::string address = DocumentationAddress(captionText);
    // ShellExecute returns a status dressed up as a handle: values above 32 mean success.
    bool opened =
        reinterpret_cast<std::intptr_t>(ShellExecute(owner, "open", address.c_str(), nullptr, nullptr, SW_SHOW)) > 32;
    if (!opened)
        WindowMessageBoxPrintf(owner, "Could not open the online documentation in the web browser.", "Quillmaker",
                               MB_OK | MB_ICONWARNING);
    return opened;
}
