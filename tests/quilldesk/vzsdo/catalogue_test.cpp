// The definitions the designer carries, as compiled from its resource scripts: the worked
// examples word for word, and every definition loading as its kind.
#include "vzsdo/resnav.h"
#include "vzsdo/softobjdef.h"

#include <win/resformat.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// Compares the designer's compiled raw-data definitions with known word sequences and checks that
// they load. CarriedDefinitions turns the resource table's bytes into words keyed by id, KindOf
// picks a kind from the id, and LoadAs reads the words into an object of the matching class. Two
// tests pin chosen definitions to exact words and values; the last walks the whole catalogue,
// following the ids that definitions name.
extern "C" const quill::res::Table quill_resource_table;

namespace {

using Words = std::vector<WORD>;

enum class Kind { Record, Sheet, Dialog };

// Definition id ranges of the designer.
Kind KindOf(WORD id)
{
    // The id alone decides the kind, because the words are not consulted: 15102 is a Dialog, 19102
    // a Sheet, 23007 a Record. The ranges do not touch, so an id such as 17000 belongs to none of
    // them.
    if (id >= 14501 && id <= 16005)
        return Kind::Dialog;
    if (id >= 18001 && id <= 20002)
        return Kind::Sheet;
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value. After the failure is recorded, an id outside the ranges is still treated as a
    // Record.
    EXPECT_TRUE(id >= 22001 && id <= 24003) << "definition id " << id << " outside every range";
    return Kind::Record;
}

// Every numbered raw-data resource of the program, by id.
std::map<WORD, Words> CarriedDefinitions()
{
    std::map<WORD, Words> all;
    for (std::uint32_t i = 0; i < quill_resource_table.count; ++i) {
        const quill::res::Entry& e = quill_resource_table.entries[i];
        // Keeps only entries whose type and name are both numeric; a string in either place means
        // the numeric id does not identify the entry.
        if (e.typeName || e.typeId != quill::res::kTypeRcData || e.name)
            continue;
        // The halving below drops a trailing odd byte, so an odd size has to be reported here or
        // the loss would go unnoticed.
        EXPECT_EQ(e.size % 2, 0u) << e.nameId;
        Words w(e.size / 2);
        // Words are stored low byte first: bytes 01 10 become 0x1001. Joining them by hand keeps
        // the result independent of the host's byte order and of the data's alignment.
        for (std::size_t k = 0; k < w.size(); ++k)
            w[k] = static_cast<WORD>(e.data[2 * k] | (e.data[2 * k + 1] << 8));
        // If an id occurs twice in the table, the later entry replaces the earlier one.
        all[e.nameId] = w;
    }
    return all;
}

// The kind fixes the concrete class, and the tests rely on that when they static_cast the result.
// The caller owns the returned definition.
std::unique_ptr<VZSoftObjDef> LoadAs(Kind kind, WORD id, const Words& w)
{
    std::unique_ptr<VZSoftObjDef> def;
    // A new Kind needs its own case here; without one, def would still be null when Load is
    // called.
    switch (kind) {
    case Kind::Record: def = std::make_unique<VZSoftRecDef>(id); break;
    case Kind::Sheet: def = std::make_unique<VZSoftPropSheetDef>(id); break;
    case Kind::Dialog: def = std::make_unique<VZSoftDlgDef>(id); break;
    }
    // VZResNav takes its length in bytes, hence the doubling: the 46 words of definition 22809 are
    // passed as 92.
    VZResNav nav(id, w.data(), static_cast<DWORD>(w.size() * 2));
    def->Load(nav);
    return def;
}

TEST(Catalogue, ExamplesCompileToTheirWords)
{
    const auto all = CarriedDefinitions();
    const Words k22809 = {0x1001, 0x0001, 0x3201, 0x38B8, 0x2B9B, 0x0002, 0x1002, 0x2001, 0x0001, 0x0001, 0x0001,
                          0x3203, 0x633A, 0x0004, 0x8001, 0x3203, 0x633B, 0x0002, 0x8001, 0x0002, 0x1004, 0x2001,
                          0x0001, 0x0001, 0x2002, 0x2201, 0x0001, 0x3001, 0x633B, 0x8301, 0x0001, 0x3103, 0x8000,
                          0x1FB6, 0x8101, 0x633B, 0x3001, 0x633B, 0x8200, 0x003C, 0x3103, 0x8000, 0x1FB6, 0x8101,
                          0x633B, 0x0002};
    const Words k14520 = {0x1001, 0x0001, 0x3202, 0x271F, 0x0002, 0x1007, 0x0001, 0x3206, 0x0067, 0x4004, 0x8001,
                          0x0002, 0x3207, 0x03EA, 0x4078, 0x8000, 0x0001, 0x003C, 0x0001, 0x3208, 0x0066, 0x3208,
                          0x0067, 0x0002, 0x0002, 0x1006, 0x2001, 0x0001, 0x0001, 0x0001, 0x3204, 0x0065, 0x633A,
                          0x8000, 0x3204, 0x03EA, 0x633B, 0x8000, 0x0002, 0x1008, 0x2301, 0x0065, 0x0406, 0x0001,
                          0x3102, 0x03EA, 0x0466, 0x8000, 0x0002, 0x1008, 0x2301, 0x0065, 0x0405, 0x0001, 0x3102,
                          0x03EA, 0x0465, 0x8000, 0x0002};
    // Stops the test before at(), which would throw for a missing id.
    ASSERT_TRUE(all.count(22809) && all.count(14520));
    EXPECT_EQ(all.at(22809), k22809);
    EXPECT_EQ(all.at(14520), k14520);

    // The nested verification of 23007, then the end of its section and of the definition.
    const Words verification = {0x3001, 0x6D94, 0x8100, 0x0000, 0x0001, 0x3001, 0x6D95, 0x8040, 0x0001,
                                0x3103, 0x8000, 0x1F77, 0x8101, 0x6D95, 0x0002, 0x0002, 0x0002};
    ASSERT_TRUE(all.count(23007));
    const Words& w23007 = all.at(23007);
    // Must come before the subtraction below, which would otherwise step back past the start of a
    // shorter definition.
    ASSERT_GE(w23007.size(), verification.size());
    // Only the last 17 words are compared, so changes earlier in 23007 do not fail this check.
    EXPECT_EQ(Words(w23007.end() - verification.size(), w23007.end()), verification);
}

TEST(Catalogue, ExampleTwoHoldsItsSheetPagesAndOutputs)
{
    const auto all = CarriedDefinitions();
    auto rec = LoadAs(Kind::Record, 23007, all.at(23007));
    auto* def = static_cast<VZSoftRecDef*>(rec.get());
    EXPECT_EQ(def->GetPropSheetID(), 19102);
    EXPECT_EQ(def->GetNativeType(28115), SD_RECORDSET);
    // Style 0x004 on a field carries the id of another record definition; the last test checks the
    // kind of each such id.
    EXPECT_EQ(def->GetFieldStatement(28115)->GetOptionalByStyle(0x004), 23024);
    EXPECT_EQ(def->GetFieldStatement(28053)->GetOptionalByStyle(0x010), 29053);

    auto sheet = LoadAs(Kind::Sheet, 19102, all.at(19102));
    VZSection* pages = sheet->GetFirstSection(SD_REFERENCES);
    // Fatal, because the lines below read index 1, the second of the two pages.
    ASSERT_EQ(pages->GetNbStatements(VZ_BODY_LIST), 2);
    // Parameter 0 of a page statement is its dialog id; 15003 is loaded as a dialog further down.
    EXPECT_EQ(pages->GetStatement(VZ_BODY_LIST, 1)->GetParam(0), 15003);
    EXPECT_EQ(pages->GetStatement(VZ_BODY_LIST, 1)->GetParam(1), 10211);

    auto params = LoadAs(Kind::Dialog, 15102, all.at(15102));
    auto* dlg = static_cast<VZSoftDlgDef*>(params.get());
    EXPECT_EQ(dlg->GetTemplateID(), 11009);
    EXPECT_EQ(dlg->GetGroupOfSubCtrl(307), 1301);
    EXPECT_EQ(dlg->GetGroupOfSubCtrl(302), 1303);
    auto* radio = static_cast<VZGroupCtrlStatement*>(dlg->GetCtrlStatement(1302));
    EXPECT_EQ(radio->GetStatement(VZ_BODY_LIST, 0)->GetParam(0), 305);

    auto outputs = LoadAs(Kind::Dialog, 15003, all.at(15003));
    auto* list = static_cast<VZMultiLineStatement*>(
        static_cast<VZSoftDlgDef*>(outputs.get())->GetDlgDataLink()->GetStatement(VZ_BODY_LIST, 0));
    // Fixes the count at three before index 2, the last entry, is read.
    ASSERT_EQ(list->GetNbStatements(VZ_BODY_LIST), 3);
    EXPECT_EQ(list->GetStatement(VZ_BODY_LIST, 2)->GetParam(0), 28114);
}

// A malformed definition fails here, in the build's tests, and never reaches a user.
TEST(Catalogue, EveryCarriedDefinitionLoadsAsItsKind)
{
    const auto all = CarriedDefinitions();
    // With an empty map the loop below would run no checks and the test would pass.
    ASSERT_FALSE(all.empty());
    for (const auto& [id, words] : all) {
        // Adds the id to each failure raised in this iteration, including those from inside KindOf
        // and LoadAs.
        SCOPED_TRACE(testing::Message() << "definition " << id);
        // back() on an empty vector is undefined. A resource of 0 or 1 bytes arrives here as an
        // empty one. Being fatal, this also ends the check of the definitions that follow.
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.back(), SD_ENDBLOCK);
        const Kind kind = KindOf(id);
        auto def = LoadAs(kind, id, words);
        // What a definition names must be carried too, and be of the right kind.
        if (kind == Kind::Record) {
            VZSection* refs = def->GetFirstSection(SD_REFERENCES);
            for (int i = 0; i < refs->GetNbStatements(VZ_BODY_LIST); ++i) {
                const VZStatement* s = refs->GetStatement(VZ_BODY_LIST, i);
                // Two dialogs that nothing opens are named although they do not exist.
                if ((id == 22004 && s->GetParam(0) == 14004) || (id == 22803 && s->GetParam(0) == 14005))
                    continue;
                EXPECT_TRUE(all.count(s->GetParam(0))) << "names " << s->GetParam(0);
                // A statement of any type other than SD_PROPSHEET is expected to name a dialog.
                EXPECT_EQ(KindOf(s->GetParam(0)), s->GetType() == SD_PROPSHEET ? Kind::Sheet : Kind::Dialog);
            }
            VZSection* data = def->GetFirstSection(SD_DATA);
            for (int i = 0; i < data->GetNbStatements(VZ_BODY_LIST); ++i) {
                VZStatement* field = data->GetStatement(VZ_BODY_LIST, i);
                // The optional value is asked for only where the style bit says it is present.
                // Just the kind of the named id is checked here, not whether it is carried.
                if (field->HasStyle(0x004)) {
                    EXPECT_EQ(KindOf(field->GetOptionalByStyle(0x004)), Kind::Record);
                }
            }
        }
        if (kind == Kind::Sheet) {
            VZSection* pages = def->GetFirstSection(SD_REFERENCES);
            for (int i = 0; i < pages->GetNbStatements(VZ_BODY_LIST); ++i) {
                // Each page of a sheet must be a carried dialog, as 15003 is for sheet 19102.
                const WORD page = pages->GetStatement(VZ_BODY_LIST, i)->GetParam(0);
                EXPECT_TRUE(all.count(page)) << "page " << page;
                EXPECT_EQ(KindOf(page), Kind::Dialog);
            }
        }
    }
}

} // namespace
