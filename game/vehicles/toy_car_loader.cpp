#include "game/vehicles/toy_car_loader.h"

#include "engine/core/data/param_file.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_loader.h"
#include "engine/scene/toy_manager.h"
#include "game/vehicles/car_procedural.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace game {

namespace {

constexpr int NameCapacity = 260;

// What a car can use of the numbers a toy file gives it: the filters blend from 0 to 1, the
// path's clock runs at most MaxTimeScale times its own either way, and a lag is a distance
// from 0 on (its laps beyond whole ones are what counts).
constexpr float MaxTimeScale = 100.0f;
struct CarNumber {
    const char* key;
    float fallback, low, high;
};
enum CarNumberIndex { TimeScale, HeadingFilter, NormalFilter, LagDistance, CarNumberCount };
constexpr CarNumber CarNumbers[CarNumberCount] = {
    {"TimeScale", 1.0f, -MaxTimeScale, MaxTimeScale},
    {"HeadingFilter", 0.5f, 0.0f, 1.0f},
    {"NormalFilter", 0.2f, 0.0f, 1.0f},
    {"LagDistance", 0.0f, 0.0f, std::numeric_limits<float>::max()},
};

// The car's numbers from its section: false, with a trace naming the file, when one is no
// number at all (the car is left out); one outside its range is brought into it.
bool readCarNumbers(engine::ParamFile& f, const std::string& path, int car, float (&out)[CarNumberCount]) {
    for (int i = 0; i < CarNumberCount; ++i) {
        const CarNumber& n = CarNumbers[i];
        const float v = engine::readParamFloat(f, std::string_view(n.key), n.fallback);
        if (!std::isfinite(v)) {
            platform::trace(platform::TraceLevel::Warning, "Toys", "%s: car %d's %s is not a finite number",
                            path.c_str(), car, n.key);
            return false;
        }
        out[i] = std::clamp(v, n.low, n.high);
        if (out[i] != v)
            platform::trace(platform::TraceLevel::Warning, "Toys", "%s: car %d's %s of %g is taken as %g",
                            path.c_str(), car, n.key, static_cast<double>(v), static_cast<double>(out[i]));
    }
    return true;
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
        float number[CarNumberCount];
        if (!readCarNumbers(*file, loader.filePath(), i, number)) continue;
        const float timeScale = number[TimeScale], headingFilter = number[HeadingFilter];
        const float normalFilter = number[NormalFilter], lag = number[LagDistance];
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
