// The directory operations a piece of the library makes, taken down as the server objects
// hand them to libldap (this program's own definitions of libldap's entry points stand in
// front of the library's, record the call and pass it on), and made again with plain libldap:
// the same connections, binds, searches, adds, modifies and deletes, with the same controls,
// waiting for each answer as the objects do. Only the raw side of a benchmark uses it.
#pragma once

#include <ldap.h>

#include <map>
#include <string>
#include <vector>

namespace quillserv::test {

struct RawControl {
    std::string oid;
    std::string value;
    bool critical = false;
};

struct RawOption {
    int option = 0;
    bool text = false;
    int number = 0;
    std::string value;
};

struct RawMod {
    int op = 0;
    std::string type;
    std::vector<std::string> values;
};

struct RawOperation {
    enum Kind { Connect, Bind, Search, Add, Modify, Delete, Close } kind = Search;
    int connection = 0;  // the connections in the order they were opened
    std::string uri;      // Connect: the address, and the options as the objects set them, in order
    std::vector<RawOption> options;
    std::string dn;       // the base of a search
    int scope = 0;
    std::string filter;
    std::vector<std::string> attributes;
    bool allAttributes = false;  // a search that names none
    int sizeLimit = 0;
    std::vector<RawMod> mods;
    std::string credentials;  // Bind
    std::vector<RawControl> controls;
    int msgid = -1;
    int code = -1;  // the answer's result code as the objects read it; -1 none read
    int entries = 0;  // entries a search returned
    bool before = false;  // Connect, Bind: of a connection opened before the recording started
};

// Starts taking down every operation of this process (clearing what was taken before).
void StartRecording();
// Stops; the operations since the start.
std::vector<RawOperation> StopRecording();

// The operations made again with plain libldap, each waited for before the next. Connections
// the recording found open are opened and bound when it is made, before any timing.
class RawReplay {
public:
    explicit RawReplay(const std::vector<RawOperation>& operations);
    ~RawReplay();
    RawReplay(const RawReplay&) = delete;
    RawReplay& operator=(const RawReplay&) = delete;
    // Runs them; the result code of each, in order, where the objects read one (else -1).
    std::vector<int> Run();

private:
    std::vector<RawOperation> operations_;
    std::map<int, LDAP*> connections_;
};

// One line per operation, for a reader.
std::string Describe(const RawOperation& op);

}  // namespace quillserv::test
