#include "engine/ui/ui_manager.h"

#include "engine/ui/screen_text_font.h"

#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using Sections = std::vector<UIFileSection>;

// A front end of two pages sharing the layer "Panel" (type Menu, from UI\Menu.lyr) with the
// layouts MenuWide (UI\MenuWide.lyt) and the layer type's own; a HUD layer; a group that
// loads both layers; a global style sheet.
struct Definitions : ::testing::Test {
    test::UIFiles files;
    test::FakeUIManager ui;

    void SetUp() override {
        ui.init(1);
        files.add("UI\\Front.pag",
                  Sections{{"General", {{"StyleSheet", "Global"}}},
                           {"Layouts", {{"layout", "MenuWide"}, {"layout", "Unused"}}},
                           {"Fonts", {{"font", "Body"}}},
                           {"Animations", {{"animation", "Spin"}}},
                           {"Layers",
                            {{"layer", "Panel, Menu"}, {"layer", "Hud, HUD"}, {"layer", "Broken, Broken"}}},
                           {"Eng Layouts", {{"layout", "MenuWide, MenuEng"}}},
                           {"Eng 640X480 Layouts", {{"layout", "MenuWide, MenuSmall"}}},
                           {"Main", {{"layer", "Panel, MenuWide"}, {"layer", "Hud, HUD"}}},
                           {"Options", {{"layer", "Panel, Menu"}, {"TopEvents", "F"}}},
                           {"Fre 16x9 Layouts", {}},
                           {"Eng 16x9 Layouts", {}},
                           {"Lost", {{"layer", "Nowhere, Nothing"}}}});
        files.add("UI\\Front.lod",
                  Sections{{"Menus",
                            {{"ResourceFile", "FrontMenus.bin"},
                             {"ResourceCacheSize", "0"},
                             {"layer", "Panel"},
                             {"layer", "Hud"},
                             {"layer", "Undeclared"},
                             {"font", "Body"},
                             {"animation", "Spin"}}},
                           {"Big", {{"ResourceCacheSize", "2"}, {"flashfont", "Menu.swf"}}}});
        files.add("UI\\Menu.lyr",
                  Sections{{"General", {{"StyleSheet", "MenuStyles"}, {"Viewport", "viewport_2"}}},
                           {"Root",
                            {{"Type", "UIContainer"},
                             {"component", "Title"},
                             {"component", "List"},
                             {"X", "100"},
                             {"Y", "50"}}},
                           {"List", {{"Type", "UIContainer"}, {"component", "Item"}, {"component", "Item"}}},
                           {"Item", {{"Type", "TestWidget"}, {"Visible", "N"}, {"Apply", "once"}}},
                           {"Title", {{"Type", "TestText"}, {"GameText", "Titles"}, {"TextIndex", "1"}}}});
        files.add("UI\\MenuWide.lyt", Sections{{"General", {{"Viewport", "viewport_last"}}},
                                               {"Root", {{"Type", "UIContainer"}, {"X", "10"}, {"Y", "20"}}},
                                               {"Title", {{"Type", "TestText"}, {"Enabled", "0"}}}});
        files.add("UI\\MenuSmall.lyt", Sections{{"Title", {{"Type", "TestText"}, {"Selected", "1"}}},
                                                {"Missing", {{"Type", "TestWidget"}, {"Visible", "0"}}}});
        files.add("UI\\HUD.lyr",
                  Sections{{"Root", {{"Type", "UIContainer"}, {"component", "Speed"}, {"component", "Bad"}}},
                           {"Speed", {{"Type", "TestText"}, {"GameText", "NoSuchStyle"}}},
                           {"Bad", {{"Type", "FailingBox"}, {"component", "Gauge"}}},
                           {"Gauge", {{"Type", "TestWidget"}}}});
        // A layer whose sections list each other.
        files.add("UI\\Broken.lyr",
                  Sections{{"Root", {{"Type", "UIContainer"}, {"component", "A"}}},
                           {"A", {{"Type", "UIContainer"}, {"component", "B"}, {"component", "Ok"}}},
                           {"B", {{"Type", "UIContainer"}, {"component", "A"}, {"component", "Root"}}},
                           {"Ok", {{"Type", "testwidget"}}}});
        files.add("UI\\Global.sty", Sections{{"Titles", {{"Type", "GameText"}, {"GameText", "FRONTEND"}}},
                                             {"Red", {{"Type", "Color"}, {"Color", "255,0,0,128"}}}});
        files.add("UI\\MenuStyles.sty", Sections{{"Titles", {{"Type", "GameText"}, {"GameText", "MENUS"}}}});
        files.mount();
    }
};

