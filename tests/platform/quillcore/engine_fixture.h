// A fresh program with its main page for each test; the engine is process-wide, so every
// test registers its own program and removes it again.
#pragma once

#include <gtest/gtest.h>
#include <quillcore.h>

#include <string>

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        program = qpfAddProgram(nullptr, 0);
        ASSERT_NE(program, nullptr);
        main = qpfCreatePage("Main", 1, 0);
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override { qpfRemoveProgram(program); }

    qpfHandleType* block(int type, const char* name, const char* info = nullptr) {
        int retry = 0;
        return qpfCreatePowerBlock(type, name, retry, info);
    }
    // Engine output index of a named output of a block type.
    static int outputIndex(qpfHandleType* b, const char* name) {
        PowerBlockInfo info{};
        qpfGetPowerBlockInfo(b, &info);
        int n = 0;
        for (int i = 0; i < info.numOutputs; ++i) {
            if (info.outputs[i].flags & qpfOutputHeader) continue;
            if (std::string(info.outputs[i].name) == name) return n;
            ++n;
        }
        return -1;
    }
    static void setInt16(qpfHandleType* b, int type, const char* sym, short v) {
        auto off = qpfSDOGetSymbolOffset(type, sym);
        ASSERT_GE(off, 0) << sym;
        *static_cast<short*>(qpfSDOGetSymbolPtr(type, sym, b, off)) = v;
    }
    static void setText(qpfHandleType* b, int type, const char* sym, const char* text) {
        auto off = qpfSDOGetSymbolOffset(type, sym);
        ASSERT_GE(off, 0) << sym;
        char* mem = qpfSDOAllocateMem(type, sym, b, off);
        ASSERT_NE(mem, nullptr);
        strncpy(mem, text, size_t(qpfSDOGetSymbolSize(type, sym)) - 1);
    }

    qpfHandleType* program = nullptr;
    qpfHandleType* main = nullptr;
};
