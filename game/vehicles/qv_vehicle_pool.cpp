#include "game/vehicles/qv_vehicle_pool.h"

#include "engine/audio/motocross_engine_sound_emitter.h"
#include "engine/audio/vehicle_body_sound_emitter.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/render/renderable_object.h"
#include "game/vehicles/aircraft_factory.h"
#include "game/vehicles/qv_vehicle_buggy.h"
#include "game/vehicles/qv_vehicle_golf_cart.h"
#include "game/vehicles/qv_vehicle_monster_truck.h"
#include "game/vehicles/vehicle_type.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

template <typename T> QvVehicle* make() {
    return new T(true);
}

QvVehicle* makeBaja() {
    return new QvVehicleBuggy(true, "QvBaja");
}

QvVehicle* makeSandRail() {
    return new QvVehicleBuggy(true, "QvSandRail");
}

QvVehicle* makePlane() {
    return createAircraft("QvPlane");
}

QvVehicle* makeHelicopter() {
    return createAircraft("QvHeli");
}

// Every vehicle type the pool makes.
const QvVehiclePool::Entry entries[] = {
    {"QvBuggy", &make<QvVehicleBuggy>, VehicleBuggy},
    {"QvBaja", &makeBaja, VehicleBaja},
    {"QvSandRail", &makeSandRail, VehicleSandRail},
    {"QvGolfCart", &make<QvVehicleGolfCart>, VehicleGolfCart},
    {"QvMonsterTruck", &make<QvVehicleMonsterTruck>, VehicleMonsterTruck},
    {"QvPlane", &makePlane, VehicleBiplane},
    {"QvHeli", &makeHelicopter, VehicleHelicopter},
};

// The vehicle folder the machines' files are named in.
constexpr const char* VehicleFolder = "Veh\\";

// The cars' and aircraft's files by type: "%s<stem>.phy", "%s<stem>.col", model and skin.
struct MachineFiles {
    std::int32_t type;
    const char* stem;
    const char* model;
};
constexpr MachineFiles machines[] = {{VehicleBiplane, "Biplane", "biplane"},
                                     {VehicleHelicopter, "chopper", "chopper"},
                                     {VehicleBuggy, "Buggy", "buggy"},
                                     {VehicleMonsterTruck, "MonsterTruck", "monstertruck"},
                                     {VehicleBaja, "Baja", "baja"},
                                     {VehicleGolfCart, "GolfCart", "golfcart"},
                                     {VehicleSandRail, "SandRail", "SandRail"}};

// A list at its maximum keeps what it has; the object stays in the tree.
template <typename T> bool append(std::vector<T*>& list, T* item) {
    if (list.size() >= QvVehiclePool::MaxVehicles) return false;
    list.push_back(item);
    return true;
}

} // namespace

VehicleSound::VehicleSound(std::int32_t type, std::int32_t cls)
    : GameObject(true), vehicleType(type), bikeClass(cls) {}

VehicleSound::~VehicleSound() = default;

void VehicleSound::deactivate() {
    if (engineEmitter) engineEmitter->deactivate();
    if (bodyEmitter) bodyEmitter->deactivate();
    if (environmentSounds) environmentSounds->deactivate();
    GameObject::deactivate();
}

void VehicleSound::activate() {
    GameObject::activate();
    if (engineEmitter) engineEmitter->activate();
    if (bodyEmitter) bodyEmitter->activate();
    if (environmentSounds) environmentSounds->activate();
}

QvVehiclePool::QvVehiclePool(bool active) : GameObject(active) {
    vehicles_.reserve(InitialCapacity);
    sounds_.reserve(InitialCapacity);
}

QvVehiclePool::~QvVehiclePool() = default;

const QvVehiclePool::Entry* QvVehiclePool::find(const char* name) {
    if (!name) return nullptr;
    for (const Entry& e : entries)
        if (engine::equalsNoCase(e.name, name)) return &e;
    return nullptr;
}

