#include "game/shell/world/qv_toy_loader.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/physics/particle_system.h"
#include "engine/physics/physics_manager.h"
#include "engine/scene/scene_records.h"
#include "engine/world/velmiran_object.h"
#include "game/shell/world/qv_scene.h"
#include "game/vehicles/balloon_physics.h"
#include "platform/os/trace.h"

#include <cmath>
#include <string>
#include <string_view>

namespace game {

namespace {

float readFinite(engine::ParamFile& f, const char* key, float fallback) {
    const float v = engine::readParamFloat(f, key, fallback);
    return std::isfinite(v) ? v : fallback;
}

} // namespace

QvToyLoader::QvToyLoader(QvScene* sceneIn, engine::PhysicsManager* physics, QvTerrainZones* zones)
    : raceScene_(sceneIn), zones_(zones) {
    physicsManager = physics;
}

void QvToyLoader::readWorldSections() {
    engine::ParamFile& f = *file();
    if (!raceScene_) return;
    if (f.selectSection("QvWorld"))
        raceScene_->ipuCacheSize = engine::readParamInt(f, "IPUCacheSize", defaultIpuCacheSize);
    if (f.selectSection("CameraFlash")) {
        raceScene_->flashBurstDuration = readFinite(f, "BurstDuration", 2.0f);
        raceScene_->playerWinBurstPercent = readFinite(f, "PlayerWinBurstPercent", 0.4f);
        raceScene_->playerStuntBurstPercent = readFinite(f, "PlayerStuntBurstPercent", 0.4f);
        raceScene_->aiFinishBurstPercent = readFinite(f, "AIFinishBurstPercent", 0.3f);
        raceScene_->aiStuntWinBurstPercent = readFinite(f, "AIStuntWinBurstPercent", 0.3f);
        raceScene_->constantFlashPercent = readFinite(f, "ConstantFlashPercent", 0.1f);
    }
}

int QvToyLoader::load(engine::BasicScene* sceneIn, const char* name, engine::GameObject* worldIn) {
    const std::string path = name ? name : "";
    const std::size_t slash = path.find_last_of('\\');
    folder_ = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return ToyLoader::load(sceneIn, name, worldIn);
}

int QvToyLoader::loadContents() {
    if (!file()) return 0;
    readWorldSections();
    return ToyLoader::loadContents();
}

int QvToyLoader::loadSunFlares(void* argument) {
    return splitScreen ? 0 : ToyLoader::loadSunFlares(argument);
}

int QvToyLoader::loadToys() {
    const int loaded = ToyLoader::loadToys();
    engine::ParamFile& f = *file();
    if (raceScene_) {
        if (f.selectSection("Crowd")) raceScene_->crowdPresent = engine::readParamInt(f, "CrowdPresent", 0);
        if (f.selectSection("InStadium")) raceScene_->inStadium = engine::readParamInt(f, "InStadium", 0);
        if (f.selectSection("Balloons")) readBalloons();
    }
    if (zones_ && f.selectSection("TerrainZones")) {
        const engine::Vec3 scale = engine::readParamVector(f, "MudColorScale", engine::Vec3{0, 0, 0, 0});
        zones_->mudColorScale = {scale.x, scale.y, scale.z, 0.0f};
        zones_->maxMudAmount = readFinite(f, "MaxMudAmount", 1.0f);
        readTerrainZones();
    }
    return loaded;
}

void QvToyLoader::readBalloons() {
    engine::ParamFile& f = *file();
    const std::string name = engine::readParamText(f, "Name", "", 64);
    engine::ParamFile parts;
    if (!parts.load(folder_ + name + ".pco")) return;
    const auto matches = [&name](const engine::BasicScene::StaticModel& m) {
        const char* model = m.object ? m.object->getName() : nullptr;
        return !m.used && model && std::string_view(model).size() >= name.size() &&
               engine::equalsNoCase(std::string_view(model).substr(0, name.size()), name);
    };
    const std::string path = folder_ + name + ".pco";
    // Without a rate the balloons stand still; one beyond the physics' bound would step them
    // millions of times a frame, and leaves them out.
    const float hz =
        parts.selectSection("PhysicsParts") ? engine::readParamFloat(parts, "SimulationHz", 0.0f) : 0.0f;
    if (const char* problem = engine::ParticleSystem::steppingProblem(0, hz)) {
        platform::trace(platform::TraceLevel::Warning, "Toys", "%s: %s (%g); the balloons are left out",
                        path.c_str(), problem, static_cast<double>(hz));
        return;
    }
    int count = 0;
    for (const engine::BasicScene::StaticModel& m : raceScene_->staticModels)
        if (matches(m)) ++count;
    auto* group = new BalloonPhysics(true);
    engine::GameObject* parent = physicsManager ? static_cast<engine::GameObject*>(physicsManager) : world;
    if (!group->create(count, name.c_str(), raceScene_->levelTerrain(), raceScene_->getRenderSearchNode(0),
                       raceScene_->getCollisionSearchNode(0), parent)) {
        group->release();
        return;
    }
    // The parent takes the group's reference; without one the loader is all that knows it.
    if (!parent) {
        group->release();
        return;
    }
    balloons_ = group;
    group->setSimulationRate(hz);
    for (engine::BasicScene::StaticModel& m : raceScene_->staticModels) {
        if (!matches(m) || !parts.selectSection("PhysicsPart1")) continue;
        if (group->addBalloon(m.object, parts, path.c_str())) m.used = 1;
    }
}

void QvToyLoader::readTerrainZones() {
    engine::ParamFile& f = *file();
    for (int n = 1; n <= QvTerrainZones::Count; ++n) {
        if (!f.selectSection("TerrainZone" + std::to_string(n))) continue;
        QvTerrainZone& z = zones_->zones[static_cast<std::size_t>(n - 1)];
        // The file counts friction rows from 1; a missing key gives one below "none".
        const int friction = engine::readParamInt(f, "MapZoneFriction", -1);
        z.zoneFriction = friction > INT32_MIN ? friction - 1 : INT32_MIN;
        z.mudTime = readFinite(f, "MudTime", 0.0f);
        z.mudAmount = readFinite(f, "MudAmount", 0.0f);
        z.cleanVehicle = engine::readParamInt(f, "CleanVehicle", 0);
        z.isWater = engine::readParamInt(f, "IsWater", 0);
        z.resetTime = readFinite(f, "ResetTime", 0.0f);
        z.waterHeight = readFinite(f, "WaterHeight", 0.0f);
    }
}

} // namespace game
