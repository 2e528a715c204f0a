// Open, complete save and close of an application of 2,000 blocks through the exports, beside
// the same work without the library: the directory operations the server objects made for it,
// taken down as they reached libldap and made again with plain libldap (same connections,
// binds, searches, adds, modifies and deletes, same controls), and the same file copies with
// the store's durable steps (temporary file, fsync, rename). Before each side the directory
// and the store are put back as they were before the first, so both sides meet the same
// server and every operation gets the answer it got from the exports. The sides take turns
// going first. Prints the median and minimum of the ratios, exports over raw.
#include "../side_by_side.h"
#include "menu_tree_program.h"
#include "raw_ldap.h"
#include "server_bench.h"
#include "wrapped_objects.h"

#include <benchmark/benchmark.h>
#include <memory_stream.h>
#include <quillcore.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>

using namespace quillserv;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Begin, End, 1,498 menus of three keys and 500 announcements.
std::string GeneratedProgram() {
    qpfHandleType* program = MakeMenuTreeProgram(1498, 500, false).program;
    MemoryLineStream out;
    qpfWriteProgram(nullptr, &out, 0);
    qpfRemoveProgram(program);
    std::string text;
    for (const auto& line : out.lines) text += line + "\n";
    return text;
}

// A file copied as the store copies it: into a temporary file beside the target, synced, and
// renamed over it.
bool CopyDurably(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const std::string temp = to + ".raw-tmp";
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    bool ok = out >= 0;
    char buf[65536];
    for (ssize_t n; ok && (n = ::read(in, buf, sizeof buf)) > 0;) ok = ::write(out, buf, std::size_t(n)) == n;
    ok = ok && ::fsync(out) == 0;
    if (out >= 0) ::close(out);
    ::close(in);
    return ok && std::rename(temp.c_str(), to.c_str()) == 0;
}

// Where a server path of the store lies.
std::string StorePath(const std::string& serverPath) {
    std::string p = serverPath.size() >= 2 && serverPath[1] == ':' ? serverPath.substr(2) : serverPath;
    std::replace(p.begin(), p.end(), '\\', '/');
    return quill::testing::TestServer::Shared().config().storeRoot + "/" + p;
}

struct World {
    test::BenchFolder folder;
    fs::path dir = folder.dir();
    int appId = 0;
    std::string program = GeneratedProgram();
    bool ready = false;

    World() {
        test::InstallWrappers();
        test::StartLibraryAsAdministrator();
        VZGetUnusedID(&appId);
        VZFileInfo info{};
        // File > New brings the server's template into the program folder: the generated
        // program replaces it there before the first save puts it on the server.
        if (test::CreateApp(appId, "Bench", &info) != 0) return;
        for (const char* ext : {".ed", ".run", ".rll"}) std::ofstream(dir / ("Bench" + std::string(ext))) << program;
        ready = VZFileSave(1, appId, 1, 11, &info) == 0 && VZFileClose(1, appId) == 0;
    }
    int OpenSaveClose() { return test::OpenSaveClose(appId, "Bench"); }
};

World& TheWorld() {
    static World world;
    return world;
}

std::string LdapiUri() {
    std::string uri = "ldapi://";
    for (char c : quill::testing::TestServer::Shared().config().ldapi) uri += c == '/' ? std::string("%2F") : std::string(1, c);
    return uri;
}

// The directory and the store as they are now, given back by Restore: entries made since are
// removed and the store's files written again (the checkpoint), and the entries of the
// application (its own, its versions' profiles, its service) made again as they are now.
class ServerState {
public:
    explicit ServerState(int appId) {
        const std::string id = std::to_string(appId);
        std::string out;
        quill::testing::RunCommand({"ldapsearch", "-Q", "-LLL", "-o", "ldif_wrap=no", "-Y", "EXTERNAL", "-H", LdapiUri(),
                                    "-b", quill::testing::TestServer::Shared().config().suffix,
                                    "(|(appid=" + id + ")(appprofid=" + id + "))", "*"},
                                   {}, out);
        // Each entry deleted and added again as ldapsearch wrote it ("name: text" or
        // "name:: base64").
        std::istringstream entries(out);
        std::string entry;
        for (std::string line; std::getline(entries, line);) {
            if (line.empty()) {
                Take(entry);
                entry.clear();
            } else {
                entry += line + "\n";
            }
        }
        Take(entry);
        checkpoint_ = std::make_unique<quill::testing::TestServer::Checkpoint>(quill::testing::TestServer::Shared());
    }
    void Restore() {
        checkpoint_.reset();
        std::string out;
        quill::testing::RunCommand({"ldapmodify", "-c", "-Q", "-Y", "EXTERNAL", "-H", LdapiUri()}, deletes_ + adds_, out);
        checkpoint_ = std::make_unique<quill::testing::TestServer::Checkpoint>(quill::testing::TestServer::Shared());
    }
    ~ServerState() { Restore(); }

private:
    void Take(const std::string& entry) {
        const auto end = entry.find('\n');
        if (entry.compare(0, 4, "dn: ") != 0 || end == std::string::npos) return;
        const std::string dn = entry.substr(0, end);
        deletes_ += dn + "\nchangetype: delete\n\n";
        adds_ += dn + "\nchangetype: add\n" + entry.substr(end + 1) + "\n";
    }
    std::string deletes_, adds_;
    std::unique_ptr<quill::testing::TestServer::Checkpoint> checkpoint_;
};

