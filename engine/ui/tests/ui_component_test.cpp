#include "engine/core/containers/string_pool.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layout.h"

#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

using test::TestWidget;

TEST(UIComponent, NamesComeFromTheManagersPoolWhenItHasOne) {
    test::FakeUIManager ui;
    ASSERT_EQ(ui.init(1), 1);
    TestWidget own;
    own.setName("Title");
    EXPECT_FALSE(own.name().pooled());
    StringPool pool(256, -1);
    ui.namePool = &pool;
    // Many names share the pool's few blocks; each keeps its own characters.
    std::vector<std::unique_ptr<TestWidget>> widgets;
    for (int i = 0; i < 100; ++i) {
        widgets.push_back(std::make_unique<TestWidget>());
        widgets.back()->setName("Item" + std::to_string(i));
    }
    EXPECT_LE(pool.blockCount(), 5);
    for (int i = 0; i < 100; ++i) {
        const UIName& name = widgets[std::size_t(i)]->name();
        EXPECT_TRUE(name.pooled());
        EXPECT_EQ(name, "Item" + std::to_string(i));
        EXPECT_EQ(name.c_str()[name.size()], '\0');
    }
    EXPECT_EQ(widgets[7]->findComponent("ITEM7"), widgets[7].get());
    // A long name, an empty one and one renamed; the own copy stays right.
    const std::string longName(1000, 'n');
    widgets[0]->setName(longName);
    EXPECT_EQ(widgets[0]->name(), longName);
    widgets[1]->setName("");
    EXPECT_TRUE(widgets[1]->name().empty());
    EXPECT_STREQ(widgets[1]->name().c_str(), "");
    EXPECT_EQ(own.name(), "Title");
    ui.namePool = nullptr;
    widgets[2]->setName("Again");
    EXPECT_FALSE(widgets[2]->name().pooled());
    EXPECT_EQ(std::string(widgets[2]->name()), "Again");
}

TEST(UIComponent, FlagSettersKeepTheirRules) {
    TestWidget w;
    w.setSelectable(0);
    w.selected = 1;
    w.setSelected(0); // clearing works on an unselectable component
    EXPECT_EQ(w.selected, 0);
    w.setSelected(1);
    EXPECT_EQ(w.selected, 0);
    w.setFocusable(0);
    w.setFocused(1);
    EXPECT_EQ(w.focused, 0);
    EXPECT_EQ(w.focus(nullptr), 0);

    TestWidget previous;
    previous.setFocused(1);
    TestWidget next;
    EXPECT_EQ(next.focus(&previous), 1);
    EXPECT_EQ(next.focused, 1);
    EXPECT_EQ(previous.focused, 0);
    EXPECT_EQ(next.select(&previous), 1);
    EXPECT_EQ(next.selected, 1);

    const int refreshes = w.refreshes;
    w.setVisible(0);
    EXPECT_EQ(w.refreshes, refreshes);
    w.setVisible(1);
    EXPECT_EQ(w.refreshes, refreshes + 1);
}

TEST(UIComponent, AlphaIsClampedAcrossItsRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float scale;
        int alpha;
    };
    const Case scales[] = {{1.5f, 255}, {1.0f, 255}, {0.5f, 127}, {-1.0f, 0},
                           {inf, 255},  {-inf, 0},   {nan, 0}};
    for (const Case& c : scales) {
        TestWidget w;
        w.setColor(0xFF123456u);
        w.scaleAlpha(c.scale);
        EXPECT_EQ(w.getAlpha(), c.alpha) << c.scale;
        EXPECT_EQ(w.getColor() & 0xFFFFFFu, 0x123456u) << c.scale;
    }
    const int sets[][2] = {{300, 255},
                           {-5, 0},
                           {128, 128},
                           {std::numeric_limits<int>::max(), 255},
                           {std::numeric_limits<int>::min(), 0}};
    for (const auto& s : sets) {
        TestWidget w;
        w.setAlpha(s[0]);
        EXPECT_EQ(w.getAlpha(), s[1]) << s[0];
    }
}

TEST(UIContainer, BoundsAlwaysHoldTheOrigin) {
    UIContainer box;
    box.setName("box");
    TestWidget a, b;
    a.bounds = {10, 20, 30, 40};
    b.bounds = {5, 50, 8, 60};
    box.addChild(&a);
    box.addChild(&b);
    UIRect r;
    box.getBounds(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 60);
    b.bounds = {-7, -9, 1, 1};
    box.getBounds(&r);
    EXPECT_EQ(r.left, -7);
    EXPECT_EQ(r.top, -9);
}

