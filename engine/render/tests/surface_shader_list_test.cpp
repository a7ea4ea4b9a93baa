// Registering material passes in the shader pass list: merges into the later slot, the
// earlier material's passes moving behind it, materials that keep their passes, per-frame
// slots, the slot bound, and a released material taking its slots with it.
#include "engine/render/surface_shader_list.h"

#include "engine/render/render_string_tables.h"
#include "engine/render/tests/render_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::TestMaterial;

class ShaderList : public testing::Test {
protected:
    RenderStringTables tables; // animated textures are looked up through it
    SurfaceShaderList list;
};

TEST_F(ShaderList, IsTheGlobalListWhileItIsTheFirst) {
    EXPECT_EQ(SurfaceShaderList::global(), &list);
    {
        SurfaceShaderList second;
        EXPECT_EQ(SurfaceShaderList::global(), &list);
    }
    EXPECT_EQ(SurfaceShaderList::global(), &list);
}

TEST_F(ShaderList, IdenticalSinglePassesMergeIntoTheLaterSlot) {
    TestMaterial a(0, {7}), b(1, {7}), c(2, {8});
    a.registerShaderPasses(list);
    b.registerShaderPasses(list);
    c.registerShaderPasses(list);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.pass(0)->mergeTarget, list.pass(1));
    EXPECT_EQ(list.pass(0)->mergeRoot(), list.pass(1));
    EXPECT_EQ(list.pass(1)->mergeTarget, nullptr);
    EXPECT_EQ(list.pass(2)->mergeTarget, nullptr);
    EXPECT_EQ(a.getPassSlot(0, nullptr), 0);
    EXPECT_EQ(list.pass(1)->materialRow, 1);
}

TEST_F(ShaderList, MergingAFirstPassMovesTheFollowingPassesButTheLastBehind) {
    TestMaterial three(0, {1, 2, 3});
    three.registerShaderPasses(list);
    EXPECT_EQ(list.pass(0)->nextPass, 1);
    EXPECT_EQ(list.pass(1)->nextPass, 2);
    EXPECT_EQ(list.pass(2)->nextPass, SurfaceShaderPass::NoNextPass);
    EXPECT_EQ(list.pass(2)->passNumber, 2);

    TestMaterial single(1, {1});
    single.registerShaderPasses(list);
    // Slot 3 is the new pass; the second pass of the first material moves to slot 4.
    ASSERT_EQ(list.count(), 5);
    EXPECT_EQ(list.pass(0)->mergeTarget, list.pass(3));
    EXPECT_EQ(list.pass(1)->mergeTarget, list.pass(4));
    EXPECT_EQ(list.pass(4)->descriptor, three.pass(1));
    EXPECT_EQ(list.pass(4)->materialRow, 1);
    EXPECT_EQ(list.pass(2)->mergeTarget, nullptr);
}

TEST_F(ShaderList, AMaterialWithAPrologueKeepsItsPassesToItself) {
    TestMaterial earlier(0, {5});
    earlier.registerShaderPasses(list);
    TestMaterial framed(1, {5});
    framed.prologue = std::make_unique<TestMaterial::Prologue>();
    framed.registerShaderPasses(list);
    EXPECT_EQ(list.pass(0)->mergeTarget, nullptr);
    EXPECT_EQ(list.pass(1)->prologue, framed.prologue.get());
}

TEST_F(ShaderList, AMaterialWithAFilterStreamKeepsItsPassesFromLaterIdenticalOnes) {
    TestMaterial filtered(0, {5});
    filtered.filterStreams[0] = std::make_unique<TestMaterial::Stream>();
    filtered.filterStreams[0]->firstPass = 1;
    filtered.filterStreamCount = 1;
    filtered.registerShaderPasses(list);
    TestMaterial later(1, {5});
    later.registerShaderPasses(list);
    EXPECT_EQ(list.pass(0)->mergeTarget, nullptr) << "its stream runs only from its own slot";
    TestMaterial plain(2, {5});
    plain.registerShaderPasses(list);
    EXPECT_EQ(list.pass(1)->mergeTarget, list.pass(2)) << "other passes still merge";
}

TEST_F(ShaderList, PrologueAndEpilogueFrameTheirPassRangeAndTheFirstPass) {
    TestMaterial m(0, {-1, -1, -1, -1});
    m.prologue = std::make_unique<TestMaterial::Prologue>();
    m.epilogue = std::make_unique<TestMaterial::Epilogue>();
    m.prologueFirstPass = 2;
    m.prologueLastPass = 3;
    m.registerShaderPasses(list);
    const bool framed[4] = {true, true, true, false};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.pass(i)->prologue != nullptr, framed[i]);
        EXPECT_EQ(list.pass(i)->epilogue != nullptr, framed[i]);
    }
}

TEST_F(ShaderList, AMaterialWithoutPassesGetsAnEmptySlotForItsPrologue) {
    TestMaterial empty(3, {});
    empty.prologue = std::make_unique<TestMaterial::Prologue>();
    empty.registerShaderPasses(list);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.pass(0)->descriptor, nullptr);
    EXPECT_EQ(list.pass(0)->prologue, empty.prologue.get());
    EXPECT_EQ(empty.passSlots[0], 0);
}

