// The racers' shadows through the race's load: drawn, each racer's vehicle and rider cast into
// a shadow of its own that darkens the ground under them (and nothing else), the racer the
// camera follows at full reach and the others only near the camera; with the settings'
// switch off nothing of the shadows is there. Every vehicle loads its particles with one local
// player, and no racer's model receives a shadow.
#include "engine/anim/motocross_rider.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/tests/offscreen_drawing.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/render/projected_shadow.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/render/surface_material.h"
#include "engine/scene/terrain_shadow.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_pools.h"
#include "game/shell/world/qv_scene.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/track_view.h"
#include "game/vehicles/qv_vehicle.h"
#include "game/vehicles/qv_vehicle_pool.h"
#include "platform/gfx/tests/device_fixture.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

constexpr int Width = 320, Height = 240;
constexpr float Step = 1.0f / 30.0f;

struct Picture {
    std::vector<platform::test::Bgra> pixels;
    const platform::test::Bgra& at(int x, int y) const { return pixels[std::size_t(y * Width + x)]; }
};

int brightness(const platform::test::Bgra& p) {
    return p.r + p.g + p.b;
}

// Every place the scene's tree holds of the kind, below node.
template <class T> int countBelow(engine::GameObject* node) {
    int n = 0;
    for (engine::GameObject* c = node ? node->firstChild() : nullptr; c; c = c->nextSibling())
        n += (dynamic_cast<T*>(c) ? 1 : 0) + countBelow<T>(c);
    return n;
}

engine::RenderableObject* riderFigure(QvWorld& world, const QvVehicle& v) {
    engine::MotocrossRider* rider =
        world.riderPool() ? world.riderPool()->findByRiderId(v.networkId) : nullptr;
    return rider ? dynamic_cast<engine::RenderableObject*>(rider->firstChild()) : nullptr;
}

class RaceShadows : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
        previousMaker = QvWorld::vehicleMaker;
        QvWorld::vehicleMaker = &QvVehiclePool::AllocVehicle;
    }
    void TearDown() override {
        unload();
        closeDevice();
        QvWorld::vehicleMaker = previousMaker;
    }
    bool openDevice() {
        return drawing.open("shadows", Width, Height, pc::test::OffscreenDrawing::Display::Active).empty();
    }
    void closeDevice() { drawing.close(); }
    // The same race from the same seed each time: only the switch differs.
    void load(const char* track, bool shadows, bool drawn, const char* vehicle = "buggy") {
        unload();
        platform::seedRandom(7);
        RaceSetup setup;
        setup.track = track;
        setup.vehicle = vehicle;
        setup.computerDrivesPlayer = true;
        setup.dynamicShadows = shadows;
        world = new QvWorld();
        world->cameraWithoutPicture = !drawn;
        std::string why;
        ASSERT_TRUE(world->load(setup, &root, drawn ? target.get() : nullptr, drawn ? device.get() : nullptr,
                                nullptr, why))
            << why;
    }
    void unload() {
        if (!world) return;
        world->detach();
        world->release();
        world = nullptr;
    }
    QvScene& scene() { return *world->track()->raceScene(); }
    Picture frame() {
        world->drawFrame(&root);
        Picture out;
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
    // Into the race a little: the camera behind the player, the field under way.
    Picture raceFrame() {
        for (int i = 0; i < 30 * 2; ++i)
            root.tick(Step);
        frame();
        return frame();
    }

    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    QvWorld* world = nullptr;
    QvWorld::VehicleMaker previousMaker = QvWorld::vehicleMaker;
    pc::test::OffscreenDrawing drawing;
    std::unique_ptr<platform::Device>& device = drawing.device;
    std::unique_ptr<pc::XboxRenderTarget>& target = drawing.target;
};

