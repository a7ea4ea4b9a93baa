// The monster truck: a car on two solid axles, each held by four swing arms, with drive lines
// to both axles and rear wheels whose steering shows on the model. Its hubs, struts and axles
// ride up and down with the tires and the axles roll with the difference of their wheels.
#pragma once

#include "game/vehicles/qv_vehicle_car.h"

namespace game {

class QvVehicleMonsterTruck : public QvVehicleCar {
public:
    // Corners in the tires' order: front left, front right, rear left, rear right.
    enum Node : int {
        FirstTire = 0,
        FirstHub = 4,
        FirstLowerStrut = 8,
        // Upper arms of the four corners, then the lower ones; then their aim points.
        FirstSwingArm = 12,
        FirstSwingArmNode = 20,
        FrontAxle = 28,
        RearAxle,
        FrontDriveLine,
        RearDriveLine,
        NodeCount,
    };
    static const char* const NodeNames[NodeCount];
    static constexpr const char* RiderTargetNames[4] = {"Dummy_Hand_L_pos", "Dummy_Hand_R_pos",
                                                        "Dummy_Foot_L_pos", "Dummy_Foot_R_pos"};

    explicit QvVehicleMonsterTruck(bool active = true);
    ~QvVehicleMonsterTruck() override;

    int loadParameters(engine::ParamFile& file) override;
    int createFromPlacement(const VehiclePlacement& placement) override;
    void updatePresentation() override;
    void postProcess(float dt) override;
    void poseModel() override;
    int tick(float dt) override;

    // The roll of an axle whose right wheel is compressed by right and its left by left,
    // trackWidth apart: 0 when they are equal, of the sign of right - left.
    static float axleRoll(float right, float left, float trackWidth);

    engine::VelmiranObject* node(int i) const { return nodes_[i]; }

    engine::Vec3 pelvisBoxPosition{0, 0, 0, 0};
    engine::Vec3 pelvisBoxSize{0, 0, 0, 0};
    // Turns the rear hubs on the model only; the physics steers as the car does.
    float rearTireSteerScale = 1.0f;
    float trackWidth = 0.0f;

private:
    engine::VelmiranObject* nodes_[NodeCount] = {};
    engine::VelmiranObject* riderTargets_[4] = {};
    engine::Vec3 restHub_[4];
    engine::Vec3 restLowerStrut_[4];
    engine::Vec3 restAxle_[2];
    engine::Vec3 restSwingArm_[8];
    engine::Vec3 restAxleNode_[2];
};

} // namespace game
