#include "game/vehicles/toy_car_loader.h"

#include "engine/core/data/param_file.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_loader.h"
#include "engine/scene/toy_manager.h"
#include "game/vehicles/car_procedural.h"
#include "platform/os/trace.h"

#include <string>

namespace game {

namespace {

constexpr int NameCapacity = 260;

float readNumber(engine::ParamFile& f, const char* key, float fallback) {
    return engine::readParamFloat(f, std::string_view(key), fallback);
}

} // namespace

int loadToyCars(engine::ToyLoader& loader) {
    engine::ParamFile* file = loader.file();
    if (!file || !file->selectSection("Cars")) return 0;
    const int count = engine::boundedSectionCount(*file, engine::readToyInt(*file, "NumberOfCars", 0), "Car");
    engine::BasicScene* scene = loader.scene;
    engine::TerrainSurface* terrain = scene ? scene->levelTerrain() : nullptr;
    engine::SearchNode* render = scene ? scene->getRenderSearchNode(0) : nullptr;
    engine::SearchNode* collision = scene ? scene->getCollisionSearchNode(0) : nullptr;
    engine::GameObject* parent = loader.world ? loader.world : static_cast<engine::GameObject*>(scene);
    int made = 0;
    for (int i = 1; i <= count; ++i) {
        if (!file->selectSection("Car" + std::to_string(i))) continue;
        const std::string model = engine::readToyText(*file, "FileName", NameCapacity);
        const std::string collisionName = engine::readToyText(*file, "CollisionFileName", NameCapacity);
        const std::string motion = engine::readToyText(*file, "MOTFileName", NameCapacity);
        const float timeScale = readNumber(*file, "TimeScale", 1.0f);
        const float headingFilter = readNumber(*file, "HeadingFilter", 0.5f);
        const float normalFilter = readNumber(*file, "NormalFilter", 0.2f);
        const float lag = readNumber(*file, "LagDistance", 0.0f);
        const int level = engine::readToyInt(*file, "PathIsLevel", 0);
        const int steer = engine::readToyInt(*file, "SteerFrontTires", 1);
        const int onGround = engine::readToyInt(*file, "DriveOnVelmiran", 1);
        const int others = engine::readToyInt(*file, "CollidesWithOthers", 1);
        const int presample = engine::readToyInt(*file, "PresampleTerrain", 0);
        const int physics = engine::readToyInt(*file, "HasPhysics", 0);
        const std::string lighting = engine::readToyText(*file, "LightingType", NameCapacity, "default");
        const int lightingType = CarProcedural::lightingTypeOf(lighting.c_str());
        CarProcedural* car =
            physics ? PhysicsCarProcedural::create(
                          model.c_str(), collisionName.c_str(), terrain, motion.c_str(), render, collision,
                          lightingType, headingFilter, normalFilter, timeScale, level, steer, lag, onGround,
                          others, presample, loader.physicsManager, scene ? scene->sceneFolder().c_str() : "")
                    : CarProcedural::create(model.c_str(), collisionName.c_str(), terrain, motion.c_str(),
                                            render, collision, lightingType, headingFilter, normalFilter,
                                            timeScale, level, steer, lag, onGround, others, presample);
        if (!car) {
            platform::trace(platform::TraceLevel::Warning, "Toys", "toy car %d (%s on %s) left out", i,
                            model.c_str(), motion.c_str());
            continue;
        }
        if (!parent) {
            car->release();
            continue;
        }
        parent->addChild(car, engine::EventTick);
        ++made;
    }
    return made;
}

} // namespace game
