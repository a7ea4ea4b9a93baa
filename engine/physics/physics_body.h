// A rigid body integrated outside the particle system, following a scene node;
// and the animated body, whose linear and angular velocities come from the
// motion of its node between two ticks, so that bodies touching an animated
// surface can take its velocity.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/matrix4.h"
#include "engine/core/math/quaternion.h"

#include <cstdint>
#include <vector>

namespace engine {

class VelmiranObject;

// (h, n, state, rates): advances n state values by one step; the rates hold 2n
// values, the current ones followed by the previous step's.
using BodyIntegrator = void (*)(float h, int n, float* state, float* rates);

enum PhysicsBodyKind : std::int32_t {
    BodyAnimated = 2,
};

class PhysicsBody : public GameObject {
public:
    static constexpr int MaxKeys = 8;

    explicit PhysicsBody(bool active = true);

    // A null node is ignored.
    virtual void setNode(VelmiranObject* n);
    // A mass that is not positive is refused (0 returned) and changes nothing.
    virtual int setMass(float m);
    // The inverse of the 3x3 part; a singular tensor leaves the inverse as it
    // was.
    virtual void setInertiaTensor(const Matrix4& tensor);
    virtual void setLimit(float x) { limitsSquared[2] = x * x; }
    virtual void setBounds(const Vec3& b);
    virtual void setMode(std::int32_t m) { mode = m; }
    virtual void setVectorC(const Vec3& v) { vectorC = v; }
    virtual void setVectorA(const Vec3& v) { vectorA = v; }
    virtual void setVectorB(const Vec3& v) { vectorB = v; }
    // The first enable also enables every child body; children are never disabled
    // here.
    virtual void setEnabled(std::int32_t e);
    virtual void clearKeysA() { keyCountA = 0; }
    // The key's index (appended when new), or -1 when the set is full and the key
    // not in it.
    virtual int addKeyA(std::uint32_t key);
    virtual void clearKeysB() { keyCountB = 0; }
    virtual int addKeyB(std::uint32_t key);
    virtual int hasKeyB(std::uint32_t key) const;

    // Velocities of the body (and a copy kept in the body); each returns out.
    virtual void prepareVelocities() = 0;
    virtual Vec3& getLocalVelocity(Vec3& out) = 0;
    virtual Vec3& getWorldVelocity(Vec3& out) = 0;
    virtual Vec3& getLocalAngularVelocity(Vec3& out) = 0;
    virtual Vec3& getWorldAngularVelocity(Vec3& out) = 0;

    // Stored for the procedural bodies that give them meaning.
    std::int32_t reserved[2] = {};
    Vec3 vectorA = ZeroPoint;
    Vec3 vectorB = ZeroPoint;
    Vec3 state[3] = {ZeroPoint, ZeroPoint, ZeroPoint};
    Quaternion orientation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 vectorC = ZeroPoint;
    Matrix4 inertiaTensor{};
    Matrix4 inverseInertiaTensor{};
    Vec3 moreState[4] = {ZeroPoint, ZeroPoint, ZeroPoint, ZeroPoint};
    // The body's reference point in its node's frame.
    Vec3 localReference = ZeroPoint;
    Quaternion secondOrientation{0.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t bodyKind = 0;
    std::int32_t enabled = 1;
    std::int32_t childrenEnabled = 0;
    std::int32_t keyCountA = 0;
    std::uint32_t keysA[MaxKeys] = {};
    std::int32_t keyCountB = 0;
    std::uint32_t keysB[MaxKeys] = {};
    std::int32_t moreFlags[2] = {};
    float mass = 0.0f;
    float inverseMass = 0.0f;
    // About 966, 500 and 135 squared; the third is set by setLimit.
    float limitsSquared[3] = {933156.0625f, 250000.0f, 18225.0f};
    float boundsRadiusSquared = 1875.0f;
    Vec3 boundsMax{25.0f, 25.0f, 25.0f, 1.0f};
    Vec3 boundsMin{-25.0f, -25.0f, -25.0f, 1.0f};
    std::int32_t mode = 0;
    VelmiranObject* node = nullptr;
    // Not owned: children live in the object tree.
    std::vector<PhysicsBody*> children;
    BodyIntegrator integrate;
    // Last results of the velocity queries.
    Vec3 worldVelocity = ZeroPoint;
    Vec3 localVelocity = ZeroPoint;
    Vec3 worldAngularVelocity = ZeroPoint;
    Vec3 localAngularVelocity = ZeroPoint;
};

class PhysicsAnimatedBody : public PhysicsBody {
public:
    explicit PhysicsAnimatedBody(bool active = true);

    // Keeps the node's previous and current world matrix. On the first tick both
    // are the current one, so the body starts at rest instead of jumping from the
    // identity.
    int tick(float seconds) override;

    void prepareVelocities() override {}
    // Differences of the two matrices over the last tick's step.
    Vec3& getLocalVelocity(Vec3& out) override;
    Vec3& getWorldVelocity(Vec3& out) override;
    Vec3& getLocalAngularVelocity(Vec3& out) override;
    Vec3& getWorldAngularVelocity(Vec3& out) override;

    Matrix4 currentMatrix = IdentityMatrix4;
    Matrix4 previousMatrix = IdentityMatrix4;

private:
    // 1 / the step of the last tick; 0 before a tick with a positive step.
    float inverseStep_ = 0.0f;
    // Set once the node's matrix has been taken for the first time.
    bool tracking_ = false;
};

} // namespace engine
