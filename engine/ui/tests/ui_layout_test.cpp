#include "engine/ui/ui_layout.h"

#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// One section per case read through the manager's layout factory.
struct Layouts : ::testing::Test {
    test::FakeUIManager ui;
    UILayout layout;
    ParamFile cfg;

    void SetUp() override { ui.init(0); }
    UIComponentLayout* make(const char* type, std::vector<std::pair<std::string, std::string>> keys) {
        std::string text;
        EXPECT_TRUE(writeUIFile({{"Widget", std::move(keys)}}, text));
        EXPECT_EQ(cfg.loadText(text), 1);
        ui.createComponentLayout(type, "Widget", cfg, &layout, 1);
        return layout.getLayoutAt(layout.count() - 1);
    }
};

TEST_F(Layouts, TheFactoryPicksTheRecordByComponentType) {
    struct Case {
        const char* type;
        const char* typeName;
        bool (*is)(const UIComponentLayout*);
    };
    auto isA = []<class T>() {
        return [](const UIComponentLayout* l) { return dynamic_cast<const T*>(l) != nullptr; };
    };
    const Case cases[] = {
        {"uitextcomponent", "UIComponentLayout", isA.operator()<UITextComponentLayout>()},
        {"UIMultiStateMultiLineTextComponent", "UIComponentLayout", isA.operator()<UITextComponentLayout>()},
        {"UIAnimatedIconComponent", "UIComponentLayout", isA.operator()<UIIconComponentLayout>()},
        {"UICursorComponent", "UIComponentLayout", isA.operator()<UIIconComponentLayout>()},
        {"UIListContainer", "UIContainerLayout", isA.operator()<UIContainerLayout>()},
        {"UIScrollingListContainer", "UIComponentLayout", isA.operator()<UIScrollingListContainerLayout>()},
        {"UIFlashComponent", "UIComponentLayout", isA.operator()<UIFlashComponentLayout>()},
        {"UIAnimatedToyComponent", "UIComponentLayout", isA.operator()<UI3DComponentLayout>()},
        {"UIScreenSpaceAnimated3DComponent", "UIComponentLayout",
         isA.operator()<UIScreenSpace3DComponentLayout>()},
        {"UITextScrollerComponent", "UIComponentLayout",
         [](const UIComponentLayout* l) { return typeid(*l) == typeid(UIComponentLayout); }},
        {"QvUISpinner", "UIComponentLayout",
         [](const UIComponentLayout* l) { return typeid(*l) == typeid(UIComponentLayout); }},
    };
    for (const Case& c : cases) {
        UIComponentLayout* l = make(c.type, {});
        ASSERT_NE(l, nullptr) << c.type;
        EXPECT_TRUE(c.is(l)) << c.type;
        EXPECT_STREQ(l->getTypeName(), c.typeName) << c.type;
        EXPECT_EQ(l->componentName, "Widget");
    }
}

TEST_F(Layouts, StateFlagsAndApplyModes) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> keys;
        std::int32_t visible, selected, apply;
    };
    const Case cases[] = {
        {{}, UIFlagLeave, UIFlagLeave, UIApplyAlways},
        {{{"Visible", "N"}, {"Selected", "ON"}, {"Apply", "once"}}, UIFlagClear, UIFlagSet, UIApplyOnce},
        {{{"Visible", "0"}, {"Selected", "7"}, {"Apply", "NEVER"}}, UIFlagClear, UIFlagSet, UIApplyNever},
        {{{"Visible", "T"}, {"Selected", "off"}, {"Apply", "sometimes"}},
         UIFlagSet,
         UIFlagClear,
         UIApplyAlways},
    };
    for (const Case& c : cases) {
        UIComponentLayout* l = make("UIContainer", c.keys);
        EXPECT_EQ(l->visible, c.visible);
        EXPECT_EQ(l->selected, c.selected);
        EXPECT_EQ(l->applyMode, c.apply);
        EXPECT_EQ(l->enabled, UIFlagLeave);
    }
}

