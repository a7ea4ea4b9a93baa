// State values as material files write them: names matched exactly with case, booleans by
// their first letter, numbers in any C base, flag names OR-ed, and the defaults for absent,
// "undefined" and unknown values; the writer's text reads back as the value.
#include "engine/pc/d3d_state_names.h"

#include "engine/core/data/param_file.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

using engine::StateValueKind;
using K = StateValueKind;

std::uint32_t valueOf(const std::string& line, K kind, std::uint32_t fallback = 77) {
    engine::ParamFile file;
    file.loadText("[S]\n" + line + "\n");
    file.selectSection("S");
    return readStateValue(file, "KEY", kind, fallback);
}

TEST(StateNames, ValuesOfEachKind) {
    const struct {
        const char* line;
        K kind;
        std::uint32_t want;
    } cases[] = {
        {"KEY=D3DBLEND_SRCALPHA", K::Blend, 5},
        {"KEY=d3dblend_srcalpha", K::Blend, 77}, // names are matched with case
        {"key=D3DCMP_LESSEQUAL", K::Compare, 4}, // keys are not
        {"KEY=D3DTEXF_ANISOTROPIC", K::Filter, 3},
        {"KEY=D3DTADDRESS_CLAMP", K::Address, 3},
        {"KEY=D3DBLENDOP_MAX", K::BlendOp, 5},
        {"KEY=D3DSHADE_FLAT", K::Shade, 1},
        {"KEY=D3DFILL_WIREFRAME", K::Fill, 2},
        {"KEY=D3DZB_USEW", K::DepthBuffer, 2},
        {"KEY=D3DSTENCILOP_DECR", K::StencilOp, 8},
        {"KEY=D3DCULL_CCW", K::Cull, 3},
        {"KEY=Yes", K::Boolean, 1},
        {"KEY=no", K::Boolean, 0},
        {"KEY=1", K::Boolean, 1},
        {"KEY=On", K::Boolean, 77},
        {"KEY=0x10", K::UnsignedInt, 16},
        {"KEY=010", K::UnsignedInt, 8},
        {"KEY=0xFFFFFFFF", K::UnsignedInt, 0xFFFFFFFF},
        {"KEY=-2", K::SignedInt, 0xFFFFFFFE},
        {"KEY=0.25", K::Float, 0x3E800000},
        {"KEY=D3DCOLORWRITEENABLE_RED|D3DCOLORWRITEENABLE_ALPHA", K::ColorWrite, 9},
        {"KEY=D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE", K::ColorWrite, 5},
        {"KEY=\"\"", K::ColorWrite, 0},
        // Longer than 64 characters: still read whole.
        {"KEY=D3DCOLORWRITEENABLE_RED|D3DCOLORWRITEENABLE_GREEN|D3DCOLORWRITEENABLE_BLUE", K::ColorWrite, 7},
        {"KEY=NOTAFLAG", K::ColorWrite, 0},
        {"KEY=\"D3DTSIGN_ASIGNED D3DTSIGN_BSIGNED D3DTSIGN_RUNSIGNED\"", K::Sign, 0x90000000},
        {"KEY=anything", K::Accepted, 77},
        {"KEY=undefined", K::Blend, 77},
        {"KEY=undefined", K::UnsignedInt, 77},
        {"OTHER=D3DBLEND_ONE", K::Blend, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(valueOf(c.line, c.kind), c.want);
    }
}

TEST(StateNames, TheWritersTextReadsBackAsTheValue) {
    const struct {
        K kind;
        std::uint32_t value;
    } cases[] = {{K::Blend, 6},
                 {K::Compare, 8},
                 {K::Filter, 0},
                 {K::Cull, 1},
                 {K::DepthBuffer, 2},
                 {K::Boolean, 1},
                 {K::Boolean, 0},
                 {K::UnsignedInt, 0xFF000000},
                 {K::SignedInt, 0xFFFFFFFF},
                 {K::Float, 0x3F800000},
                 {K::ColorWrite, 15},
                 {K::ColorWrite, 0},
                 {K::ColorWrite, 7},
                 {K::Sign, 0xF0000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(stateValueText(c.kind, c.value));
        EXPECT_EQ(valueOf("KEY=" + stateValueText(c.kind, c.value), c.kind, 12345), c.value);
    }
    EXPECT_EQ(stateValueName(K::Blend, 2), std::string("D3DBLEND_ONE"));
    EXPECT_EQ(stateValueName(K::Blend, 99), nullptr);
}

} // namespace
} // namespace pc
