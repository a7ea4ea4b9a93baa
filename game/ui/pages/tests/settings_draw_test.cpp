// The game settings page as the player sees it: the built-in page drawn headless through
// the device over a target that shows the whole 640 x 480 interface, a pixel 20 x 15 of its
// units: its title, each row's name and the value it shows, what the settings hold.
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pages/qv_pages_settings.h"
#include "game/ui/widgets/qv_ui_toggles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace game {
namespace {

using platform::test::Bgra;

class SettingsDraw : public pc::test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        interfaceOverTarget();
        ASSERT_GE(content->files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
            << "build the content first: FrontEnd.pak";
        content->add({{"shaders\\default.xpu", {0, 0, 0, 0}}});
        ASSERT_GT(content->tables.materials.load("MST\\UI_FrontEnd.mst"), 0);
        qvPagesServices() = {};
        ASSERT_EQ(ui.init(1), 1);
        ui.uiMode = QvUIModeFrontEnd;
        ASSERT_GT(ui.loadTextTables("Loc\\frontend.lst", 0), 0);
        ASSERT_EQ(ui.loadUI("FrontEnd"), 1);
        for (const char* group : {"Fonts", "Main", "Network"})
            ASSERT_EQ(ui.loadGroup(group), 1) << group;
        loadAndRegister();
    }
    void TearDown() override {
        ui.unloadAll();
        qvPagesServices() = {};
        SceneDraw::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ui.tick(1.0f / 30);
            ASSERT_EQ(target->beginScene(), 1);
            ui.render3D();
            ASSERT_EQ(target->renderQueue(), 1);
        }
    }
    int brightest(int x0, int y0, int x1, int y1) {
        int best = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const Bgra p = pixel(x, y);
                best = std::max(best, int(p.b) + int(p.g) + int(p.r));
            }
        return best;
    }
    std::string grid() {
        std::string out = "\n";
        for (int y = 0; y < int(kSize); ++y) {
            for (int x = 0; x < int(kSize); ++x) {
                const Bgra p = pixel(x, y);
                const int v = int(p.r) + p.g + p.b;
                out += v > 500 ? '#' : v > 200 ? '+' : v > 60 ? '.' : ' ';
            }
            out += "|\n";
        }
        return out;
    }

    QvSettings settings;
    QvUIManager ui;
    pc::test::TraceCollector quiet{"Shader"};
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
    // stand out at this size; the bottom stays dark.
    EXPECT_GT(brightest(1, 2, 12, 4), 450) << "the title" << picture;
    for (int row = 0; row < 6; ++row) {
        const int y = (130 + 40 * row) / 15;
        EXPECT_GT(brightest(4, y - 1, 9, y + 1), row == 0 ? 200 : 60)
            << "row " << row << "'s name" << picture;
    }
    EXPECT_GT(brightest(18, 8, 23, 10), 200) << "the split's value" << picture;
    EXPECT_GT(brightest(18, 13, 23, 15), 150) << "the units' value" << picture;
    EXPECT_LT(brightest(0, 24, 31, 31), 60) << picture;
    EXPECT_LT(brightest(10, 12, 16, 24), 60) << "between the columns" << picture;
}

} // namespace
} // namespace game
