// The large program the benchmarks work on: on the page "Main" of a new current program,
// Begin leads into a tree of menus of three keys each, whose last keys lead to announcements,
// and every announcement leads to End.
#pragma once

#include <quillcore.h>

#include <cstddef>
#include <cstdio>
#include <vector>

struct MenuTreeProgram {
    qpfHandleType* program = nullptr;
    std::vector<qpfHandleType*> menus, notes;
};

// Sets a short field of a block's data.
inline void SetBlockShort(qpfHandleType* block, int type, const char* symbol, short value) {
    auto offset = qpfSDOGetSymbolOffset(type, symbol);
    *static_cast<short*>(qpfSDOGetSymbolPtr(type, symbol, block, offset)) = value;
}

// With prompts every block is given its prompt, and so is finished.
inline MenuTreeProgram MakeMenuTreeProgram(int menuCount, int noteCount, bool prompts) {
    MenuTreeProgram t;
    t.program = qpfAddProgram(nullptr, 0);
    qpfCreatePage("Main", 1, 0);
    int retry = 0;
    auto* begin = qpfCreatePowerBlock(142, "Begin", retry, nullptr);
    auto* end = qpfCreatePowerBlock(396, "End", retry, nullptr);
    char name[32];
    for (int i = 0; i < menuCount; ++i) {
        std::snprintf(name, sizeof name, "Menu%04d", i);
        auto* m = qpfCreatePowerBlock(402, name, retry, nullptr);
        if (prompts) SetBlockShort(m, 402, "Prompt", 1);
        t.menus.push_back(m);
    }
    for (int i = 0; i < noteCount; ++i) {
        std::snprintf(name, sizeof name, "Note%04d", i);
        auto* a = qpfCreatePowerBlock(393, name, retry, nullptr);
        if (prompts) SetBlockShort(a, 393, "Prompt", 2);
        t.notes.push_back(a);
    }
    qpfCreateGoto(begin, t.menus[0], 0);
    for (std::size_t i = 0; i < t.menus.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            std::size_t next = i * 3 + std::size_t(k) + 1;
            qpfCreateGoto(t.menus[i], next < t.menus.size() ? t.menus[next] : t.notes[next % t.notes.size()], k);
        }
    for (auto* a : t.notes) qpfCreateGoto(a, end, 0);
    return t;
}
