#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

Matrix4 translation(float x, float y, float z) {
    Matrix4 m = IdentityMatrix4;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

TEST(VelmiranObjectTest, WorldMatricesFollowTheChainLazily) {
    auto* root = new VelmiranObject(true);
    auto* child = new VelmiranObject(true);
    auto* grandchild = new VelmiranObject(true);
    root->addChild(child);
    child->addChild(grandchild);
    root->setLocalMatrix(translation(10, 0, 0));
    child->setLocalMatrix(translation(0, 5, 0));
    grandchild->setLocalMatrix(translation(0, 0, 1));
    EXPECT_FLOAT_EQ(grandchild->worldMatrix().m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(grandchild->worldMatrix().m[3][1], 5.0f);
    EXPECT_FLOAT_EQ(grandchild->worldMatrix().m[3][2], 1.0f);
    EXPECT_TRUE(root->nodeFlags & VelmiranObject::NodeWorldValid);
    root->setLocalPosition(20, 0, 0);
    EXPECT_FALSE(grandchild->nodeFlags & VelmiranObject::NodeWorldValid);
    EXPECT_FLOAT_EQ(grandchild->worldMatrix().m[3][0], 20.0f);
    Matrix4 relative;
    grandchild->getMatrixRelativeTo(child, relative);
    EXPECT_FLOAT_EQ(relative.m[3][2], 1.0f);
    grandchild->getMatrixRelativeTo(grandchild, relative);
    EXPECT_FLOAT_EQ(relative.m[3][2], 0.0f);
    Vec3 p;
    grandchild->getPositionRelativeTo(grandchild, p);
    EXPECT_FLOAT_EQ(p.z, 1.0f);
    root->release();
}

TEST(VelmiranObjectTest, NamesCountsAndBounds) {
    auto* root = new VelmiranObject(true);
    auto* a = new VelmiranObject(true);
    auto* b = new VelmiranObject(true);
    auto* a1 = new VelmiranObject(true);
    root->setName("root");
    a->setName("Wheel");
    b->setName("body");
    a1->setName("hub");
    root->addChild(a);
    root->addChild(b);
    a->addChild(a1);
    EXPECT_EQ(root->countSubtree(), 4);
    EXPECT_EQ(a->countSubtree(), 3); // its following sibling counts too
    EXPECT_EQ(root->findByName("WHEEL"), a);
    EXPECT_EQ(a->findByName("body"), b);
    EXPECT_EQ(root->findByName("nothing"), nullptr);
    VelmiranObject* list[4] = {root};
    int count = 1;
    root->collectDescendants(&count, list);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(list[1], a);
    EXPECT_EQ(list[2], b);
    EXPECT_EQ(list[3], a1);

    a->setLocalMatrix(translation(10, 0, 0));
    a->setOwnBounds(Vec3{0, 0, 0, 1}, Vec3{1, 1, 1, 1}, 1.7f);
    b->setOwnBounds(Vec3{0, 0, 0, 1}, Vec3{2, 2, 2, 1}, 3.4f);
    Vec3 c, h;
    root->getWorldBounds(&c, &h);
    EXPECT_FLOAT_EQ(c.x, 4.5f);
    EXPECT_FLOAT_EQ(h.x, 6.5f);
    EXPECT_FLOAT_EQ(h.y, 2.0f);
    // Static hierarchies keep bounds computed once.
    a->setLocalMatrix(translation(30, 0, 0));
    root->getWorldBounds(&c, &h);
    EXPECT_FLOAT_EQ(c.x, 4.5f);
    root->nodeFlags |= VelmiranObject::NodeAlwaysRecomputeBounds | VelmiranObject::NodeBoundsDirty;
    root->getWorldBounds(&c, &h);
    EXPECT_FLOAT_EQ(c.x, 14.5f);
    root->release();
}

TEST(VelmiranObjectTest, AChildHeldElsewhereOutlivesItsParentUnlinked) {
    auto* parent = new VelmiranObject(true);
    auto* held = new VelmiranObject(true);
    auto* plain = new VelmiranObject(true);
    parent->addChild(held);
    parent->addChild(plain);
    held->addRef(); // someone else keeps it
    held->setName("held");
    parent->release(); // ends: the plain child goes, the held one is let go
    EXPECT_EQ(held->parent(), nullptr);
    EXPECT_EQ(held->nextSiblingNode(), nullptr);
    EXPECT_EQ(held->getRefCount(), 1);
    EXPECT_STREQ(held->getName(), "held");
    held->release();
}

} // namespace
} // namespace engine
