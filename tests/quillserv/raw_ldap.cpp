/*
 * Puts wrappers in front of libldap's calls, each of which finds the real function and passes the
 * call on. While a recording is on, they also append what was asked to one shared, mutex-guarded
 * list, and later calls that read the answers fill in result codes and entry counts by connection
 * and message ID. Connections are remembered outside a recording too, so a replay can rebuild
 * those opened earlier. The replay then walks the list in order through libldap's waiting calls.
 * Its own opens and closes go through the same wrappers, so stop the recording before replaying or
 * they are recorded as new operations.
 */
#include "raw_ldap.h"

#include <dlfcn.h>

#include <mutex>
#include <sstream>

namespace quillserv::test {

namespace {

// RTLD_NEXT asks for the next definition of the name after this one in the search order, which is
// the library's own. A plain call by name would come back to the wrapper and recurse.
template <class F> F Real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// What is known of each connection of the process, also outside a recording, so a recording
// that starts on a connection opened before can open and bind one like it.
struct Known {
    std::string uri;
    std::vector<RawOption> options;
    std::string bindDn, bindCredentials;
    std::vector<RawControl> bindControls;
    int connection = -1;  // its number in the recording; -1 none yet
};

struct Recorder {
    // Guards the fields below. The wrappers run the real library function without holding it, so a
    // wait on the network does not stop other threads from recording.
    std::mutex mutex;
    bool on = false;
    int connections = 0;
    std::map<LDAP*, Known> known;
    std::vector<RawOperation> operations;
    // Message IDs are counted per connection, so the handle is part of the key. The value is an
    // index because growth of the vector would invalidate a pointer.
    std::map<std::pair<LDAP*, int>, std::size_t> byMessage;  // (connection, msgid) to operation

