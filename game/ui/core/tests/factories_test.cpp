#include "game/ui/core/qv_ui_factories.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_page.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_container.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_ui_layers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

namespace game {
namespace {

struct RowCase {
    int mode;
    const char* name;
    const char* type;
    const char* className; // null: no row, the framework's plain page
    int slot;
};

// The vocabulary, pending classes included: which row each page section reaches.
TEST(QvUIFactories, PageNamesAndTypesReachTheirRowsByMode) {
    const RowCase cases[] = {
        {QvUIModeFrontEnd, "Event Options", "*none*", "QvEventOptions", 0},
        {QvUIModeRace, "Event Options", "*none*", "QvPagePauseEventOptions", 0},
        {QvUIModeFrontEnd, "track selection", "*none*", "QvTrackSelection", 0},
        {QvUIModeRace, "Track Selection", "*none*", "QvPagePauseTrackSelection", 0},
        {QvUIModeRace, "Pause Main Network", "*none*", "QvPagePauseMainNetwork", 0},
        {QvUIModeRace, "Pause Main Network LAN", "*none*", "QvPagePauseMainNetwork", 0},
        // The network pause pages compare exactly: in other case they are nobody's.
        {QvUIModeRace, "pause main network", "*none*", nullptr, 0},
        {QvUIModeRace, "Pause Main network LAN", "*none*", nullptr, 0},
        {QvUIModeRace, "Anything", "QvPagePauseMainNetwork", "QvPagePauseMainNetwork", 0},
        {QvUIModeRace, "Anything", "qvpagepausemainnetwork", nullptr, 0},
        {QvUIModeRace, "Activity Race", "*none*", "QvPageActivityRace", 0},
        {QvUIModeRace, "Activity Race Horizontal1", "*none*", "QvPageActivityRace", 1},
        {QvUIModeRace, "activity race vertical1", "*none*", "QvPageActivityRace", 1},
        {QvUIModeRace, "Activity Race Vertical2", "*none*", "QvPageActivityRace", 2},
        {QvUIModeRace, "Activity Free Ride Horizontal2", "*none*", "QvPageActivityFreeRide", 2},
        // The activity pages are the race's only.
        {QvUIModeFrontEnd, "Activity Race", "*none*", nullptr, 0},
        {QvUIModeFrontEnd, "Popup", "*none*", "QvPagePopup", 0},
        {QvUIModeRace, "Custom Tracks", "*none*", "QvCustomTracks", 0},
        {QvUIModeNone, "Quick Race", "*none*", "QvQuickRace", 0},
        {QvUIModeFrontEnd, "Someone", "QvStartScreen", "QvStartScreen", 0},
        {QvUIModeRace, "Someone", "QvStartScreen", nullptr, 0},
        // A name of the mode's table wins over the section's type.
        {QvUIModeFrontEnd, "Credits", "QvBasicMenuPage", "QvCredits", 0},
        {QvUIModeRace, "Someone", "qvbasicmenupagevisibleall", "QvBasicMenuPage", 0},
        {QvUIModeFrontEnd, "Someone", "UIPage", "UIPage", 0},
        {QvUIModeFrontEnd, "Someone", "*none*", nullptr, 0},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.type + " in mode " + std::to_string(c.mode));
        const QvPageRow* row = findPageRow(c.mode, c.name, c.type, true);
        if (!c.className) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->className, c.className);
        EXPECT_EQ(row->playerSlot, c.slot);
    }
}

TEST(QvUIFactories, TheTablesHoldEveryNameOnce) {
    EXPECT_EQ(qvFrontEndPageTable().names.size(), 90u);
    EXPECT_EQ(qvFrontEndPageTable().types.size(), 6u);
    EXPECT_EQ(qvInRacePageTable().names.size(), 39u + 6u * 5u);
    EXPECT_EQ(qvInRacePageTable().types.size(), 3u);
    EXPECT_EQ(qvCommonPageTable().names.size(), 19u);
    EXPECT_EQ(qvLayerTable().size(), 57u);
    EXPECT_EQ(qvWidgetTable().size(), 24u);
    EXPECT_EQ(qvLayoutTable().size(), 15u);
}

