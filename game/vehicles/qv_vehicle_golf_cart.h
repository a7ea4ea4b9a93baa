// The golf cart: a car whose rider sits upright on its bench, described by five body boxes,
// with a front suspension of A-arms, tie rods and struts, a rigid rear axle on a swing arm
// with torsion bars, and a steering column, all posed once a frame from the tires' state.
#pragma once

#include "game/vehicles/qv_vehicle_car.h"

namespace game {

class QvVehicleGolfCart : public QvVehicleCar {
public:
    enum Node : int {
        Body,
        FrontLeftTireNode,
        FrontRightTireNode,
        LeftHub,
        RightHub,
        LeftUpperHubNode,
        RightUpperHubNode,
        AarmUpperLeft,
        AarmLowerLeft,
        AarmUpperRight,
        AarmLowerRight,
        AarmLowerLeftNode,
        AarmLowerRightNode,
        TieRodLeft,
        TieRodRight,
        FrontUpperLeftStrut,
        FrontLowerLeftStrut,
        FrontUpperRightStrut,
        FrontLowerRightStrut,
        RearAxle,
        SwingArm,
        RearStruts,
        RightTorsionBar,
        LeftTorsionBar,
        RodRightNode,
        RodLeftNode,
        SteeringColumn,
        NodeCount,
    };
    static const char* const NodeNames[NodeCount];
    static constexpr const char* RiderTargetNames[4] = {"Dummy_Hand_L", "Dummy_Hand_R", "Dummy_Foot_L",
                                                        "Dummy_Foot_R"};
    // The boxes of "[Animation]": position and size of the pelvis, head, upper torso and both
    // upper shoulders.
    static constexpr int BoxVectorCount = 10;
    static const char* const BoxKeys[BoxVectorCount];

    explicit QvVehicleGolfCart(bool active = true);
    ~QvVehicleGolfCart() override;

    int loadParameters(engine::ParamFile& file) override;
    int createFromPlacement(const VehiclePlacement& placement) override;
    void updatePresentation() override;
    void poseModel() override;
    int tick(float dt) override;

    engine::VelmiranObject* node(int i) const { return nodes_[i]; }

    engine::Vec3 bodyBoxes[BoxVectorCount];
    std::int32_t bodyBoxFlag = 1;

private:
    // The arms of a side turned about z by angle, the hub steered by steer.
    void poseSide(bool right, float angle, float steer);

    engine::VelmiranObject* nodes_[NodeCount] = {};
    engine::VelmiranObject* riderTargets_[4] = {};
    engine::Vec3 restRearStruts_{0, 0, 0, 1};
    engine::Vec3 restSwingArm_{0, 0, 0, 1};
    engine::Vec3 restTorsionBar_[2];
    engine::Vec3 columnUp_{0, 1, 0, 0};
    // The rest forward and up axes of the arms and tie rods (upper, tie rod, lower; right
    // side then left), in the model's frame.
    engine::Vec3 armForward_[6];
    engine::Vec3 armUp_[6];
    engine::Vec3 hubForward_[2];
};

} // namespace game
