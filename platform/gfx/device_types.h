// The graphics device's state numbers, enumerations and records. Material files store
// render and sampler states by these numbers, so the values are fixed.
#pragma once

#include "platform/os/window.h" // Rect

#include <array>
#include <cstdint>

namespace platform {

enum class Result : int32_t {
    Ok = 0,
    InvalidCall,
    OutOfMemory,
    NotAvailable,
    DeviceLost,
    DeviceNotReset,
    StillDrawing, // a query whose result is not in yet
};

inline bool succeeded(Result r) {
    return r == Result::Ok;
}

// Render states, by number.
namespace rs {
enum : uint32_t {
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    LastPixel = 16,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    FogColor = 34,
    FogTableMode = 35,
    FogStart = 36,
    FogEnd = 37,
    FogDensity = 38,
    RangeFogEnable = 48,
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    StencilMask = 58,
    StencilWriteMask = 59,
    TextureFactor = 60,
    Wrap0 = 128,
    Clipping = 136,
    Lighting = 137,
    Ambient = 139,
    FogVertexMode = 140,
    ColorVertex = 141,
    LocalViewer = 142,
    NormalizeNormals = 143,
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
    VertexBlend = 151,
    ClipPlaneEnable = 152,
    PointSize = 154,
    PointSizeMin = 155,
    PointSpriteEnable = 156,
    PointScaleEnable = 157,
    PointScaleA = 158,
    PointScaleB = 159,
    PointScaleC = 160,
    MultisampleAntialias = 161,
    MultisampleMask = 162,
    PointSizeMax = 166,
    ColorWriteEnable = 168,
    BlendOp = 171,
    ScissorTestEnable = 174,
    SlopeScaleDepthBias = 175,
    TwoSidedStencilMode = 185,
    CcwStencilFail = 186,
    CcwStencilZFail = 187,
    CcwStencilPass = 188,
    CcwStencilFunc = 189,
    BlendFactor = 193,
    DepthBias = 195,
    SeparateAlphaBlendEnable = 206,
    SrcBlendAlpha = 207,
    DestBlendAlpha = 208,
    BlendOpAlpha = 209,
};
} // namespace rs
constexpr uint32_t kRenderStateCount = 210;

// Texture-stage states.
namespace tss {
enum : uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
    TexCoordIndex = 11,
    TextureTransformFlags = 24,
    ColorArg0 = 26,
    AlphaArg0 = 27,
    ResultArg = 28,
    Constant = 32,
};
} // namespace tss
constexpr uint32_t kTextureStageStateCount = 33;
constexpr uint32_t kStageCount = 8;

// Sampler states.
namespace ss {
enum : uint32_t {
    AddressU = 1,
    AddressV = 2,
    AddressW = 3,
    BorderColor = 4,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7,
    MipMapLodBias = 8,
    MaxMipLevel = 9,
    MaxAnisotropy = 10,
    SrgbTexture = 11,
};
} // namespace ss
constexpr uint32_t kSamplerStateCount = 14;

// Texture-stage colour and alpha operations.
namespace top {
enum : uint32_t {
    Disable = 1,
    SelectArg1 = 2,
    SelectArg2 = 3,
    Modulate = 4,
    Modulate2x = 5,
    Modulate4x = 6,
    Add = 7,
    AddSigned = 8,
    AddSigned2x = 9,
    Subtract = 10,
    AddSmooth = 11,
    BlendDiffuseAlpha = 12,
    BlendTextureAlpha = 13,
    BlendFactorAlpha = 14,
    BlendTextureAlphaPm = 15,
    BlendCurrentAlpha = 16,
    PreModulate = 17,
    ModulateAlphaAddColor = 18,
    ModulateColorAddAlpha = 19,
    ModulateInvAlphaAddColor = 20,
    ModulateInvColorAddAlpha = 21,
    BumpEnvMap = 22,
    BumpEnvMapLuminance = 23,
    DotProduct3 = 24,
    MultiplyAdd = 25,
    Lerp = 26,
};
} // namespace top

