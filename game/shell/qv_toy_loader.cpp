#include "game/shell/qv_toy_loader.h"

#include "engine/core/data/param_file.h"
#include "engine/scene/scene_records.h"
#include "game/shell/qv_scene.h"

#include <cmath>
#include <string>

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
    }
    if (zones_ && f.selectSection("TerrainZones")) {
        const engine::Vec3 scale = engine::readParamVector(f, "MudColorScale", engine::Vec3{0, 0, 0, 0});
        zones_->mudColorScale = {scale.x, scale.y, scale.z, 0.0f};
        zones_->maxMudAmount = readFinite(f, "MaxMudAmount", 1.0f);
        readTerrainZones();
    }
    return loaded;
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