QvVehicle* QvVehiclePool::AllocVehicle(const char* name) {
    const Entry* e = find(name);
    return e ? e->make() : nullptr;
}

int QvVehiclePool::entryCount() {
    return static_cast<int>(sizeof entries / sizeof entries[0]);
}

const QvVehiclePool::Entry& QvVehiclePool::entry(int i) {
    return entries[i];
}

const char* QvVehiclePool::vehicleClassName(std::int32_t type) {
    switch (type) {
    case VehicleBiplane:
        return "QVPlane";
    case VehicleHelicopter:
        return "QVHeli";
    case VehicleBuggy:
        return "QVBuggy";
    case VehicleMonsterTruck:
        return "QVMonsterTruck";
    case VehicleBaja:
        return "QVBaja";
    case VehicleGolfCart:
        return "QVGolfCart";
    case VehicleSandRail:
        return "QVSandRail";
    default:
        // The bikes and ATVs have no vehicle class in this game yet.
        return nullptr;
    }
}

bool QvVehiclePool::machineFiles(std::int32_t type, std::int32_t variant, CreationRecord& record) {
    for (const MachineFiles& m : machines) {
        if (m.type != type) continue;
        char path[96];
        std::snprintf(path, sizeof path, "%s%s.phy", VehicleFolder, m.stem);
        record.physicsFile = path;
        std::snprintf(path, sizeof path, "%s%s.col", VehicleFolder, m.stem);
        record.collisionFile = path;
        record.engineSoundFile.clear();
        // The warbird is the biplane's third and fourth look.
        const char* model = type == VehicleBiplane && (variant == 3 || variant == 4) ? "warbird" : m.model;
        record.modelName = model;
        record.skinName = type == VehicleBiplane ? "biplane" : m.model;
        if (type == VehicleBiplane) record.skinName = model;
        return true;
    }
    return false;
}

std::string QvVehiclePool::supermotoName(std::int32_t type, const std::string& name) {
    const char* from = type == VehicleBike ? "QV_" : type == VehicleATV ? "ATV_" : nullptr;
    const char* to = type == VehicleBike ? "QVS_" : "ATVS_";
    if (!from || name.compare(0, std::char_traits<char>::length(from), from) != 0) return name;
    return to + name.substr(std::char_traits<char>::length(from));
}

std::string QvVehiclePool::animationFile(const std::string& vehicleName) {
    return std::string(VehicleFolder) + "Anim\\" + vehicleName + ".sub";
}

QvVehicle* QvVehiclePool::AllocVehicle(const CreationRecord& record, int withSound, Failure* why) {
    const auto fail = [why](Failure f) -> QvVehicle* {
        if (why) *why = f;
        return nullptr;
    };
    if (why) *why = Failure::None;
    const char* name = vehicleClassName(record.vehicleType);
    if (!name) return fail(Failure::UnknownType);
    QvVehicle* v = maker ? maker(name) : AllocVehicle(name);
    if (!v) return fail(Failure::NotMade);
    // Listed and in the tree before it is placed: a vehicle that cannot be placed still goes
    // with the pool.
    if (append(vehicles_, v))
        names_.push_back(record.vehicleName);
    else
        ++unlisted_;
    addChild(v, vehicleEvents);
    VehiclePlacement placement = record.placement;
    placement.vehicleType = record.vehicleType;
    if (!v->createFromPlacement(placement) || (onPlaced && !onPlaced(placedContext, *v, record)))
        return fail(Failure::NotPlaced);
    if (record.localPlayers < 2) v->loadParticles(0);
    // A racer's models never receive shadows: its own would fall on it. A bike or ATV has
    // further models beside its main one.
    const bool twoWheeled = record.vehicleType == VehicleBike || record.vehicleType == VehicleATV;
    if (auto* main = dynamic_cast<engine::RenderableObject*>(v->sceneNode()))
        main->modeFlags &= std::uint8_t(~engine::RenderableObject::ModeShadowReceiver);
    for (engine::GameObject* c = twoWheeled ? v->firstChild() : nullptr; c; c = c->nextSibling())
        if (auto* model = dynamic_cast<engine::RenderableObject*>(c))
            model->modeFlags &= std::uint8_t(~engine::RenderableObject::ModeShadowReceiver);
    if ((record.vehicleType == VehicleBike || record.vehicleType == VehicleATV) && withSound)
        createSound(record);
    return v;
}