    // The connection's number in this recording; a connection opened before it is opened
    // (and bound) again by the replay before its timing starts.
    int Number(LDAP* ld) {
        Known& k = known[ld];
        if (k.connection < 0) {
            k.connection = connections++;
            RawOperation open;
            open.kind = RawOperation::Connect;
            open.connection = k.connection;
            open.uri = k.uri;
            open.options = k.options;
            open.before = true;
            operations.push_back(open);
            if (!k.bindDn.empty() || !k.bindCredentials.empty()) {
                RawOperation bind;
                bind.kind = RawOperation::Bind;
                bind.connection = k.connection;
                bind.dn = k.bindDn;
                bind.credentials = k.bindCredentials;
                bind.controls = k.bindControls;
                bind.before = true;
                operations.push_back(bind);
            }
        }
        return k.connection;
    }
    // Records only requests the library accepted, since a refused one has no message ID and no
    // answer will come for it. The caller holds the mutex.
    void Sent(LDAP* ld, RawOperation op, int rc, int* msgidp) {
        if (!on || rc != LDAP_SUCCESS || !msgidp) return;
        // Must come before operations.size() is read, because Number may append. For the first
        // search on a bound connection opened earlier, Connect takes index 0, Bind 1, and the
        // search is filed under 2.
        op.connection = Number(ld);
        op.msgid = *msgidp;
        // Assignment replaces an older entry: a new connection may get the address of a closed one
        // and use the same message IDs again.
        byMessage[{ld, *msgidp}] = operations.size();
        operations.push_back(std::move(op));
    }
};

// Never destroyed: the library's connections close in its static destructors, after ours.
Recorder& R() {
    static Recorder* r = new Recorder;
    return *r;
}

// Copies a null-terminated control list, where a null list gives an empty result. Values are
// copied by length because they are binary and may hold zero bytes.
std::vector<RawControl> Controls(LDAPControl** controls) {
    std::vector<RawControl> out;
    for (LDAPControl** c = controls; c && *c; ++c)
        out.push_back({(*c)->ldctl_oid ? (*c)->ldctl_oid : "",
                       std::string((*c)->ldctl_value.bv_val ? (*c)->ldctl_value.bv_val : "", (*c)->ldctl_value.bv_len),
                       (*c)->ldctl_iscritical != 0});
    return out;
}

// Brings both libldap forms of a change, C strings and counted values, into one. The form flag is
// taken off the operation, so 0x82 (replace with counted values) is kept as 2; ModArray puts it
// back for the replay.
std::vector<RawMod> Mods(LDAPMod** mods) {
    std::vector<RawMod> out;
    for (LDAPMod** m = mods; m && *m; ++m) {
        RawMod mod;
        mod.op = (*m)->mod_op & ~LDAP_MOD_BVALUES;
        mod.type = (*m)->mod_type;
        if ((*m)->mod_op & LDAP_MOD_BVALUES) {
            // A null value list, as used to delete a whole attribute, leaves the values empty.
            for (berval** v = (*m)->mod_bvalues; v && *v; ++v) mod.values.emplace_back((*v)->bv_val, (*v)->bv_len);
        } else {
            for (char** v = (*m)->mod_values; v && *v; ++v) mod.values.emplace_back(*v);
        }
        out.push_back(std::move(mod));
    }
    return out;
}

// An add, modify or delete sent.
void TakeChange(LDAP* ld, RawOperation::Kind kind, const char* dn, LDAPMod** mods, LDAPControl** controls, int rc,
                int* msgidp) {
    Recorder& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Checked here as well as in Sent, so that outside a recording no changes or controls are
    // copied.
    if (!r.on) return;
    RawOperation op;
    op.kind = kind;
    op.dn = dn ? dn : "";
    op.mods = Mods(mods);
    op.controls = Controls(controls);
    r.Sent(ld, std::move(op), rc, msgidp);
}

// libldap's own structures for a replayed operation, kept alive while it runs.
class ControlArray {
public:
    // Works on its own copy, because libldap's structures want writable pointers. These point into
    // controls_, which must not change afterwards.
    explicit ControlArray(const std::vector<RawControl>& controls) : controls_(controls) {
        for (RawControl& c : controls_) {
            LDAPControl item{};
            item.ldctl_oid = c.oid.data();
            item.ldctl_value = {ber_len_t(c.value.size()), c.value.data()};
            item.ldctl_iscritical = c.critical ? 1 : 0;
            items_.push_back(item);
        }
        // Addresses are taken only once items_ is complete, since growth while filling it would
        // move the items and leave the pointers dangling.
        for (LDAPControl& item : items_) list_.push_back(&item);
        list_.push_back(nullptr);
    }
    // A size of 1 means only the closing null is there, so no controls are passed as a null list.
    LDAPControl** get() { return list_.size() > 1 ? list_.data() : nullptr; }

private:
    std::vector<RawControl> controls_;
    std::vector<LDAPControl> items_;
    std::vector<LDAPControl*> list_;
};

// Builds the nested arrays libldap expects from the inside out: values, then a null-terminated
// pointer list per change, then the changes and their list. Each level points into the one before
// it, so the members must live as long as the call and stay unchanged.
class ModArray {
public:
    explicit ModArray(const std::vector<RawMod>& mods) : mods_(mods) {
        for (RawMod& m : mods_) {
            std::vector<berval> values;
            for (std::string& v : m.values) values.push_back({ber_len_t(v.size()), v.data()});
            bervals_.push_back(std::move(values));
        }
        for (std::size_t i = 0; i < mods_.size(); ++i) {
            std::vector<berval*> pointers;
            for (berval& v : bervals_[i]) pointers.push_back(&v);
            pointers.push_back(nullptr);
            pointers_.push_back(std::move(pointers));
        }
        for (std::size_t i = 0; i < mods_.size(); ++i) {
            LDAPMod item{};
            // Counted values are used for each change whatever form was recorded, so values with
            // zero bytes keep their full length.
            item.mod_op = mods_[i].op | LDAP_MOD_BVALUES;
            item.mod_type = mods_[i].type.data();
            item.mod_bvalues = pointers_[i].data();
            items_.push_back(item);
        }
        for (LDAPMod& item : items_) list_.push_back(&item);
        list_.push_back(nullptr);
    }
    LDAPMod** get() { return list_.data(); }

private:
    std::vector<RawMod> mods_;
    std::vector<std::vector<berval>> bervals_;
    std::vector<std::vector<berval*>> pointers_;
    std::vector<LDAPMod> items_;
    std::vector<LDAPMod*> list_;
};

// The options go between initialize and connect because protocol version and TLS settings must be
// in place when the connection is made. They are applied in recorded order, as a new TLS context
// is built from the settings made before it.
int Open(const RawOperation& op, LDAP** ld) {
    int rc = ldap_initialize(ld, op.uri.c_str());
    if (rc != LDAP_SUCCESS) return rc;
    for (const RawOption& o : op.options)
        ldap_set_option(*ld, o.option, o.text ? static_cast<const void*>(o.value.c_str()) : &o.number);
    // Connects now; otherwise libldap would put it off until the first operation and its cost
    // would be counted there.
    return ldap_connect(*ld);
}

int Bind(LDAP* ld, const RawOperation& op) {
    // A writable copy, as berval does not take a const pointer. The call waits for the answer, so
    // the copy outlives its use.
    std::string credentials = op.credentials;
    berval cred{ber_len_t(credentials.size()), credentials.data()};
    ControlArray controls(op.controls);
    return ldap_sasl_bind_s(ld, op.dn.c_str(), LDAP_SASL_SIMPLE, &cred, controls.get(), nullptr, nullptr);
}

}  // namespace

void StartRecording() {
    Recorder& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.operations.clear();
    r.byMessage.clear();
    r.connections = 0;
    // Known connections stay, but lose their numbers, so the first use of each in the new
    // recording writes its Connect and Bind again.
    for (auto& [ld, k] : r.known) k.connection = -1;
    r.on = true;
}

std::vector<RawOperation> StopRecording() {
    Recorder& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The message index is left as it is, and its positions no longer fit the list moved out
    // below. The wrappers look at this flag before they use it.
    r.on = false;
    return std::move(r.operations);
}

RawReplay::RawReplay(const std::vector<RawOperation>& operations) : operations_(operations) {
    // Connections the recording found open are opened and bound before the timing.
    for (const RawOperation& op : operations_) {
        // One pass is enough, because Number writes the Connect of such a connection directly
        // before its Bind.
        if (!op.before) continue;
        if (op.kind == RawOperation::Connect) {
            LDAP* ld = nullptr;
            Open(op, &ld);
            connections_[op.connection] = ld;
        } else if (op.kind == RawOperation::Bind && connections_.count(op.connection)) {
            Bind(connections_[op.connection], op);
        }
    }
}

// Closes what the recording left open. A connection closed by a replayed Close is null here and is
// passed over.
RawReplay::~RawReplay() {
    for (auto& [n, ld] : connections_)
        if (ld) ldap_unbind_ext_s(ld, nullptr, nullptr);
}

// Gives one code per operation, in the same positions as the recorded list, so the two can be
// compared item by item.
std::vector<int> RawReplay::Run() {
    std::vector<int> codes;
    for (const RawOperation& op : operations_) {
        if (op.before) {
            codes.push_back(op.code);  // done before the timing
            continue;
        }
        // A reference into the map, so that Connect stores the new handle and Close clears it for
        // the operations that follow.
        LDAP*& ld = connections_[op.connection];
        int rc = LDAP_SUCCESS;
        ControlArray controls(op.controls);
        switch (op.kind) {
        case RawOperation::Connect: rc = Open(op, &ld); break;
        case RawOperation::Bind: rc = Bind(ld, op); break;
        case RawOperation::Search: {
            std::vector<char*> attributes;
            // Copied because the attribute array takes writable strings. The names must outlive
            // the search, as the array only points at them.
            std::vector<std::string> names = op.attributes;
            for (std::string& a : names) attributes.push_back(a.data());
            attributes.push_back(nullptr);
            LDAPMessage* result = nullptr;
            // Limits the wait to 15 seconds, so a server that does not answer ends the search with
            // an error instead of hanging the run.
            timeval timeout{15, 0};
            rc = ldap_search_ext_s(ld, op.dn.c_str(), op.scope, op.filter.c_str(),
                                   op.allAttributes ? nullptr : attributes.data(), 0, controls.get(), nullptr, &timeout,
                                   op.sizeLimit, &result);
            // Freed whatever the return code, since a failed search can also hand back a message.
            if (result) ldap_msgfree(result);
            break;
        }
        case RawOperation::Add: {
            ModArray mods(op.mods);
            rc = ldap_add_ext_s(ld, op.dn.c_str(), mods.get(), controls.get(), nullptr);
            break;
        }
        case RawOperation::Modify: {
            ModArray mods(op.mods);
            rc = ldap_modify_ext_s(ld, op.dn.c_str(), mods.get(), controls.get(), nullptr);
            break;
        }
        case RawOperation::Delete: rc = ldap_delete_ext_s(ld, op.dn.c_str(), controls.get(), nullptr); break;
        case RawOperation::Close:
            if (ld) ldap_unbind_ext_s(ld, nullptr, nullptr);
            // The unbind has freed the handle; null keeps the destructor from closing it a second
            // time.
            ld = nullptr;
            rc = -1;
            break;
        }
        // Where no answer was read in the recording, -1 is given even if the replay got one. A
        // recorded -1 with a replayed 0 gives -1, while a recorded 32 gives whatever the replay
        // returned.
        codes.push_back(op.kind == RawOperation::Connect || op.code < 0 ? op.code : rc);
    }
    return codes;
}

std::string Describe(const RawOperation& op) {
    // Indexed by RawOperation::Kind, so the names must stay in the order of that enum.
    static const char* const kinds[] = {"connect", "bind", "search", "add", "modify", "delete", "close"};
    std::ostringstream out;
    out << "#" << op.connection << " " << kinds[op.kind];
    if (op.kind == RawOperation::Connect) out << " " << op.uri;
    if (!op.dn.empty()) out << " " << op.dn;
    if (op.kind == RawOperation::Search) {
        out << " scope " << op.scope << " " << op.filter << " [";
        for (const auto& a : op.attributes) out << a << " ";
        out << "] entries " << op.entries;
    }
    // Shows the number of values, not the values themselves, as in "#0 modify cn=a 2:mail(1) ->
    // 0". Bind credentials and control values are not printed either.
    for (const RawMod& m : op.mods) out << " " << m.op << ":" << m.type << "(" << m.values.size() << ")";
    for (const RawControl& c : op.controls) out << " control " << c.oid;
    if (op.before) out << " (before)";
    out << " -> " << op.code;
    return out.str();
}

}  // namespace quillserv::test