TEST_F(Definitions, PageListFillsTheRegistriesAndMakesAPagePerSection) {
    ASSERT_EQ(ui.loadUI("Front"), 1);
    ASSERT_NE(ui.styleSheet(), nullptr);
    EXPECT_NE(ui.styleSheet()->findColorStyle("red"), nullptr);
    // Pages in file order; "Fre 16x9 Layouts" is a page, "Eng 16x9 Layouts" is not.
    std::vector<std::string> pages;
    for (int i = 0; i < ui.getPageCount(); ++i)
        pages.push_back(ui.getPage(i)->name());
    EXPECT_EQ(pages, (std::vector<std::string>{"Eng Layouts", "Eng 640X480 Layouts", "Main", "Options",
                                               "Fre 16x9 Layouts", "Lost"}));
    EXPECT_EQ(ui.findPage("OPTIONS")->topFlags, UIPageEnabled | UIPageVisible);
    UIPage* lost = ui.findPage("lost");
    EXPECT_EQ(lost->layerRow(0), -1);
    EXPECT_EQ(lost->layoutRow(0), -1);
    // The layer types are layouts of their own, read from the layer files.
    EXPECT_GE(ui.findLayoutRow("Menu"), 0);
    EXPECT_GE(ui.findLayoutRow("hud"), 0);
    EXPECT_EQ(ui.findLayout("Unused"), nullptr); // its file does not exist
    ASSERT_NE(ui.findLayout("Menu"), nullptr);
    EXPECT_EQ(ui.findLayout("Menu")->viewport, 2);
    // Mode 7 and aspect 1 pick "Eng 640X480 Layouts" over "Eng Layouts".
    EXPECT_EQ(*ui.layoutOverride(ui.findLayoutRow("MenuWide")), "MenuSmall");
    UILayout* wide = ui.findLayout("MenuWide");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->viewport, 16);
    ASSERT_EQ(wide->count(), 2); // the override's "Missing" changes nothing
    EXPECT_EQ(wide->getLayoutAt(0)->componentName, "Root");
    EXPECT_EQ(wide->getLayoutAt(1)->selected, UIFlagSet); // replaced and moved to the end
    EXPECT_EQ(wide->getLayoutAt(1)->enabled, UIFlagLeave);
    EXPECT_EQ(wide->findLayout("missing"), nullptr);
    EXPECT_STREQ(ui.findLayout("Menu")->findLayout("root")->getTypeName(), "UIContainerLayout");
}

TEST_F(Definitions, OtherLanguagesAndModesPickTheirOverride) {
    ui.displayMode = 9; // 1024X768: only "Eng Layouts" matches
    ui.loadUI("Front");
    EXPECT_EQ(*ui.layoutOverride(ui.findLayoutRow("MenuWide")), "MenuEng");
    ui.language = 1;
    ui.loadUI("Front");
    EXPECT_EQ(*ui.layoutOverride(ui.findLayoutRow("MenuWide")), "");
    EXPECT_NE(ui.findPage("Fre 16x9 Layouts"), nullptr);
}