TEST_F(ShaderList, FilterStreamsRideOnTheirFirstPass) {
    TestMaterial m(0, {-1, -1});
    m.filterStreams[0] = std::make_unique<TestMaterial::Stream>();
    m.filterStreams[0]->firstPass = 2;
    m.filterStreamCount = 1;
    m.registerShaderPasses(list);
    EXPECT_EQ(list.pass(0)->filterStreams, nullptr);
    EXPECT_EQ(list.pass(1)->filterStreams, m.filterStreams.data());
    EXPECT_EQ(list.pass(1)->filterStreamCount, 1);
}

TEST_F(ShaderList, UniqueStageZeroAnimationOfAPlainTextureGetsNoSlot) {
    TestMaterial m(0, {-1});
    auto set = std::make_unique<ShaderPassAnimationSet>();
    set->texture[0] = ObjectRef<TextureAnimationData>::adopt(new TextureAnimationData);
    set->needsInstanceCopies = 1;
    m.testPass(0).animation = std::move(set);
    m.registerShaderPasses(list);
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(m.materialFlags & SurfaceMaterial::PerFramePasses, SurfaceMaterial::PerFramePasses);
    EXPECT_EQ(m.getPassSlot(0, m.pass(0)->animation.get()), -1);
}

TEST_F(ShaderList, AnAnimatedStageZeroTextureGetsOneSlotPerFrame) {
    auto* animated = new AnimTextureMap;
    animated->flags = TextureAnimated;
    for (int i = 0; i < 3; ++i)
        animated->frames.push_back(ObjectRef<TextureMap>::adopt(new TextureMap));
    const int row = tables.textures.add("water", nullptr);
    tables.textures.setUser(row, std::uint32_t(0));
    tables.textures.setColumn(row, 0, animated);

    TestMaterial m(0, {-1});
    m.testPass(0).textureIndex[0] = std::int16_t(row);
    m.testPass(0).textureMapCount = 1;
    tables.textures.addUse(row); // the pass's own use, given back when it goes
    auto set = std::make_unique<ShaderPassAnimationSet>();
    set->texture[0] = ObjectRef<TextureAnimationData>::adopt(new TextureAnimationData);
    set->needsInstanceCopies = 1;
    m.testPass(0).animation = std::move(set);
    m.registerShaderPasses(list);

    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(m.frameCount, 3);
    EXPECT_EQ(list.pass(2)->frameNumber, 2);
    ShaderPassAnimationSet& shared = *m.pass(0)->animation;
    shared.texture[0]->currentFrame = 1.7f;
    EXPECT_EQ(m.getPassSlot(0, &shared), 1);
    shared.texture[0]->currentFrame = 9.0f; // past the last frame: the last one
    EXPECT_EQ(m.getPassSlot(0, &shared), 2);
}

TEST_F(ShaderList, RegistrationPastTheLastSlotIsRefusedNotWrittenPast) {
    TestMaterial filler(0, {-1});
    for (int i = 0; i < SurfaceShaderList::Capacity; ++i)
        ASSERT_EQ(list.addPass(filler.pass(0), 0), i);
    TestMaterial late(1, {-1, -1});
    late.registerShaderPasses(list);
    EXPECT_EQ(list.count(), SurfaceShaderList::Capacity);
    EXPECT_EQ(late.passSlots[0], -1);
    EXPECT_EQ(late.getPassSlot(1, nullptr), -1);
    EXPECT_EQ(list.addEmptyPass(1), -1);
}

TEST_F(ShaderList, AReleasedMaterialTakesItsSlotsAndMergesWithIt) {
    auto* a = new TestMaterial(0, {4, 9, 2});
    a->prologue = std::make_unique<TestMaterial::Prologue>();
    TestMaterial b(1, {4});
    TestMaterial c(2, {2});
    // a's first pass may not merge while it has a prologue: drop it for the merge below.
    a->prologue.reset();
    a->registerShaderPasses(list);
    b.registerShaderPasses(list);
    c.registerShaderPasses(list);
    ASSERT_EQ(list.pass(0)->mergeTarget, list.pass(3));
    const int moved = 4; // a's second pass, moved behind b's
    ASSERT_EQ(list.pass(moved)->descriptor, a->pass(1));
    ASSERT_EQ(list.pass(2)->mergeTarget, list.pass(5)); // a's last pass merged into c's

    a->release();
    for (int slot : {0, 1, 2, moved}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(list.pass(slot)->descriptor, nullptr);
        EXPECT_EQ(list.pass(slot)->mergeTarget, nullptr);
    }
    EXPECT_EQ(list.pass(3)->descriptor, b.pass(0));
    EXPECT_EQ(list.pass(5)->descriptor, c.pass(0));

    // The other way round: passes that merged into a released material draw again.
    auto* d = new TestMaterial(3, {6});
    TestMaterial e(4, {6});
    e.registerShaderPasses(list);
    d->registerShaderPasses(list);
    const int eSlot = e.passSlots[0];
    ASSERT_NE(list.pass(eSlot)->mergeTarget, nullptr);
    d->release();
    EXPECT_EQ(list.pass(eSlot)->mergeTarget, nullptr);
    EXPECT_EQ(list.pass(eSlot)->descriptor, e.pass(0));
}

TEST_F(ShaderList, ClearEmptiesTheListAndReleasingSlotsForgetsThem) {
    TestMaterial m(0, {1, 2});
    m.registerShaderPasses(list);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    m.releasePassSlots();
    EXPECT_EQ(m.passSlots[0], -1);
    m.registerShaderPasses(list);
    EXPECT_EQ(m.passSlots[1], 1);
}

} // namespace
} // namespace engine
