#include "game/vehicles/qv_vehicle_monster_truck.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/node_pose.h"
#include "game/vehicles/qv_car_tire_model.h"
#include "game/vehicles/qv_vehicle_buggy.h"

#include <cmath>

namespace game {

using engine::Vec3;

namespace {

void raise(engine::VelmiranObject* node, const Vec3& rest, float by) {
    if (node) node->setLocalPosition(rest.x, rest.y + by, rest.z);
}

} // namespace

const char* const QvVehicleMonsterTruck::NodeNames[NodeCount] = {
    "FrontLeftTire",
    "FrontRightTire",
    "RearLeft_Tire",
    "RearRight_Tire",
    "FrontLeftHub",
    "FrontRightHub",
    "RearLeftHub",
    "RearRightHub",
    "FrontLeftLowerStrut",
    "FrontRightLowerStrut",
    "RearLeftLowerStrut",
    "RearRightLowerStrut",
    "FrontLeftUpperSwingarm",
    "FrontRightUpperSwingarm",
    "RearLeftUpperSwingarm",
    "RearRightUpperSwingarm",
    "FrontLeftLowerSwingarm",
    "FrontRightLowerSwingarm",
    "RearLeftLowerSwingarm",
    "RearRightLowerSwingarm",
    "FrontLeftUpperSwingarmNode",
    "FrontRightUpperSwingarmNode",
    "RearLeftUpperSwingarmNode",
    "RearRightUpperSwingarmNode",
    "FrontLeftLowerSwingarmNode",
    "FrontRightLowerSwingarmNode",
    "RearLeftLowerSwingarmNode",
    "RearRightLowerSwingarmNode",
    "FrontAxle",
    "RearAxle",
    "FrontDriveLine",
    "RearDriveLine",
};

QvVehicleMonsterTruck::QvVehicleMonsterTruck(bool active) : QvVehicleCar(active, "QvMonsterTruck") {}

QvVehicleMonsterTruck::~QvVehicleMonsterTruck() = default;

int QvVehicleMonsterTruck::loadParameters(engine::ParamFile& file) {
    if (!QvVehicleCar::loadParameters(file)) return 0;
    readPelvisBox(file, pelvisBoxPosition, pelvisBoxSize);
    file.readFloat("RearTireSteerScale", 1.0f, &rearTireSteerScale);
    return 1;
}

int QvVehicleMonsterTruck::createFromPlacement(const VehiclePlacement& placement) {
    const int made = QvVehicleCar::createFromPlacement(placement);
    if (made) {
        engine::VelmiranObject* root = modelRoot();
        for (int i = 0; i < NodeCount; ++i)
            nodes_[i] = root->findByName(NodeNames[i]);
        const auto local = [](engine::VelmiranObject* n) {
            return n ? n->getLocalPosition() : Vec3{0, 0, 0, 1};
        };
        for (int i = 0; i < 4; ++i) {
            restHub_[i] = local(nodes_[FirstHub + i]);
            restLowerStrut_[i] = local(nodes_[FirstLowerStrut + i]);
        }
        restAxle_[0] = local(nodes_[FrontAxle]);
        restAxle_[1] = local(nodes_[RearAxle]);
        for (int i = 0; i < 8; ++i)
            restSwingArm_[i] = positionIn(nodes_[FirstSwingArm + i], root);
        restAxleNode_[0] = positionIn(root->findByName("FrontAxleNode"), root);
        restAxleNode_[1] = positionIn(root->findByName("RearAxleNode"), root);
        trackWidth = engine::length3(Vec3{restHub_[3].x - restHub_[2].x, restHub_[3].y - restHub_[2].y,
                                          restHub_[3].z - restHub_[2].z, 0});
    }
    finishCreation(made, RiderTargetNames, riderTargets_);
    return made;
}

void QvVehicleMonsterTruck::updatePresentation() {
    writePelvisRiderBlock(riderTargets_, &pelvisBoxPosition, &pelvisBoxSize);
    QvVehicleCar::updatePresentation();
}

void QvVehicleMonsterTruck::postProcess(float dt) {
    QvVehicleCar::postProcess(dt);
}

float QvVehicleMonsterTruck::axleRoll(float right, float left, float width) {
    const float d = right - left;
    const float length = std::sqrt(d * d + width * width);
    if (!(length > 0.0f)) return 0.0f;
    const float angle = std::acos(engine::clampFloat(width / length, -1.0f, 1.0f));
    return d < 0.0f ? -angle : angle;
}

void QvVehicleMonsterTruck::poseModel() {
    engine::VelmiranObject* root = modelRoot();
    if (!root || !tire(0)) return;
    const QvCarTireModel* t[CarTireCount] = {tire(0), tire(1), tire(2), tire(3)};
    for (const int i : {FrontLeftTire, FrontRightTire, RearRightTire, RearLeftTire}) {
        engine::VelmiranObject* hub = nodes_[FirstHub + i];
        raise(hub, restHub_[i], t[i]->compression);
        const float steer = i >= RearLeftTire ? t[i]->steerAngle * rearTireSteerScale : t[i]->steerAngle;
        setLocalRotationAxisAngle(hub, AxisY, steer);
    }
    for (int i = 0; i < CarTireCount; ++i)
        setLocalRotationAxisAngle(nodes_[FirstTire + i], AxisX, t[i]->wheelAngle);
    for (int i = 0; i < CarTireCount; ++i)
        squashNode(nodes_[FirstTire + i], QvVehicleBuggy::squashScale(*t[i]));
    for (int i = 0; i < CarTireCount; ++i)
        raise(nodes_[FirstLowerStrut + i], restLowerStrut_[i], t[i]->compression);

    for (int axle = 0; axle < 2; ++axle) {
        const float left = t[axle ? RearLeftTire : FrontLeftTire]->compression;
        const float right = t[axle ? RearRightTire : FrontRightTire]->compression;
        engine::VelmiranObject* n = nodes_[FrontAxle + axle];
        raise(n, restAxle_[axle], 0.5f * (right + left));
        setLocalRotationAxisAngle(n, AxisZ, axleRoll(right, left, trackWidth));
    }
    for (int axle = 0; axle < 2; ++axle) {
        engine::VelmiranObject* line = nodes_[FrontDriveLine + axle];
        const Vec3 forward = unitFromTo(restAxleNode_[axle], positionIn(line, root));
        if (line && engine::lengthSquared3(forward) > 0.0f) orientNode(line, root, forward, AxisY, 1, 1);
    }
    for (int i = 0; i < 8; ++i) {
        engine::VelmiranObject* arm = nodes_[FirstSwingArm + i];
        const Vec3 forward = unitFromTo(restSwingArm_[i], positionIn(nodes_[FirstSwingArmNode + i], root));
        if (arm && engine::lengthSquared3(forward) > 0.0f) orientNode(arm, root, forward, AxisY, 1, 1);
    }
}

int QvVehicleMonsterTruck::tick(float dt) {
    return tickWrapper(dt);
}

} // namespace game
