#include "game/ui/pages/qv_pages_atv_pose.h"

#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vec3.h"
#include "engine/world/velmiran_object.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace game {
namespace {

using engine::Vec3;
using engine::VelmiranObject;

enum Node {
    SwingArm,
    WheelLeftFront,
    WheelRightFront,
    WheelLeftRear,
    WheelRightRear,
    AarmLowerLeft,
    AarmUpperLeft,
    TieRodLeft,
    LeftHub,
    LeftHubNode,
    AarmLowerLeftNode,
    LeftUpperHubNode,
    AarmLowerRight,
    AarmUpperRight,
    TieRodRight,
    RightHub,
    RightHubNode,
    AarmLowerRightNode,
    RightUpperHubNode,
    FrontUpperLeftStrut,
    FrontLowerLeftStrut,
    FrontUpperRightStrut,
    FrontLowerRightStrut,
    RearLowerStrut,
    RearUpperStrut,
    NodeCount
};

constexpr std::array<const char*, NodeCount> NodeNames = {"SwingArm",
                                                          "WheelLeftFront",
                                                          "WheelRightFront",
                                                          "WheelLeftRear",
                                                          "WheelRightRear",
                                                          "AarmLowerLeft",
                                                          "AarmUpperLeft",
                                                          "TieRodLeft",
                                                          "LeftHub",
                                                          "LeftHubNode",
                                                          "AarmLowerLeftNode",
                                                          "LeftUpperHubNode",
                                                          "AarmLowerRight",
                                                          "AarmUpperRight",
                                                          "TieRodRight",
                                                          "RightHub",
                                                          "RightHubNode",
                                                          "AarmLowerRightNode",
                                                          "RightUpperHubNode",
                                                          "FrontUpperLeftStrut",
                                                          "FrontLowerLeftStrut",
                                                          "FrontUpperRightStrut",
                                                          "FrontLowerRightStrut",
                                                          "RearLowerStrut",
                                                          "RearUpperStrut"};

constexpr Vec3 AxisX{1, 0, 0}, AxisY{0, 1, 0}, AxisZ{0, 0, 1}, AxisMinusZ{0, 0, -1};

struct Pose {
    VelmiranObject* chassis;
    std::array<VelmiranObject*, NodeCount> nodes;

    Vec3 at(Node n) const {
        Vec3 p;
        nodes[n]->getPositionRelativeTo(chassis, p);
        return p;
    }
    // The node's rotation replaced by one about the axis, its position kept.
    void rotation(Node n, const Vec3& axis, float angle) const {
        engine::Quaternion q;
        engine::quaternionFromAxisAngle(q, angle, axis);
        const Vec3 position = nodes[n]->getLocalPosition();
        nodes[n]->setLocalRotation(q, &position);
    }
    void orient(Node n, const Vec3& forward, const Vec3& up) const {
        engine::Matrix4 m;
        engine::basisFromVectors(m, at(n), forward, up, 1, 1);
        nodes[n]->setMatrixRelativeTo(chassis, m);
    }
};

Vec3 unitFrom(const Vec3& from, const Vec3& to) {
    Vec3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    engine::normalize3(d, d);
    return d;
}

// The angle whose sine is the cross product's z, for unit vectors (held to asin's domain).
float crossAngle(const Vec3& a, const Vec3& b) {
    Vec3 c;
    engine::cross3(c, a, b);
    return std::isfinite(c.z) ? std::asin(std::clamp(c.z, -1.0f, 1.0f)) : 0.0f;
}

void poseSide(const Pose& p, float a, const Vec3& upperAxis, Node upper, Node tieRod, Node lower, Node hub,
              Node hubNode, Node lowerNode, Node upperHubNode) {
    p.rotation(upper, upperAxis, a);
    p.rotation(tieRod, upperAxis, a);
    p.rotation(lower, AxisZ, 0.0f);
    const float lowerAngle =
        crossAngle(unitFrom(p.at(lower), p.at(hubNode)), unitFrom(p.at(lower), p.at(lowerNode)));
    p.rotation(lower, AxisZ, lowerAngle);
    const Vec3 u = unitFrom(p.at(upperHubNode), p.at(hubNode));
    const Vec3 v = unitFrom(p.at(upperHubNode), p.at(lowerNode));
    p.nodes[hub]->rotateLocal(AxisZ, crossAngle(v, u));
}

} // namespace

bool qvPoseAtvSuspension(VelmiranObject* chassis) {
    if (!chassis) return false;
    Pose p{chassis, {}};
    for (int n = 0; n < NodeCount; ++n)
        if (!(p.nodes[std::size_t(n)] = chassis->findByName(NodeNames[std::size_t(n)]))) return false;
    p.rotation(WheelLeftFront, AxisX, 0.0f);
    p.rotation(WheelRightFront, AxisX, 0.0f);
    // The upper arms' turn from the right side's reach; a reach of nothing turns nothing.
    const Vec3 upper = p.at(AarmUpperRight), hub = p.at(RightHub);
    const float reach =
        std::sqrt((hub.x - upper.x) * (hub.x - upper.x) + (hub.y - upper.y) * (hub.y - upper.y) +
                  (hub.z - upper.z) * (hub.z - upper.z));
    const float a = reach > 0.0f && std::isfinite(reach) ? 1.1f * 0.25f / reach : 0.0f;
    poseSide(p, a, AxisZ, AarmUpperRight, TieRodRight, AarmLowerRight, RightHub, RightHubNode,
             AarmLowerRightNode, RightUpperHubNode);
    poseSide(p, a, AxisMinusZ, AarmUpperLeft, TieRodLeft, AarmLowerLeft, LeftHub, LeftHubNode,
             AarmLowerLeftNode, LeftUpperHubNode);
    const Vec3 arm = p.at(SwingArm);
    Vec3 forward{arm.x, -0.25f, arm.z - p.at(WheelRightRear).z};
    engine::normalize3(forward, forward);
    p.orient(SwingArm, forward, AxisY);
    for (const auto& [top, bottom] :
         {std::pair{FrontUpperLeftStrut, FrontLowerLeftStrut},
          std::pair{FrontUpperRightStrut, FrontLowerRightStrut}, std::pair{RearUpperStrut, RearLowerStrut}}) {
        const Vec3 d = unitFrom(p.at(bottom), p.at(top));
        p.orient(bottom, AxisZ, d);
        p.orient(top, AxisZ, d);
    }
    return true;
}

} // namespace game
