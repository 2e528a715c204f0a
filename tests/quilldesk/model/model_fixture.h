// A real engine with the palette's icon sets, a program with its main page, and hooks that
// record what the model tells the designer above it.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "icon_sets.h"
#include "model/modelhooks.h"
#include "model/uiprog.h"

// Puts a program with one main page into the real engine for each test and records the calls the
// model makes outward. ModelTest installs its RecordingHooks before building the program, so calls
// made during construction are recorded too, and a test reads them back from the hooks' vectors
// and counters. AddBlock and AddPage build an object, check its engine handle and hand it to its
// page or program.
class RecordingHooks : public ModelHooks {
public:
    struct Shown {
        int id;
        std::string text;
        UINT icon;
    };
    void ShowMessage(int id, const char* text, UINT icon) override { messages.push_back({id, text ? text : "", icon}); }
    void SendMainWindowMessage(UINT message, WPARAM w, LPARAM l) override { sent.push_back({message, w, l}); }
    void NotifyObjectChanged(UIObject* o, int kind, int flags) override { notified.push_back({o, kind, flags}); }
    void ModifiedChanged() override { ++modifiedChanges; }
    // The y step is half the x step: with grid 10, the point 27, 27 becomes 20, 25. A grid of 0 or
    // less leaves the point alone; otherwise it has to be at least 2, as half of 1 is 0.
    void SnapPointToGrid(Page*, POINT& p) override
    {
        if (grid > 0) {
            p.x = p.x / grid * grid;
            p.y = p.y / (grid / 2) * (grid / 2);
        }
    }
    // The comma counts the call and then answers 1, whatever the block.
    int UpdateFinishedState(PowerBlock*) override { return ++finishedUpdates, 1; }
    void ReleaseBlockReferences(PowerBlock*) override { ++releases; }
    const char* ServerVersionText() override { return serverVersion.c_str(); }
    std::vector<int> MessageIds() const
    {
        std::vector<int> ids;
        for (const Shown& s : messages)
            ids.push_back(s.id);
        return ids;
    }

    struct Sent {
        UINT message;
        WPARAM w;
        LPARAM l;
    };
    struct Notified {
        UIObject* object;
        int kind;
        int flags;
    };
    std::vector<Shown> messages;
    std::vector<Sent> sent;
    std::vector<Notified> notified;
    int grid = 0;
    int finishedUpdates = 0;
    int releases = 0;
    int modifiedChanges = 0;
    std::string serverVersion;
};

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureIconSets();
        SetModelHooks(&hooks);
        program = new Program("test.ed", 0);
        ASSERT_NE(program->handle, nullptr);
        main = new Page(program, "Main", MainPageType, 0);
        ASSERT_NE(main->handle, nullptr);
        program->AddPage(main);
    }
    void TearDown() override
    {
        // The program goes first, while the hooks are still installed, because its destruction may
        // still call them.
        delete program;
        SetModelHooks(nullptr);
    }

    PowerBlock* AddBlock(Page* page, int type, const char* name, int x = 0, int y = 0)
    {
        PowerBlockIcon* icon = BlockIconSet->FindIconByType(type);
        EXPECT_NE(icon, nullptr) << type;
        page->Activate();
        int retry = 0;
        auto* b = new PowerBlock(page, name, icon ? icon->info : nullptr, icon, x, y, retry);
        EXPECT_NE(b->handle, nullptr) << name;
        page->AddPowerBlock(b);
        return b;
    }
    Page* AddPage(const char* name, int type)
    {
        auto* page = new Page(program, name, type, 0);
        EXPECT_NE(page->handle, nullptr) << name;
        program->AddPage(page);
        return page;
    }

public:
    // Forwarders for helpers outside the fixture's class, which cannot call the protected ones.
    PowerBlock* AddBlockPublic(Page* page, int type, const char* name, int x, int y) { return AddBlock(page, type, name, x, y); }
    Page* AddPagePublic(const char* name, int type) { return AddPage(name, type); }

protected:
    RecordingHooks hooks;
    Program* program = nullptr;
    Page* main = nullptr;
};
