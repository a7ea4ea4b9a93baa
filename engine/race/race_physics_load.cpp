#include "engine/race/race_physics_load.h"

#include "engine/anim/physics_character.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/particle_collision_constraint.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/physics/rigid_body_pin_constraint.h"
#include "engine/scene/terrain.h"
#include "engine/scene/terrain_file_writer.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"
#include "engine/world/velmiran_object.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

constexpr int Samples = 257;
constexpr float Spacing = 4.0f;
// The ground reaches from (0, 0) to twice this on x and z.
constexpr float Middle = 0.5f * Spacing * (Samples - 1);
constexpr float CircleRadius = 60.0f;
constexpr float Speed = 45.0f;

Vec3 v(float x, float y, float z) {
    return Vec3{x, y, z, 1.0f};
}

// Rolling ground with bumps a wheel feels.
float groundHeight(float x, float z) {
    return 6.0f * std::sin(x * 0.013f) * std::cos(z * 0.011f) + 1.5f * std::sin(x * 0.05f + z * 0.031f);
}

// The driver's figure: its joints in parent order, each at its node's place in the parent's
// frame, as the content's driver has them; the rider's physics file names them.
struct FigureJoint {
    const char* name;
    int parent; // index into the joints, -1 for the figure's root
    Vec3 offset;
};

const FigureJoint Joints[] = {
    {"Spine", -1, v(0, 0.45f, -0.1f)},       {"Head", 0, v(0, 1.5f, 0.1f)},
    {"UpperArm_L", 0, v(-0.8f, 1.35f, 0)},   {"LowerArm_L", 2, v(0, -0.35f, 0.9f)},
    {"Hand_L", 3, v(0, 0.25f, 0.5f)},        {"UpperArm_R", 0, v(0.8f, 1.35f, 0)},
    {"LowerArm_R", 5, v(0, -0.35f, 0.9f)},   {"Hand_R", 6, v(0, 0.25f, 0.5f)},
    {"Thigh_L", -1, v(-0.35f, 0.25f, 0.1f)}, {"Shin_L", 8, v(0, 0, 1.6f)},
    {"Foot_L", 9, v(0, -1.5f, 0.1f)},        {"Thigh_R", -1, v(0.35f, 0.25f, 0.1f)},
    {"Shin_R", 11, v(0, 0, 1.6f)},           {"Foot_R", 12, v(0, -1.5f, 0.1f)},
};
constexpr int JointCount = static_cast<int>(sizeof Joints / sizeof Joints[0]);
// The figure's root, on the seat under the hips.
constexpr const char* FigureRoot = "Driver";

// Eight wheel rays: two under each corner of a 4 by 6 ft body, from the axle height down
// past the wheel.
std::vector<std::uint8_t> vehicleRays() {
    std::vector<SegmentLeaf> rays;
    for (int corner = 0; corner < 4; ++corner) {
        const float x = (corner & 1) ? 1.8f : -1.8f, z = (corner & 2) ? 2.6f : -2.6f;
        for (const float dz : {-0.4f, 0.4f})
            rays.push_back({v(x, 0.0f, z + dz), v(x, -2.2f, z + dz)});
    }
    return writeCollisionRaySet(buildCollisionRaySetSource(rays), 2);
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Every float of the vector's bits, into an FNV-1a hash.
void mix(std::uint64_t& hash, const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        for (int b = 0; b < 4; ++b) {
            hash ^= (bits >> (8 * b)) & 0xFFu;
            hash *= 1099511628211ull;
        }
    }
}

void mixBody(std::uint64_t& hash, const PhysicsRigidBodyParticle& p) {
    mix(hash, &p.position.x, 3);
    mix(hash, &p.velocity.x, 3);
    mix(hash, &p.orientation.x, 4);
    mix(hash, &p.angularVelocity.x, 3);
}

} // namespace

RacePhysicsLoad::RacePhysicsLoad(const Options& options) : options_(options) {
    buildMathTables();
    if (!buildTerrain() || !buildContent()) return;
    manager_ = std::make_unique<PhysicsManager>(true, 32, 32);
    manager_->particleSystem.simulationRate = options_.subStepsPerSecond;
    manager_->particleSystem.iterations = options_.passes;
    for (int i = 0; i < options_.vehicles; ++i) {
        if (!buildVehicle(i) || !buildRider(i)) return;
    }
    ready_ = true;
}