// libldap's entry points as the server objects call them: taken down, then passed on.
using quillserv::test::R;
using quillserv::test::RawOperation;
using quillserv::test::RawOption;

extern "C" {

int ldap_initialize(LDAP** ldp, const char* url) {
    static auto real = quillserv::test::Real<int (*)(LDAP**, const char*)>("ldap_initialize");
    int rc = real(ldp, url);
    if (rc == LDAP_SUCCESS && ldp && *ldp) {
        auto& r = R();
        std::lock_guard<std::mutex> lock(r.mutex);
        // Starts from an empty entry, so a handle at an address used before takes over no old
        // options or bind.
        r.known[*ldp] = quillserv::test::Known{};
        r.known[*ldp].uri = url ? url : "";
        if (r.on) {
            // Opened during the recording, so it is numbered at once and not marked as before; the
            // replay opens it within the run.
            r.known[*ldp].connection = r.connections++;
            RawOperation op;
            op.kind = RawOperation::Connect;
            op.connection = r.known[*ldp].connection;
            op.uri = r.known[*ldp].uri;
            r.operations.push_back(op);
        }
    }
    return rc;
}

int ldap_set_option(LDAP* ld, int option, const void* value) {
    static auto real = quillserv::test::Real<int (*)(LDAP*, int, const void*)>("ldap_set_option");
    if (ld && value) {
        auto& r = R();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.known.find(ld);
        if (it != r.known.end()) {
            auto& k = it->second;
            // The connection's settings; a Connect op taken down in this recording takes them too.
            RawOperation* open = nullptr;
            // The Connect may already be in the list when an option is set, since options follow
            // ldap_initialize. Its copy is looked up by connection number so it gets the option
            // too.
            if (r.on && k.connection >= 0)
                for (auto& op : r.operations)
                    if (op.kind == RawOperation::Connect && op.connection == k.connection) open = &op;
            RawOption o;
            o.option = option;
            switch (option) {
            case LDAP_OPT_PROTOCOL_VERSION:
            case LDAP_OPT_X_TLS_REQUIRE_CERT:
            case LDAP_OPT_X_TLS_NEWCTX: o.number = *static_cast<const int*>(value); break;
            case LDAP_OPT_X_TLS_CACERTFILE:
                o.text = true;
                o.value = static_cast<const char*>(value);
                break;
            // Other options have value types not known here, so they are not kept; the call itself
            // is still passed on.
            default: o.option = -1;
            }
            if (o.option >= 0) {
                k.options.push_back(o);
                if (open) open->options.push_back(o);
            }
        }
    }
    return real(ld, option, value);
}

int ldap_sasl_bind(LDAP* ld, const char* dn, const char* mechanism, struct berval* cred, LDAPControl** sctrls,
                   LDAPControl** cctrls, int* msgidp) {
    static auto real = quillserv::test::Real<decltype(&ldap_sasl_bind)>("ldap_sasl_bind");
    int rc = real(ld, dn, mechanism, cred, sctrls, cctrls, msgidp);
    auto& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Done outside a recording as well, so that a later one can bind this connection again with
    // the same name, credentials and controls.
    auto it = r.known.find(ld);
    if (it != r.known.end()) {
        it->second.bindDn = dn ? dn : "";
        it->second.bindCredentials = cred && cred->bv_val ? std::string(cred->bv_val, cred->bv_len) : "";
        it->second.bindControls = quillserv::test::Controls(sctrls);
    }
    RawOperation op;
    op.kind = RawOperation::Bind;
    op.dn = dn ? dn : "";
    op.credentials = cred && cred->bv_val ? std::string(cred->bv_val, cred->bv_len) : "";
    op.controls = quillserv::test::Controls(sctrls);
    r.Sent(ld, std::move(op), rc, msgidp);
    return rc;
}

int ldap_search_ext(LDAP* ld, const char* base, int scope, const char* filter, char** attrs, int attrsonly,
                    LDAPControl** sctrls, LDAPControl** cctrls, struct timeval* timeout, int sizelimit, int* msgidp) {
    static auto real = quillserv::test::Real<decltype(&ldap_search_ext)>("ldap_search_ext");
    int rc = real(ld, base, scope, filter, attrs, attrsonly, sctrls, cctrls, timeout, sizelimit, msgidp);
    auto& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.on) {
        RawOperation op;
        op.kind = RawOperation::Search;
        op.dn = base ? base : "";
        op.scope = scope;
        op.filter = filter ? filter : "";
        // A null attribute list is kept apart from an empty one, so the replay can pass null
        // again.
        op.allAttributes = !attrs;
        for (char** a = attrs; a && *a; ++a) op.attributes.emplace_back(*a);
        op.sizeLimit = sizelimit;
        op.controls = quillserv::test::Controls(sctrls);
        r.Sent(ld, std::move(op), rc, msgidp);
    }
    return rc;
}

