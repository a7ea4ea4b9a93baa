// Animators of a material pass, declared in its "ShaderPass_%d_Animator_%d" sections and
// made by kind name: scrolling, rotating and scaling texture coordinates, stepping an
// animated texture's frames, cross-fading two frames, and fading a colour register. Each runs
// at most once per millisecond of game time on a pass's shared animation state or an
// instance's copy.
#pragma once

#include "engine/core/data/string_table.h"
#include "engine/render/shader_pass_animation.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class ParamFile;

class ShaderPassAnimator {
public:
    ShaderPassAnimator() = default;
    ShaderPassAnimator(const ShaderPassAnimator&) = default;
    ShaderPassAnimator& operator=(const ShaderPassAnimator&) = delete;
    // Clears its name's row when that row still names this animator.
    virtual ~ShaderPassAnimator();

    // Reads "Name" and the kind's keys from the selected section; stage is "TextureIndex" - 1.
    virtual void read(ParamFile& file, int stage);
    virtual bool isSameAs(const ShaderPassAnimator& other) const = 0;
    // now: the game's millisecond clock.
    virtual void update(std::int32_t now, const void* instanceKey, ShaderPassAnimationSet& set,
                        const ShaderPassDescriptor& descriptor) = 0;
    virtual std::unique_ptr<ShaderPassAnimator> clone() const = 0;

    std::int32_t kindRow = -1;
    std::int32_t nameRow = -1;
    std::int32_t lastUpdate = -1;
    std::int32_t stage = 0;

protected:
    // Seconds since the last update; 0 on the first.
    float elapsedSeconds(std::int32_t now) const {
        return lastUpdate < 0 ? 0.0f : float(now - lastUpdate) * 0.001f;
    }
};

class ShaderPassUvAnimator : public ShaderPassAnimator {
public:
    void read(ParamFile& file, int stage) override;
    bool isSameAs(const ShaderPassAnimator& other) const override;
    void update(std::int32_t now, const void* instanceKey, ShaderPassAnimationSet& set,
                const ShaderPassDescriptor& descriptor) override;
    std::unique_ptr<ShaderPassAnimator> clone() const override;

    float uOffset = 0, vOffset = 0;
    float uCenter = 0, vCenter = 0;
    float uShear = 0, vShear = 0;
    float uScale = 1, vScale = 1;
    float angle = 0;
    float inverseVScale = 1, inverseUScale = 1;
    float uVelocity = 0, vVelocity = 0;
    float angularRate = 0;
    float uMax = 1, vMax = 1;
    bool rotating = false, refresh = false, moving = false;
    std::int32_t useProjectionMatrix = 0;
    std::int32_t correctForPs2Tiling = 0;
};

class ShaderPassTextureLerpAnimator : public ShaderPassAnimator {
public:
    void read(ParamFile& file, int stage) override;
    bool isSameAs(const ShaderPassAnimator& other) const override;
    void update(std::int32_t now, const void* instanceKey, ShaderPassAnimationSet& set,
                const ShaderPassDescriptor& descriptor) override;
    std::unique_ptr<ShaderPassAnimator> clone() const override;

    std::int32_t direction = -1;
};

class ShaderPassTextureFrameAnimator : public ShaderPassAnimator {
public:
    enum : std::uint8_t { ReverseLoopOnEnd = 0x1, Looping = 0x2, RunningBackwards = 0x4, Stopped = 0x8 };

    void read(ParamFile& file, int stage) override;
    bool isSameAs(const ShaderPassAnimator& other) const override;
    void update(std::int32_t now, const void* instanceKey, ShaderPassAnimationSet& set,
                const ShaderPassDescriptor& descriptor) override;
    std::unique_ptr<ShaderPassAnimator> clone() const override;
    // frameCount: the frames of the stage's animated texture.
    virtual void advance(float seconds, int frameCount, ShaderPassAnimationSet& set);

    float framesPerSecond = 1.0f;
    std::uint8_t frameFlags = 0;
    std::int32_t loopToFrame = -1;
    float currentFrame = 0;
    std::int32_t lastTime = -1;
    std::int32_t jumpToEnd = 0;
};

class ShaderPassColorScaleAnimator : public ShaderPassAnimator {
public:
    void read(ParamFile& file, int stage) override;
    bool isSameAs(const ShaderPassAnimator& other) const override;
    void update(std::int32_t now, const void* instanceKey, ShaderPassAnimationSet& set,
                const ShaderPassDescriptor& descriptor) override;
    std::unique_ptr<ShaderPassAnimator> clone() const override;
    // Starts a fade to the colour between two game times.
    void startFade(const std::array<float, 4>& to, float startTime, float endTime);

    std::int32_t mode = 0; // 0 the stage's colour scale register, 1 its RGBA register
    std::int32_t fadeAlpha = 1, fadeRed = 1, fadeGreen = 1, fadeBlue = 1;
    bool fading = false;
    std::array<float, 4> from{}, to{};
    std::array<float, 4> current{1, 1, 1, 1};
    std::array<float, 4> original{1, 1, 1, 1};
    std::array<float, 4> reciprocal{1, 1, 1, 1};
    float fadeStart = 0, fadeEnd = 0;
    std::array<float, 4> scaled{1, 1, 1, 1};
};

// Animator kinds by name; a row's first column is the kind's factory.
class ShaderPassAnimatorStringTable : public DynamicStringTable {
public:
    using Factory = std::unique_ptr<ShaderPassAnimator> (*)();

    // Registers "UVAnimation", "Lerp", "TextureFrame" and "ColorFader" in this order.
    ShaderPassAnimatorStringTable();
    // The kind's row (an existing name keeps its first factory).
    int registerKind(const char* name, Factory factory);
    // A new animator of the kind with its kind row set, or null for an unknown kind.
    std::unique_ptr<ShaderPassAnimator> create(const char* kind) const;

private:
    std::vector<Factory> factories_; // by row
};

} // namespace engine