// Texture-stage arguments and their modifier bits.
namespace ta {
enum : uint32_t {
    SelectMask = 0xF,
    Diffuse = 0,
    Current = 1,
    Texture = 2,
    TFactor = 3,
    Specular = 4,
    Temp = 5,
    Constant = 6,
    Complement = 0x10,
    AlphaReplicate = 0x20,
};
} // namespace ta

// TEXCOORDINDEX: the low 16 bits pick the coordinate set, the high bits a generation mode.
namespace tci {
enum : uint32_t {
    PassThru = 0,
    CameraSpaceNormal = 0x10000,
    CameraSpacePosition = 0x20000,
    CameraSpaceReflectionVector = 0x30000,
    SphereMap = 0x40000,
};
} // namespace tci

// TEXTURETRANSFORMFLAGS.
namespace ttff {
enum : uint32_t { Disable = 0, Count1 = 1, Count2 = 2, Count3 = 3, Count4 = 4, Projected = 256 };
} // namespace ttff

enum class Blend : uint32_t {
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    SrcAlphaSat = 11,
    BothSrcAlpha = 12,
    BothInvSrcAlpha = 13,
    BlendFactor = 14,
    InvBlendFactor = 15,
};
enum class BlendOp : uint32_t { Add = 1, Subtract = 2, RevSubtract = 3, Min = 4, Max = 5 };
enum class Cmp : uint32_t {
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};
enum class StencilOp : uint32_t {
    Keep = 1,
    Zero = 2,
    Replace = 3,
    IncrSat = 4,
    DecrSat = 5,
    Invert = 6,
    Incr = 7,
    Decr = 8,
};
enum class Cull : uint32_t { None = 1, Cw = 2, Ccw = 3 };
enum class Fill : uint32_t { Point = 1, Wireframe = 2, Solid = 3 };
enum class Shade : uint32_t { Flat = 1, Gouraud = 2 };
enum class ZBuffer : uint32_t { False = 0, True = 1, UseW = 2 };
enum class FogMode : uint32_t { None = 0, Exp = 1, Exp2 = 2, Linear = 3 };
enum class MaterialSource : uint32_t { Material = 0, Color1 = 1, Color2 = 2 };
enum class TextureAddress : uint32_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };
enum class TextureFilter : uint32_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 };

namespace colorwrite {
enum : uint32_t { Red = 0x1, Green = 0x2, Blue = 0x4, Alpha = 0x8, All = 0xF };
} // namespace colorwrite

// Surface and buffer formats.
constexpr uint32_t makeFourCc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
enum class Format : uint32_t {
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    A8 = 28,
    X4R4G4B4 = 30,
    A8B8G8R8 = 32,
    P8 = 41,
    L8 = 50,
    A8L8 = 51,
    D32 = 71,
    D24S8 = 75,
    D24X8 = 77,
    D16 = 80,
    Index16 = 101,
    Index32 = 102,
    Dxt1 = makeFourCc('D', 'X', 'T', '1'),
    Dxt2 = makeFourCc('D', 'X', 'T', '2'),
    Dxt3 = makeFourCc('D', 'X', 'T', '3'),
    Dxt4 = makeFourCc('D', 'X', 'T', '4'),
    Dxt5 = makeFourCc('D', 'X', 'T', '5'),
};

enum class Pool : uint32_t { Default = 0, Managed = 1, SystemMem = 2, Scratch = 3 };

namespace usage {
enum : uint32_t {
    RenderTarget = 0x1,
    DepthStencil = 0x2,
    WriteOnly = 0x8,
    Points = 0x40,
    Dynamic = 0x200,
    AutoGenMipMap = 0x400,
};
} // namespace usage

namespace lock {
enum : uint32_t {
    ReadOnly = 0x10,
    NoSysLock = 0x800,
    NoOverwrite = 0x1000,
    Discard = 0x2000,
    NoDirtyUpdate = 0x8000,
};
} // namespace lock

namespace clear {
enum : uint32_t { Target = 0x1, ZBuffer = 0x2, Stencil = 0x4 };
} // namespace clear

enum class PrimitiveType : uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

enum class TransformState : uint32_t { View = 2, Projection = 3, Texture0 = 16, World = 256 };
inline TransformState textureTransform(uint32_t stage) {
    return TransformState(uint32_t(TransformState::Texture0) + stage);
}

