// Races for the computer-driver tests and benchmark: a round track path written by the
// track writer, a race status that runs it, and kinematic vehicles each driven by a game
// driver through its AI interface, with a racer side that hands the race their bodies.
#pragma once

#include "ai_test_vehicle.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/race/game/qv_vehicle_ai_class.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_definition_writer.h"
#include "engine/race/track_type.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace engine::test {

// A ring of radius around the origin, driven counter-clockwise seen from above (from +z
// toward -x), one segment joined to itself; its last node lies on its first. The start and
// finish line crosses node 0.
inline TrackDefinitionSource ringTrack(float radius = 200.0f, int nodes = 48, float halfWidth = 20.0f,
                                       float nodeSpeed = -1.0f) {
    TrackDefinitionSource track;
    TrackDefinitionSegment ring;
    for (int i = 0; i <= nodes; ++i) {
        const float a = 6.2831853f * static_cast<float>(i % nodes) / static_cast<float>(nodes);
        const Vec3 out{std::cos(a), 0, std::sin(a), 0};
        TrackDefinitionNode node;
        node.centre = Vec3{radius * out.x, 0, radius * out.z, 1};
        node.edgeA = Vec3{(radius - halfWidth) * out.x, 0, (radius - halfWidth) * out.z, 1};
        node.edgeB = Vec3{(radius + halfWidth) * out.x, 0, (radius + halfWidth) * out.z, 1};
        node.speed = nodeSpeed;
        ring.nodes.push_back(node);
    }
    ring.connections = {0};
    track.segments.push_back(ring);
    // At node 0 (radius, 0, 0) the ring runs toward +z; racers pass against the normal.
    TrackDefinitionGate line;
    line.centre = Vec3{radius, 0, 0, 1};
    line.direction = Vec3{0, 0, -1, 0};
    line.axis = Vec3{1, 0, 0, 0};
    line.width = 2.0f * halfWidth;
    track.startGate = line;
    track.finishGate = line;
    return track;
}

// The kinematic vehicle's side of the race.
class AITestRacer : public RaceStatusVehicleInterface {
public:
    explicit AITestRacer(AITestVehicle& bodyIn) : body(bodyIn) {}
    std::int32_t update(RacerRecord* r) override {
        r->worldPosition = body.position;
        r->velocity = body.velocity;
        r->speed = std::sqrt(dot3(body.velocity, body.velocity));
        r->forward = Vec3{std::sin(body.heading), 0, std::cos(body.heading), 0};
        r->up = Vec3{0, 1, 0, 0};
        r->heightAboveGround = 0.0f;
        if (body.onGround)
            r->flags |= RacerRecord::FlagOnGround;
        else
            r->flags &= ~RacerRecord::FlagOnGround;
        return 1;
    }
    AITestVehicle& body;
};

// A race of kinematic vehicles on a track path in the data folder.
class AITestRace {
public:
    static constexpr const char* TrackFile = "Tracks\\ring.tdf";

    explicit AITestRace(const TrackDefinitionSource& track) {
        PakWriter writer;
        writer.add(std::string("data\\") + TrackFile, writeTrackDefinition(track));
        files.addPak(writer);
        race.raceMode = RaceStatusClass::ModePathRace;
        race.lapCount = 3;
        race.startDelay = 0.0f;
        race.flags |= RaceStatusClass::FlagCalculateRaceOrder;
        loaded = race.loadTrack(TrackFile, 1);
    }

    // A driver of the vehicle type on a body at the point, heading along the track there.
    QvVehicleAIClass& addRacer(const Vec3& point, float heading, std::int32_t type = AIVehicleBuggy) {
        auto& body = *bodies.emplace_back(std::make_unique<AITestVehicle>());
        body.position = point;
        body.heading = heading;
        auto& side = *sides.emplace_back(std::make_unique<AITestRacer>(body));
        QvVehicleAIClass& driver = *body.createAI(type, AIModeRace);
        RacerRecord* racer = race.addRacer(&side, RacerRecord::AiFlags, RaceStatusClass::FlagsSet, -1);
        side.racer = racer;
        driver.raceStatus = &race;
        driver.racer = racer;
        driver.trackPath = race.mainTrack;
        driver.setActivity(&activity);
        drivers.push_back(&driver);
        return driver;
    }

    void start() {
        race.reset();
        for (QvVehicleAIClass* d : drivers)
            d->resetOnPath();
        race.startCountdown();
    }

    // One logic step: the race, then every driver (which moves its vehicle).
    void step(float dt) {
        race.tick(dt);
        for (QvVehicleAIClass* d : drivers)
            d->tick(dt);
    }

    FileSystemFixture files;
    AITestActivity activity; // a lap race
    RaceStatusClass race;
    int loaded = 0;
    std::vector<std::unique_ptr<AITestVehicle>> bodies;
    std::vector<std::unique_ptr<AITestRacer>> sides;
    std::vector<QvVehicleAIClass*> drivers; // owned by the bodies
};

} // namespace engine::test
