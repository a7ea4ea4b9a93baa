// A toy with a placement matrix, optionally following another world node: a static model
// of the scene, a node below one, or a node of another toy's first object.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/scene/toy_object.h"

#include <cstdint>

namespace engine {

// The orientation keys of a placement: "Yaw", "Pitch" and "Roll" in degrees when "Yaw" is
// present, else "LookVector" (0, 0, 1) and "UpVector" (0, 1, 0).
void readLookAndUp(ParamFile* file, Vec3* look, Vec3* up);

class MatrixToy : public ToyObject {
public:
    enum : std::uint8_t {
        AttachedToToy = 0x01,
        AttachedToSubObject = 0x02,
    };
    static constexpr int MaxAttachName = 31;

    explicit MatrixToy(bool active = true);

    // Placement keys, orientation ("Yaw", "Pitch", "Roll" in degrees, else "LookVector" and
    // "UpVector") and attachment, then the toy keys.
    ToyObject* load(ParamFile* file) override;
    // Moves the first object onto the attachment's world position and axes.
    int prepareGeometry() override;

    virtual void setPosition(const Vec3* point);
    // Nothing unless both are given.
    virtual void setOrientation(const Vec3* look, const Vec3* up);
    Vec3 getPosition() const;

    Matrix4 placement = IdentityMatrix4;
    Vec3 box{0, 0, 0, 1};
    float radius = 0.0f;
    std::int32_t zone = 0;
    std::int32_t allowMultipleZones = 0;
    VelmiranObject* attachment = nullptr;
    std::uint8_t attachFlags = 0;

private:
    void readAttachment(ParamFile* file);
};

} // namespace engine
