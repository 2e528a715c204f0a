// The engine's set of live handles: whatever the spread of the addresses (objects side by
// side, one per page of memory, far apart), what was inserted is found until it is erased,
// and nothing else is.
#include <quillcore/pointer_set.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

const void* At(std::uintptr_t address) { return reinterpret_cast<const void*>(address); }

TEST(PointerSet, FindsWhatIsInsertedUntilErasedWhateverTheSpread) {
    struct Scene {
        const char* name;
        std::uintptr_t stride;
    };
    for (const Scene& scene : {Scene{"side by side", 16}, Scene{"objects of 48 bytes", 48},
                               Scene{"one per page", 4096}, Scene{"pages apart plus a bit", 4096 + 16},
                               Scene{"megabytes apart", 1 << 20}}) {
        SCOPED_TRACE(scene.name);
        quillcore::PointerSet set;
        std::vector<std::uintptr_t> in;
        for (std::uintptr_t i = 0; i < 5000; ++i) in.push_back(0x7f0000001000 + i * scene.stride);
        for (auto p : in) EXPECT_TRUE(set.insert(At(p)));
        EXPECT_FALSE(set.insert(At(in[17])));  // there already
        EXPECT_EQ(set.size(), in.size());
        for (auto p : in) {
            ASSERT_TRUE(set.contains(At(p)));
            ASSERT_FALSE(set.contains(At(p + 8)));  // between two of them, or just after
        }
        // Every other one erased; the table is made again on the way as the inserts go on.
        for (std::size_t i = 0; i < in.size(); i += 2) set.erase(At(in[i]));
        for (std::uintptr_t i = 0; i < 3000; ++i) set.insert(At(0x100000 + i * 16));
        for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(set.contains(At(in[i])), i % 2 == 1) << i;
        for (std::uintptr_t i = 0; i < 3000; ++i) ASSERT_TRUE(set.contains(At(0x100000 + i * 16)));
        EXPECT_EQ(set.size(), in.size() / 2 + 3000);
        set.clear();
        EXPECT_FALSE(set.contains(At(in[1])));
        EXPECT_EQ(set.size(), 0u);
    }
}

}  // namespace
