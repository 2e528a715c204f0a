// The directory client against a stand-in bean that misbehaves on purpose: a server that keeps
// answering the same size-limited page, a lock answer with one value, a bean that throws. No
// real server can be made to do these, and the client must survive each.
#include "programfolder.h"

#include <com/bstr.h>
#include <com/classes.h>
#include <com/unknown.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

using namespace quillserv;
namespace fs = std::filesystem;
using quill::com::Bstr;

namespace {

// No in-process server modules, also when the binary is run by hand: the class table reads
// the list at its first miss.
[[maybe_unused]] const bool kNoServerModules = setenv("QUILL_COM_SERVERS", "", 1) == 0;

// Level is fixed at 1 and the second text is null, so records differ just in code, attribute and
// first text. Each text getter allocates a new BSTR, which by COM convention the caller frees.
class FakeItem final : public quill::com::Object<ILDAPErrorItem> {
public:
    FakeItem(LONG code, std::string attribute, std::string text) : code_(code), attribute_(attribute), text_(text) {}
    // Assignment binds tighter than the comma, so the output is stored first and S_OK is what the
    // method returns. The other one-line getters rely on the same order.
    HRESULT GetCode(LONG* code) override { return *code = code_, S_OK; }
    HRESULT GetLevel(LONG* level) override { return *level = 1, S_OK; }
    HRESULT GetAttribute(BSTR* text) override { return *text = quill::com::AllocBstr(std::string_view(attribute_)), S_OK; }
    HRESULT GetText1(BSTR* text) override { return *text = quill::com::AllocBstr(std::string_view(text_)), S_OK; }
    HRESULT GetText2(BSTR* text) override { return *text = nullptr, S_OK; }

private:
    LONG code_;
    std::string attribute_, text_;
};

class FakeErrors final : public quill::com::Object<ILDAPErrorList> {
public:
    explicit FakeErrors(std::vector<LONG> codes) : codes_(std::move(codes)) {}
    HRESULT GetCount(LONG* count) override { return *count = LONG(codes_.size()), S_OK; }
    // A code of 60775 hands back a value, as the server does: the attribute names it.
    HRESULT GetItem(LONG index, ILDAPErrorItem** item) override {
        // The index becomes part of the path, so codes {32, 60775, 60775} give "d:\apps\1" and
        // "d:\apps\2" and a test can tell which record was found. An index outside the list makes
        // at() throw.
        LONG code = codes_.at(index);
        *item = code == 60775 ? new FakeItem(code, "newedfilepath", "d:\\apps\\" + std::to_string(index))
                              : new FakeItem(code, "", "%s%n");
        return S_OK;
    }

private:
    std::vector<LONG> codes_;
};

// What the stand-in does; shared by every bean the client creates.
struct Script {
    int searches = 0;
    int modifies = 0;
    // Search queues the page even when this is a failure code, which is how a test builds a failed
    // search that still delivers entries.
    HRESULT searchResult = S_OK;
    // GetLastError copies these codes into a new list on each call, one record per code in the
    // same order.
    std::vector<LONG> errors;
    std::vector<std::string> page;  // entries handed out after every search
    // Entries queued by LockEntry for GetNext. When empty, the lock succeeds but nothing follows
    // it.
    std::vector<std::string> lockAnswer;
    bool throwOnModify = false;
};
// The client creates its beans through the class table, so a test holds no pointer to them. This
// global is how it sets their behaviour and reads the call counts.
Script g_script;

// Search and LockEntry fill one queue and GetNext drains it, one entry per call. Add, Delete,
// Login and GetContextID simply fail.
class FakeBean final : public quill::com::Object<ILDAPBean> {
public:
    HRESULT Add(BSTR, BSTR, BSTR, BSTR*) override { return E_FAIL; }
    HRESULT Search(BSTR, LONG, BSTR, BSTR, SHORT, BSTR, LONG, BSTR) override {
        ++g_script.searches;
        // A fresh copy replaces whatever was left unread, so a repeated search hands out the same
        // entries again, whatever its filter.
        pending_ = g_script.page;
        return g_script.searchResult;
    }
    HRESULT GetNext(BSTR* entry) override {
        *entry = nullptr;
        // The end of the entries is a null string with S_OK, not a failure code.
        if (pending_.empty()) return S_OK;
        *entry = quill::com::AllocBstr(std::string_view(pending_.front()));
        pending_.erase(pending_.begin());
        return S_OK;
    }
    HRESULT Modify(BSTR, BSTR, BSTR) override {
        // Counted before the throw, so a call that ends in an exception still shows up in the
        // count.
        ++g_script.modifies;
        if (g_script.throwOnModify) throw std::runtime_error("bean fault");
        return E_FAIL;
    }
    HRESULT Delete(BSTR, BSTR) override { return E_FAIL; }
    HRESULT GetContextID(BSTR* id) override { return *id = nullptr, E_FAIL; }
    HRESULT CloseContext(BSTR) override { return S_OK; }
    // The new list's initial reference passes to the caller, so there is no Release here.
    HRESULT GetLastError(ILDAPErrorList** errors) override { return *errors = new FakeErrors(g_script.errors), S_OK; }
    HRESULT LockEntry(BSTR, LONG, LONG, LONG, BSTR, LONG, BSTR) override {
        pending_ = g_script.lockAnswer;
        return S_OK;
    }
    HRESULT SetSSL(LONG) override { return S_OK; }
    HRESULT Login(LONG, BSTR, LONG, LONG, BSTR, BSTR, BSTR, BSTR, BSTR, BSTR, LONG, BSTR, BSTR) override {
        return E_FAIL;
    }

private:
    // Belongs to one bean, unlike the script: entries queued by one bean cannot be read through
    // another.
    std::vector<std::string> pending_;
};

constexpr CLSID kFakeClsid{0x0BADBEAD, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};

class FaultyBeanTest : public quillserv::test::ProgramFolderTest {
protected:
    void SetUp() override {
        // Clears the counts and settings of the previous test, since the global outlives each
        // fixture.
        g_script = Script{};
        // Registered before the base SetUp and removed after the base TearDown, so the ProgID
        // resolves to the fake for as long as the base fixture is active.
        quill::com::RegisterObjectClass(kLdapBeanProgId, kFakeClsid, [](REFIID riid, void** object) {
            auto* bean = new FakeBean();
            HRESULT hr = bean->QueryInterface(riid, object);
            // Drops the creation reference. After a successful QueryInterface the caller's
            // reference keeps the bean alive; after a failed one this destroys it.
            bean->Release();
            return hr;
        });
        ProgramFolderTest::SetUp();
    }
    void TearDown() override {
        ProgramFolderTest::TearDown();
        quill::com::UnregisterObjectClass(kFakeClsid);
    }
};

// Builds a complete row of eleven values: the id, 1, "App", three empty texts, then 0, 1, 1, 1, 0.
// Neighbouring separators are what make the empty texts.
std::string AppRow(int id) {
    return std::to_string(id) + "~{value}~1~{value}~App~{value}~~{value}~~{value}~~{value}~0~{value}~1~{value}~1"
                                "~{value}~1~{value}~0";
}

}  // namespace

