// A real engine with a program, the test controller of the soft records with an active
// application record, and a server that records the item operations it is asked for.
#pragma once

#include "model/model_fixture.h"
#include "vzsdo/soft_fixture.h"

#include "applications/itemserver.h"
#include "applications/resperm_usage.h"
#include "applications/vzresperm.h"
#include "vzsdo/fieldvalue.h"
#include "vzsdo/recarray.h"

#include <string>
#include <vector>

class RecordingItemServer : public VZItemServer {
public:
    int AddVoiceItemOnServer(const char* n, int id, const char* d) override { return Call("add voice", n, id, d); }
    int DeleteVoiceItemOnServer(const char* n, int id, const char* d) override { return Call("delete voice", n, id, d); }
    int AddFaxItemOnServer(const char* n, int id, const char* d) override { return Call("add fax", n, id, d); }
    int DeleteFaxItemOnServer(const char* n, int id, const char* d) override { return Call("delete fax", n, id, d); }

    std::vector<std::string> calls;
    int answer = 0;

private:
    int Call(const char* what, const char* name, int id, const char* description)
    {
        calls.push_back(std::string(what) + " " + name + " " + std::to_string(id) + " " + description);
        return answer;
    }
};

class ItemTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        VZSoftObj::Initialize(&app);
        activeApp = new VZSoftRecMem(22004);
        app.activeApp = activeApp;
        VZItemServer::Set(&server);
        win::test::ClearMessageBoxes();
    }
    void TearDown() override
    {
        VZItemServer::Set(nullptr);
        delete activeApp;
        VZSoftObj::Initialize(nullptr);
        ModelTest::TearDown();
    }

    static std::vector<std::string> Messages()
    {
        return win::test::MessageBoxTexts();
    }
    static bool Shown(const char* part)
    {
        for (const auto& t : Messages())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }

    TestController app;
    RecordingItemServer server;
    VZSoftRec* activeApp = nullptr;
};

// The controller makes the real item record for the list.
class ResPermController : public TestController {
public:
    VZSoftRec* CreateTypedRecord(WORD id) override
    {
        return id == VZResPermItem::kRecordID ? new VZResPermItem : TestController::CreateTypedRecord(id);
    }
};

// The application record until its own class exists: its used-list field takes what is
// committed into it, as VZUserApp's field store does.
class UsedListAppRecord : public VZSoftRecMem {
public:
    UsedListAppRecord() : VZSoftRecMem(22004) {}
    BOOL Commit() override
    {
        if (FindVirtualField(kUsedResPermField)) {
            VZRecArray committer(VZFieldValue(kUsedResPermField, this).AsRecArray());
            committer.Commit();
        }
        DiscardChanges();
        return TRUE;
    }
};

// An application record whose used-list field commits into real items and symbols.
class ResPermUsageTest : public ItemTest {
protected:
    void SetUp() override
    {
        ItemTest::SetUp();
        VZSoftObj::Initialize(&controller);
        delete activeApp;
        activeApp = new UsedListAppRecord;
        controller.activeApp = activeApp;
    }
    void TearDown() override
    {
        // The application's items go with it; their symbols with the program.
        VZObArray* items = static_cast<VZObArray*>(activeApp->GetFieldStorage(kUsedResPermField));
        for (int i = 0; i < items->GetSize(); ++i) delete items->GetAt(i);
        items->RemoveAll();
        ItemTest::TearDown();
    }
    int Items() { return VZFieldValue(kUsedResPermField, activeApp).AsRecArray()->GetSize(); }
    LONG CountOf(LONG id)
    {
        VZRecArray* items = VZFieldValue(kUsedResPermField, activeApp).AsRecArray();
        for (int i = 0; i < items->GetSize(); ++i)
            if (VZFieldValue(VZResPermItem::kListID, items->PeekAt(i)).AsInt32() == id)
                return VZFieldValue(VZResPermItem::kCount, items->PeekAt(i)).AsInt32();
        return -1;
    }
    ResPermController controller;
};
