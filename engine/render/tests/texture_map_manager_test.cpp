// The texture manager: its group of textures in order, each held while it is listed and
// let go from the last when the group goes, and scratch buffers that only grow.
#include "engine/render/texture_map_manager.h"

#include "engine/render/texture_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Records the order in which textures go.
std::vector<int>& gone() {
    static std::vector<int> order;
    return order;
}

class CountedTexture : public TextureMap {
public:
    explicit CountedTexture(int idIn) : id(idIn) {}
    ~CountedTexture() override { gone().push_back(id); }
    int id;
};

TEST(ManagedTextureGroup, HoldsItsTexturesInOrderAndLetsTheLastGoFirst) {
    gone().clear();
    auto* group = new ManagedTextureGroup();
    CountedTexture* t[4];
    for (int i = 0; i < 4; ++i) {
        t[i] = new CountedTexture(i);
        group->add(t[i]);
        t[i]->release(); // the group holds the only reference
    }
    group->add(t[1]);
    EXPECT_EQ(group->count(), 4) << "a texture is in one group once";
    group->remove(t[2]);
    EXPECT_EQ(gone(), std::vector<int>{2});
    std::vector<int> walked;
    for (TextureMap* m = group->first(); m; m = group->next())
        walked.push_back(static_cast<CountedTexture*>(m)->id);
    EXPECT_EQ(walked, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(group->head(), t[0]);
    EXPECT_EQ(group->tail(), t[3]);
    EXPECT_TRUE(group->contains(t[1]));
    group->release();
    EXPECT_EQ(gone(), (std::vector<int>{2, 3, 1, 0}));
}

TEST(TextureMapManager, ScratchBuffersOnlyGrow) {
    TextureMapManager manager;
    EXPECT_EQ(manager.group(), nullptr);
    ASSERT_EQ(manager.initialize(), &manager);
    ASSERT_NE(manager.group(), nullptr);
    std::uint8_t* first = manager.getScratchBuffer(100);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.getScratchBuffer(50), first) << "a smaller request keeps the buffer";
    EXPECT_EQ(manager.scratchSize(), 100u);
    ASSERT_NE(manager.getScratchBuffer(4096), nullptr);
    EXPECT_EQ(manager.scratchSize(), 4096u);
    EXPECT_EQ(manager.secondScratchSize(), 0u) << "the second buffer is its own";
    ASSERT_NE(manager.getSecondScratchBuffer(10), nullptr);
    EXPECT_EQ(manager.secondScratchSize(), 10u);
    manager.registerTexture(nullptr);
    manager.unregisterTexture(nullptr);
}

} // namespace
} // namespace engine
