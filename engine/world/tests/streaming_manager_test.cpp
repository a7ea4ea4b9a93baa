#include "engine/world/streaming_manager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::StreamingComponent;
using engine::StreamingManager;

struct Streaming : ::testing::Test {
    void SetUp() override { ASSERT_NE(manager.initialize(), nullptr); }
    StreamingManager manager;
    StreamingComponent a, b, c;
};

TEST_F(Streaming, RegistrationMarksTheComponentAndListsItEveryTime) {
    EXPECT_EQ(StreamingManager::current(), &manager);
    EXPECT_EQ(manager.registerComponent("mesh", StreamingManager::KindCollisionMesh, &a), 1);
    EXPECT_EQ(manager.registerComponent("mesh", StreamingManager::KindCollisionMesh, &a), 1);
    EXPECT_EQ(a.streamingState, StreamingComponent::StreamingOut);
    EXPECT_EQ(a.streamingRegistered, 1);
    EXPECT_EQ(a.streamingKind, StreamingManager::KindCollisionMesh);
    ASSERT_EQ(manager.componentCount(), 2);
    EXPECT_EQ(manager.component(1), &a);
    // The list grows past its first block.
    for (int i = 0; i < 40; ++i)
        manager.registerComponent(nullptr, 0, &b);
    EXPECT_EQ(manager.componentCount(), 42);
    EXPECT_EQ(manager.streamedModelCount(0), 0);
    EXPECT_EQ(manager.streamedModelCount(2), 0);
}

TEST_F(Streaming, ReplacementTakesThePlaceKindAndIndicesOfTheOldComponent) {
    manager.registerComponent("first", 0, &a);
    manager.registerComponent("second", StreamingManager::KindMotionPack, &b);
    b.streamingIndices[0] = 7;
    b.streamingIndices[1] = 9;
    EXPECT_EQ(manager.replaceComponent(&c, &b), 9);
    EXPECT_EQ(manager.component(1), &c);
    EXPECT_EQ(c.streamingKind, StreamingManager::KindMotionPack);
    EXPECT_EQ(c.streamingIndices[0], 7);
    EXPECT_EQ(c.streamingIndices[1], 9);
    EXPECT_EQ(c.streamingRegistered, 1);

    // One never listed changes nothing and gives the list length.
    StreamingComponent stranger, other;
    EXPECT_EQ(manager.replaceComponent(&other, &stranger), 2);
    EXPECT_EQ(other.streamingRegistered, 0);
    EXPECT_EQ(manager.component(0), &a);
    EXPECT_EQ(manager.component(1), &c);
}

TEST_F(Streaming, AComponentThatDiesLeavesTheListAndDestroyAllEmptiesIt) {
    auto doomed = std::make_unique<StreamingComponent>();
    manager.registerComponent("a", 0, &a);
    manager.registerComponent("x", 0, doomed.get());
    manager.registerComponent("b", 0, &b);
    manager.registerComponent("x", 0, doomed.get());
    doomed.reset();
    ASSERT_EQ(manager.componentCount(), 2);
    EXPECT_EQ(manager.component(0), &a);
    EXPECT_EQ(manager.component(1), &b);
    EXPECT_EQ(manager.destroyAll(), 0);
    EXPECT_EQ(manager.componentCount(), 0);
}

TEST(StreamingWithoutManager, RegistrationOnlyMarksAndTheBaseTakesNoRequests) {
    StreamingComponent lone;
    EXPECT_EQ(engine::registerForStreaming("lone", 2, &lone), 1);
    EXPECT_EQ(lone.streamingState, StreamingComponent::StreamingOut);
    EXPECT_EQ(lone.streamingRegistered, 1);
    StreamingManager manager;
    engine::StreamingReadRequest request;
    EXPECT_EQ(manager.submitRequest(engine::StreamingReadRequest::Kind, &request, sizeof request), 0);
}

TEST_F(Streaming, WithoutStreamedWorldsThereAreNoStreamedModelsOrTextures) {
    std::vector<engine::GameObject*> models;
    engine::GameObject root(true);
    EXPECT_EQ(manager.streamedModelCount(0), 0);
    EXPECT_EQ(manager.streamedModelCount(2), 0);
    EXPECT_EQ(manager.createStreamedStaticModels(&root, &models, &root), 0);
    EXPECT_EQ(manager.createStreamedCollisionModels(&root, &models, &root, 0), 0);
    EXPECT_TRUE(models.empty());
    EXPECT_EQ(root.firstChild(), nullptr);
    EXPECT_EQ(manager.findStreamedTexture("grass"), nullptr);
}

} // namespace
