#include "game/ui/pages/qv_pages_player_options.h"

#include "engine/ui/ui_list_container.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/qv_settings.h"
#include "game/shell/tests/built_in_records.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_typed_toggles.h"
#include "game/ui/widgets/tests/widget_fixture.h"

#include <string>
#include <vector>

namespace game {
namespace {

// The page over the test's toggles and menu list.
class TestPlayerOptions : public QvUIPagePlayerOptions {
public:
    using QvUIPagePlayerOptions::QvUIPagePlayerOptions;
    void give(engine::UILayer* layer, engine::UIListContainer* list) {
        vehicle_ = dynamic_cast<QvUITextToggleVehicle*>(layer->findComponent("Vehicle Value"));
        bikeClass_ = dynamic_cast<QvUITextToggleBikeClass*>(layer->findComponent("Qv Bike Classes Value"));
        physics_ = dynamic_cast<QvUITextTogglePhysicsModel*>(layer->findComponent("Physics Model Value"));
        menuList_ = list;
    }
    QvUITextToggleVehicle* vehicle() const { return vehicle_; }
    QvUITextToggleBikeClass* bikeClass() const { return bikeClass_; }
    QvUITextTogglePhysicsModel* physics() const { return physics_; }
};

class PlayerOptions : public testing::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        qvPagesServices() = {};
        auto toggle = [](const char* name, const char* type) {
            return engine::UIFileSection{name, {{"Type", type}, {"Option", "Ignored"}}};
        };
        auto row = [](const char* name, const char* child) {
            return engine::UIFileSection{name, {{"Type", "UIContainer"}, {"component", child}}};
        };
        layer = loadLayer({root({"VehicleRow", "ClassRow", "PhysicsRow"}), row("VehicleRow", "Vehicle Value"),
                           row("ClassRow", "Qv Bike Classes Value"), row("PhysicsRow", "Physics Model Value"),
                           toggle("Vehicle Value", "QvUITextToggleVehicle"),
                           toggle("Qv Bike Classes Value", "QvUITextToggleBikeClass"),
                           toggle("Physics Model Value", "QvUITextTogglePhysicsModel")});
        const char* names[] = {"Vehicle",  "Bike Class",        "Physics",
                               "Continue", "Customize Vehicle", "Load Profile"};
        for (int i = 0; i < 6; ++i) {
            lines[i].setName(names[i]);
            list.addChild(&lines[i]);
        }
        page.give(layer.get(), &list);
        ASSERT_NE(page.vehicle(), nullptr);
        ASSERT_NE(page.bikeClass(), nullptr);
        ASSERT_NE(page.physics(), nullptr);
    }
    void TearDown() override {
        page.give(layer.get(), nullptr);
        for (auto& line : lines)
            list.removeChild(&line);
        qvPagesServices() = {};
        WidgetTest::TearDown();
    }

    QvSettings settings;
    std::unique_ptr<engine::UILayer> layer;
    TestPlayerOptions page{ui};
    engine::UIListContainer list;
    engine::UIComponent lines[6];
};

TEST_F(PlayerOptions, ABuggyShowsNoBikeClassAndNoPhysicsModel) {
    // The built-in catalogue, which has buggies.
    test::BuiltInRecords built;
    ASSERT_TRUE(built.load());
    ASSERT_NE(QvAssetLibrary::current(), nullptr);
    ASSERT_TRUE(QvAssetLibrary::current()->hasVehiclesOfType(4));
    QvSettings::currentCustomization()->vehicle.vehicleType = 4;
    page.loadSettings();
    EXPECT_EQ(page.vehicle()->getSelectedIndex(), 4);
    EXPECT_EQ(page.bikeClass()->getSelectedIndex(), QvUITextToggleBikeClass::NotAvailable);
    EXPECT_EQ(page.physics()->getSelectedIndex(), QvUITextTogglePhysicsModel::NotAvailable);
    // Left or right on the vehicle row to the bike gives both their choices back.
    page.vehicle()->selectIndex(0);
    list.setSelectedIndex(0);
    page.onLeftRight(nullptr, 0);
    EXPECT_NE(page.bikeClass()->getSelectedIndex(), QvUITextToggleBikeClass::NotAvailable);
    EXPECT_NE(page.physics()->getSelectedIndex(), QvUITextTogglePhysicsModel::NotAvailable);
}

TEST_F(PlayerOptions, SaveStoresTypeClassAndPhysicsInTheSetup) {
    QvRiderCustomization& setup = *QvSettings::currentCustomization();
    setup.vehicle.vehicleType = 0;
    setup.vehicle.bikeClass = 2;
    page.loadSettings();
    page.bikeClass()->selectIndex(1);
    page.physics()->selectIndex(1);
    page.saveSettings();
    EXPECT_EQ(setup.vehicle.vehicleType, 0);
    EXPECT_EQ(setup.vehicle.bikeClass, 1);
    EXPECT_EQ(setup.vehicle.physicsMode, 1);
    // The ATV: its own class, the first ATV.
    page.vehicle()->selectIndex(1);
    page.saveSettings();
    EXPECT_EQ(setup.vehicle.vehicleType, 1);
    EXPECT_EQ(setup.vehicle.bikeClass, 2);
}

TEST_F(PlayerOptions, ContinueLeadsByThePlayersAndTheOpponents) {
    struct Case {
        int players;
        bool second, opponents;
        const char* page;
    };
    for (const Case c : {Case{1, false, false, "Start Game"}, Case{1, false, true, "Opponent Vehicles"},
                         Case{2, false, true, "Player Options P2"}, Case{2, true, true, "Opponent Vehicles"},
                         Case{2, true, false, "Start Game"}}) {
        qvPagesServices().localPlayers = [&] { return c.players; };
        qvPagesServices().activityHasOpponents = [&] { return c.opponents; };
        QvSettings::setCurrentCustomization(&settings.customization[c.second ? 1 : 0]);
        list.setSelectedIndex(3);
        page.chooseNextPage();
        EXPECT_EQ(page.nextPage, c.page) << c.players << c.second << c.opponents;
    }
    QvSettings::setCurrentCustomization(&settings.customization[0]);
    // Load Profile keeps the next page; the option rows take no accept.
    page.nextPage = "Kept";
    list.setSelectedIndex(5);
    page.chooseNextPage();
    EXPECT_EQ(page.nextPage, "Kept");
    for (int row = 0; row < 6; ++row) {
        list.setSelectedIndex(row);
        EXPECT_EQ(page.onLeadingRow(), row >= 3) << row;
    }
}

TEST_F(PlayerOptions, TheContinueRowStartsTheEventOnlyWhenNothingFollows) {
    EXPECT_STREQ(page.continueText(), "STR_UI_CONTINUE"); // no activity
    QvActivityInfo activity;
    qvPagesServices().currentActivity = [&] { return &activity; };
    EXPECT_STREQ(page.continueText(), "STR_CUSTOMIZE_START_EVENT");
    settings.networkMode = 2;
    EXPECT_STREQ(page.continueText(), "STR_UI_CONTINUE");
    settings.networkMode = 0;
    qvPagesServices().activityHasOpponents = [] { return true; };
    EXPECT_STREQ(page.continueText(), "STR_UI_CONTINUE");
}

} // namespace
} // namespace game