RacePhysicsLoad::~RacePhysicsLoad() {
    riders_.clear();
    vehicles_.clear();
    // Children leave their parents before any node goes.
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        if ((*it)->parent()) (*it)->parent()->removeChild(*it);
    }
    for (VelmiranObject* n : nodes_)
        n->release();
    manager_.reset();
    if (zone_) zone_->release();
    files_.reset();
    paks_.reset();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool RacePhysicsLoad::buildTerrain() {
    std::string why;
    const std::vector<std::uint8_t> file =
        writeTerrainFile(terrainFromFunction(Samples, Samples, Spacing, groundHeight), &why);
    terrain_ = std::make_unique<Terrain>(true);
    if (file.empty() || !terrain_->loadFromMemory(file, 1, 0, &why)) {
        error_ = "cannot make the ground: " + why;
        return false;
    }
    zone_ = new SearchNode(true);
    auto* tree = new QuadTree(v(0, 0, 0), v(2.0f * Middle, 0, 2.0f * Middle), 16.0f);
    zone_->setStaticSearchMethod(tree);
    tree->release();
    auto* list = new SearchList(16);
    zone_->setDynamicSearchMethod(list);
    list->release();
    return true;
}

bool RacePhysicsLoad::buildContent() {
    std::error_code error;
    const std::string pattern =
        (std::filesystem::temp_directory_path(error) / "kestrun-race-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (error || !::mkdtemp(name.data())) {
        error_ = "cannot make a folder for the load's archive";
        return false;
    }
    folder_ = name.data();
    PakWriter pak;
    pak.add("data\\Col\\racebodym.col", vehicleRays());
    pak.add("data\\rider.phy", bytesOf(options_.riderPhysics));
    const std::string archive = folder_ + "/race.pak";
    paks_ = std::make_unique<PakFileSystem>();
    files_ = std::make_unique<DataAccess>();
    if (!pak.write(archive) || paks_->addArchive(archive) != 0) {
        error_ = "cannot write the load's archive " + archive;
        return false;
    }
    return true;
}

bool RacePhysicsLoad::buildVehicle(int index) {
    // Each drives its own circle; the circles sit on a ring round the middle.
    const float angle = 6.2831855f * static_cast<float>(index) / static_cast<float>(options_.vehicles);
    const float cx = Middle + 200.0f * fastCos(angle), cz = Middle + 200.0f * fastSin(angle);
    const float x = cx + CircleRadius, z = cz;
    auto* node = new VelmiranObject(true);
    nodes_.push_back(node);
    node->setOwnBounds(v(0, 0, 0), v(2.0f, 1.0f, 3.0f), 3.8f);
    node->setLocalPosition(x, groundHeight(x, z) + 2.2f, z);
    auto body = std::make_unique<PhysicsObject>(true);
    if (!body->createWithObject(node, terrain_.get(), 0, "racebody", nullptr, zone_, manager_.get(), nullptr,
                                nullptr)) {
        error_ = "cannot make a vehicle";
        return false;
    }
    ParamFile file;
    // Never at rest and never reset, so that every step does the whole work.
    // Its wheels roll: little friction on the ground.
    file.loadText("[Vehicle]\nWeight = 800\nSpeedThreshold = 0\nAngularRateThreshold = 0\n"
                  "ResetOffEdgeOfWorld = 0\nDefaultAngularRateDamping = 0.97, 0.97, 0.97\n"
                  "Friction = 0.05\nFrictionZone1 = 0.05\n");
    file.selectSection("Vehicle");
    body->readParameters(&file);
    body->activate();
    body->body()->velocity = v(0, 0, Speed);
    // A rider that sits on it is no obstacle to its wheel rays; one thrown off is.
    if (!options_.ridersOnGround)
        body->mesh()->collideMask &= ~collisionTypeRegistry().getTypeBit("PHYSICSBODY");
    vehicles_.push_back(std::move(body));
    return true;
}

