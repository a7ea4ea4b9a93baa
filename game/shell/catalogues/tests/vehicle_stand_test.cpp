// Each of the seven vehicles on a menu layer's stand, drawn headless through the interface's
// 3D scene and read back: the model is there in the middle of the picture, it turns as the
// page runs (its silhouette changes while it stays in place), and it is lit by the stand's
// light (dark without it). A model asked for again is not loaded again.
#include "engine/core/data/data_access.h"
#include "engine/pc/tests/offscreen_drawing.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/render/particle_manager.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_manager.h"
#include "engine/ui/tests/ui_test_support.h"
#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_3d_scene.h"
#include "game/shell/catalogues/qv_vehicle_stand.h"
#include "game/shell/race_setup.h"
#include "platform/gfx/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace game {
namespace {

constexpr int Width = 160, Height = 120;
constexpr float Step = 1.0f / 30.0f;

struct Picture {
    std::vector<platform::test::Bgra> pixels;
    int width = 0, height = 0;

    const platform::test::Bgra& at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    static bool lit(const platform::test::Bgra& p) { return p.r + p.g + p.b > 24; }
    // Pixels the model covers, and their mean brightness.
    int covered() const {
        int n = 0;
        for (const auto& p : pixels)
            n += lit(p) ? 1 : 0;
        return n;
    }
    double brightness() const {
        double sum = 0;
        int n = 0;
        for (const auto& p : pixels)
            if (p.r + p.g + p.b > 0) {
                sum += (p.r + p.g + p.b) / 3.0;
                ++n;
            }
        return n ? sum / n : 0.0;
    }
    // The middle of what is covered, in pixels.
    std::pair<double, double> centre() const {
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (lit(at(x, y))) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        return n ? std::pair{sx / n, sy / n} : std::pair{-1.0, -1.0};
    }
    int differing(const Picture& other) const {
        int n = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            n += lit(pixels[i]) != lit(other.pixels[i]) ? 1 : 0;
        return n;
    }
};

class VehicleStand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(drawing.open("stand", Width, Height, pc::test::OffscreenDrawing::Display::Active), "");

        // A menu layer with one stand, its model named later, turning a quarter turn a second.
        files.add("UI\\Menu.pag",
                  {{"Layers", {{"layer", "Stand, Stand"}}}, {"Vehicles", {{"layer", "Stand, Stand"}}}});
        files.add("UI\\Menu.lod", {{"All", {{"layer", "Stand"}}}});
        files.add("UI\\Stand.lyr", {{"Root", {{"Type", "UIContainer"}, {"component", "Vehicle"}}},
                                    {"Vehicle",
                                     {{"Type", "UIStatic3DComponent"},
                                      {"DynamicLoad", "1"},
                                      {"Position", "0, -3, 42"},
                                      {"Look", "1, 0, 0"},
                                      {"AutoRotate", "1"},
                                      {"AngularVelocity", "90"}}}});
        files.mount();
        for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
        std::string error;
        ASSERT_TRUE(graphics->load("Valley", error)) << error;
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_EQ(ui.loadUI("Menu"), 1);
        ui.loadResourceGroup("All", 0, 0, 0);
        ASSERT_EQ(ui.pushPage("Vehicles", 0), 1);
        ui.tick(0);
        engine::UILayer* layer = ui.findLayer("Stand");
        ASSERT_NE(layer, nullptr);
        stand = dynamic_cast<engine::UIStatic3DComponent*>(layer->findComponent("Vehicle"));
        ASSERT_NE(stand, nullptr);
    }
    void TearDown() override {
        // The models and the tables' textures go before the device.
        ui.unloadAll();
        ui.unloadScene();
        graphics.reset();
        drawing.close();
    }

    Picture frame() {
        EXPECT_EQ(target->beginScene(), 1);
        ui.scene3D()->queueVisible();
        EXPECT_EQ(target->renderQueue(), 1);
        ui.scene3D()->endFrame();
        Picture out;
        out.width = Width;
        out.height = Height;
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
            ui.tick(Step);
    }

    pc::test::OffscreenDrawing drawing;
    std::unique_ptr<platform::Device>& device = drawing.device;
    std::unique_ptr<pc::XboxRenderTarget>& target = drawing.target;
    engine::test::UIFiles files;
    std::unique_ptr<QvStandGraphics> graphics = std::make_unique<QvStandGraphics>();
    engine::test::FakeUIManager ui;
    engine::UIStatic3DComponent* stand = nullptr;
};

