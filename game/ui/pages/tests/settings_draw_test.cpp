// The game settings page as the player sees it: the built-in page drawn headless through
// the device over a target that shows the whole 640 x 480 interface, a pixel 20 x 15 of its
// units: its title, each row's name and the value it shows, what the settings hold.
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "game/shell/qv_settings.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pages/qv_pages_settings.h"
#include "game/ui/tests/interface_draw_fixture.h"
#include "game/ui/widgets/qv_ui_toggles.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

class SettingsDraw : public test::InterfaceDraw {
protected:
    void SetUp() override {
        InterfaceDraw::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadContent());
        qvPagesServices() = {};
        ASSERT_NO_FATAL_FAILURE(loadFrontEnd(QvUIModeFrontEnd));
        loadAndRegister();
    }
    void TearDown() override {
        ui.unloadAll();
        qvPagesServices() = {};
        InterfaceDraw::TearDown();
    }

    QvSettings settings;
};

TEST_F(SettingsDraw, TheRowsShowTheirNamesAndTheStoredValues) {
    settings.ecosystemCollision = 0;
    settings.setMetric(true);
    settings.gasGyro = 1;
    ui.pushPage(QvGameSettingsPage::PageName, 0);
    frames(3);
    auto* page = dynamic_cast<QvGameSettingsPage*>(ui.getTopPage(0));
    ASSERT_NE(page, nullptr) << "the page factory builds the game settings page";
    ASSERT_NE(page->menuList(), nullptr);
    // Each toggle found and showing its stored value in the loaded language.
    const char* shown[] = {"Vertical", "Off", "Metric", "On", "On", "On"};
    for (int i = 0; i < QvGameSettingsPage::ToggleCount; ++i) {
        QvUITextToggle* toggle = page->toggle(QvGameSettingsPage::Toggle(i));
        ASSERT_NE(toggle, nullptr) << QvGameSettingsPage::ToggleNames[std::size_t(i)];
        EXPECT_EQ(toggle->getDisplayText(), shown[i]) << QvGameSettingsPage::ToggleNames[std::size_t(i)];
    }
    const std::string picture = grid();
    // The title at the top left (y 36: pixels 2 to 4); the names from x 80 (pixel 4) on the
    // six rows from y 130 to 330 (pixels 8 to 22), the first selected and bright, the others
    // dim; the values from x 360 (pixel 18), of which the long ones ("Vertical", "Metric")
    // stand out at this size; below the rows it stays dark down to the bar of hints along the
    // foot, whose Back stands rightmost (x 560 to 615, y 420 to 444: pixels 28 to 30, 28 to 29).
    EXPECT_GT(brightest(1, 2, 12, 4), 450) << "the title" << picture;
    for (int row = 0; row < 6; ++row) {
        const int y = (130 + 40 * row) / 15;
        EXPECT_GT(brightest(4, y - 1, 9, y + 1), row == 0 ? 200 : 60)
            << "row " << row << "'s name" << picture;
    }
    EXPECT_GT(brightest(18, 8, 23, 10), 200) << "the split's value" << picture;
    EXPECT_GT(brightest(18, 13, 23, 15), 150) << "the units' value" << picture;
    EXPECT_LT(brightest(0, 24, 31, 28), 60) << picture;
    EXPECT_GT(brightest(27, 28, 31, 30), 60) << "Back's hint in the bar" << picture;
    EXPECT_LT(brightest(0, 29, 20, 31), 60) << "nothing left of the bar's hints" << picture;
    EXPECT_LT(brightest(10, 12, 16, 24), 60) << "between the columns" << picture;
}

} // namespace
} // namespace game
