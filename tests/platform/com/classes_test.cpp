/*
 * Exercises class registration, creation by name or CLSID, reference counting and COM
 * initialisation with a small object that has two interfaces. The fixture registers the class
 * before each test and removes it afterwards, and a global count of living objects shows whether a
 * reference was leaked or dropped too early.
 */
#include <gtest/gtest.h>

#include <thread>

#include "objbase.h"

using quill::com::ComPtr;

namespace {

struct IGreeter : IUnknown {
    static constexpr IID iid{0x1B1E7A10, 0x1111, 0x4A2B, {1, 2, 3, 4, 5, 6, 7, 8}};
    virtual HRESULT Greet(BSTR* out) = 0;
};
struct ICounter : IUnknown {
    static constexpr IID iid{0x1B1E7A11, 0x1111, 0x4A2B, {1, 2, 3, 4, 5, 6, 7, 8}};
    virtual HRESULT Next(LONG* out) = 0;
};
// Greeter does not implement this one, so asking for it takes the E_NOINTERFACE path.
struct IOther : IUnknown {
    static constexpr IID iid{0x1B1E7A12, 0x1111, 0x4A2B, {1, 2, 3, 4, 5, 6, 7, 8}};
};

// Number of Greeter objects in existence; a test that ends with it above zero would upset the
// counts of the next.
int alive = 0;

class Greeter final : public quill::com::Object<IGreeter, ICounter> {
public:
    Greeter() { ++alive; }
    ~Greeter() override { --alive; }
    HRESULT Greet(BSTR* out) override
    {
        *out = SysAllocString(u"hello");
        return S_OK;
    }
    HRESULT Next(LONG* out) override
    {
        *out = ++n_;
        return S_OK;
    }

private:
    LONG n_ = 0;
};

constexpr CLSID kGreeterClsid{0x1B1E7A20, 0x2222, 0x4A2B, {1, 2, 3, 4, 5, 6, 7, 8}};

class Classes : public ::testing::Test {
protected:
    void SetUp() override
    {
        quill::com::RegisterObjectClass(u"Test.Greeter", kGreeterClsid, [](REFIID riid, void** object) {
            auto* g = new Greeter;
            HRESULT hr = g->QueryInterface(riid, object);
            // Gives up the creator's own reference. After a successful QueryInterface the caller
            // holds the only one left; after a failed one this call destroys the object.
            g->Release();
            return hr;
        });
    }
    void TearDown() override { quill::com::UnregisterObjectClass(kGreeterClsid); }
};

}  // namespace

TEST_F(Classes, CreatesByProgIdAndCountsReferences)
{
    ComPtr<IGreeter> greeter;
    // The class is registered as "Test.Greeter", so the lookup has to ignore case.
    ASSERT_EQ(quill::com::CreateByProgId(u"test.GREETER", greeter.put()), S_OK);
    EXPECT_EQ(alive, 1);
    quill::com::Bstr text;
    ASSERT_EQ(greeter->Greet(text.put()), S_OK);
    EXPECT_EQ(text.utf8(), "hello");

    // Every interface of one object shares its count and state.
    ComPtr<ICounter> counter;
    ASSERT_EQ(greeter->QueryInterface(ICounter::iid, counter.put_void()), S_OK);
    LONG n = 0;
    counter->Next(&n);
    counter->Next(&n);
    EXPECT_EQ(n, 2);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(counter->QueryInterface(IID_IUnknown, unknown.put_void()), S_OK);

    ComPtr<IOther> other;
    EXPECT_EQ(greeter->QueryInterface(IOther::iid, other.put_void()), E_NOINTERFACE);
    EXPECT_FALSE(other);

    greeter.reset();
    counter.reset();
    // The IUnknown reference, obtained through ICounter, is now the last one and must keep the
    // whole object alive.
    EXPECT_EQ(alive, 1);
    unknown.reset();
    EXPECT_EQ(alive, 0);
}

TEST_F(Classes, UnknownClassesAreRefused)
{
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(u"Test.Missing", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);
    // A non-null start value proves that a failed creation clears the caller's pointer.
    void* object = reinterpret_cast<void*>(1);
    constexpr CLSID unknownClsid{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(CoCreateInstance(unknownClsid, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    // Only in-process objects exist.
    EXPECT_EQ(CoCreateInstance(kGreeterClsid, nullptr, CLSCTX_LOCAL_SERVER, IGreeter::iid, &object), REGDB_E_CLASSNOTREG);
}

TEST_F(Classes, FactoryFailureLeavesNoObject)
{
    ComPtr<IOther> other;
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"Test.Greeter", &clsid), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IOther::iid, other.put_void()), E_NOINTERFACE);
    // The factory did construct a Greeter before the interface was refused, so zero here means
    // that its Release destroyed it.
    EXPECT_EQ(alive, 0);
}

TEST(ComInit, FirstCallInitialises)
{
    // Initialisation counts per thread, so a new thread gives a clean start. The second call only
    // adds to the count and returns S_FALSE, yet needs its own CoUninitialize; once both are
    // undone, the next call is a first one again.
    std::thread([] {
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
        CoUninitialize();
        CoUninitialize();
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        CoUninitialize();
    }).join();
}