TEST_F(RaceShadows, EachRacerCastsOntoTheGroundOnlyWithTheSwitchOn) {
    ASSERT_TRUE(openDevice()) << SDL_GetError();
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        load(track, true, true);
        const std::size_t racers = world->players().size();
        ASSERT_GE(racers, 2u);
        engine::RenderStringTables* tables = engine::RenderStringTables::current();
        ASSERT_NE(tables, nullptr);
        for (int i = 0; i < QvWorld::ShadowPlaces; ++i) {
            SCOPED_TRACE(i);
            const engine::BasicScene::ShadowSetup& place = scene().shadowSetup(i);
            ASSERT_TRUE(place.present);
            ASSERT_NE(place.shadow, nullptr);
            ASSERT_NE(place.terrainShadow, nullptr) << "laid on the ground";
            const engine::ProjectedShadow& shadow = *place.shadow;
            // The caster's material, read from its bundle, draws into a 256-pixel texture.
            const engine::SurfaceMaterial* caster = tables->materials.material(shadow.shadowMaterial);
            ASSERT_NE(caster, nullptr) << shadow.materialName;
            ASSERT_NE(caster->prologue, nullptr);
            EXPECT_EQ(caster->prologue->targetWidth, 256u);
            EXPECT_EQ(caster->prologue->targetHeight, 256u);
            ASSERT_GE(place.terrainShadow->materialRow, 0);
            EXPECT_NE(tables->materials.material(place.terrainShadow->materialRow), nullptr)
                << place.terrainShadow->materialName;
            EXPECT_LT(shadow.shadowMaterial, place.terrainShadow->materialRow)
                << "the shadow is drawn before the ground lays it";
            EXPECT_FLOAT_EQ(shadow.strength, 0.75f);
            EXPECT_EQ(place.switched, i >= 1) << "the followed racer's place is the first";
            if (std::size_t(i) >= racers) {
                EXPECT_EQ(shadow.casterCount(), 0) << "no racer of its own";
                continue;
            }
            const QvVehicle* v = world->players()[std::size_t(i)]->vehicle();
            ASSERT_NE(v, nullptr);
            ASSERT_EQ(shadow.casterCount(), 2) << "the vehicle and its rider";
            EXPECT_EQ(shadow.caster(0)->object, v->sceneNode());
            EXPECT_EQ(shadow.caster(1)->object, riderFigure(*world, *v));
            if (place.switched) {
                EXPECT_FLOAT_EQ(shadow.rangeSquared, 100.0f * 100.0f);
                EXPECT_FLOAT_EQ(shadow.fadeStartSquared, 40.0f * 40.0f);
            }
        }
        // The same frame twice, the second with the ground's receivers switched off: the
        // race does not step between them.
        const Picture lit = raceFrame();
        engine::TerrainShadow::terrainShadowSwitch = false;
        const Picture plain = frame();
        engine::TerrainShadow::terrainShadowSwitch = true;

        load(track, false, true);
        for (int i = 0; i < engine::BasicScene::ShadowPlaces; ++i) {
            EXPECT_FALSE(scene().shadowSetup(i).present) << i;
            EXPECT_EQ(scene().shadowSetup(i).shadow, nullptr) << i;
        }
        EXPECT_EQ(countBelow<engine::ProjectedShadow>(&root), 0) << "nothing of the shadows is attached";
        EXPECT_EQ(countBelow<engine::TerrainShadow>(&root), 0);

        // The shadows only darken, and what they darken is the ground under the racers, in
        // the lower part of the picture below the horizon.
        int darker = 0, lighter = 0, darkerBelow = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const int d = brightness(lit.at(x, y)) - brightness(plain.at(x, y));
                if (d < -24) {
                    ++darker;
                    if (y > Height / 2) ++darkerBelow;
                } else if (d > 24) {
                    ++lighter;
                }
            }
        EXPECT_GT(darker, Width * Height / 200) << "the shadows darken the ground";
        EXPECT_GT(darkerBelow, darker * 9 / 10);
        EXPECT_LT(lighter, Width * Height / 1000) << "a shadow lightens nothing";
        // The player's own: the ground just under the middle of the picture's lower part.
        int underPlayer = 0;
        for (int y = Height * 3 / 4; y < Height; ++y)
            for (int x = Width / 3; x < Width * 2 / 3; ++x)
                if (brightness(lit.at(x, y)) < brightness(plain.at(x, y)) - 24) ++underPlayer;
        EXPECT_GT(underPlayer, 0) << "under the player's vehicle";
    }
}

TEST_F(RaceShadows, EveryVehicleLoadsItsParticlesAndNoRacerReceivesAShadow) {
    for (const QvVehicleKind& kind : QvVehicleKinds) {
        SCOPED_TRACE(kind.name);
        load("Valley", true, false, kind.name);
        ASSERT_FALSE(world->vehicles().empty());
        for (const QvVehicle* v : world->vehicles()) {
            EXPECT_EQ(v->particlesLoaded, 1) << "fewer than two local players race";
            const auto* model = dynamic_cast<const engine::RenderableObject*>(v->sceneNode());
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->modeFlags & engine::RenderableObject::ModeShadowReceiver, 0);
            if (const engine::RenderableObject* figure = riderFigure(*world, *v)) {
                EXPECT_EQ(figure->modeFlags & engine::RenderableObject::ModeShadowReceiver, 0);
            }
        }
    }
}

// The pool loads the particles while fewer than two local players race, whatever the count.
TEST(VehiclePoolParticles, OnlyWithFewerThanTwoLocalPlayers) {
    const struct {
        std::int32_t localPlayers;
        std::int32_t loaded;
    } cases[] = {{0, 1}, {1, 1}, {2, 0}, {4, 0}, {-1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.localPlayers);
        auto* pool = new QvVehiclePool();
        pool->maker = [](const char* name) -> QvVehicle* { return new QvVehicle(true, name, 4); };
        QvVehiclePool::CreationRecord record;
        record.vehicleType = VehicleBuggy;
        record.localPlayers = c.localPlayers;
        QvVehicle* v = pool->AllocVehicle(record, 0);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->particlesLoaded, c.loaded);
        pool->release();
    }
}

// The distances a racer's shadow reaches and fades from, by the local players.
TEST(RaceShadowCasting, ReachesFartherWithOneScreen) {
    const struct {
        int localPlayers;
        float reach, fadeStart;
    } cases[] = {{0, 100, 40}, {1, 100, 40}, {2, 40, 10}, {4, 40, 10}};
    for (const auto& c : cases) {
        const QvScene::ShadowCasting casting = QvScene::shadowCastingFor(c.localPlayers);
        EXPECT_FLOAT_EQ(casting.reach, c.reach) << c.localPlayers;
        EXPECT_FLOAT_EQ(casting.fadeStart, c.fadeStart) << c.localPlayers;
        EXPECT_FLOAT_EQ(casting.strength, 0.75f);
    }
}

} // namespace
} // namespace game
