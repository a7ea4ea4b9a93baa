// The picture widgets: icons, their looks per state, the cursor and the blit.
#include "engine/render/icon.h"
#include "engine/ui/ui_icon_component.h"
#include "ui_widget_fixture.h"

namespace engine {
namespace {

using test::Inf;
using test::NaN;
using test::Widgets;

TEST_F(Widgets, IconTextureCoordinatesInPixelsAreDividedByTheDimensions) {
    auto* icon = get<UIIconComponent>("Icon");
    ASSERT_NE(icon, nullptr);
    const IconPlacement& p = icon->icon()->placement();
    EXPECT_FLOAT_EQ(p.uLeft, 0.0f);
    EXPECT_FLOAT_EQ(p.uRight, 0.5f);
    EXPECT_FLOAT_EQ(p.vTop, 0.0f);
    EXPECT_FLOAT_EQ(p.vBottom, 0.5f);
    const IconPlacement& plain = get<UIIconComponent>("Plain")->icon()->placement();
    EXPECT_FLOAT_EQ(plain.uRight, 1.0f);
    EXPECT_FLOAT_EQ(plain.vBottom, 1.0f);
}

TEST_F(Widgets, IconBoundsFollowTheJustification) {
    auto* icon = get<UIIconComponent>("Plain");
    struct Case {
        float x, y, w, h;
        int hj, vj;
        UIRect bounds;
    };
    const Case cases[] = {
        {50, 10, 100, 20, 1, 0, {0, 10, 100, 30}},
        {50, 10, 100, 20, 2, 2, {-50, -10, 50, 10}},
        {0.9f, 0.9f, 10, 10, 0, 1, {0, -4, 10, 5}},
        {5, 5, 10, 10, 3, 3, {5, 5, 15, 15}},
        {1e30f, -1e30f, 1, 1, 0, 0, {2147483520, -2147483520, 2147483520, -2147483520}},
    };
    for (const Case& c : cases) {
        UIIconComponentLayout layout("Plain");
        layout.x = c.x;
        layout.y = c.y;
        layout.width = c.w;
        layout.height = c.h;
        layout.horizontalJustification = c.hj;
        layout.verticalJustification = c.vj;
        icon->applyLayout(&layout);
        UIRect r;
        icon->getBounds(&r);
        EXPECT_EQ(r.left, c.bounds.left) << c.x;
        EXPECT_EQ(r.top, c.bounds.top) << c.y;
        EXPECT_EQ(r.right, c.bounds.right) << c.x;
        EXPECT_EQ(r.bottom, c.bounds.bottom) << c.y;
    }
    // Positions that are not numbers leave the icon where it was.
    icon->setPosition(7, 8);
    icon->setPosition(NaN, Inf);
    float x = 0, y = 0;
    icon->getPosition(&x, &y);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 8.0f);
}

TEST_F(Widgets, AnIconFollowsItsColourStyleOnlyWhileEnabled) {
    auto* icon = get<UIIconComponent>("Icon");
    EXPECT_EQ(icon->getColor(), 0xFFFF0000u);
    UIColorStyle* red = ui.styleSheet()->findColorStyle("Red");
    ASSERT_NE(red, nullptr);
    ASSERT_EQ(icon->colorStyle(), red);
    red->color = 0xFF00FF00u;
    red->notifyListener(static_cast<UIColorStyleChangedEventListener*>(icon));
    EXPECT_EQ(icon->getColor(), 0xFF00FF00u);
    // Switching the listener back on sends the style's colour again.
    icon->setColor(0x11223344u);
    icon->setEnabled(0);
    icon->setEnabled(1);
    EXPECT_EQ(icon->getColor(), 0xFF00FF00u);
    // A layout colour given as numbers keeps the style's subscription.
    UIIconComponentLayout layout("Icon");
    layout.hasColor = 1;
    layout.color = 0x80FFFFFFu;
    icon->applyLayout(&layout);
    EXPECT_EQ(icon->getColor(), 0x80FFFFFFu);
    EXPECT_EQ(icon->colorStyle(), red);
    red->color = 0xFFFF0000u;
}

TEST_F(Widgets, MultiStateIconLooksFollowTheStatePrecedence) {
    auto* badge = get<UIMultiStateIconComponent>("Badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->colors[UILookSelected], 0xFF0000FFu);
    // Focused, then selected, then deselected while still focused: the normal look.
    badge->setFocused(1);
    EXPECT_EQ(badge->getColor(), badge->colors[UILookFocused]);
    badge->setSelected(1);
    EXPECT_EQ(badge->getColor(), 0xFF0000FFu);
    badge->setSelected(0);
    EXPECT_EQ(badge->getColor(), badge->colors[UILookNormal]);
    EXPECT_EQ(badge->focused, 1);

    // A style shared by the focused and the normal state changes only the focused colour.
    UIColorStyle* red = badge->colorStyles[UILookFocused];
    ASSERT_NE(red, nullptr);
    ASSERT_EQ(red, badge->colorStyles[UILookNormal]);
    red->color = 0xFF123456u;
    red->notifyListener(static_cast<UIColorStyleChangedEventListener*>(badge));
    EXPECT_EQ(badge->colors[UILookFocused], 0xFF123456u);
    EXPECT_EQ(badge->colors[UILookNormal], 0xFFFF0000u);
    red->color = 0xFFFF0000u;

    // Unselectable: selecting shows nothing new and leaves the flag.
    badge->setFocused(0);
    badge->setSelectable(0);
    EXPECT_EQ(badge->getColor(), badge->colors[UILookUnselectable]);
    badge->setSelected(1);
    EXPECT_EQ(badge->selected, 0);
    EXPECT_EQ(badge->getColor(), badge->colors[UILookUnselectable]);

    // Without state keys every look is the normal one.
    auto* same = get<UIMultiStateIconComponent>("Same");
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(same->colors[s], same->colors[UILookNormal]) << s;
    same->setFocused(1);
    same->setSelected(1);
    EXPECT_EQ(same->getColor(), same->colors[UILookNormal]);
}

// A layer that records where the cursor clicked.
struct ClickLayer : UILayer {
    int onCursorClick(float x, float y) override {
        clicks.push_back({x, y});
        return 1;
    }
    std::vector<std::pair<float, float>> clicks;
};

TEST(UICursor, TogglesClicksAndStaysOnTheScreen) {
    ParamFile cfg;
    std::string text;
    ASSERT_TRUE(writeUIFile({{"Cursor", {{"Type", "UICursorComponent"}, {"Speed", "100"}}}}, text));
    ASSERT_EQ(cfg.loadText(text), 1);
    cfg.selectSection("Cursor");
    ClickLayer layer;
    UICursorComponent cursor;
    ASSERT_EQ(cursor.load("Cursor", cfg, &layer), 1);
    EXPECT_FLOAT_EQ(cursor.speed, 100.0f);

    UIInputEvent toggle;
    toggle.addCode(UICursorComponent::InputToggle, UIInputPressed);
    UIInputEvent click;
    click.addCode(UICursorComponent::InputClick, UIInputPressed);
    cursor.setEnabled(0);
    cursor.setVisible(0);
    cursor.onInputPressed(&click);
    EXPECT_TRUE(layer.clicks.empty());
    cursor.onInputPressed(&toggle);
    EXPECT_EQ(cursor.enabled, 1);
    EXPECT_EQ(cursor.visible, 1);

    // Full right deflection for ten seconds: at the right edge less the width, and no further.
    cursor.setSize(32, 32);
    cursor.horizontal.setRaw(1.0f);
    cursor.vertical.setRaw(-Inf);
    for (int i = 0; i < 10; ++i)
        cursor.update(1.0f);
    float x = 0, y = 0;
    cursor.getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 640.0f - 32.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    // Steps that are not numbers and a stick in its dead zone move nothing.
    cursor.update(NaN);
    cursor.update(Inf);
    cursor.horizontal.setRaw(-0.19f);
    cursor.update(1.0f);
    cursor.getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 640.0f - 32.0f);
    cursor.horizontal.setRaw(NaN);
    EXPECT_EQ(cursor.horizontal.value(), 0.0f);

    cursor.onInputPressed(&click);
    ASSERT_EQ(layer.clicks.size(), 1u);
    EXPECT_FLOAT_EQ(layer.clicks[0].first, 608.0f);
    cursor.onInputPressed(&toggle);
    EXPECT_EQ(cursor.enabled, 0);
    EXPECT_EQ(cursor.visible, 0);
}

} // namespace
} // namespace engine
