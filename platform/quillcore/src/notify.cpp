// Notifications are posted, so the frame handles them after the call that caused them has
// returned and the model is consistent again. The records they point at are interned and
// live until the engine ends, so a message still queued never reads freed memory.
#include "engine.h"
#include "notify.h"

#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <tuple>

namespace quillcore {

namespace {
NotifySink g_sink = &postToWindow;

template <class T, class Key>
const T* intern(std::map<Key, T>& pool, const Key& key, const T& value) {
    auto it = pool.find(key);
    if (it == pool.end()) it = pool.emplace(key, value).first;
    return &it->second;
}

void send(Program* p, int code, LPARAM data) {
    Engine& e = Engine::get();
    if (!p || !p->window || !e.notifyMessage) return;
    g_sink(p->window, e.notifyMessage, WPARAM(code), data);
}
}  // namespace

void setNotifySink(NotifySink sink) { g_sink = sink ? sink : &postToWindow; }

void notify(Program* p, int code, qpfHandleType* block) {
    static std::map<std::pair<void*, void*>, qpfNotifyBlock> blocks;
    static std::map<void*, qpfNotifyPaletteRecord> palettes;
    static std::map<void*, qpfNotifyProgramRecord> programs;
    switch (code) {
    case qpfNotifyBlockChanged:
    case qpfNotifyBlockDefinition:
        send(p, code, LPARAM(intern(blocks, {(void*)p, (void*)block}, qpfNotifyBlock{p, block})));
        break;
    case qpfNotifyPalette:
        send(p, code, LPARAM(intern(palettes, (void*)p, qpfNotifyPaletteRecord{p, 0})));
        break;
    case qpfNotifyImports:
        send(p, code, LPARAM(intern(programs, (void*)p, qpfNotifyProgramRecord{p})));
        break;
    case qpfNotifyRefresh:
    case qpfNotifyShowMain:
        send(p, code, LPARAM(static_cast<qpfHandleType*>(p)));
        break;
    default:
        send(p, code, 0);
    }
}

void notifyText(Program* p, const std::string& text) {
    static std::set<std::string> texts;
    send(p, qpfNotifyStatusText, LPARAM(texts.insert(text).first->c_str()));
}

void notifyPage(Program* p, const std::string& page) {
    static std::map<std::pair<void*, std::string>, qpfNotifyPageRecord> pages;
    qpfNotifyPageRecord r{};
    r.program = p;
    std::strncpy(r.page, page.c_str(), sizeof r.page - 1);
    send(p, qpfNotifyShowPage, LPARAM(intern(pages, {(void*)p, page}, r)));
}

}  // namespace quillcore