int ldap_add_ext(LDAP* ld, const char* dn, LDAPMod** attrs, LDAPControl** sctrls, LDAPControl** cctrls, int* msgidp) {
    static auto real = quillserv::test::Real<decltype(&ldap_add_ext)>("ldap_add_ext");
    int rc = real(ld, dn, attrs, sctrls, cctrls, msgidp);
    quillserv::test::TakeChange(ld, RawOperation::Add, dn, attrs, sctrls, rc, msgidp);
    return rc;
}

int ldap_modify_ext(LDAP* ld, const char* dn, LDAPMod** mods, LDAPControl** sctrls, LDAPControl** cctrls, int* msgidp) {
    static auto real = quillserv::test::Real<decltype(&ldap_modify_ext)>("ldap_modify_ext");
    int rc = real(ld, dn, mods, sctrls, cctrls, msgidp);
    quillserv::test::TakeChange(ld, RawOperation::Modify, dn, mods, sctrls, rc, msgidp);
    return rc;
}

int ldap_delete_ext(LDAP* ld, const char* dn, LDAPControl** sctrls, LDAPControl** cctrls, int* msgidp) {
    static auto real = quillserv::test::Real<decltype(&ldap_delete_ext)>("ldap_delete_ext");
    int rc = real(ld, dn, sctrls, cctrls, msgidp);
    quillserv::test::TakeChange(ld, RawOperation::Delete, dn, nullptr, sctrls, rc, msgidp);
    return rc;
}

