#include "engine/render/material_keys.h"

#include "engine/core/data/host_path.h"

namespace engine {

namespace {
constexpr std::uint32_t one = 0x3F800000; // 1.0f
using K = StateValueKind;
} // namespace

const std::array<StateKey, SamplerKeyCount> samplerKeys = {{
    {"ADDRESSU_", K::Address, 1, 1},
    {"ADDRESSV_", K::Address, 2, 1},
    {"ADDRESSW_", K::Address, 3, 1},
    {"MAGFILTER_", K::Filter, 5, 2},
    {"MINFILTER_", K::Filter, 6, 2},
    {"MIPFILTER_", K::Filter, 7, 2},
    {"MIPMAPLODBIAS_", K::Float, 8, 0},
    {"MAXMIPLEVEL_", K::SignedInt, 9, 0},
    {"MAXANISOTROPY_", K::SignedInt, 10, 1},
    {"COLORKEYOP_", K::Accepted, NoDeviceState, 0},
    {"COLORSIGN_", K::Sign, NoDeviceState, 0},
    {"ALPHAKILL_", K::Accepted, NoDeviceState, 0},
    {"BORDERCOLOR_", K::UnsignedInt, 4, 0},
    {"COLORKEYCOLOR_", K::UnsignedInt, NoDeviceState, 0},
}};

const std::array<StateKey, RenderStateKeyCount> renderStateKeys = {{
    {"ZFUNC", K::Compare, 23, 4},
    {"ALPHAFUNC", K::Compare, 25, 5},
    {"ALPHABLENDENABLE", K::Boolean, 27, 0},
    {"ALPHATESTENABLE", K::Boolean, 15, 0},
    {"ALPHAREF", K::UnsignedInt, 24, 240},
    {"SRCBLEND", K::Blend, 19, 5},
    {"DESTBLEND", K::Blend, 20, 6},
    {"ZWRITEENABLE", K::Boolean, 14, 1},
    {"SHADEMODE", K::Shade, 9, 2},
    {"COLORWRITEENABLE", K::ColorWrite, 168, 15},
    {"STENCILZFAIL", K::StencilOp, 54, 1},
    {"STENCILPASS", K::StencilOp, 55, 1},
    {"STENCILFUNC", K::Compare, 56, 8},
    {"STENCILREF", K::UnsignedInt, 57, 0},
    {"STENCILMASK", K::UnsignedInt, 58, 0xFFFFFFFF},
    {"STENCILWRITEMASK", K::UnsignedInt, 59, 0xFFFFFFFF},
    {"BLENDOP", K::BlendOp, 171, 1},
    {"BLENDCOLOR", K::UnsignedInt, 193, 0xFF000000},
    {"SWATHWIDTH", K::Accepted, NoDeviceState, 4},
    {"POLYGONOFFSETZOFFSET", K::Float, NoDeviceState, 0},
    {"POINTOFFSETENABLE", K::Boolean, NoDeviceState, 0},
    {"WIREFRAMEOFFSETENABLE", K::Boolean, NoDeviceState, 0},
    {"SOLIDOFFSETENABLE", K::Boolean, NoDeviceState, 0},
    {"FOGENABLE", K::Boolean, 28, 1},
    {"SPECULARENABLE", K::Boolean, 29, 0},
    {"FILLMODE", K::Fill, 8, 3},
    {"BACKFILLMODE", K::Fill, NoDeviceState, 3},
    {"ZENABLE", K::DepthBuffer, 7, 1},
    {"STENCILENABLE", K::Boolean, 52, 0},
    {"STENCILFAIL", K::StencilOp, 53, 1},
    {"FRONTFACE", K::Accepted, NoDeviceState, 0x900},
    {"CULLMODE", K::Cull, 22, 3},
    {"ZBIAS", K::UnsignedInt, 195, 0},
    {"LOGICOP", K::Accepted, NoDeviceState, 0},
    {"LINEWIDTH", K::Float, NoDeviceState, one},
    {"PSCONSTANT0_0", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT0_1", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT0_2", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT0_3", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT0_4", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT0_5", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT0_6", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT0_7", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT1_0", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT1_1", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT1_2", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT1_3", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT1_4", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT1_5", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT1_6", K::UnsignedInt, NoDeviceState, 0},
    {"PSCONSTANT1_7", K::UnsignedInt, NoDeviceState, 0},
    {"PSFINALCOMBINERCONSTANT0", K::UnsignedInt, NoDeviceState, 0},
    {"PSFINALCOMBINERCONSTANT1", K::UnsignedInt, NoDeviceState, 0},
}};

const std::array<ShaderConstantKey, ShaderConstantKeyCount> shaderConstantKeys = {{
    {"TexGenMatrixRow1", -84, 1.0f},  {"TexGenMatrixRow2", -83, 1.0f}, {"TexGenMatrixRow3", -82, 1.0f},
    {"TexGenMatrixRow4", -81, 1.0f},  {"ShaderColorScale", -63, 1.0f}, {"ShaderColorScale1", -63, 1.0f},
    {"ShaderColorScale2", -62, 1.0f}, {"ShaderRGBA", -61, 0.0078125f}, {"ShaderRGBA1", -61, 0.0078125f},
    {"ShaderRGBA2", -60, 0.0078125f}, {"TerrainColor", -63, 1.0f},     {"DetailReplacementColor", -62, 1.0f},
    {"FreeConstant0", -36, 1.0f},     {"FreeConstant1", -35, 1.0f},    {"FreeConstant2", -34, 1.0f},
    {"FreeConstant3", -33, 1.0f},     {"FreeConstant4", -32, 1.0f},    {"FreeConstant5", -31, 1.0f},
    {"FreeConstant6", -30, 1.0f},     {"FreeConstant7", -29, 1.0f},
}};

int renderStateKeyIndex(const char* key) {
    if (!key) return -1;
    for (int i = 0; i < RenderStateKeyCount; ++i)
        if (equalsNoCase(renderStateKeys[i].key, key)) return i;
    return -1;
}

} // namespace engine
