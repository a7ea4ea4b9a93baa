// The race world's toy loader: the engine's toy steps and the game's own sections of the
// track's toy file (its ".tob" prepared form first): the world's cache size, the stadium's
// camera flashes, its crowd and stadium switches, the balloons whose parts are physics
// objects, and the terrain zones that carry mud and water.
#pragma once

#include "engine/scene/toy_loader.h"

#include <array>
#include <cstdint>
#include <string>

namespace game {

class BalloonPhysics;
class QvScene;

// One terrain zone of the track: the friction table row it uses, its mud and its water.
struct QvTerrainZone {
    std::int32_t zoneFriction = -1;
    float mudTime = 0.0f;
    float mudAmount = 0.0f;
    std::int32_t cleanVehicle = 0;
    std::int32_t isWater = 0;
    float resetTime = 0.0f;
    float waterHeight = 0.0f;
};

struct QvTerrainZones {
    static constexpr int Count = 16;
    std::array<QvTerrainZone, Count> zones{};
    std::array<float, 4> mudColorScale{};
    float maxMudAmount = 1.0f;
};

class QvToyLoader : public engine::ToyLoader {
public:
    // The scene takes the world's values; the zones, when given, the terrain zones.
    QvToyLoader(QvScene* scene, engine::PhysicsManager* physics, QvTerrainZones* zones = nullptr);

    // The balloons' physics file lies in the toy file's folder.
    int load(engine::BasicScene* sceneIn, const char* name, engine::GameObject* worldIn) override;
    int loadContents() override;
    // The sun flares only where the race is not split.
    int loadSunFlares(void* argument) override;
    int loadToys() override;

    // Set when the race is drawn split.
    bool splitScreen = false;
    // The cache size a file without "IPUCacheSize" keeps.
    std::int32_t defaultIpuCacheSize = 3;
    // The balloons of the "Balloons" section, a child of the physics manager (else of the
    // world); null when the file has none.
    BalloonPhysics* balloons() const { return balloons_; }

private:
    void readWorldSections();
    void readBalloons();
    void readTerrainZones();

    QvScene* raceScene_;
    QvTerrainZones* zones_;
    BalloonPhysics* balloons_ = nullptr;
    std::string folder_;
};

} // namespace game
