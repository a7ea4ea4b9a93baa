#include "game/shell/world/qv_pools.h"

#include "engine/anim/motion_library.h"
#include "engine/audio/aural_scape.h"
#include "engine/audio/game/qv_activity_sounds.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"
#include "engine/render/renderable_object.h"
#include "game/vehicles/qv_vehicle.h"
#include "game/vehicles/qv_vehicle_pool.h"
#include "game/vehicles/vehicle_type.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace game {

const engine::Motion* QvRiderMotionStore::find(const char* name) {
    if (!name || !*name) return nullptr;
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (const auto f = found_.find(key); f != found_.end()) return f->second;
    const std::string file = folder_ + name + ".MOT";
    engine::DataAccess* data = engine::DataAccess::current();
    // A name the folder lacks is no fault of the content: asked once, it stays unbound.
    const engine::Motion* motion =
        data && data->exists(file.c_str()) ? engine::motionLibrary().loadMotion(file) : nullptr;
    found_[key] = motion;
    return motion;
}

void QvRiderSound::bindRider(const engine::Vec3*, const engine::Vec3* velocity,
                             const engine::RiderWreckState* wreck) {
    // The body's tumbling is what repeats the impacts.
    if (wreck)
        bindWreckState(&wreck->kind, &wreck->wrecked, velocity);
    else
        bindWreckState(nullptr, nullptr, nullptr);
}

void QvRiderSound::onWreck(std::int32_t suppress) {
    MotocrossRiderSoundEmitter::onWreck(suppress != 0);
}

QvRiderPool::QvRiderPool(QvVehiclePool* vehicles, bool active) : GameObject(active), vehiclePool(vehicles) {
    riders_.reserve(InitialCapacity);
}

QvRiderPool::~QvRiderPool() {
    releaseAll();
}

void QvRiderPool::vehicleAnimations(std::int32_t type, const char* (&names)[2]) {
    names[0] = names[1] = nullptr;
    switch (type) {
    case VehicleBiplane:
    case VehicleHelicopter:
        names[0] = "biplane_roll_bck";
        names[1] = "biplane_roll_fwd";
        break;
    case VehicleBuggy:
        names[0] = "buggy_steer";
        names[1] = "Buggy_reverse";
        break;
    case VehicleMonsterTruck:
    case VehicleBaja:
        names[0] = "baja_steer";
        names[1] = "Baja_reverse";
        break;
    case VehicleGolfCart:
        names[0] = "Golf_steer";
        names[1] = "Golf_reverse";
        break;
    case VehicleSandRail:
        names[0] = "SandRail_steer";
        names[1] = "SandRail_reverse";
        break;
    default:
        break;
    }
}

engine::MotocrossRider* QvRiderPool::createRider(const QvRiderCreationRecord& record, int withSound) {
    engine::MotocrossRider* rider = maker ? maker(record) : nullptr;
    if (!rider) return nullptr;
    // A rider beyond the list's room still lives with whoever holds it.
    if (riders_.size() >= MaxRiders) return rider;
    Entry entry;
    entry.rider = rider;
    entry.riderId = record.riderId;
    rider->addRef();
    // The rider's figure never receives shadows: its own would fall on it.
    if (auto* figure = dynamic_cast<engine::RenderableObject*>(rider->firstChild()))
        figure->modeFlags &= std::uint8_t(~engine::RenderableObject::ModeShadowReceiver);
    // The animations of the vehicle the rider rides (the first of its kind in the pool).
    if (vehiclePool)
        for (const QvVehicle* v : vehiclePool->vehicles())
            if (v->networkId == record.vehicleId) {
                vehicleAnimations(v->vehicleType, entry.animations);
                break;
            }
    if (withSound && collisionGroup) {
        auto* sound = new QvRiderSound(collisionGroup, 10, true);
        // A missing or damaged file leaves the rider silent.
        if (sound->load(record.soundFile.c_str(), &rider->position, &rider->velocity,
                        record.secondValue == 1)) {
            sound->addRef();
            if (!scape || !scape->addEmitter(sound, true)) addChild(sound, engine::EventTick);
            entry.sound = sound;
            rider->bindSoundEmitter(sound);
            sound->activate();
        } else {
            sound->release();
        }
    }
    riders_.push_back(entry);
    return rider;
}