class Factories : public ::testing::Test {
protected:
    void SetUp() override { ui.init(1); }
    engine::UIPage* make(int mode, const char* name, const char* type) {
        ui.uiMode = mode;
        engine::ParamFile cfg;
        std::string text = std::string("[") + name + "]\n";
        if (type) text += std::string("Type = ") + type + "\n";
        cfg.loadText(text);
        engine::UIPage* page = ui.createPage(name, cfg);
        owned.emplace_back(page);
        return page;
    }
    QvUIManager ui;
    std::vector<std::unique_ptr<engine::UIPage>> owned;
};

// A row whose class is not here yet counts as no row: the name falls through to the type and
// the common table, and at last to the framework's plain page.
TEST_F(Factories, PagesAreBuiltByTheFirstRowWithAClass) {
    for (int mode : {QvUIModeFrontEnd, QvUIModeRace}) {
        SCOPED_TRACE(mode);
        engine::UIPage* unknown = make(mode, "Nobody Knows", "QvBasicMenuPage");
        EXPECT_EQ(typeid(*unknown), typeid(QvBasicMenuPage));
        engine::UIPage* pending = make(mode, "Pause Custom Tracks", "QvBasicMenuPage");
        EXPECT_EQ(typeid(*pending), typeid(QvBasicMenuPage));
        engine::UIPage* plain = make(mode, "Pause Custom Tracks", nullptr);
        EXPECT_EQ(typeid(*plain), typeid(engine::UIPage));
    }
    {
        engine::UIPage* made = make(QvUIModeRace, "pause main network", "QvBasicMenuPage");
        EXPECT_EQ(typeid(*made), typeid(QvBasicMenuPage));
    }
    {
        engine::UIPage* made = make(QvUIModeRace, "pause main network", nullptr);
        EXPECT_EQ(typeid(*made), typeid(engine::UIPage));
    }
    {
        engine::UIPage* made = make(QvUIModeFrontEnd, "Enter Passcode", nullptr);
        EXPECT_EQ(typeid(*made), typeid(QvPage));
    }
    {
        engine::UIPage* made = make(QvUIModeFrontEnd, "Text", nullptr);
        EXPECT_EQ(typeid(*made), typeid(QvTextEntry));
    }
    {
        engine::UIPage* made = make(QvUIModeRace, "Text", nullptr);
        EXPECT_EQ(typeid(*made), typeid(engine::UIPage));
    }
    {
        engine::UIPage* made = make(QvUIModeFrontEnd, "Someone", "UIPage");
        EXPECT_EQ(typeid(*made), typeid(engine::UIPage));
    }
}

TEST_F(Factories, LayersWithoutTheirFileAreNotMade) {
    // No data: no ".lyr" can be opened, whatever class the name builds.
    EXPECT_EQ(ui.createLayer("QvFrontEndNavigation", "QvFrontEndNavigation"), nullptr);
    EXPECT_EQ(ui.createLayer("SomeLayer", "SomeLayout"), nullptr);
    EXPECT_EQ(QvUIManager::layerFileName("Menu"), "UI\\Menu.lyr");
}

TEST(QvUIFactories, LayerRowsDoNotDependOnTheMode) {
    struct LayerCase {
        const char* name;
        const char* className;
    } cases[] = {{"QvFrontEndNavigation", "QvBaseNavigationLayer"},
                 {"ingamenavigation", "QvBaseNavigationLayer"},
                 {"CursorPopup", "QvCursorLayerDynamic"},
                 {"CursorBox", "QvCursorLayerDynamicBox"},
                 {"OverlayFlags2", "QvOverlayFlags"},
                 {"NetEULA", "UILayer"},
                 {"QvCustomizeBackground", "QvLayerProRider"},
                 {"OverlayCompassRadar1", "QvOverlayRadar"},
                 {"OverlaySpeedometer", "QvOverlaySpeedometerAnalog"}};
    for (const LayerCase& c : cases) {
        const QvLayerRow* row = findLayerRow(c.name, true);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_STREQ(row->className, c.className) << c.name;
    }
    EXPECT_EQ(findLayerRow("Unheard Of", true), nullptr);
    // The layers of this library build their classes.
    const struct {
        const char* name;
        const std::type_info& type;
    } built[] = {{"QvFrontEndNavigation", typeid(QvBaseNavigationLayer)},
                 {"QvBackground", typeid(QvBackgroundLayer)},
                 {"Cursor", typeid(QvCursorLayerDynamic)},
                 {"CursorBox", typeid(QvCursorLayerDynamicBox)},
                 {"PersistentJukebox", typeid(QvJukeboxLayer)},
                 {"OverlayNetInfo", typeid(QvOverlayNetInfoLayer)},
                 {"QvJerseyFrame", typeid(QvJerseyFrame)},
                 {"NetUserAgreement", typeid(engine::UILayer)}};
    for (const auto& b : built) {
        const QvLayerRow* row = findLayerRow(b.name);
        ASSERT_NE(row, nullptr) << b.name;
        std::unique_ptr<engine::UILayer> layer = row->make();
        const engine::UILayer& made = *layer;
        EXPECT_EQ(typeid(made), b.type) << b.name;
    }
}