// The same file copies as the transfers made, each as the store makes it.
bool CopyFiles(const std::vector<test::Transfer>& transfers) {
    bool ok = true;
    for (const auto& t : transfers) {
        const std::string local = t.send ? t.localPath : t.localPath + ".raw";
        std::error_code ec;  // the store makes the folders of a new version as it sends
        if (t.send) fs::create_directories(fs::path(StorePath(t.serverPath)).parent_path(), ec);
        const bool copied = t.send ? CopyDurably(local, StorePath(t.serverPath)) : CopyDurably(StorePath(t.serverPath), local);
        if (!copied) std::fprintf(stderr, "raw copy failed: %s %s\n", t.serverPath.c_str(), local.c_str());
        if (!t.send) std::remove(local.c_str());
        ok = copied && ok;
    }
    return ok;
}

void BM_OpenSaveCloseBesideRawLdap(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ready) return state.SkipWithError("the application was not made");
    // What one open, save and close does, taken down once from the state every side starts from.
    ServerState start(w.appId);
    std::vector<test::Transfer> transfers;
    test::g_transfers = &transfers;
    test::StartRecording();
    test::g_faults.Arm(0);
    int rc = w.OpenSaveClose();
    const int serverCalls = test::g_faults.calls;
    std::vector<test::RawOperation> operations = test::StopRecording();
    test::g_transfers = nullptr;
    if (rc != 0) return state.SkipWithError("the open, save or close failed");
    if (std::getenv("QUILL_BENCH_DUMP")) {
        for (const auto& op : operations) std::fprintf(stderr, "%s\n", test::Describe(op).c_str());
        for (const auto& t : transfers)
            std::fprintf(stderr, "%s %s %s\n", t.send ? "send" : "receive", t.serverPath.c_str(), t.localPath.c_str());
    }
    std::vector<int> recorded;
    for (const auto& op : operations) recorded.push_back(op.code);
    std::uintmax_t programBytes = 0;
    for (const auto& t : transfers)
        if (t.send && t.serverPath.size() > 3 && t.serverPath.compare(t.serverPath.size() - 3, 3, ".ed") == 0)
            programBytes = fs::file_size(StorePath(t.serverPath));
    if (programBytes != w.program.size()) return state.SkipWithError("the save did not send the generated program");

    // Every side from here starts from the state the recording started from.
    start.Restore();
    std::vector<double> exports, raw, ratios;
    int otherAnswers = 0, otherPaths = 0;
    bool exportsFirst = true;
    for (auto _ : state) {
        double e = 0, r = 0;
        auto library = [&] {
            test::g_faults.Arm(0);
            const auto t0 = Clock::now();
            if (const int failed = w.OpenSaveClose(); failed != 0) {
                std::fprintf(stderr, "open, save or close: %d\n", failed);
                state.SkipWithError("the open, save or close failed");
            }
            e = Since(t0);
            otherPaths += test::g_faults.calls != serverCalls;
            start.Restore();
        };
        auto plain = [&] {
            test::RawReplay replay(operations);  // connections the library had open, opened and bound
            const auto t0 = Clock::now();
            const std::vector<int> codes = replay.Run();
            if (!CopyFiles(transfers)) state.SkipWithError("a raw file copy failed");
            r = Since(t0);
            if (codes != recorded) {
                ++otherAnswers;
                if (std::getenv("QUILL_BENCH_DUMP"))
                    for (std::size_t i = 0; i < codes.size(); ++i)
                        if (codes[i] != recorded[i])
                            std::fprintf(stderr, "answer %d, recorded %d: %s\n", codes[i], recorded[i],
                                         test::Describe(operations[i]).c_str());
            }
            start.Restore();
        };
        if (exportsFirst) {
            library();
            plain();
        } else {
            plain();
            library();
        }
        exportsFirst = !exportsFirst;
        exports.push_back(e), raw.push_back(r), ratios.push_back(e / r);
    }
    // The raw side did the same work only when every operation got the same answer.
    if (otherAnswers) state.SkipWithError("the raw operations got other answers than the library's");
    if (otherPaths) state.SkipWithError("an open, save or close made other server calls than the recorded one");
    const double median = Median(ratios), min = *std::min_element(ratios.begin(), ratios.end());
    int ldapOperations = 0;
    for (const auto& op : operations) ldapOperations += op.kind != test::RawOperation::Close && !op.before;
    state.counters["program_bytes"] = double(programBytes);
    state.counters["ldap_operations"] = ldapOperations;
    state.counters["file_copies"] = double(transfers.size());
    state.counters["exports_ms"] = Median(exports) * 1000;
    state.counters["raw_ms"] = Median(raw) * 1000;
    state.counters["ratio_median"] = median;
    state.counters["ratio_min"] = min;
    std::printf("open + complete save + close of %ju program bytes through the exports over the same %d libldap "
                "operations and %zu file copies: median %.2f, min %.2f (no goal of its own: the library's share "
                "of a save); exports %.1f ms, raw %.1f ms\n",
                programBytes, ldapOperations, transfers.size(), median, min, Median(exports) * 1000, Median(raw) * 1000);
}
BENCHMARK(BM_OpenSaveCloseBesideRawLdap)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
