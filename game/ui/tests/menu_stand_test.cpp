// The chosen vehicle on its stand in the built-in main menu, drawn headless by the game's UI
// object as the game draws the menu: each of the seven turns right of the rows, lit, the same
// size whatever its own; it follows the vehicle row, and only that row; a choice without a
// model leaves the stand empty.
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/tests/offscreen_drawing.h"
#include "engine/ui/ui_3d_component.h"
#include "game/shell/race_setup.h"
#include "game/ui/qv_ui.h"
#include "game/ui/tests/menu_drawing.h"
#include "platform/gfx/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace game {
namespace {

constexpr int Width = 160, Height = 120;
constexpr float Step = 1.0f / 30.0f;

struct Picture {
    std::vector<platform::test::Bgra> pixels;
    // The menu without its vehicle, whose movie's translucent shapes cross the stand: a pixel
    // is the vehicle's where it is not that picture's.
    const Picture* empty = nullptr;
    bool lit(std::size_t i) const {
        const platform::test::Bgra& p = pixels[i];
        if (!empty || i >= empty->pixels.size()) return p.r + p.g + p.b > 60;
        const platform::test::Bgra& e = empty->pixels[i];
        return std::abs(p.r - e.r) + std::abs(p.g - e.g) + std::abs(p.b - e.b) > 60;
    }
    // Lit pixels within the box.
    int covered(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += lit(std::size_t(y * Width + x)) ? 1 : 0;
        return n;
    }
    int differing(const Picture& other) const {
        int n = 0;
        for (std::size_t i = 0; i < pixels.size() && i < other.pixels.size(); ++i)
            n += lit(i) != other.lit(i) ? 1 : 0;
        return n;
    }
};

class MenuStand : public ::testing::Test, protected test::MenuDrawing {
protected:
    void SetUp() override {
        std::vector<std::string> models;
        for (const QvVehicleKind& kind : QvVehicleKinds)
            models.push_back(kind.model);
        models.push_back(""); // a vehicle without a model of its own
        source.tracks = {"Valley"};
        source.activities = {{"Lap race"}};
        source.vehiclesOf(models);
        ASSERT_EQ(open("menu", Width, Height), "");
        root.tick(0);
        menu = dynamic_cast<QvPageMainMenu*>(ui->manager()->getTopPage(0));
        ASSERT_NE(menu, nullptr);
        stand = dynamic_cast<engine::UIStatic3DComponent*>(menu->vehicleStand());
        ASSERT_NE(stand, nullptr) << "the menu's stand is a 3D component";
        // The rows' bars in, then the menu once with the vehicle without a model (the row
        // wraps to the last) as the empty stand.
        run(1.5f);
        menu->step(QvPageMainMenu::RowVehicle, -1);
        ASSERT_EQ(stand->isLoaded(), 0);
        empty = frame();
        empty.empty = nullptr;
        menu->step(QvPageMainMenu::RowVehicle, 1);
        ASSERT_EQ(menu->choice().vehicle, 0);
    }
    void TearDown() override { close(); }
    Picture frame() {
        EXPECT_TRUE(ui->drawFrame());
        Picture out;
        out.empty = &empty;
        auto back = device->getBackBuffer();
        platform::LockedRect locked;
        EXPECT_EQ(back->lockRect(&locked, nullptr, platform::lock::ReadOnly), platform::Result::Ok);
        for (int y = 0; y < Height && locked.bits; ++y) {
            const auto* row = static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch;
            for (int x = 0; x < Width; ++x)
                out.pixels.push_back({row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]});
        }
        back->unlockRect();
        return out;
    }
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += Step)
            root.tick(Step);
    }
    // The stand's part of the screen: right of the values, between the title and the hint.
    static int standCovered(const Picture& p) {
        return p.covered(Width * 9 / 16, Height / 5, Width, Height * 7 / 8);
    }

    QvPageMainMenu* menu = nullptr;
    engine::UIStatic3DComponent* stand = nullptr;
    Picture empty;
};

TEST_F(MenuStand, EachVehicleTurnsOnTheStandRightOfTheRowsAndFollowsTheVehicleRow) {
    const int area = (Width - Width * 9 / 16) * (Height * 7 / 8 - Height / 5);
    std::vector<int> sizes;
    for (std::size_t v = 0; v < std::size(QvVehicleKinds); ++v) {
        SCOPED_TRACE(QvVehicleKinds[v].model);
        ASSERT_EQ(menu->choice().vehicle, int(v));
        EXPECT_EQ(stand->modelName, QvVehicleKinds[v].model);
        ASSERT_EQ(stand->isLoaded(), 1);
        const Picture first = frame();
        const int covered = standCovered(first);
        EXPECT_GT(covered, area / 20) << "the vehicle is on its stand";
        EXPECT_LT(covered, area * 2 / 3) << "and fits there";
        sizes.push_back(covered);
        // It turns where it stands.
        run(0.5f);
        const Picture turned = frame();
        EXPECT_GT(turned.differing(first), covered / 20) << "it turns";
        EXPECT_GT(standCovered(turned), area / 20);
        // The other rows leave the model as it is.
        engine::VelmiranObject* model = stand->object();
        menu->step(QvPageMainMenu::RowOpponents, 1);
        menu->step(QvPageMainMenu::RowTrack, 1);
        EXPECT_EQ(stand->object(), model);
        menu->step(QvPageMainMenu::RowVehicle, 1);
        if (v + 1 < std::size(QvVehicleKinds)) {
            EXPECT_GT(frame().differing(turned), covered / 10) << "the next one";
        }
    }
    // None is more than a few times the size of another on the screen.
    const auto [small, large] = std::minmax_element(sizes.begin(), sizes.end());
    EXPECT_LT(*large, *small * 4);
    // A vehicle without a model leaves the stand empty; the step back shows the last again.
    EXPECT_EQ(stand->isLoaded(), 0);
    EXPECT_LT(standCovered(frame()), area / 100);
    menu->step(QvPageMainMenu::RowVehicle, -1);
    EXPECT_EQ(stand->modelName, QvVehicleKinds[std::size(QvVehicleKinds) - 1].model);
    EXPECT_GT(standCovered(frame()), area / 20);
}

} // namespace
} // namespace game