TEST_F(Layouts, RecordsReadTheirKeysWithTheirDefaults) {
    auto* icon = dynamic_cast<UIIconComponentLayout*>(
        make("UIIconComponent", {{"Angle", "90"}, {"Horizontal_Justification", "right"}}));
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->width, 64.0f);
    EXPECT_FLOAT_EQ(icon->height, 64.0f);
    EXPECT_NEAR(icon->angle, 1.5708f, 1e-4f);
    EXPECT_EQ(icon->horizontalJustification, 2);
    EXPECT_EQ(icon->verticalJustification, 0);
    EXPECT_EQ(icon->hasColor, 0);

    auto* text = dynamic_cast<UITextComponentLayout*>(make(
        "UITextComponent", {{"Vertical_Justification", "Bottom"}, {"TextID", "ID_PLAY"}, {"Width", "120"}}));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->verticalJustification, 2);
    EXPECT_EQ(text->horizontalJustification, 0);
    EXPECT_EQ(text->stringName, "ID_PLAY");
    EXPECT_EQ(text->maxWidth, 120);
    EXPECT_FLOAT_EQ(text->scale, 1.0f);
    EXPECT_EQ(dynamic_cast<UITextComponentLayout*>(make("UITextComponent", {}))->stringName, "*none*");

    // Without "AutoRotate" the axis is the up vector and the speed its default.
    auto* still = dynamic_cast<UI3DComponentLayout*>(
        make("UIStatic3DComponent", {{"Up", "1, 0, 0"}, {"RotationAxis", "0, 0, 1"}}));
    ASSERT_NE(still, nullptr);
    EXPECT_FLOAT_EQ(still->rotationAxis.x, 1.0f);
    EXPECT_FLOAT_EQ(still->look.z, 1.0f);
    auto* turning =
        dynamic_cast<UI3DComponentLayout*>(make("UIStatic3DComponent", {{"AutoRotate", "0"},
                                                                        {"RotationAxis", "0, 0, 1"},
                                                                        {"AngularVelocity", "90"},
                                                                        {"MaxAngularVelocityDelta", "9"}}));
    EXPECT_EQ(turning->autoRotate, 0);
    EXPECT_FLOAT_EQ(turning->rotationAxis.z, 1.0f);
    EXPECT_NEAR(turning->angularVelocity, 1.5708f, 1e-4f);
    EXPECT_FLOAT_EQ(turning->maxAngularVelocityDelta, 2.5f); // read only when listening to the stick

    auto* screen = dynamic_cast<UIScreenSpace3DComponentLayout*>(make("UIScreenSpaceStatic3DComponent", {}));
    EXPECT_FLOAT_EQ(screen->desiredSizeInPixels, 100.0f);
    EXPECT_FLOAT_EQ(screen->distanceFromCamera, 5.0f);

    // Non-finite numbers are kept as read; the widgets that use them decide.
    auto* box = dynamic_cast<UIContainerLayout*>(make("UIContainer", {{"X", "inf"}, {"Y", "nan"}}));
    EXPECT_TRUE(std::isinf(box->x));
    EXPECT_TRUE(std::isnan(box->y));
}

TEST_F(Layouts, IconColoursResolveInTheGlobalSheetOnly) {
    test::UIFiles files;
    files.add("UI\\Colours.pag", {{"General", {{"StyleSheet", "Colours"}}}});
    files.add("UI\\Colours.sty", {{"Accent", {{"Type", "Color"}, {"Color", "255,0,0,128"}}}});
    files.mount();
    ui.loadUI("Colours");
    auto* styled = dynamic_cast<UIIconComponentLayout*>(make("UIIconComponent", {{"Color", "style:accent"}}));
    EXPECT_EQ(styled->hasColor, 1);
    EXPECT_EQ(styled->color, 0x80FF0000u);
    EXPECT_EQ(styled->colorStyle, ui.styleSheet()->findColorStyle("Accent"));
    auto* plain = dynamic_cast<UIIconComponentLayout*>(make("UIIconComponent", {{"Color", "0,0,255,255"}}));
    EXPECT_EQ(plain->color, 0xFF0000FFu);
    EXPECT_EQ(plain->colorStyle, nullptr);
}

TEST(UILayout, FindsTheFirstRecordOfANameAndTakesRecordsOut) {
    UILayout layout;
    layout.init();
    UIComponentLayout* first = layout.addLayout(std::make_unique<UIComponentLayout>("Item"));
    layout.addLayout(std::make_unique<UIComponentLayout>("item"));
    EXPECT_EQ(layout.findLayout("ITEM"), first);
    EXPECT_EQ(layout.getLayoutAt(2), nullptr);
    EXPECT_EQ(layout.getLayoutAt(-1), nullptr);
    EXPECT_EQ(layout.takeLayoutAt(0).get(), first);
    EXPECT_EQ(layout.count(), 1);
    EXPECT_EQ(layout.takeLayoutAt(4), nullptr);
}

TEST(UILayout, NamesOfViewportsAndJustifications) {
    const std::pair<const char*, int> viewports[] = {
        {"viewport_1", 1},     {"VIEWPORT_2", 2},    {"viewport_3", 4},
        {"viewport_4", 8},     {"viewport_all", 15}, {"viewport_last", 16},
        {"viewport_full", 16}, {"viewport_5", 0},    {"", 0}};
    for (const auto& [name, bits] : viewports)
        EXPECT_EQ(viewportBits(name), bits) << name;
    EXPECT_EQ(horizontalJustification("CENTER"), 1);
    EXPECT_EQ(horizontalJustification("custom"), 3);
    EXPECT_EQ(horizontalJustification("Bottom"), 0);
    EXPECT_EQ(verticalJustification("bottom"), 2);
    EXPECT_EQ(verticalJustification("Right"), 0);
}

} // namespace
} // namespace engine
