// A race's physics without the rest of the race, to measure and to check the step with:
// vehicle-sized bodies with eight wheel rays each driving circles over a 257 by 257 height
// field, each carrying a rider (or with its rider thrown onto the ground), all stepped at 115
// sub-steps a second. A rider is the game's driver: a figure with the joints of the content's
// driver and the ragdoll its physics file gives, its parts meeting whatever the game's do.
// The rest of its content comes from the project's own writers, in an archive of its own that
// it mounts while it lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class PakFileSystem;
class DataAccess;
class PhysicsCharacter;
class PhysicsManager;
class PhysicsObject;
class SearchNode;
class Terrain;
class VelmiranObject;

class RacePhysicsLoad {
public:
    struct Options {
        int vehicles = 6;
        // Constraint passes of the rider ragdolls per sub-step.
        int passes = 1;
        float subStepsPerSecond = 115.0f;
        // The riders thrown off: each lies on the ground beside its vehicle's circle, as
        // after a pile-up, instead of riding on it.
        bool ridersOnGround = false;
        // The text of the riders' physics file (".phy"), whose parts name the figure's joints;
        // its own passes and rate give way to the two above.
        std::string riderPhysics;
    };
    static constexpr float StepSeconds = 1.0f / 30.0f;

    explicit RacePhysicsLoad(const Options& options);
    ~RacePhysicsLoad();
    RacePhysicsLoad(const RacePhysicsLoad&) = delete;
    RacePhysicsLoad& operator=(const RacePhysicsLoad&) = delete;

    // Whether every vehicle and rider was built; the load steps nothing otherwise.
    bool ready() const { return ready_; }
    // One game step of 1/30 s: the vehicles' manager, then every rider in order.
    void step();
    // FNV-1a over the bits of every body's position, velocity, orientation and spin.
    std::uint64_t stateHash() const;
    int bodyCount() const;
    int vehicleCount() const { return static_cast<int>(vehicles_.size()); }
    PhysicsObject& vehicle(int i) const { return *vehicles_[static_cast<std::size_t>(i)]; }
    PhysicsCharacter& rider(int i) const { return *riders_[static_cast<std::size_t>(i)]; }
    const std::string& error() const { return error_; }

private:
    bool buildTerrain();
    bool buildContent();
    bool buildVehicle(int index);
    bool buildRider(int index);
    void drive();

    Options options_;
    bool ready_ = false;
    std::string error_;
    std::string folder_;
    std::unique_ptr<PakFileSystem> paks_;
    std::unique_ptr<DataAccess> files_;
    std::unique_ptr<Terrain> terrain_;
    SearchNode* zone_ = nullptr;
    std::unique_ptr<PhysicsManager> manager_;
    std::vector<VelmiranObject*> nodes_; // every node made, parents before children
    std::vector<std::unique_ptr<PhysicsObject>> vehicles_;
    std::vector<std::unique_ptr<PhysicsCharacter>> riders_;
    std::int64_t steps_ = 0;
};

} // namespace engine
