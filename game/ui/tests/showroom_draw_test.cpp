// The showroom drawn headless by the game's UI object over the built-in content: a page of
// its own with the showroom's layer, whose layout places each kind's first machine where the
// main menu's stand stands; every machine of the library is drawn there, lit, and turns,
// and the empty choice draws nothing.
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_page.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/layers/qv_ui_layers.h"
#include "game/ui/tests/menu_drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

constexpr int Width = 160, Height = 120;
constexpr float Step = 1.0f / 30.0f;

std::vector<std::uint8_t> uiFile(const std::vector<engine::UIFileSection>& sections) {
    std::string text;
    EXPECT_TRUE(engine::writeUIFile(sections, text));
    return {text.begin(), text.end()};
}

class Showroom : public ::testing::Test, protected test::MenuDrawing {
protected:
    void SetUp() override {
        std::string catalogue;
        for (int type = QvRiderVehicleLayer::BiPlane; type <= QvRiderVehicleLayer::SandRail; ++type)
            catalogue += "[" + std::string(vehicleTypeName(type)) + "]\nnumSkins = 1\n";
        vehicles.loadText(catalogue);
        library.loadCatalogues(&vehicles, nullptr, nullptr, nullptr);
        ASSERT_EQ(open("showroom", Width, Height), "");
        // The layer and its page's layout: each kind's first machine where the menu's stand is.
        std::vector<engine::UIFileSection> places;
        for (int type = QvRiderVehicleLayer::BiPlane; type <= QvRiderVehicleLayer::SandRail; ++type)
            places.push_back({std::string(QvRiderVehicleLayer::kindName(type)) + " 1",
                              {{"Type", "UIStatic3DComponent"},
                               {"Position", "0, -2, 55"},
                               {"Look", "1, 0, 0"},
                               {"AutoRotate", "1"},
                               {"AngularVelocity", "45"}}});
        engine::PakWriter pak;
        pak.add("data\\UI\\QvRiderVehicle.lyr",
                uiFile({{"Root", {{"Type", "UIContainer"}, {"component", "Vehicles"}}},
                        {"Vehicles", {{"Type", "UIContainer"}}}}));
        pak.add("data\\UI\\Showroom.lyt", uiFile(places));
        files.addPak(pak, "showroom.pak");
        QvUIManager& m = *ui->manager();
        engine::ParamFile pages;
        pages.loadText("[Layouts]\nlayout = Showroom\n[Layers]\nlayer = \"QvRiderVehicle, QvRiderVehicle\"\n"
                       "[Showroom]\nlayer = \"QvRiderVehicle, Showroom\"\n");
        ASSERT_EQ(m.loadPages(pages), 1);
        m.loadLayouts();
        engine::ParamFile groups;
        groups.loadText("[Showroom]\nlayer = QvRiderVehicle\n");
        m.loadResourceGroups(groups);
        ASSERT_EQ(m.loadGroup("Showroom"), 1);
        m.popAllPages(0, 0);
        m.pushPage("Showroom", 0);
        root.tick(0);
        room = dynamic_cast<QvRiderVehicleLayer*>(qvUIGlobals().riderVehicleLayer);
        ASSERT_NE(room, nullptr);
        ASSERT_EQ(room->machineCount(), 7);
    }
    void TearDown() override { close(); }
    // Lit pixels of the frame drawn now.
    int lit() {
        EXPECT_TRUE(ui->drawFrame());
        auto back = device->getBackBuffer();
        platform::LockedRect locked;
        EXPECT_EQ(back->lockRect(&locked, nullptr, platform::lock::ReadOnly), platform::Result::Ok);
        int n = 0;
        shot.assign(std::size_t(Width * Height * 3), 0);
        for (int y = 0; y < Height && locked.bits; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch;
            for (int x = 0; x < Width; ++x) {
                n += row[x * 4] + row[x * 4 + 1] + row[x * 4 + 2] > 60 ? 1 : 0;
                for (int c = 0; c < 3; ++c)
                    shot[std::size_t((y * Width + x) * 3 + c)] = row[x * 4 + 2 - c];
            }
        }
        back->unlockRect();
        return n;
    }
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += Step)
            root.tick(Step);
    }

    QvSettings settings;
    QvAssetLibrary library{&settings};
    engine::ParamFile vehicles;
    QvRiderVehicleLayer* room = nullptr;
    std::vector<std::uint8_t> shot;
};

TEST_F(Showroom, EveryMachineIsDrawnWhereItsLayoutPutsItAndTurns) {
    const int area = Width * Height;
    for (int type = QvRiderVehicleLayer::BiPlane; type <= QvRiderVehicleLayer::SandRail; ++type) {
        SCOPED_TRACE(QvRiderVehicleLayer::kindName(type));
        room->showVehicle(type, 0, 2, false);
        auto* shown = dynamic_cast<engine::UIStatic3DComponent*>(room->shown());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->isLoaded(), 1) << shown->modelName;
        EXPECT_EQ(room->layoutApplied(), shown->name());
        run(Step);
        const int first = lit();
        // The aircraft are thin from the side: a hundredth of the picture.
        EXPECT_GT(first, area / 100) << "the machine is seen";
        EXPECT_LT(first, area * 2 / 3) << "and fits";
        const std::vector<std::uint8_t> before = shot;
        run(0.5f);
        lit();
        int changed = 0;
        for (std::size_t i = 0; i < shot.size(); i += 3)
            changed += shot[i] != before[i] || shot[i + 1] != before[i + 1] ? 1 : 0;
        EXPECT_GT(changed, first / 20) << "it turns";
    }
    room->showVehicle(QvRiderVehicleLayer::None, 0, 2, false);
    run(Step);
    EXPECT_LT(lit(), area / 200) << "nothing shown";
}

} // namespace
} // namespace game
