// Global memory handles: the lock count, sizes, and that stale or foreign handles fail
// instead of touching memory.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemory, MoveableBlockLocksAndFrees) {
    HGLOBAL h = GlobalAlloc(GHND, 40);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 40u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(p[i], 0) << i;
    std::memset(p, 0x5a, 40);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(h))[39], 0x5a);
    EXPECT_EQ(GlobalFree(h), nullptr);

    // The freed handle is now unknown to every call.
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalFree(h), h);
}

TEST(GlobalMemory, FixedBlockHandleIsItsAddressAndForeignHandlesFail) {
    HGLOBAL h = GlobalAlloc(GPTR, 8);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalLock(h), static_cast<void*>(h));
    GlobalUnlock(h);
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    EXPECT_NE(empty, h);
    EXPECT_EQ(GlobalFree(empty), nullptr);
    EXPECT_EQ(GlobalFree(h), nullptr);

    int local = 0;
    auto* foreign = reinterpret_cast<HGLOBAL>(&local);
    EXPECT_EQ(GlobalLock(foreign), nullptr);
    EXPECT_EQ(GlobalFree(foreign), foreign);
}

}  // namespace