TEST_F(FaultyBeanTest, PagingStopsWhenAPageBringsNothingNew) {
    g_script.searchResult = E_FAIL;
    // With code 4 the client takes the failed search as a partial page and asks again. Code 32 in
    // the next test ends the listing after one search.
    g_script.errors = {4};
    g_script.page = {AppRow(1001), AppRow(1002)};  // the same page, whatever the filter asks
    VZAppListEntry* list = nullptr;
    EXPECT_EQ(CLDAP::Instance()->RetrieveApplicationList(&list, 1, 1, 0), kResultListFailed);
    // The two rows of the first page were readable, yet a listing that fails hands none of them
    // out.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(g_script.searches, 2) << "the second page brought nothing new, so there is no third";
    EXPECT_NE(Log().find("paging made no progress"), std::string::npos);

    // A full reset, so that the search count below starts from zero again.
    g_script = Script{};
    g_script.searchResult = E_FAIL;
    g_script.errors = {4};
    // Two values instead of eleven: the row yields no entry, so already the first page brings
    // nothing new and no second search follows.
    g_script.page = {"1001~{value}~incomplete"};
    EXPECT_EQ(CLDAP::Instance()->RetrieveApplicationList(&list, 1, 1, 0), kResultListFailed);
    EXPECT_EQ(g_script.searches, 1);
}

