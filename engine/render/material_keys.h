// The keys of a material file's pass sections as the reader records them and the writer
// writes them: the sampler keys of a stage, the 53 render-state keys and the shader-constant
// keys, each with its value kind, the device state it sets and the template default.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

// How a state key's text becomes a value (the Direct3D names belong to the platform).
enum class StateValueKind : std::uint8_t {
    Float,       // decimal number, stored as its float bits
    SignedInt,   // C integer, any base
    UnsignedInt, // C unsigned integer, any base
    Boolean,     // first letter T, Y, 1 or F, N, 0
    Accepted,    // read and ignored
    Address,
    Filter,
    Compare,
    Blend,
    BlendOp,
    Shade,
    Fill,
    DepthBuffer,
    StencilOp,
    Cull,
    ColorWrite, // flag names, OR-ed
    Sign,       // flag names, OR-ed
};

// The state number of keys that set nothing on this platform; such records are skipped.
inline constexpr std::uint32_t NoDeviceState = 0x7FFFFFFF;

struct StateKey {
    const char* key; // sampler keys: the stem before the stage number ("ADDRESSU_")
    StateValueKind kind;
    std::uint32_t state;
    std::uint32_t defaultValue;
};

inline constexpr int SamplerKeyCount = 14;
inline constexpr int SamplerRecordCount = 10; // the sampler keys that set a state
inline constexpr int RenderStateKeyCount = 53;
inline constexpr int MaxTextureStages = 4;

// In the order they are read; a stage's ten records follow it, skipping the keys without a state.
extern const std::array<StateKey, SamplerKeyCount> samplerKeys;
extern const std::array<StateKey, RenderStateKeyCount> renderStateKeys;

// Indexes into samplerKeys and renderStateKeys that the readers look at.
enum SamplerKeyIndex : int {
    SamplerAddressU = 0,
    SamplerAddressV,
    SamplerAddressW,
    SamplerMagFilter,
    SamplerMinFilter,
    SamplerMipFilter,
    SamplerLodBias,
    SamplerMaxMipLevel,
    SamplerMaxAnisotropy,
    SamplerColorKeyOp,
    SamplerColorSign,
    SamplerAlphaKill,
    SamplerBorderColor,
    SamplerColorKeyColor,
};
int renderStateKeyIndex(const char* key); // -1 when the table has no such key

// A shader-constant key: four floats that become one vertex shader constant register.
struct ShaderConstantKey {
    const char* key;
    std::int32_t reg;
    float scale;
};
inline constexpr int ShaderConstantKeyCount = 20;
extern const std::array<ShaderConstantKey, ShaderConstantKeyCount> shaderConstantKeys;

// Registers the readers treat specially.
inline constexpr std::int32_t TexGenMatrixRow1Register = -84;
inline constexpr std::int32_t ColorScaleRegister = -63; // stage 0; stage 1 is -62
inline constexpr std::int32_t ShaderRgbaRegister = -61; // stage 0; stage 1 is -60

} // namespace engine
