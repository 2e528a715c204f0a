// The read-only sentence records over the real engine's sentence symbols.
#include "items_fixture.h"

#include "applications/vzsentences.h"
#include "vzsdo/fieldvalue.h"

#include <cstdlib>
#include <cstring>

namespace {

// A segment block of the type; the engine owns it (and its texts) once it is a symbol's.
ItemDataBlock* Segment(std::int16_t type, const char* description, const char* literalFile = nullptr,
                       qpfHandleType* variable = nullptr)
{
    // calloc leaves every field zero, so next ends the chain and filePart stays null unless set
    // below.
    auto* b = static_cast<ItemDataBlock*>(std::calloc(1, sizeof(ItemDataBlock)));
    b->segmentType = type;
    b->description = strdup(description);
    if (literalFile || variable) {
        // The part is a two-byte flag followed by its content: flag 0 with the file name and its
        // terminator, or flag 1 with a pointer to the variable's handle. "hello.vox" takes 2 + 9 +
        // 1 = 12 bytes. When both are given, the file name wins.
        std::size_t size = 2 + (literalFile ? std::strlen(literalFile) + 1 : sizeof variable);
        auto* part = static_cast<unsigned char*>(std::calloc(1, size));
        std::int16_t flag = literalFile ? 0 : 1;
        // The content starts at offset 2, where a pointer is not aligned, so the bytes are copied
        // with memcpy instead of being assigned.
        std::memcpy(part, &flag, 2);
        if (literalFile)
            std::memcpy(part + 2, literalFile, std::strlen(literalFile) + 1);
        else
            std::memcpy(part + 2, &variable, sizeof variable);
        b->filePart = part;
    }
    return b;
}

class SentenceTest : public ItemTest {
protected:
    // Only the head of the chain is passed, as further segments hang on its next pointers. The
    // engine's call returns 1 on success and fills in the symbol.
    Symbol* AddSentence(const char* name, std::int16_t scope, ItemDataBlock* chain)
    {
        Symbol* s = nullptr;
        EXPECT_EQ(qpfAddSymbol(s, name, qpfSymVoiceFaxItem, scope, 0, 1, 0, chain), 1) << name;
        return s;
    }
    static std::vector<std::string> SentenceNames(VZUserFunc& f)
    {
        std::vector<std::string> names;
        // The field's storage is an array of records, hence the casts; the names come back in the
        // order of that array.
        VZObArray* sentences = static_cast<VZObArray*>(f.GetFieldStorage(VZUserFunc::kSentences));
        for (int i = 0; i < sentences->GetSize(); ++i)
            names.push_back(static_cast<const char*>(
                VZFieldValue(VZSentence::kName, static_cast<VZSoftRec*>(sentences->GetAt(i))).AsText()));
        return names;
    }
};

TEST_F(SentenceTest, SentencesBelongToTheFunctionBeforeTheirDollar)
{
    AddSentence("Main$Hello", 0, Segment(0, "a"));
    AddSentence("Menu$Bye", 1, Segment(0, "b"));
    // It has no dollar in its name, so Main lists "Hello" twice: once from "Main$Hello" and once
    // from this item.
    Symbol* item = nullptr;  // a plain voice item counts as a sentence of Main
    ASSERT_EQ(qpfAddSymbol(item, "Hello", qpfSymVoiceFaxItem, 1, 5, 1, 0, Segment(0, "c")), 1);

    // The function objects are given the addresses of these records, so the records are declared
    // first and outlive them.
    VZFunctionRecord main{"Main"}, menu{"Menu"}, other{"Other"};
    VZUserFunc fMain(&main), fMenu(&menu), fOther(&other);
    EXPECT_EQ(VZFieldValue(VZUserFunc::kName, &fMain).AsText(), CString("Main"));
    EXPECT_EQ(SentenceNames(fMain), (std::vector<std::string>{"Hello", "Hello"}));
    EXPECT_EQ(SentenceNames(fMenu), (std::vector<std::string>{"Bye"}));
    EXPECT_TRUE(SentenceNames(fOther).empty());
}

TEST_F(SentenceTest, ASentenceShowsItsScopeAndItsSegmentsInChainOrder)
{
    qpfHandleType* variable = qpfAddVariable("Amount", 1, "0");
    ASSERT_NE(variable, nullptr);
    // Three segments cover the three cases of a file part: a file name, a variable and none at
    // all.
    ItemDataBlock* first = Segment(0, "greeting", "hello.vox");
    first->next = Segment(11, "the amount", nullptr, variable);
    first->next->next = Segment(1, "no text for type 1");
    Symbol* s = AddSentence("Main$Total", 1, first);

    VZSentence sentence(s);
    // The name loses its function and the dollar, so "Main$Total" reads "Total", and scope 1 reads
    // "Local".
    EXPECT_EQ(VZFieldValue(VZSentence::kName, &sentence).AsText(), CString("Total"));
    EXPECT_EQ(VZFieldValue(VZSentence::kScope, &sentence).AsText(), CString("Local"));
    auto* segments = static_cast<VZObArray*>(sentence.GetFieldStorage(VZSentence::kSegments));
    // The count is asserted before the loop, which would otherwise reach past the end of a shorter
    // array.
    ASSERT_EQ(segments->GetSize(), 3);
    const struct {
        const char *type, *file, *description;
    } expected[] = {{"Recording", "hello.vox", "greeting"}, {"Money", "Amount", "the amount"}, {"", "", "no text for type 1"}};
    // Type 0 reads "Recording" and type 11 "Money", whose file column shows the variable's name.
    // Type 1 has no text and its block no file part, so both columns are empty, yet the segment
    // keeps its place and description.
    for (int i = 0; i < 3; ++i) {
        auto* seg = static_cast<VZSoftRec*>(segments->GetAt(i));
        EXPECT_EQ(VZFieldValue(VZSegment::kType, seg).AsText(), CString(expected[i].type)) << i;
        EXPECT_EQ(VZFieldValue(VZSegment::kFile, seg).AsText(), CString(expected[i].file)) << i;
        EXPECT_EQ(VZFieldValue(VZSegment::kDescription, seg).AsText(), CString(expected[i].description)) << i;
    }
}

}  // namespace