bool RacePhysicsLoad::buildRider(int index) {
    PhysicsRigidBodyParticle& vehicle = *vehicles_[static_cast<std::size_t>(index)]->body();
    VelmiranObject* nodes[JointCount + 1];
    nodes[0] = new VelmiranObject(true);
    nodes_.push_back(nodes[0]);
    nodes[0]->setName(FigureRoot);
    if (options_.ridersOnGround) {
        // On its back across the ground beside the vehicle, a little above it: turned a
        // quarter about z, so that its up lies along -x.
        Matrix4 lying = IdentityMatrix4;
        lying.m[0][0] = 0.0f, lying.m[0][1] = 1.0f;
        lying.m[1][0] = -1.0f, lying.m[1][1] = 0.0f;
        const float x = vehicle.position.x + 6.0f, z = vehicle.position.z;
        lying.m[3][0] = x, lying.m[3][1] = groundHeight(x, z) + 1.0f, lying.m[3][2] = z;
        nodes[0]->setLocalMatrix(lying);
    } else {
        nodes[0]->setLocalPosition(vehicle.position);
    }
    for (int i = 0; i < JointCount; ++i) {
        VelmiranObject* n = new VelmiranObject(true);
        nodes_.push_back(n);
        n->setName(Joints[i].name);
        n->setLocalPosition(Joints[i].offset);
        nodes[Joints[i].parent + 1]->addChild(n);
        nodes[i + 1] = n;
    }
    auto rider = std::make_unique<PhysicsCharacter>(true);
    if (!rider->setup(nodes[0], "rider.phy", terrain_.get(), 0, nullptr, zone_) || rider->partCount() == 0) {
        error_ = "cannot make a rider: its physics file is refused or has no parts";
        return false;
    }
    for (int i = 0; i < rider->partCount(); ++i) {
        if (!rider->part(i).node) {
            error_ = "cannot make a rider: its part " + rider->part(i).name + " is no joint of the figure";
            return false;
        }
    }
    rider->particleSystem()->iterations = options_.passes;
    rider->particleSystem()->simulationRate = options_.subStepsPerSecond;
    rider->setParticlesFromAnimation(0.0f, 1);
    rider->resetParticles();
    if (options_.ridersOnGround) {
        // Thrown at the vehicle's speed, up and sideways.
        for (int i = 0; i < rider->partCount(); ++i) {
            PhysicsRigidBodyParticle& p = *rider->part(i).particle;
            p.velocity = Vec3{vehicle.velocity.x + 8.0f, 12.0f, vehicle.velocity.z, 0};
        }
        riders_.push_back(std::move(rider));
        return true;
    }
    // The pelvis rides on the vehicle's centre of gravity, and the parts pass through their
    // own vehicle, as a seated driver does, while meeting everything else.
    PhysicsObject& own = *vehicles_[static_cast<std::size_t>(index)];
    ParticleSystem& system = *rider->particleSystem();
    for (int i = 0; i < system.constraintCount(); ++i) {
        if (system.constraint(i)->kind != ConstraintCollision) continue;
        SphereCollisionObject* sphere =
            static_cast<ParticleCollisionConstraint*>(system.constraint(i))->sphere();
        if (own.mesh()) sphere->addIgnoredObject(own.mesh());
        if (own.plane()) sphere->addIgnoredObject(own.plane());
    }
    auto* seat = new RigidBodyPinConstraint();
    seat->setOwner(rider.get());
    seat->attachToMovingPoint(rider->part(0).particle, v(0, -0.8f, 0), &vehicle.position, &vehicle.velocity);
    rider->particleSystem()->addConstraint(seat);
    riders_.push_back(std::move(rider));
    return true;
}

void RacePhysicsLoad::drive() {
    // Steered along its circle at a steady speed; the vertical motion is the physics'.
    for (std::size_t i = 0; i < vehicles_.size(); ++i) {
        PhysicsRigidBodyParticle& p = *vehicles_[i]->body();
        const float angle = 6.2831855f * static_cast<float>(i) / static_cast<float>(vehicles_.size());
        const float dx = p.position.x - (Middle + 200.0f * fastCos(angle));
        const float dz = p.position.z - (Middle + 200.0f * fastSin(angle));
        const float r = std::sqrt(dx * dx + dz * dz);
        if (!(r > 1.0f)) continue;
        const float pull = (CircleRadius - r) * 0.5f;
        p.velocity.x = (-dz / r) * Speed + (dx / r) * pull;
        p.velocity.z = (dx / r) * Speed + (dz / r) * pull;
    }
}

void RacePhysicsLoad::step() {
    if (!ready_) return;
    drive();
    manager_->tick(StepSeconds);
    for (auto& rider : riders_)
        rider->tick(StepSeconds);
    ++steps_;
}

std::uint64_t RacePhysicsLoad::stateHash() const {
    std::uint64_t hash = 14695981039346656037ull;
    for (const auto& vehicle : vehicles_)
        mixBody(hash, *vehicle->body());
    for (const auto& rider : riders_) {
        for (int i = 0; i < rider->partCount(); ++i)
            mixBody(hash, *rider->part(i).particle);
    }
    return hash;
}

int RacePhysicsLoad::bodyCount() const {
    int count = static_cast<int>(vehicles_.size());
    for (const auto& rider : riders_)
        count += rider->partCount();
    return count;
}

} // namespace engine