TEST_F(VehicleStand, EveryVehicleStandsLitInTheMiddleAndTurns) {
    EXPECT_EQ(frame().covered(), 0) << "no model yet";
    for (const QvVehicleKind& kind : QvVehicleKinds) {
        SCOPED_TRACE(kind.name);
        standVehicle(*stand, kind);
        ASSERT_EQ(stand->isLoaded(), 1);
        graphics->loadReferenced(device.get());
        const Picture first = frame();
        const int covered = first.covered();
        EXPECT_GT(covered, Width * Height / 40) << "the model is there";
        EXPECT_LT(covered, Width * Height * 3 / 4) << "and is not the whole picture";
        const auto [cx, cy] = first.centre();
        EXPECT_NEAR(cx, Width / 2.0, Width / 6.0);
        EXPECT_NEAR(cy, Height / 2.0, Height / 4.0);
        // Half a second later it has turned by 45 degrees, about the same place.
        run(0.5f);
        EXPECT_NEAR(stand->getAngle(), 0.785f, 0.01f);
        const Picture turned = frame();
        EXPECT_GT(turned.differing(first), covered / 20) << "it turns";
        EXPECT_NEAR(turned.centre().first, Width / 2.0, Width / 5.0);
        // In the dark it is black: the stand's light is what shows it.
        const double lit = turned.brightness();
        const engine::Vec3 down{0, -1, 0, 0}, black{0, 0, 0, 0};
        ui.scene3D()->setLighting(down, black, black);
        const Picture dark = frame();
        EXPECT_LT(dark.brightness() * 4, lit) << "lit " << lit << ", dark " << dark.brightness();
        ui.scene3D()->setLighting(engine::Vec3{-0.35f, -0.75f, 0.55f, 0},
                                  engine::Vec3{0.75f, 0.72f, 0.66f, 0}, engine::Vec3{0.38f, 0.40f, 0.45f, 0});
    }
}

TEST_F(VehicleStand, TheSameModelIsNotLoadedAgainAndAHiddenStandShowsNothing) {
    standVehicle(*stand, QvVehicleKinds[0]);
    graphics->loadReferenced(device.get());
    engine::VelmiranObject* model = stand->object();
    ASSERT_NE(model, nullptr);
    stand->setModel("buggy");
    EXPECT_EQ(stand->object(), model);
    EXPECT_GT(frame().covered(), 0);
    stand->setVisible(0);
    EXPECT_EQ(frame().covered(), 0);
    stand->setVisible(1);
    EXPECT_GT(frame().covered(), 0);
    // A page that leaves takes its models out of the scene.
    ui.popPage(0, 1, nullptr);
    ui.tick(0);
    EXPECT_EQ(frame().covered(), 0);
    // A name that does not exist empties the stand.
    stand->setModel("NoSuchVehicle");
    EXPECT_EQ(stand->object(), nullptr);
    EXPECT_EQ(stand->isLoaded(), 0);
}

TEST_F(VehicleStand, ABackdropReplacesTheLastAndTheCameraStandsInItsFirstZone) {
    engine::UI3DScene* scene = ui.scene3D();
    for (const char* track : {"Valley", "Arena"})
        for (const char* bundle : {".res", "_mat.res"})
            ASSERT_TRUE(
                engine::DataAccess::current()->mount(std::string("Env\\") + track + "\\" + track + bundle));
    standVehicle(*stand, QvVehicleKinds[0]);
    graphics->loadReferenced(device.get());
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        ASSERT_EQ(ui.setUIScene(std::string("Env\\") + track + "\\" + track, 0, 0), 1);
        engine::BasicScene* backdrop = scene->scene();
        ASSERT_NE(backdrop, nullptr);
        EXPECT_EQ(backdrop->sceneName(), track);
        EXPECT_EQ(scene->camera()->searchNode, backdrop->getRenderSearchNode(0));
        EXPECT_EQ(scene->camera()->parent(), backdrop);
        EXPECT_EQ(backdrop->parent(), scene->sceneRoot());
        EXPECT_EQ(scene->sceneRoot()->parent(), &ui);
        // Its toys came with it (the valley's hay bales and ramps).
        ASSERT_NE(engine::ToyManager::current, nullptr);
        if (std::string(track) == "Valley") {
            EXPECT_GT(engine::ToyManager::current->toyCount(), 0);
            // And the dust its emitters fill.
            ASSERT_NE(backdrop->particleManager, nullptr);
            EXPECT_EQ(static_cast<engine::GameObject*>(backdrop->particleManager)->parent(), backdrop);
        }
        // The stand's model is drawn with the backdrop (where the backdrop's ground may
        // hide it): hiding it takes it out of the frame's drawing.
        graphics->loadReferenced(device.get());
        engine::preparedObjectCount() = 0;
        frame();
        const int shown = engine::preparedObjectCount();
        stand->setVisible(0);
        engine::preparedObjectCount() = 0;
        frame();
        const int hidden = engine::preparedObjectCount();
        stand->setVisible(1);
        EXPECT_EQ(shown, hidden + 1);
    }
    ui.unloadScene();
    EXPECT_EQ(scene->scene(), nullptr);
    EXPECT_EQ(scene->sceneRoot(), nullptr);
    EXPECT_EQ(scene->camera()->searchNode, scene->searchNode());
    EXPECT_EQ(scene->camera()->parent(), &ui);
    EXPECT_EQ(engine::ToyManager::current, nullptr) << "the toys went with the scene";
    EXPECT_GT(frame().covered(), 0);
}

} // namespace
} // namespace game