TEST(UIContainer, ChildrenAreAddedOnceAndRemovedByTheLastTakingTheirPlace) {
    UIContainer box;
    TestWidget a, b, c, stranger;
    a.setName("a"), b.setName("b"), c.setName("c");
    box.addChild(&a);
    box.addChild(&b);
    box.addChild(&a);
    box.addChild(&c);
    EXPECT_EQ(box.childCount(), 3);
    EXPECT_EQ(a.parent(), &box);
    box.removeChild(&a);
    EXPECT_EQ(box.getChild(0), &c);
    EXPECT_EQ(box.getChildIndex("B"), 1);
    EXPECT_EQ(box.getChildIndex("a"), -1);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(box.getChild(5), nullptr);
    EXPECT_EQ(box.getChild(-1), nullptr);
    // A component that is not a child still loses its parent.
    UIContainer other;
    other.addChild(&stranger);
    box.removeChild(&stranger);
    EXPECT_EQ(stranger.parent(), nullptr);
    EXPECT_EQ(box.childCount(), 2);
}

TEST(UIContainer, FindsItselfBeforeAChildOfTheSameNameThenDepthFirst) {
    UIContainer outer, inner;
    TestWidget same, deep;
    outer.setName("Menu");
    inner.setName("Inner");
    same.setName("MENU");
    deep.setName("Deep");
    inner.addChild(&deep);
    outer.addChild(&same);
    outer.addChild(&inner);
    EXPECT_EQ(outer.findComponent("menu"), &outer);
    EXPECT_EQ(outer.findComponent("deep"), &deep);
    EXPECT_EQ(outer.findComponent("none"), nullptr);
    deep.selected = 1;
    EXPECT_EQ(inner.findSelectedChild(), &deep);
    EXPECT_EQ(outer.findSelectedChild(), nullptr);
}

TEST(UIContainer, TransformsComposeInTheirOrders) {
    UIContainer parent, child;
    TestWidget leaf;
    parent.addChild(&child);
    child.addChild(&leaf);
    parent.setPosition(10, 20);
    child.setPosition(1, 2);
    float x, y;
    leaf.setTransform(&IdentityMatrix4);
    child.getScreenPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 11.0f);
    EXPECT_FLOAT_EQ(y, 22.0f);
    // The child's world is parentWorld x local; the leaf hears local x parentWorld.
    Matrix4 world;
    child.getWorldTransform(&world);
    EXPECT_FLOAT_EQ(world.m[3][0], 11.0f);
    EXPECT_FLOAT_EQ(leaf.world.m[3][0], 11.0f);
    EXPECT_FLOAT_EQ(leaf.world.m[3][1], 22.0f);
    parent.getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 10.0f);
}

TEST(UIContainer, FansOutToChildrenByTheirFlags) {
    UIContainer box, inner;
    TestWidget a, b, c;
    box.addChild(&a);
    box.addChild(&inner);
    inner.addChild(&b);
    box.addChild(&c);
    a.enabled = 0;
    c.visible = 0;
    box.update(0.1f);
    box.render();
    EXPECT_EQ(a.updates, 0);
    EXPECT_EQ(c.updates, 1);
    EXPECT_EQ(b.updates, 1);
    EXPECT_EQ(a.renders, 1);
    EXPECT_EQ(c.renders, 0);

    box.setVisibleAll(0, 0); // not recursing: the inner container only hides itself
    EXPECT_EQ(inner.visible, 0);
    EXPECT_EQ(b.visible, 1);
    box.setVisibleAll(0, 1);
    EXPECT_EQ(b.visible, 0);
    EXPECT_FALSE(b.isVisibleInTree());
    box.setVisibleAll(1, 1);
    EXPECT_TRUE(b.isVisibleInTree());
    box.setEnabledAll(0);
    EXPECT_EQ(b.enabled, 0);
    b.setSelectable(0);
    box.setSelectedAll(1);
    EXPECT_EQ(a.selected, 1);
    EXPECT_EQ(b.selected, 0);
    box.setSelectableAll(0);
    EXPECT_EQ(c.selectable, 0);
    box.setFocusedAll(1);
    EXPECT_EQ(c.focused, 1);
    box.enableEvents();
    EXPECT_TRUE(b.eventsOn);
    box.setAlpha(10);
    EXPECT_EQ(b.getAlpha(), 10);
}

TEST(UIComponent, LayoutFlagsApplyInOrderAndLeaveTheRest) {
    // Focused after focusable: setting both on an unfocusable component focuses it.
    TestWidget w;
    w.setFocusable(0);
    w.setSelectable(0);
    w.enabled = 0;
    UIComponentLayout entry("w");
    entry.focusable = UIFlagSet;
    entry.focused = UIFlagSet;
    entry.selectable = UIFlagSet;
    entry.selected = UIFlagSet;
    entry.visible = UIFlagClear;
    w.applyLayout(&entry);
    EXPECT_EQ(w.focused, 1);
    EXPECT_EQ(w.selected, 1);
    EXPECT_EQ(w.visible, 0);
    EXPECT_EQ(w.enabled, 0); // left

    UIContainer box;
    UIContainerLayout placed("box");
    placed.x = 5;
    placed.y = -3;
    box.applyLayout(&placed);
    float x, y;
    box.getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FLOAT_EQ(y, -3.0f);
    box.applyLayout(nullptr);
}

} // namespace
} // namespace engine
