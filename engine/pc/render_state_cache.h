// The shadow of every render, texture-stage and sampler state the game sets: setting a state
// records the wanted value and widens a dirty range when it differs from the value last
// sent; a flush sends exactly the changed states. On top sit the fixed-function presets
// that stand in for each pair of vertex kind and pixel kind. Beside it, the shadow of the
// vertex shader constant registers that drawables and animators write before drawing.
//
// The loading-icon thread draws through both while the main thread loads: every operation
// takes one lock, renderStateMutex(). A unit of drawing takes RenderDrawLock, which takes
// that lock before the device's, always in this order.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/device_types.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace pc {

struct PixelShaderRecord;

// Where the cache sends what it applies: the device, or a recorder in tests.
class RenderStateTarget {
public:
    virtual ~RenderStateTarget() = default;
    virtual void setRenderState(std::uint32_t state, std::uint32_t value) = 0;
    virtual void setTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) = 0;
    virtual void setSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) = 0;
    virtual void setTransform(platform::TransformState state, const platform::Matrix& matrix) = 0;
    virtual void setViewport(const platform::Viewport& viewport) = 0;
    // The size of the current render target.
    virtual void targetSize(std::uint32_t& width, std::uint32_t& height) = 0;
    // Device constant registers from first (the first bank's -96 is 0, the second bank follows).
    virtual void setVertexConstants(std::uint32_t first, const float* values, std::uint32_t count) = 0;
};

class DeviceStateTarget : public RenderStateTarget {
public:
    explicit DeviceStateTarget(platform::Device& device) : device_(device) {}
    void setRenderState(std::uint32_t state, std::uint32_t value) override;
    void setTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) override;
    void setSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) override;
    void setTransform(platform::TransformState state, const platform::Matrix& matrix) override;
    void setViewport(const platform::Viewport& viewport) override;
    void targetSize(std::uint32_t& width, std::uint32_t& height) override;
    void setVertexConstants(std::uint32_t first, const float* values, std::uint32_t count) override;

private:
    platform::Device& device_;
};

std::recursive_mutex& renderStateMutex();

// Registers -96 to 95 and a second bank of 16; each four floats.
class VertexShaderConstantTable {
public:
    static constexpr int FirstRegister = -96;
    static constexpr int RegisterCount = 192;
    static constexpr int SecondBankCount = 16;

    VertexShaderConstantTable();
    // The caller keeps first + count within the bank.
    void setRegisters(int first, const float* values, int count);
    void getConstants(int first, float* out, int count) const;
    void setSecondBankRegisters(int first, const float* values, int count);
    // Sends the registers written since the last upload.
    void upload(RenderStateTarget& target);

private:
    void write(int entry, const float* values, int count);

    float registers_[RegisterCount + SecondBankCount][4];
    int dirtyLow_ = RegisterCount + SecondBankCount;
    int dirtyHigh_ = -1;
};

// The one table, for the whole run.
VertexShaderConstantTable& vertexShaderConstants();

class RenderStateCache {
public:
    static constexpr std::uint32_t Unknown = 0xFFFFFFFF;
    struct Record {
        std::uint32_t set = 0;
        std::uint32_t wanted = Unknown;
        std::uint32_t applied = Unknown;
    };

    // reset(true): nothing sent but the known states.
    explicit RenderStateCache(RenderStateTarget& target);

    void setRenderState(std::uint32_t state, std::uint32_t value);
    // Sends the state at once when it differs from what was last sent, and records it as
    // set, wanted and applied.
    void applyRenderStateNow(std::uint32_t state, std::uint32_t value);
    void setTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value);
    void setSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t value);
    void flush();
    void applyAll();
    // After a device reset (skipApply false) the wanted states are sent again first.
    void reset(bool skipApply);
    void resetDirtyRanges();
    // The fixed-function preset of the current vertex and pixel kinds, then a flush and the
    // upload of the constant registers.
    void applyPreset();

    void setVertexKind(std::int32_t kind);
    void setPixelKind(std::int32_t kind);
    std::int32_t vertexKind() const;
    std::int32_t pixelKind() const;
    // Flags the presets read: a light-pole texture bound (kind 3), a colour scale that is not
    // white (kind 5, cleared by the preset), the special surface (kind 20) and an object
    // shadow's colour in the diffuse (kind 20, cleared by the preset).
    void setLightPoleTexture(bool on);
    void setColourScale(bool on);
    void setSpecialSurface(bool on);
    void setShadowColour(bool on);
    // Off for a frame whose scene has no fog: fog enable is then held at 0 whatever a pass
    // asks, so that fogged materials draw in their own colours.
    void setFogAllowed(bool on);
    bool fogAllowed() const;

    Record renderState(std::uint32_t state) const;
    Record textureStageState(std::uint32_t stage, std::uint32_t type) const;
    Record samplerState(std::uint32_t sampler, std::uint32_t type) const;
    bool clean() const;

private:
    struct Range {
        std::uint32_t low, high;
        bool empty() const { return low > high; }
        void add(std::uint32_t i) {
            low = i < low ? i : low;
            high = i > high ? i : high;
        }
    };
    static constexpr std::uint32_t RenderCount = platform::kRenderStateCount;
    static constexpr std::uint32_t StageCount = platform::kStageCount;
    static constexpr std::uint32_t StageStateCount = platform::kTextureStageStateCount;
    static constexpr std::uint32_t SamplerStateCount = platform::kSamplerStateCount;

    void applyKindPreset();
    void send(Record& r, std::uint32_t value);

    RenderStateTarget& target_;
    std::array<Record, RenderCount> render_{};
    std::array<std::array<Record, StageStateCount>, StageCount> stages_{};
    std::array<std::array<Record, SamplerStateCount>, StageCount> samplers_{};
    Range renderRange_{};
    Range stageRange_{};
    Range samplerRange_{};
    std::array<Range, StageCount> stageTypeRanges_{};
    std::array<Range, StageCount> samplerTypeRanges_{};
    std::int32_t vertexKind_ = -1;
    std::int32_t pixelKind_ = -1;
    bool lightPoleTexture_ = false;
    bool colourScale_ = false;
    bool specialSurface_ = false;
    bool shadowColour_ = false;
    bool fogAllowed_ = true;
};

// The process's cache, made with the device; null while there is none.
RenderStateCache* renderStateCache();
void setRenderStateCache(RenderStateCache* cache);
// The pass begin's pixel kind; null changes nothing.
void setCurrentPixelKind(const PixelShaderRecord* record);

// Holds the state lock, then the device, for a unit of drawing.
class RenderDrawLock {
public:
    explicit RenderDrawLock(platform::Device& device) : state_(renderStateMutex()), device_(device) {}

private:
    std::unique_lock<std::recursive_mutex> state_;
    platform::Device::ScopedLock device_;
};

} // namespace pc