void QvRiderPool::loadRiderAnimations(QvRiderMotionStore* store) {
    for (Entry& e : riders_)
        for (int i = 0; i < 2; ++i)
            e.motions[i] = store ? store->find(e.animations[i]) : nullptr;
}

engine::MotocrossRider* QvRiderPool::findByRiderId(std::int32_t id) const {
    for (const Entry& e : riders_)
        if (e.riderId == id) return e.rider;
    return nullptr;
}

QvRiderPool::Entry* QvRiderPool::entryOf(const engine::MotocrossRider* rider) {
    for (Entry& e : riders_)
        if (e.rider == rider) return &e;
    return nullptr;
}

std::int32_t QvRiderPool::releaseAll() {
    while (!riders_.empty()) {
        Entry e = riders_.front();
        if (e.sound) {
            e.sound->deactivate();
            // The rider may outlive the pool in its vehicle's seat.
            e.rider->bindSoundEmitter(nullptr);
            if (e.sound->parent()) {
                e.sound->detach();
                e.sound->release();
            }
            e.sound->release();
        }
        riders_.front() = riders_.back();
        riders_.pop_back();
        e.rider->release();
    }
    return 1;
}

void QvRiderPool::sortAndMark() {
    for (Entry& e : riders_) {
        e.nearFlag = 0;
        float d2 = 0.0f;
        if (cameraPosition) {
            const float dx = e.rider->position.x - cameraPosition->x,
                        dy = e.rider->position.y - cameraPosition->y,
                        dz = e.rider->position.z - cameraPosition->z;
            d2 = dx * dx + dy * dy + dz * dz;
        }
        // A square that is not a number or below 0 counts as standing on the camera.
        e.distance = d2 > 0.0f ? std::sqrt(d2) : 0.0f;
    }
    std::stable_sort(riders_.begin(), riders_.end(), [](const Entry& a, const Entry& b) {
        if (a.shown != b.shown) return a.shown;
        return a.distance < b.distance;
    });
    // One rider near with one local player; none in split screen (nor without a player).
    std::int32_t left = localPlayers >= 1 ? 2 - localPlayers : 0;
    for (Entry& e : riders_) {
        if (left <= 0) break;
        if (!e.shown || !e.eligible) continue;
        e.nearFlag = 1;
        --left;
    }
}

int QvRiderPool::tick(float dt) {
    sortAndMark();
    return GameObject::tick(dt);
}

void QvActivitySoundPool::setup(engine::ParamFile* file, std::int32_t count, engine::SoundGroup* group) {
    free_.reserve(free_.size() + static_cast<std::size_t>(std::max(count, 0)));
    for (std::int32_t i = 0; i < count; ++i) {
        auto* set = new engine::QvActivitySounds(true, 0);
        if (file) set->load(*file, group);
        addChild(set, 0);
        set->deactivate();
        free_.push_back(set);
    }
}

engine::QvActivitySounds* QvActivitySoundPool::acquire() {
    if (free_.empty()) return nullptr;
    engine::QvActivitySounds* set = free_.front();
    free_.front() = free_.back();
    free_.pop_back();
    inUse_.push_back(set);
    set->activate();
    return set;
}

void QvActivitySoundPool::release(engine::QvActivitySounds* set) {
    auto it = std::find(inUse_.begin(), inUse_.end(), set);
    if (it == inUse_.end()) return;
    *it = inUse_.back();
    inUse_.pop_back();
    free_.push_back(set);
    set->setSoundFlags(0);
    set->deactivate();
}

} // namespace game
