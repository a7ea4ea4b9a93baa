// The animation state of one material pass: per texture stage the current frame of its
// texture animation, the pass's own copy of its shader constants that animators change, its
// copy of the pixel states, and the animators that run over them. A pass shares this state
// with every pass naming the same sharing name, and gives an instance its own copy of the
// parts marked unique.
#pragma once

#include "engine/core/base_object.h"
#include "engine/render/graphics_data_item.h"
#include "engine/render/material_keys.h"
#include "engine/render/object_ref.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class ShaderPassAnimator;
class ShaderPassDescriptor;

// One vertex shader constant register of a pass: its number and four values.
struct ShaderConstantRecord {
    std::int32_t reg = 0;
    float value[4] = {};
};

class TextureAnimationData : public BaseObject {
public:
    float currentFrame = 0.0f;
    std::int32_t unique = 0;
    std::int32_t sharingRow = -1;
};

// The pass's shader constants as an instance animates them; drawing writes them into the
// constant registers (the platform's draw).
class VertexAnimationData : public BaseObject, public GraphicsDataItem {
public:
    // The values of a register, or null when the pass has no such constant.
    float* constant(std::int32_t reg);
    // Same constant records.
    virtual bool sameAs(const VertexAnimationData& other) const;
    // A copy for an instance.
    virtual VertexAnimationData* copy() const = 0;

    std::int32_t unique = 0;
    ShaderPassDescriptor* owner = nullptr;
    std::int32_t sharingRow = -1;
    std::vector<ShaderConstantRecord> constants;
};

// The pass's texture-stage and render-state records as an instance changes them.
class PixelAnimationData : public BaseObject, public GraphicsDataItem {
public:
    virtual bool sameAs(const PixelAnimationData&) const { return true; }
    virtual PixelAnimationData* copy() const = 0;

    std::int32_t unique = 0;
    ShaderPassDescriptor* owner = nullptr;
    std::int32_t sharingRow = -1;
};

struct ShaderPassAnimationSet {
    ShaderPassAnimationSet();
    ~ShaderPassAnimationSet();
    ShaderPassAnimationSet(const ShaderPassAnimationSet&) = delete;
    ShaderPassAnimationSet& operator=(const ShaderPassAnimationSet&) = delete;

    // An instance's copy: new data for the unique parts only, clones of the animators.
    std::unique_ptr<ShaderPassAnimationSet> instanceCopy() const;
    bool hasData() const;
    bool anyUnique() const;

    std::array<ObjectRef<TextureAnimationData>, MaxTextureStages> texture;
    ObjectRef<VertexAnimationData> vertex;
    ObjectRef<PixelAnimationData> pixel;
    std::int32_t animatesWhilePaused = 0;
    std::int32_t needsInstanceCopies = 0;
    // An animator of an unknown kind leaves its place empty.
    std::vector<std::unique_ptr<ShaderPassAnimator>> animators;
};

} // namespace engine
