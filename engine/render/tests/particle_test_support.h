// A small world for the particle tests: files under "Part\" made by our writers, a level
// ground at one height, a view camera the test places, the scene's lights, and a manager over them, with the
// particles' generator seeded and the emitters' random table filled from it.
#pragma once

#include "engine/core/data/pak_writer.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/render/light_manager.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/particle_environment.h"
#include "engine/render/particle_manager.h"
#include "engine/render/picture_random.h"
#include "engine/world/terrain_surface.h"
#include "platform/os/random.h"
#include "platform/os/trace.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace particle_test {

class FlatGround : public engine::TerrainSurface {
public:
    void getHeight(engine::Vec3& position, engine::Vec3* outNormal, std::int32_t, std::uint8_t*) override {
        position.y = height;
        if (outNormal) *outNormal = engine::UnitY;
        ++queries;
    }
    void sampleSurface(engine::TerrainSurfaceQuery& query) override { query.position.y = height; }
    engine::Vec3 boundsMinimum() const override { return {-1000, 0, -1000, 1}; }
    engine::Vec3 boundsMaximum() const override { return {1000, 0, 1000, 1}; }

    float height = 0.0f;
    int queries = 0;
};

class TestEnvironment : public engine::ParticleEnvironment {
public:
    bool currentCamera(engine::Vec3& position, engine::Vec3& forward) const override {
        if (!hasCamera) return false;
        position = cameraPosition;
        forward = cameraForward;
        return true;
    }
    bool nearestCamera(const engine::Vec3& point, float& distance) const override {
        if (!hasCamera) return false;
        engine::Vec3 d;
        engine::sub3(d, point, cameraPosition);
        distance = engine::length3(d);
        return true;
    }
    engine::SearchNode* renderSearchNode(int) const override { return renderNode; }
    engine::SearchNode* collisionSearchNode(int) const override { return collisionNode; }

    bool hasCamera = false;
    engine::Vec3 cameraPosition{0, 0, 0, 1};
    engine::Vec3 cameraForward{0, 0, 1, 0};
    engine::SearchNode* renderNode = nullptr;
    engine::SearchNode* collisionNode = nullptr;
};

// Trace lines of the warning level and above, for the tests of refusals.
struct TraceRecorder {
    TraceRecorder() {
        previous = platform::setTraceSink(
            [this](platform::TraceLevel level, std::string_view, std::string_view text) {
                if (level >= platform::TraceLevel::Warning) lines.emplace_back(text);
            });
    }
    ~TraceRecorder() { platform::setTraceSink(previous); }
    bool saw(std::string_view part) const {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
    platform::TraceSink previous;
};

// Names below "Part\" and their text.
using Files = std::vector<std::pair<std::string, std::string>>;

struct World {
    explicit World(const Files& files = {}, int capacity = 200, const char* groupFile = "level.prt",
                   std::uint32_t seed = 1) {
        engine::PakWriter pak;
        for (const auto& [name, text] : files)
            pak.add("data\\Part\\" + name, std::vector<std::uint8_t>(text.begin(), text.end()));
        if (pak.count() > 0) fs.addPak(pak);
        engine::seedPictureRandom(seed);
        engine::fillParticleRandomTable();
        manager = new engine::ParticleManager(true);
        manager->init(groupFile, "particles.dxm", capacity, 0, 0, 0);
        manager->terrain = &ground;
        manager->environment = &environment;
    }
    ~World() {
        if (manager) manager->release();
    }

    // Ticks the manager after the emitters, as the world's tick order has it.
    void step(float seconds, std::initializer_list<engine::GameObject*> emitters) {
        for (engine::GameObject* e : emitters)
            e->tick(seconds);
        manager->tick(seconds);
    }

    engine::test::FileSystemFixture fs;
    engine::LightManager lights;
    FlatGround ground;
    TestEnvironment environment;
    engine::ParticleManager* manager = nullptr;
};

// Emitters are reference counted game objects: released, not deleted.
struct Release {
    void operator()(engine::GameObject* object) const {
        if (object) object->release();
    }
};
template <typename T> using Held = std::unique_ptr<T, Release>;

} // namespace particle_test
