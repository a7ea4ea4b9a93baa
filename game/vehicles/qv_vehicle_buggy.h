// The buggy, the baja truck and the sand rail: one car that differs only by the files of its
// type. Once a frame it poses its model on the tires' state: the front hubs steer, the wheels
// spin and squash, the front A-arms and hubs follow the suspension, the rear trailing arm
// follows the more compressed rear wheel, the drive shafts and struts aim along their ends and
// the engine's wheels turn with its speed; and it tells its rider where the hands and feet go.
#pragma once

#include "game/vehicles/qv_vehicle_car.h"

namespace game {

class QvVehicleBuggy : public QvVehicleCar {
public:
    // The nodes the buggy poses, in the order of its table.
    enum Node : int {
        FrontLeftTireNode,
        FrontRightTireNode,
        RearLeftTireNode,
        RearRightTireNode,
        SwingArm,
        FrontLeftLowerArm,
        FrontLeftUpperArm,
        FrontRightLowerArm,
        FrontRightUpperArm,
        FrontLeftBottomHub,
        FrontRightBottomHub,
        FrontLeftBottomSwingarm,
        FrontRightBottomSwingarm,
        FrontLeftTopSwingarm,
        FrontRightTopSwingarm,
        FrontLeftWheelHub,
        FrontRightWheelHub,
        // Struts: per corner (FL, FR, RL, RR) pair 01 upper, lower, pair 02 upper, lower.
        FirstStrut,
        LeftDriveLine = FirstStrut + 16,
        RightDriveLine,
        LeftDriveShaftNode,
        RightDriveShaftNode,
        EngineWheel1,
        EngineWheel2,
        NodeCount,
    };
    static const char* const NodeNames[NodeCount];
    // The rider's hands and feet, in the block's order (left hand, right hand, left foot,
    // right foot).
    static constexpr const char* RiderTargetNames[4] = {"Dummy_Hand_L_pos", "Dummy_Hand_R_pos",
                                                        "Dummy_Foot_L_pos", "Dummy_Foot_R_pos"};
    // The upper A-arms turn this much further than the suspension's travel alone.
    static constexpr float UpperArmGain = 1.25f;
    // Radians the engine's wheels turn per frame for each revolution a minute.
    static constexpr float EngineWheelTurn = 0.0005f;

    explicit QvVehicleBuggy(bool active = true, std::string_view actorName = "QvBuggy");
    ~QvVehicleBuggy() override;

    int loadParameters(engine::ParamFile& file) override;
    int createFromPlacement(const VehiclePlacement& placement) override;
    void updatePresentation() override;
    void poseModel() override;
    int tick(float dt) override;

    engine::VelmiranObject* node(int i) const { return nodes_[i]; }

    engine::Vec3 pelvisBoxPosition{0, 0, 0, 0};
    engine::Vec3 pelvisBoxSize{0, 0, 0, 0};
    float inverseArmLength = 0.0f;

    // The vertical scale of a tire at its compression: 1 uncompressed, its squash at the
    // maximum compression and beyond.
    static float squashScale(const QvCarTireModel& t);

private:
    void poseFrontLinkage(bool right);

    engine::VelmiranObject* nodes_[NodeCount] = {};
    engine::VelmiranObject* riderTargets_[4] = {};
    // In the model root's frame.
    engine::Vec3 restHub_[2];
    engine::Vec3 restLowerArm_[2];
    engine::Vec3 restUpperArm_[2];
    engine::Vec3 restSwingArm_{0, 0, 0, 1};
};

} // namespace game