TEST_F(Definitions, ResourceGroupsLoadTheirLayersOnDemand) {
    ui.loadUI("Front");
    const UIResourceGroup* menus = ui.findResourceGroup("menus");
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(menus->resourceFile, "FrontMenus.res");
    EXPECT_EQ(menus->cacheSize, 1572864u); // 0 keeps the default
    EXPECT_EQ(menus->layers, (std::vector<std::int32_t>{0, 1, -1}));
    EXPECT_EQ(menus->fonts, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(menus->animations, (std::vector<std::int32_t>{0}));
    const UIResourceGroup* big = ui.findResourceGroup("Big");
    EXPECT_EQ(big->cacheSize, 2u * 1048576u);
    EXPECT_EQ(big->flashFont, "Menu.swf");
    EXPECT_EQ(big->resourceFile, "");

    EXPECT_EQ(ui.findLayer("Panel"), nullptr);
    ASSERT_EQ(ui.loadResourceGroup("MENUS", 1, 0, 0), 1);
    EXPECT_EQ(ui.layersCreated, 2);
    UILayer* panel = ui.findLayer("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(ui.fontList().findFont("body"), nullptr);
    // Loading the group again makes no second layer.
    ui.loadResourceGroup("Menus", 0, 0, 0);
    EXPECT_EQ(ui.layersCreated, 2);
    EXPECT_EQ(ui.loadResourceGroup("nothing", 0, 0, 0), 0);
    ASSERT_EQ(ui.unloadResourceGroup("Menus"), 1);
    EXPECT_EQ(ui.findLayer("Panel"), nullptr);
    EXPECT_EQ(ui.fontList().findFont("body"), nullptr);
}

TEST_F(Definitions, ALayerOwnsItsTreeChildrenFirstAndRefusesBadComponents) {
    ui.loadUI("Front");
    ui.loadResourceGroup("Menus", 0, 0, 0);
    UILayer* panel = ui.findLayer("Panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->root(), nullptr);
    std::vector<std::string> order;
    for (int i = 0; i < panel->componentCount(); ++i)
        order.push_back(panel->componentAt(i)->name());
    EXPECT_EQ(order, (std::vector<std::string>{"Title", "Item", "Item", "List", "Root"}));
    EXPECT_EQ(panel->findComponent("item"), panel->componentAt(1));
    ASSERT_NE(panel->styleSheet(), nullptr);
    // The layer's own sheet wins over the global one.
    auto* title = dynamic_cast<test::TestTextWidget*>(panel->findComponent("Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->style->tableName, "MENUS");

    // The HUD's text lacks its style: that component is refused, the layer still loads.
    UILayer* hud = ui.findLayer("Hud");
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->root(), nullptr);
    EXPECT_EQ(hud->findComponent("Speed"), nullptr);
    EXPECT_EQ(static_cast<UIContainer*>(hud->root())->childCount(), 0);
    // A container that fails leaves its children to the layer, without a parent.
    EXPECT_EQ(hud->findComponent("Bad"), nullptr);
    ASSERT_NE(hud->findComponent("Gauge"), nullptr);
    EXPECT_EQ(hud->findComponent("Gauge")->parent(), nullptr);
    float x, y;
    hud->findComponent("Gauge")->getScreenPosition(&x, &y);

    // A cycle through A and B is cut; what is not part of it loads.
    ui.pushPage("Main", 0);
    UILayer* broken = ui.createLayer("Broken", "Broken");
    std::unique_ptr<UILayer> owned(broken);
    ASSERT_NE(broken->root(), nullptr);
    EXPECT_NE(broken->findComponent("Ok"), nullptr);
    EXPECT_NE(broken->findComponent("B"), nullptr);
    EXPECT_EQ(broken->componentCount(), 4); // Ok, B, A, Root: no second A or Root inside B
}

TEST_F(Definitions, ALayerShownByTwoPagesTakesEachPagesLayoutInTurn) {
    ui.loadUI("Front");
    ui.loadResourceGroup("Menus", 0, 0, 0);
    UILayer* panel = ui.findLayer("Panel");
    auto* item = static_cast<test::TestWidget*>(panel->findComponent("Item"));
    UIComponent* root = panel->root();
    auto* title = static_cast<test::TestTextWidget*>(panel->findComponent("Title"));

    ui.pushPage("Options", 0); // the layer type's own layout
    ui.tick(0);
    float x, y;
    root->getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 100.0f);
    EXPECT_FLOAT_EQ(y, 50.0f);
    EXPECT_EQ(panel->viewport(), 2);
    EXPECT_EQ(panel->page(), ui.findPage("Options"));
    EXPECT_EQ(item->visible, 0);   // applied once
    EXPECT_FALSE(title->eventsOn); // TopEvents F
    item->visible = 1;

    ui.popPage(0, 0, nullptr);
    ui.pushPage("Main", 0);
    ui.tick(0);
    root->getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_FLOAT_EQ(y, 20.0f);
    EXPECT_EQ(panel->viewport(), 16);
    EXPECT_EQ(panel->page(), ui.findPage("Main"));
    EXPECT_EQ(title->selected, 1); // from the override
    EXPECT_TRUE(title->eventsOn);

    ui.popPage(0, 0, nullptr);
    ui.pushPage("Options", 0);
    ui.tick(0);
    EXPECT_EQ(item->visible, 1); // "once" is not applied again
    root->getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 100.0f);

    // Drawing reaches the components of the pages on the stack.
    const int renders = item->renders;
    ui.render3D();
    EXPECT_EQ(item->renders, renders + 1);
}

TEST(UILayerNesting, ContainersNestNoDeeperThanTheLimit) {
    test::FakeUIManager ui;
    ui.init(0);
    Sections sections{{"Root", {{"Type", "UIContainer"}, {"component", "C0"}}}};
    for (int i = 0; i < 100; ++i)
        sections.push_back(
            {"C" + std::to_string(i), {{"Type", "UIContainer"}, {"component", "C" + std::to_string(i + 1)}}});
    std::string text;
    ASSERT_TRUE(writeUIFile(sections, text));
    ParamFile cfg;
    ASSERT_EQ(cfg.loadText(text), 1);
    UILayer layer;
    ASSERT_EQ(layer.load("Deep", cfg), 1);
    // The root and 31 nested containers: the 33rd level is refused.
    EXPECT_EQ(layer.componentCount(), UIManager::MaxComponentDepth);
    EXPECT_NE(layer.findComponent("C30"), nullptr);
    EXPECT_EQ(layer.findComponent("C31"), nullptr);
}

TEST_F(Definitions, MissingFilesLeaveTheirPartEmpty) {
    EXPECT_EQ(ui.loadUI("Nothing"), 1);
    EXPECT_EQ(ui.getPageCount(), 0);
    EXPECT_EQ(ui.resourceGroupCount(), 0);
    EXPECT_EQ(ui.styleSheet(), nullptr);
    // A second load replaces the first whole.
    ui.loadUI("Front");
    ui.pushPage("Main", 0);
    ui.tick(0);
    ui.loadUI("Nothing");
    EXPECT_EQ(ui.getTopPage(0), nullptr);
    EXPECT_EQ(ui.layoutRowCount(), 0);
}

} // namespace
} // namespace engine