TEST(QvUIFactories, WidgetsAndLayoutsFallBackToTheFramework) {
    const QvWidgetRow* container = findWidgetRow("qvuicontainer");
    ASSERT_NE(container, nullptr);
    std::unique_ptr<engine::UIComponent> widget = container->make();
    EXPECT_NE(dynamic_cast<QvUIContainer*>(widget.get()), nullptr);
    // Every widget and layout the tables name makes its class.
    for (const QvWidgetRow& row : qvWidgetTable()) {
        ASSERT_NE(row.make, nullptr) << row.type;
        EXPECT_NE(row.make(), nullptr) << row.type;
    }
    for (const QvLayoutRow& row : qvLayoutTable()) {
        ASSERT_NE(row.make, nullptr) << row.type;
        EXPECT_NE(row.make("x"), nullptr) << row.type;
    }
    EXPECT_EQ(findWidgetRow("UIContainer", true), nullptr);

    QvUIManager ui;
    ui.init(1);
    engine::UILayout layout;
    engine::ParamFile cfg;
    cfg.loadText("[A]\nX = 1\n[B]\nX = 2\n[C]\nX = 330\nY = 224\n[D]\n");
    ui.createComponentLayout("QvUIContainer", "A", cfg, &layout, 1);
    ui.createComponentLayout("QvUIRiderComponent", "B", cfg, &layout, 1);
    // The spinner is a text: its layout places it where its section says.
    ui.createComponentLayout("QvUISpinner", "C", cfg, &layout, 1);
    // The game's own layout classes.
    ui.createComponentLayout("QvUICursorGrid", "D", cfg, &layout, 1);
    ASSERT_EQ(layout.count(), 4);
    EXPECT_STREQ(layout.getLayoutAt(0)->getTypeName(), engine::UIContainerLayout("x").getTypeName());
    EXPECT_STREQ(layout.getLayoutAt(1)->getTypeName(), engine::UI3DComponentLayout("x").getTypeName());
    ASSERT_STREQ(layout.getLayoutAt(2)->getTypeName(), engine::UITextComponentLayout("x").getTypeName());
    const auto* spinner = static_cast<const engine::UITextComponentLayout*>(layout.getLayoutAt(2));
    EXPECT_FLOAT_EQ(spinner->x, 330.0f);
    EXPECT_FLOAT_EQ(spinner->y, 224.0f);
    EXPECT_STREQ(layout.getLayoutAt(3)->getTypeName(), "QvUICursorGridLayout");
}

TEST(QvUIContainer, StatesReachEveryChild) {
    QvUIContainer outer;
    engine::UIContainer inner;
    engine::UIComponent leaf, deep;
    outer.addChild(&inner);
    outer.addChild(&leaf);
    inner.addChild(&deep);
    outer.setVisible(0);
    EXPECT_EQ(leaf.visible, 0);
    EXPECT_EQ(deep.visible, 0);
    outer.setSelectable(0);
    EXPECT_EQ(outer.selectable, 0);
    EXPECT_EQ(deep.selectable, 0);
    outer.setFocused(1);
    EXPECT_EQ(leaf.focused, 1);
    outer.setEnabled(0);
    EXPECT_EQ(deep.enabled, 0);
    outer.removeChild(&inner);
    outer.removeChild(&leaf);
    inner.removeChild(&deep);
}

} // namespace
} // namespace game