enum class CubeFace : uint32_t { PositiveX = 0, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };

enum class TextureFilterType : uint32_t { None = 0, Point = 1, Linear = 2 };

// Flexible vertex format bits.
namespace fvf {
enum : uint32_t {
    PositionMask = 0x400E,
    Xyz = 0x002,
    XyzRhw = 0x004,
    Xyzw = 0x4002,
    Normal = 0x010,
    PSize = 0x020,
    Diffuse = 0x040,
    Specular = 0x080,
    TexCountMask = 0xF00,
    TexCountShift = 8,
    Tex0 = 0x000,
    Tex1 = 0x100,
    Tex2 = 0x200,
    Tex3 = 0x300,
    Tex4 = 0x400,
};
// Size code of texture coordinate set `set` (0 = two floats, 1 = three, 2 = four, 3 = one).
constexpr uint32_t texCoordSize1(uint32_t set) {
    return 3u << (set * 2 + 16);
}
constexpr uint32_t texCoordSize2(uint32_t) {
    return 0;
}
constexpr uint32_t texCoordSize3(uint32_t set) {
    return 1u << (set * 2 + 16);
}
constexpr uint32_t texCoordSize4(uint32_t set) {
    return 2u << (set * 2 + 16);
}
} // namespace fvf

// Vertex declaration element types and usages.
enum class DeclType : uint8_t {
    Float1 = 0,
    Float2 = 1,
    Float3 = 2,
    Float4 = 3,
    Color = 4,
    UByte4 = 5,
    Short2 = 6,
    Short4 = 7,
    UByte4N = 8,
    Short2N = 9,
    Short4N = 10,
    UShort2N = 11,
    UShort4N = 12,
    Float16x2 = 15,
    Float16x4 = 16,
    Unused = 17,
};
enum class DeclUsage : uint8_t {
    Position = 0,
    BlendWeight = 1,
    BlendIndices = 2,
    Normal = 3,
    PSize = 4,
    TexCoord = 5,
    Tangent = 6,
    Binormal = 7,
    PositionT = 9,
    Color = 10,
    Fog = 11,
};

struct VertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    DeclType type = DeclType::Unused;
    uint8_t method = 0;
    DeclUsage usage = DeclUsage::Position;
    uint8_t usageIndex = 0;
};

struct Viewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

// Row-major 4x4 matrix used with row vectors (v' = v * M).
struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct Light {
    LightType type = LightType::Directional;
    ColorValue diffuse, specular, ambient;
    Vector3 position, direction;
    float range = 0, falloff = 0, attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
};

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};

// The display's gamma ramp: 256 levels a channel, 0 to 65535.
struct GammaRamp {
    std::array<uint16_t, 256> red{}, green{}, blue{};
    static GammaRamp identity() { return scaled(1.0f); }
    // Every entry of identity() scaled by level (0 black .. 1 identity).
    static GammaRamp scaled(float level) {
        level = level < 0.0f ? 0.0f : level > 1.0f ? 1.0f : level;
        GammaRamp ramp;
        for (int i = 0; i < 256; ++i) {
            const auto value = uint16_t(float(i * 257) * level);
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = value;
        }
        return ramp;
    }
};

struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    uint32_t usage = 0;
    Pool pool = Pool::Default;
    uint32_t width = 0, height = 0;
};

// Presentation: the back buffer's size and format, a 24-bit depth buffer with stencil
// when asked, and the swap interval (0 presents at once, 1 waits for the vertical blank).
struct PresentParameters {
    uint32_t backBufferWidth = 640;
    uint32_t backBufferHeight = 480;
    Format backBufferFormat = Format::X8R8G8B8;
    bool enableAutoDepthStencil = true;
    Format autoDepthStencilFormat = Format::D24S8;
    uint32_t presentationInterval = 1;
};

inline uint32_t floatBits(float f) {
    uint32_t u;
    __builtin_memcpy(&u, &f, 4);
    return u;
}
inline float bitsFloat(uint32_t u) {
    float f;
    __builtin_memcpy(&f, &u, 4);
    return f;
}

} // namespace platform