TEST_F(FaultyBeanTest, ASizeLimitedPageFollowedByAnotherFailureGivesNoList) {
    g_script.searchResult = E_FAIL;
    // The script reports 32 from the first search on and has no entries, so the client gives up at
    // once.
    g_script.errors = {32};
    VZAppListEntry* list = nullptr;
    EXPECT_EQ(CLDAP::Instance()->RetrieveApplicationList(&list, 1, 1, 0), kResultListFailed);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(g_script.searches, 1);
    // Error texts are logged as text: the "%s%n" the server sent is written as it stands.
    EXPECT_NE(Log().find("Module: CLDAP::RetrieveApplicationList Code: 32, Level:1, Attribute:, Text1:%s%n, Text2:."),
              std::string::npos);
}

TEST_F(FaultyBeanTest, RetryFlagZeroMakesOneCallAndAThrowIsContained) {
    int relogins = 0;
    // The comma expression counts the call and then returns 0. The count must still be zero after
    // both calls below.
    CLDAP::SetReloginHandler([&] { return ++relogins, 0; });
    EXPECT_LT(CLDAP::Instance()->Modify("dn", "a~{value}~1", 0), 0);
    EXPECT_EQ(g_script.modifies, 1);
    // With retry, an unreachable configuration object (no ping) ends it after the first call.
    EXPECT_LT(CLDAP::Instance()->Modify("dn", "a~{value}~1", 1), 0);
    // One more than before: the retry flag alone did not lead to a second attempt.
    EXPECT_EQ(g_script.modifies, 2);
    EXPECT_EQ(relogins, 0);

    g_script.throwOnModify = true;
    // The exception must not leave the client. It comes back as E_FAIL and leaves a line in the
    // log.
    EXPECT_EQ(CLDAP::Instance()->Modify("dn", "a~{value}~1", 1), E_FAIL);
    EXPECT_NE(Log().find("CLDAP::Modify, CLDAP COM threw exception!\n"), std::string::npos);
}

TEST_F(FaultyBeanTest, LockAnswerNeedsBothPaths) {
    // Marker values, so that an output the client did not write can be recognised.
    std::string newPath = "n", oldPath = "o";
    g_script.lockAnswer = {"d:\\apps\\new.ed"};
    EXPECT_EQ(CLDAP::Instance()->Lock(1, 1000, "", &newPath, &oldPath), E_FAIL);
    // The new path is stored before the missing second value is noticed, so a failed lock can
    // still have changed this output.
    EXPECT_EQ(newPath, "d:\\apps\\new.ed");
    EXPECT_EQ(oldPath, "o");

    g_script.lockAnswer = {"d:\\apps\\new.ed~{value}~d:\\apps\\old.ed"};
    EXPECT_EQ(CLDAP::Instance()->Lock(1, 1000, "", &newPath, &oldPath), S_OK);
    EXPECT_EQ(oldPath, "d:\\apps\\old.ed");

    // No answer at all counts as success, unlike an answer with one value, and the new path keeps
    // its text.
    g_script.lockAnswer = {};
    newPath = "untouched";
    EXPECT_EQ(CLDAP::Instance()->Lock(1, 1000, "", &newPath, &oldPath), S_OK);
    EXPECT_EQ(newPath, "untouched");
}

TEST_F(FaultyBeanTest, ValuesHandedBackThroughTheErrorTable) {
    g_script.searchResult = E_FAIL;
    // Record 0 has an empty attribute; records 1 and 2 share the name "newedfilepath" and differ
    // in their text.
    g_script.errors = {32, 60775, 60775};
    CLDAPFilter filter("APPLICATION");
    CAttrList attributes;
    attributes.Add({"appid"});
    ASSERT_LT(CLDAP::Instance()->Search(filter, attributes, 0), 0);
    CLDAP::Instance()->LogLastError(nullptr);
    LdapErrorRecord record{};
    // ASSERT rather than EXPECT, because the text check below means nothing if no record was
    // copied.
    ASSERT_EQ(CLDAP::Instance()->FindErrorByName("newedfilepath", &record), 1);
    EXPECT_STREQ(record.text1, "d:\\apps\\1") << "the first record with the name";
    EXPECT_EQ(CLDAP::Instance()->FindErrorByName("NewEDFilePath", &record), 0) << "names compare exactly";
    // The name does exist, as the first lookup showed; the null output alone makes the result 0.
    EXPECT_EQ(CLDAP::Instance()->FindErrorByName("newedfilepath", nullptr), 0);
    ASSERT_EQ(CLDAP::Instance()->FindError(60775, &record), 1);
    EXPECT_STREQ(record.attribute, "newedfilepath");
    EXPECT_NE(Log().find("LDAP COM Error: Code: 32, Level:1, Attribute:, Text1:%s%n, Text2:.\n"), std::string::npos);
}