char* ldap_get_dn(LDAP* ld, LDAPMessage* entry) {
    static auto real = quillserv::test::Real<decltype(&ldap_get_dn)>("ldap_get_dn");
    auto& r = R();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (r.on) {
            auto it = r.byMessage.find({ld, ldap_msgid(entry)});
            // Entries are counted when their DN is asked for, under the search that carries the
            // same message ID.
            if (it != r.byMessage.end()) ++r.operations[it->second].entries;
        }
    }
    return real(ld, entry);
}

int ldap_parse_result(LDAP* ld, LDAPMessage* res, int* errcodep, char** matcheddnp, char** diagmsgp,
                      char*** referralsp, LDAPControl*** serverctrls, int freeit) {
    static auto real = quillserv::test::Real<decltype(&ldap_parse_result)>("ldap_parse_result");
    // Read before the real call, which may free the message when freeit is set.
    const int msgid = res ? ldap_msgid(res) : -1;
    int rc = real(ld, res, errcodep, matcheddnp, diagmsgp, referralsp, serverctrls, freeit);
    auto& r = R();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.on && errcodep) {
        auto it = r.byMessage.find({ld, msgid});
        // Keeps the server's code if the answer could be parsed, otherwise the library's own
        // error. An answer of 32 that parses well is stored as 32.
        if (it != r.byMessage.end()) r.operations[it->second].code = rc == LDAP_SUCCESS ? *errcodep : rc;
    }
    return rc;
}

int ldap_unbind_ext_s(LDAP* ld, LDAPControl** sctrls, LDAPControl** cctrls) {
    static auto real = quillserv::test::Real<decltype(&ldap_unbind_ext_s)>("ldap_unbind_ext_s");
    {
        auto& r = R();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.known.find(ld);
        if (it != r.known.end()) {
            // A connection without a number was not used in this recording, so its closing is left
            // out too.
            if (r.on && it->second.connection >= 0) {
                RawOperation op;
                op.kind = RawOperation::Close;
                op.connection = it->second.connection;
                r.operations.push_back(op);
            }
            // Forgotten before the real call frees the handle. Afterwards another thread could
            // open a connection at the same address, and its new entry would be the one erased.
            r.known.erase(it);
        }
    }
    return real(ld, sctrls, cctrls);
}

}  // extern "C"