VehicleSound* QvVehiclePool::createSound(const CreationRecord& record) {
    auto* sound = new VehicleSound(record.vehicleType, record.bikeClass);
    engine::ParamFile file;
    if (engineGroup && !record.engineSoundFile.empty() && file.load(record.engineSoundFile)) {
        sound->engineEmitter = new engine::MotocrossEngineSoundEmitter(engineGroup, 3, false);
        sound->engineEmitter->load(&file, nullptr, nullptr, false);
        sound->addChild(sound->engineEmitter, engine::EventTick);
        if (effectsGroup) {
            sound->bodyEmitter = new engine::VehicleBodySoundEmitter(effectsGroup, 10, true);
            sound->bodyEmitter->load(&file, "", nullptr, nullptr, nullptr, nullptr);
            sound->addChild(sound->bodyEmitter, engine::EventTick);
        }
    }
    if (!append(sounds_, sound)) ++unlisted_;
    addChild(sound, SoundEvents);
    // Free until a vehicle is looked up.
    sound->deactivate();
    return sound;
}

void QvVehiclePool::setScape(VehicleSound& sound, bool in) {
    sound.inScape = in && scape != nullptr;
}

QvVehicle* QvVehiclePool::findById(std::int32_t id) {
    for (QvVehicle* v : vehicles_)
        if (v->networkId == id) {
            bindSound(v, v->vehicleType, v->vehicleClass);
            return v;
        }
    return nullptr;
}

QvVehicle* QvVehiclePool::findByType(std::int32_t type) {
    for (QvVehicle* v : vehicles_)
        if (v->vehicleType == type) {
            bindSound(v, v->vehicleType, v->vehicleClass);
            return v;
        }
    return nullptr;
}

VehicleSound* QvVehiclePool::bindSound(QvVehicle* vehicle, std::int32_t type, std::int32_t bikeClass) {
    if (!vehicle) return nullptr;
    for (VehicleSound* s : sounds_)
        if (s->boundVehicle == vehicle->networkId) return s;
    for (VehicleSound* s : sounds_) {
        if (s->boundVehicle != -1 || s->vehicleType != type || s->bikeClass != bikeClass) continue;
        s->boundVehicle = vehicle->networkId;
        setScape(*s, true);
        s->activate();
        return s;
    }
    return nullptr;
}

void QvVehiclePool::unbindSound(QvVehicle* vehicle) {
    if (!vehicle) return;
    for (VehicleSound* s : sounds_)
        if (s->boundVehicle == vehicle->networkId) {
            s->boundVehicle = -1;
            setScape(*s, false);
            s->deactivate();
        }
}

void QvVehiclePool::loadVehicleAnimations() {
    animationFiles_.clear();
    for (std::size_t i = 0; i < vehicles_.size(); ++i) {
        QvVehicle* v = vehicles_[i];
        if (v->vehicleType != VehicleBike && v->vehicleType != VehicleATV) continue;
        animationFiles_.push_back(animationFile(names_[i]));
    }
}

std::int32_t QvVehiclePool::releaseAll() {
    while (!vehicles_.empty()) {
        QvVehicle* v = vehicles_.front();
        unbindSound(v);
        vehicles_.front() = vehicles_.back();
        vehicles_.pop_back();
        names_.front() = names_.back();
        names_.pop_back();
        v->detach();
        v->release();
    }
    return 1;
}

} // namespace game
