// A page's look-up of blocks by name: the first block of each name, whatever was added,
// removed, renamed or cleared since the last look-up, and however large the page grew.
#include "engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using quillcore::Block;
using quillcore::Page;

Block* add(Page& page, const std::string& name) {
    auto b = std::make_unique<Block>();
    b->name = name;
    return page.addBlock(std::move(b));
}

TEST(PageFind, TheFirstBlockOfEachNameThroughEveryChange) {
    Page page;
    page.name = "Main";
    EXPECT_EQ(page.find("Any"), nullptr);  // an empty page
    Block* first = add(page, "Twice");
    Block* second = add(page, "Twice");
    EXPECT_EQ(page.find("Twice"), first);
    // Blocks appended after a look-up, many enough to make the index grow several times,
    // one of them a third "Twice" and names that differ only in case or by a prefix.
    std::vector<Block*> many;
    for (int i = 0; i < 3000; ++i) many.push_back(add(page, "B" + std::to_string(i)));
    Block* third = add(page, "Twice");
    Block* lower = add(page, "twice");
    for (int i = 0; i < 3000; i += 7) EXPECT_EQ(page.find("B" + std::to_string(i)), many[std::size_t(i)]) << i;
    EXPECT_EQ(page.find("Twice"), first);
    EXPECT_EQ(page.find("twice"), lower);
    EXPECT_EQ(page.find("Twic"), nullptr);
    EXPECT_EQ(page.find("B3000"), nullptr);
    EXPECT_EQ(page.find(""), nullptr);

    // The first removed: the next one of its name is found.
    page.removeBlock(first);
    EXPECT_EQ(page.find("Twice"), second);
    page.removeBlock(second);
    EXPECT_EQ(page.find("Twice"), third);
    page.removeBlock(many[5]);
    EXPECT_EQ(page.find("B5"), nullptr);
    EXPECT_EQ(page.find("B6"), many[6]);

    // A rename frees the old name and takes the new one, after any block already of that name.
    page.renameBlock(*third, "B7");
    EXPECT_EQ(page.find("Twice"), nullptr);
    EXPECT_EQ(page.find("B7"), many[7]);
    page.renameBlock(*many[7], "Seven");
    EXPECT_EQ(page.find("B7"), third);
    EXPECT_EQ(page.find("Seven"), many[7]);

    // A block that went by another way than removeBlock is not found either.
    page.blocks.pop_back();  // "twice"
    EXPECT_EQ(page.find("twice"), nullptr);
    EXPECT_EQ(page.find("B2999"), many[2999]);

    page.clearBlocks();
    EXPECT_EQ(page.find("B1"), nullptr);
    Block* again = add(page, "B1");
    EXPECT_EQ(page.find("B1"), again);
}

// A load or a save looks its blocks up in page order, or in the other order: each is found,
// and while two blocks share a name the first is found, not the one beside the last found.
TEST(PageFind, AWalkEitherWayFindsEachBlockAndTheFirstOfARepeatedName) {
    Page page;
    page.name = "Main";
    std::vector<Block*> made;
    for (int i = 0; i < 200; ++i) made.push_back(add(page, "W" + std::to_string(i)));
    for (int i = 0; i < 200; ++i) EXPECT_EQ(page.find("W" + std::to_string(i)), made[std::size_t(i)]);
    for (int i = 199; i >= 0; --i) EXPECT_EQ(page.find("W" + std::to_string(i)), made[std::size_t(i)]);
    EXPECT_EQ(page.positionOf(*made[42]), 42u);
    page.removeBlock(made[100]);
    EXPECT_EQ(page.positionOf(*made[101]), page.blocks.size());  // waits for the next look-up
    for (int i = 99; i < 103; ++i) EXPECT_EQ(page.find("W" + std::to_string(i)), i == 100 ? nullptr : made[std::size_t(i)]);
    EXPECT_EQ(page.positionOf(*made[101]), 100u);

    Block* first = add(page, "Twice");
    Block* between = add(page, "Between");
    Block* second = add(page, "Twice");
    EXPECT_EQ(page.find("Between"), between);
    EXPECT_EQ(page.find("Twice"), first);  // the one after "Between" is the second
    EXPECT_EQ(page.positionOf(*second), page.blocks.size());
    EXPECT_EQ(page.find("Between"), between);
    page.removeBlock(first);
    EXPECT_EQ(page.find("Twice"), second);
}

}  // namespace
