#include "game/shell/tests/race_world_fixture.h"

#include "engine/core/data/pak_file_system.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/trig_tables.h"
#include "game/shell/tests/kinematic_car.h"
#include "platform/os/random.h"

namespace game::test {

void RaceWorldFixture::SetUp() {
    engine::buildMathTables();
    // The engine's generator seeds itself from the date when first asked: asked here, as the
    // game does, before any seed.
    engine::randomInt(0, 0);
    platform::seedRandom(7);
    for (const std::string& archive : archives_)
        ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
            << "build the content first: " << archive;
    previousMaker = QvWorld::vehicleMaker;
    QvWorld::vehicleMaker = &KinematicCar::make;
    swapped_ = true;
}

void RaceWorldFixture::TearDown() {
    releaseWorld();
    if (swapped_) QvWorld::vehicleMaker = previousMaker;
}

bool RaceWorldFixture::loadWorld(const RaceSetup& setup, std::string& why) {
    world = new QvWorld();
    const bool ok = world->load(setup, &root, nullptr, nullptr, nullptr, why);
    world->onResults = [this](const std::string& text) { results.push_back(text); };
    return ok;
}

void RaceWorldFixture::releaseWorld() {
    if (!world) return;
    world->detach();
    world->release();
    world = nullptr;
}

} // namespace game::test
