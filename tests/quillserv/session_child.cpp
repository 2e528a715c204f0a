// A designer's library in a process of its own, driven line by line on its standard input:
// "open <id> <name>", "new <id> <name>", "save <id>" (incomplete), "export <id>", "unexport <id>"
// (both as complete), "saveas <id> <name> <new id>"
// (incomplete, as a new application of that name and id), "close <id>", "yes" and "no"
// (the answer to the next question), "killat <k>" (the process ends, as a killed designer, before
// the k-th change that the next command sends to the directory), "quit". Each command answers one line
// with its result code.
// The session comes from the environment: QUILLSERV_CHILD_CONTEXT, _MAILBOX and _LOCATION, and
// the registry file named by QUILL_CONFIG; the server is the parent's (QUILL_SERVER_CONFIG).
#include "ldapinterface.h"
#include "vzapp.h"
#include "wxvinterface.h"

#include <com/bstr.h>
#include <quillserv.h>
#include <server/testing.h>
#include <win/testing.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace quillserv;

int main() {
    auto env = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : ""); };
    std::u16string context = quill::com::Widen(env("QUILLSERV_CHILD_CONTEXT"));
    std::u16string mailbox = quill::com::Widen(env("QUILLSERV_CHILD_MAILBOX"));
    std::u16string location = quill::com::Widen(env("QUILLSERV_CHILD_LOCATION"));
    if (FAILED(CLDAP::Instance()->Init(context.c_str(), u"127.0.0.1", mailbox.c_str(), location.c_str(), u"5.1",
                                       u"127.0.0.1")))
        return 2;
    CWXV::Instance()->Init(CLDAP::Instance()->GetContextId().c_str(), u"127.0.0.1", u"child-uuid");
    Session().userId = env("QUILLSERV_CHILD_MAILBOX");
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command, name;
        int id = 0;
        in >> command >> id >> name;
        int rc = -1;
        VZFileRequest request{};
        request.customerId = 1;
        request.appId = id;
        std::snprintf(request.name, sizeof request.name, "%s", name.c_str());
        request.volumeId = 1;
        VZFileInfo info{};
        if (command == "open") {
            rc = VZFileOpen(&request, &info);
        } else if (command == "new") {
            rc = VZFileNew(&request, &info);
        } else if (command == "save") {
            rc = VZFileSave(1, id, 0, 11, &info);
        } else if (command == "export" || command == "unexport") {
            rc = VZFileSave(1, id, 1, command == "export" ? 12 : 13, &info);
        } else if (command == "saveas") {
            int newId = 0;
            in >> newId;
            rc = VZFileSaveAs(1, id, 0, 1, newId, name.c_str(), 1, 0, &info);
        } else if (command == "close") {
            rc = VZFileClose(1, id);
        } else if (command == "killat") {
            quill::server::hooks::SetBeforeEveryChange([killAt = id, changes = 0]() mutable {
                if (++changes == killAt) _exit(0);
            });
            rc = 0;
        } else if (command == "pauseat") {
            // Before its id-th change the next command answers -200 and waits for a line ("go").
            quill::server::hooks::SetBeforeEveryChange([pauseAt = id, changes = 0]() mutable {
                if (++changes != pauseAt) return;
                std::cout << -200 << std::endl;
                std::string go;
                std::getline(std::cin, go);
            });
            rc = 0;
        } else if (command == "yes" || command == "no") {
            win::test::AnswerNextMessageBox(command == "yes" ? IDYES : IDNO);
            rc = 0;
        } else {
            break;
        }
        if (command != "killat" && command != "pauseat") quill::server::hooks::SetBeforeEveryChange({});
        std::cout << rc << std::endl;
    }
    return 0;
}
