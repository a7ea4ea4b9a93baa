#include "game/vehicles/qv_vehicle_buggy.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/body_math.h"
#include "game/vehicles/node_pose.h"
#include "game/vehicles/qv_car_engine_model.h"
#include "game/vehicles/qv_car_tire_model.h"

#include <cmath>

namespace game {

using engine::Vec3;

namespace {

constexpr Vec3 MinusZ{0, 0, -1, 0};

float asinClamped(float v) {
    return engine::fastAsin(engine::clampFloat(v, -1.0f, 1.0f));
}

float crossZ(const Vec3& a, const Vec3& b) {
    return a.x * b.y - a.y * b.x;
}

// Both nodes turned so that their up axis runs from one to the other, +z as forward reference.
void aimPair(engine::VelmiranObject* from, engine::VelmiranObject* to, engine::VelmiranObject* frame) {
    if (!from || !to) return;
    const Vec3 up = unitFromTo(positionIn(from, frame), positionIn(to, frame));
    if (engine::lengthSquared3(up) == 0.0f) return;
    orientNode(from, frame, AxisZ, up, 1, 0);
    orientNode(to, frame, AxisZ, up, 1, 0);
}

} // namespace

const char* const QvVehicleBuggy::NodeNames[NodeCount] = {
    "FrontLeftTire",
    "FrontRightTire",
    "RearLeft_Tire",
    "RearRight_Tire",
    "SwingArm",
    "FrontLeft_LowerARM",
    "FrontLeft_UpperARM",
    "FrontRight_LowerARM",
    "FrontRight_UpperARM",
    "FrontLeftBottomHubNODE",
    "FrontRightBottomHubNODE",
    "FrontLeftBottomSwingarmNODE",
    "FrontRightBottomSwingarmNODE",
    "FrontLeftTopSwingarmNODE",
    "FrontRightTopSwingarmNODE",
    "FrontLeftWheelHub",
    "FrontRightWheelHub",
    "FrontLeftStrut_01_Upper",
    "FrontLeftStrut_01_Lower",
    "FrontLeftStrut_02_Upper",
    "FrontLeftStrut_02_Lower",
    "FrontRightStrut_01_Upper",
    "FrontRightStrut_01_Lower",
    "FrontRightStrut_02_Upper",
    "FrontRightStrut_02_Lower",
    "RearLeftStrut_01_Upper",
    "RearLeftStrut_01_Lower",
    "RearLeftStrut_02_Upper",
    "RearLeftStrut_02_Lower",
    "RearRightStrut_01_Upper",
    "RearRightStrut_01_Lower",
    "RearRightStrut_02_Upper",
    "RearRightStrut_02_Lower",
    "LeftDriveLine",
    "RightDriveLine",
    "LeftDriveShaftNode",
    "RightDriveShaftNode",
    "Wheel1",
    "Wheel2",
};

QvVehicleBuggy::QvVehicleBuggy(bool active, std::string_view actorName) : QvVehicleCar(active, actorName) {}

QvVehicleBuggy::~QvVehicleBuggy() = default;

int QvVehicleBuggy::loadParameters(engine::ParamFile& file) {
    if (!QvVehicleCar::loadParameters(file)) return 0;
    readPelvisBox(file, pelvisBoxPosition, pelvisBoxSize);
    return 1;
}

int QvVehicleBuggy::createFromPlacement(const VehiclePlacement& placement) {
    const int made = QvVehicleCar::createFromPlacement(placement);
    if (made) {
        engine::VelmiranObject* root = modelRoot();
        for (int i = 0; i < NodeCount; ++i)
            nodes_[i] = root->findByName(NodeNames[i]);
        for (int side = 0; side < 2; ++side) {
            restHub_[side] = positionIn(nodes_[FrontLeftWheelHub + side], root);
            restLowerArm_[side] = positionIn(nodes_[side ? FrontRightLowerArm : FrontLeftLowerArm], root);
            restUpperArm_[side] = positionIn(nodes_[side ? FrontRightUpperArm : FrontLeftUpperArm], root);
        }
        restSwingArm_ = positionIn(nodes_[SwingArm], root);
        const float armLength = engine::length3(minus(restHub_[1], restUpperArm_[1]));
        inverseArmLength = armLength > 0.0f ? 1.0f / armLength : 0.0f;
    }
    finishCreation(made, RiderTargetNames, riderTargets_);
    return made;
}

void QvVehicleBuggy::updatePresentation() {
    writePelvisRiderBlock(riderTargets_, &pelvisBoxPosition, &pelvisBoxSize);
    QvVehicleCar::updatePresentation();
}

float QvVehicleBuggy::squashScale(const QvCarTireModel& t) {
    return engine::remapClamped(t.compression, 0.0f, 1.0f, t.maxCompression, t.maxTireScale);
}

void QvVehicleBuggy::poseFrontLinkage(bool right) {
    engine::VelmiranObject* root = modelRoot();
    const int side = right ? 1 : 0;
    const QvCarTireModel& t = *tire(right ? FrontRightTire : FrontLeftTire);
    engine::VelmiranObject* upper = nodes_[right ? FrontRightUpperArm : FrontLeftUpperArm];
    engine::VelmiranObject* lower = nodes_[right ? FrontRightLowerArm : FrontLeftLowerArm];
    engine::VelmiranObject* hubPoint = nodes_[FrontLeftBottomHub + side];
    engine::VelmiranObject* armPoint = nodes_[FrontLeftBottomSwingarm + side];
    engine::VelmiranObject* topPoint = nodes_[FrontLeftTopSwingarm + side];
    // The upper arm follows the wheel's travel; the left one turns the other way about z.
    setLocalRotationAxisAngle(upper, right ? AxisZ : MinusZ, t.compression * inverseArmLength * UpperArmGain);
    // The lower arm swings until it points from its pivot at where the hub meets it.
    setLocalRotationAxisAngle(lower, AxisZ, 0.0f);
    const Vec3 h = unitFromTo(restLowerArm_[side], positionIn(hubPoint, root));
    const Vec3 s = unitFromTo(restLowerArm_[side], positionIn(armPoint, root));
    setLocalRotationAxisAngle(lower, AxisZ, asinClamped(crossZ(s, h)));
    // The hub tilts between the upper arm's end and the lower arm's.
    const Vec3 top = positionIn(topPoint, root);
    const Vec3 a = unitFromTo(top, positionIn(hubPoint, root));
    const Vec3 b = unitFromTo(top, positionIn(armPoint, root));
    if (engine::VelmiranObject* hub = nodes_[FrontLeftWheelHub + side])
        hub->rotateLocal(AxisZ, asinClamped(crossZ(a, b)));
}

void QvVehicleBuggy::poseModel() {
    engine::VelmiranObject* root = modelRoot();
    if (!root || !tire(0)) return;
    const QvCarTireModel* t[CarTireCount] = {tire(0), tire(1), tire(2), tire(3)};
    setLocalRotationAxisAngle(nodes_[FrontLeftWheelHub], AxisY, t[FrontLeftTire]->steerAngle);
    setLocalRotationAxisAngle(nodes_[FrontRightWheelHub], AxisY, t[FrontRightTire]->steerAngle);
    setLocalRotationAxisAngle(nodes_[FrontLeftTireNode], AxisX, t[FrontLeftTire]->wheelAngle);
    setLocalRotationAxisAngle(nodes_[FrontRightTireNode], AxisX, t[FrontRightTire]->wheelAngle);
    poseFrontLinkage(true);
    poseFrontLinkage(false);

    // The trailing arm reaches down to the more compressed rear wheel.
    const float m = engine::maxFloat(t[RearLeftTire]->compression, t[RearRightTire]->compression);
    const Vec3& mount = t[RearLeftTire]->mountPoint;
    orientNode(nodes_[SwingArm], root, swingArmDirection(restSwingArm_, m, mount), AxisY, 1, 1);

    setLocalRotationAxisAngle(nodes_[RearLeftTireNode], AxisX, t[RearLeftTire]->wheelAngle);
    setLocalRotationAxisAngle(nodes_[RearRightTireNode], AxisX, t[RearRightTire]->wheelAngle);
    for (int i = 0; i < CarTireCount; ++i)
        squashNode(nodes_[FrontLeftTireNode + i], squashScale(*t[i]));

    if (nodes_[LeftDriveLine] && nodes_[RightDriveLine] && nodes_[LeftDriveShaftNode] &&
        nodes_[RightDriveShaftNode]) {
        aimPair(nodes_[RightDriveLine], nodes_[RightDriveShaftNode], root);
        aimPair(nodes_[LeftDriveLine], nodes_[LeftDriveShaftNode], root);
    }
    if (nodes_[EngineWheel1] && nodes_[EngineWheel2] && engineModel()) {
        const float turn = engineModel()->rpm * EngineWheelTurn;
        nodes_[EngineWheel1]->rotateLocal(AxisZ, turn);
        nodes_[EngineWheel2]->rotateLocal(AxisZ, turn);
    }
    for (int corner = 0; corner < 4; ++corner) {
        engine::VelmiranObject* const* strut = &nodes_[FirstStrut + 4 * corner];
        aimPair(strut[1], strut[0], root);
        aimPair(strut[3], strut[2], root);
    }
}

int QvVehicleBuggy::tick(float dt) {
    return tickWrapper(dt);
}

} // namespace game
