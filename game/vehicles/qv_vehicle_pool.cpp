#include "game/vehicles/qv_vehicle_pool.h"

#include "engine/core/data/host_path.h"
#include "game/vehicles/aircraft_factory.h"
#include "game/vehicles/qv_vehicle_buggy.h"
#include "game/vehicles/qv_vehicle_golf_cart.h"
#include "game/vehicles/qv_vehicle_monster_truck.h"
#include "game/vehicles/vehicle_type.h"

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

} // namespace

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

} // namespace game
