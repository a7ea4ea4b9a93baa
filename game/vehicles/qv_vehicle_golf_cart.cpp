#include "game/vehicles/qv_vehicle_golf_cart.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/trig_tables.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/node_pose.h"
#include "game/vehicles/qv_car_tire_model.h"

namespace game {

using engine::Vec3;

namespace {

// The node's forward and up axes in frame's coordinates.
void axesIn(engine::VelmiranObject* node, engine::VelmiranObject* frame, Vec3& forward, Vec3& up) {
    engine::Matrix4 m = engine::IdentityMatrix4;
    if (node == frame && node)
        node->getLocalMatrix(m);
    else if (node)
        node->getMatrixRelativeTo(frame, m);
    forward = Vec3{m.m[2][0], m.m[2][1], m.m[2][2], 0};
    up = Vec3{m.m[1][0], m.m[1][1], m.m[1][2], 0};
}

Vec3 turnedAbout(const Vec3& v, const Vec3& axis, float angle) {
    engine::Matrix4 m = engine::IdentityMatrix4;
    engine::rotationMatrixFromAxisAngle(angle, axis, &m);
    Vec3 out;
    engine::transformVector3(out, v, m);
    out.w = 0.0f;
    return out;
}

} // namespace

const char* const QvVehicleGolfCart::NodeNames[NodeCount] = {
    "GolfCart",
    "FrontLeftTire",
    "FrontRightTire",
    "LeftHub",
    "RightHub",
    "LeftUpperHubNode",
    "RightUpperHubNode",
    "AarmUpperLeft",
    "AarmLowerLeft",
    "AarmUpperRight",
    "AarmLowerRight",
    "AarmLowerLeftNode",
    "AarmLowerRightNode",
    "TieRodLeft",
    "TieRodRight",
    "FrontUpperLeftStrut",
    "FrontLowerLeftStrut",
    "FrontUpperRightStrut",
    "FrontLowerRightStrut",
    "RearAxle",
    "SwingArm",
    "RearStruts",
    "Right_TBar",
    "Left_TBar",
    "RodRightNode",
    "RodLeftNode",
    "Steering_Column",
};

const char* const QvVehicleGolfCart::BoxKeys[BoxVectorCount] = {
    "PelvisBoxPosition",         "PelvisBoxSize",
    "HeadBoxPosition",           "HeadBoxSize",
    "UpperTorsoBoxPosition",     "UpperTorsoBoxSize",
    "UpperRShoulderBoxPosition", "UpperRShoulderBoxSize",
    "UpperLShoulderBoxPosition", "UpperLShoulderBoxSize",
};

QvVehicleGolfCart::QvVehicleGolfCart(bool active) : QvVehicleCar(active, "QvGolfCart") {}

QvVehicleGolfCart::~QvVehicleGolfCart() = default;

int QvVehicleGolfCart::loadParameters(engine::ParamFile& file) {
    if (!QvVehicleCar::loadParameters(file)) return 0;
    file.selectSection("Animation");
    const Vec3 zero{0, 0, 0, 0};
    for (int i = 0; i < BoxVectorCount; ++i)
        file.readVector(BoxKeys[i], &zero, &bodyBoxes[i]);
    return 1;
}

int QvVehicleGolfCart::createFromPlacement(const VehiclePlacement& placement) {
    const int made = QvVehicleCar::createFromPlacement(placement);
    if (made) {
        engine::VelmiranObject* root = modelRoot();
        for (int i = 0; i < NodeCount; ++i)
            nodes_[i] = root->findByName(NodeNames[i]);
        if (nodes_[RearStruts]) restRearStruts_ = nodes_[RearStruts]->getLocalPosition();
        restSwingArm_ = positionIn(nodes_[SwingArm], root);
        restTorsionBar_[0] = positionIn(nodes_[RightTorsionBar], root);
        restTorsionBar_[1] = positionIn(nodes_[LeftTorsionBar], root);
        Vec3 ignored;
        axesIn(nodes_[SteeringColumn], nodes_[SteeringColumn], ignored, columnUp_);
        const int arms[6] = {AarmUpperRight, TieRodRight, AarmLowerRight,
                             AarmUpperLeft,  TieRodLeft,  AarmLowerLeft};
        for (int i = 0; i < 6; ++i)
            axesIn(nodes_[arms[i]], root, armForward_[i], armUp_[i]);
        axesIn(nodes_[RightHub], root, hubForward_[0], ignored);
        axesIn(nodes_[LeftHub], root, hubForward_[1], ignored);
    }
    finishCreation(made, RiderTargetNames, riderTargets_);
    return made;
}

void QvVehicleGolfCart::updatePresentation() {
    const Vec3* boxes[BoxVectorCount];
    for (int i = 0; i < BoxVectorCount; ++i)
        boxes[i] = &bodyBoxes[i];
    writeRiderBlock(engine::RiderInterfaceBlock::PostureCart, nodes_[Body], riderTargets_, boxes,
                    BoxVectorCount, &bodyBoxFlag);
    QvVehicleCar::updatePresentation();
}

void QvVehicleGolfCart::poseSide(bool right, float angle, float steer) {
    engine::VelmiranObject* root = modelRoot();
    const int first = right ? 0 : 3;
    const int arms[3] = {right ? AarmUpperRight : AarmUpperLeft, right ? TieRodRight : TieRodLeft,
                         right ? AarmLowerRight : AarmLowerLeft};
    for (int i = 0; i < 3; ++i)
        orientNode(nodes_[arms[i]], root, armForward_[first + i],
                   turnedAbout(armUp_[first + i], AxisZ, angle), 1, 1);
    const Vec3 up = unitFromTo(positionIn(nodes_[right ? AarmLowerRightNode : AarmLowerLeftNode], root),
                               positionIn(nodes_[right ? RightUpperHubNode : LeftUpperHubNode], root));
    orientNode(nodes_[right ? RightHub : LeftHub], root,
               turnedAbout(hubForward_[right ? 0 : 1], AxisY, steer), up, 1, 1);
}

void QvVehicleGolfCart::poseModel() {
    engine::VelmiranObject* root = modelRoot();
    if (!root || !tire(0)) return;
    const QvCarTireModel* t[CarTireCount] = {tire(0), tire(1), tire(2), tire(3)};

    // The column turns with the front-left wheel about its own rest axis.
    engine::Matrix4 rest;
    engine::basisFromVectors(rest, Vec3{0, 0, 0, 1}, AxisZ, columnUp_, 1, 0);
    float s = 0.0f, c = 1.0f;
    engine::fastSinCos(t[FrontLeftTire]->steerAngle, s, c);
    Vec3 column;
    engine::transformVector3(column, Vec3{s, 0, c, 0}, rest);
    column.w = 0.0f;
    orientNode(nodes_[SteeringColumn], nodes_[SteeringColumn], column, columnUp_, 0, 0);

    setLocalRotationAxisAngle(nodes_[FrontLeftTireNode], AxisX, t[FrontLeftTire]->wheelAngle);
    setLocalRotationAxisAngle(nodes_[FrontRightTireNode], AxisX, t[FrontRightTire]->wheelAngle);
    poseSide(true, t[FrontRightTire]->compression, t[FrontRightTire]->steerAngle);
    poseSide(false, -t[FrontLeftTire]->compression, t[FrontLeftTire]->steerAngle);

    for (const bool right : {false, true}) {
        engine::VelmiranObject* upper = nodes_[right ? FrontUpperRightStrut : FrontUpperLeftStrut];
        engine::VelmiranObject* lower = nodes_[right ? FrontLowerRightStrut : FrontLowerLeftStrut];
        if (!upper || !lower) continue;
        const Vec3 up = unitFromTo(positionIn(lower, root), positionIn(upper, root));
        orientNode(lower, root, AxisZ, up, 0, 0);
        orientNode(upper, root, AxisZ, up, 0, 0);
    }

    const float m = engine::maxFloat(t[RearRightTire]->compression, t[RearLeftTire]->compression);
    orientNode(nodes_[SwingArm], root, swingArmDirection(restSwingArm_, m, t[RearRightTire]->mountPoint),
               AxisY, 1, 1);
    setLocalRotationAxisAngle(nodes_[RearAxle], AxisX, t[RearRightTire]->wheelAngle);
    if (nodes_[RearStruts])
        nodes_[RearStruts]->setLocalPosition(restRearStruts_.x, restRearStruts_.y + m, restRearStruts_.z);

    const int rods[2] = {RodRightNode, RodLeftNode};
    const int bars[2] = {RightTorsionBar, LeftTorsionBar};
    for (int i = 0; i < 2; ++i) {
        const Vec3 forward = unitFromTo(positionIn(nodes_[rods[i]], root), restTorsionBar_[i]);
        if (engine::lengthSquared3(forward) > 0.0f) orientNode(nodes_[bars[i]], root, forward, AxisY, 1, 1);
    }
}

int QvVehicleGolfCart::tick(float dt) {
    return tickWrapper(dt);
}

} // namespace game
