#include "engine/pc/d3d_state_names.h"

#include "engine/core/data/param_file.h"
#include "engine/core/data/param_file_writer.h"
#include "platform/gfx/device_types.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace pc {

namespace {

using engine::StateValueKind;

struct Name {
    const char* name;
    std::uint32_t value;
};

constexpr Name addressNames[] = {
    {"D3DTADDRESS_WRAP", 1}, {"D3DTADDRESS_MIRROR", 2}, {"D3DTADDRESS_CLAMP", 3}, {"D3DTADDRESS_BORDER", 4}};
constexpr Name filterNames[] = {
    {"D3DTEXF_NONE", 0}, {"D3DTEXF_POINT", 1}, {"D3DTEXF_LINEAR", 2}, {"D3DTEXF_ANISOTROPIC", 3}};
constexpr Name compareNames[] = {{"D3DCMP_NEVER", 1},        {"D3DCMP_LESS", 2},    {"D3DCMP_EQUAL", 3},
                                 {"D3DCMP_LESSEQUAL", 4},    {"D3DCMP_GREATER", 5}, {"D3DCMP_NOTEQUAL", 6},
                                 {"D3DCMP_GREATEREQUAL", 7}, {"D3DCMP_ALWAYS", 8}};
constexpr Name blendNames[] = {
    {"D3DBLEND_ZERO", 1},          {"D3DBLEND_ONE", 2},          {"D3DBLEND_SRCCOLOR", 3},
    {"D3DBLEND_INVSRCCOLOR", 4},   {"D3DBLEND_SRCALPHA", 5},     {"D3DBLEND_INVSRCALPHA", 6},
    {"D3DBLEND_DESTALPHA", 7},     {"D3DBLEND_INVDESTALPHA", 8}, {"D3DBLEND_DESTCOLOR", 9},
    {"D3DBLEND_INVDESTCOLOR", 10}, {"D3DBLEND_SRCALPHASAT", 11}};
constexpr Name blendOpNames[] = {{"D3DBLENDOP_ADD", 1},
                                 {"D3DBLENDOP_SUBTRACT", 2},
                                 {"D3DBLENDOP_REVSUBTRACT", 3},
                                 {"D3DBLENDOP_MIN", 4},
                                 {"D3DBLENDOP_MAX", 5}};
constexpr Name shadeNames[] = {{"D3DSHADE_FLAT", 1}, {"D3DSHADE_GOURAUD", 2}};
constexpr Name fillNames[] = {{"D3DFILL_POINT", 1}, {"D3DFILL_WIREFRAME", 2}, {"D3DFILL_SOLID", 3}};
constexpr Name depthNames[] = {{"D3DZB_FALSE", 0}, {"D3DZB_TRUE", 1}, {"D3DZB_USEW", 2}};
constexpr Name stencilNames[] = {{"D3DSTENCILOP_KEEP", 1},    {"D3DSTENCILOP_ZERO", 2},
                                 {"D3DSTENCILOP_REPLACE", 3}, {"D3DSTENCILOP_INCRSAT", 4},
                                 {"D3DSTENCILOP_DECRSAT", 5}, {"D3DSTENCILOP_INVERT", 6},
                                 {"D3DSTENCILOP_INCR", 7},    {"D3DSTENCILOP_DECR", 8}};
constexpr Name cullNames[] = {{"D3DCULL_NONE", 1}, {"D3DCULL_CW", 2}, {"D3DCULL_CCW", 3}};
constexpr Name colourWriteNames[] = {{"D3DCOLORWRITEENABLE_RED", 0x1},
                                     {"D3DCOLORWRITEENABLE_GREEN", 0x2},
                                     {"D3DCOLORWRITEENABLE_BLUE", 0x4},
                                     {"D3DCOLORWRITEENABLE_ALPHA", 0x8},
                                     {"D3DCOLORWRITEENABLE_ALL", 0xF}};
constexpr Name signNames[] = {{"D3DTSIGN_ASIGNED", 0x10000000},
                              {"D3DTSIGN_RSIGNED", 0x20000000},
                              {"D3DTSIGN_GSIGNED", 0x40000000},
                              {"D3DTSIGN_BSIGNED", 0x80000000}};

std::span<const Name> namesOf(StateValueKind kind) {
    switch (kind) {
    case StateValueKind::Address:
        return addressNames;
    case StateValueKind::Filter:
        return filterNames;
    case StateValueKind::Compare:
        return compareNames;
    case StateValueKind::Blend:
        return blendNames;
    case StateValueKind::BlendOp:
        return blendOpNames;
    case StateValueKind::Shade:
        return shadeNames;
    case StateValueKind::Fill:
        return fillNames;
    case StateValueKind::DepthBuffer:
        return depthNames;
    case StateValueKind::StencilOp:
        return stencilNames;
    case StateValueKind::Cull:
        return cullNames;
    case StateValueKind::ColorWrite:
        return colourWriteNames;
    case StateValueKind::Sign:
        return signNames;
    default:
        return {};
    }
}

// Flag names at blanks and "|", OR-ed; names not in the table add nothing.
std::uint32_t flagValue(const char* text, std::span<const Name> names) {
    std::uint32_t value = 0;
    std::string word;
    for (const char* p = text;; ++p) {
        if (*p && *p != ' ' && *p != '\t' && *p != '|') {
            word += *p;
            continue;
        }
        for (const Name& n : names)
            if (word == n.name) value |= n.value;
        word.clear();
        if (!*p) break;
    }
    return value;
}

} // namespace

std::uint32_t readStateValue(engine::ParamFile& file, std::string_view key, StateValueKind kind,
                             std::uint32_t defaultValue) {
    char text[129];
    // Flag names get 128 characters: three colour-write names already pass 64.
    const int length = kind == StateValueKind::Sign || kind == StateValueKind::ColorWrite ? 129 : 65;
    file.readString(key, "undefined", text, length);
    if (std::strcmp(text, "undefined") == 0) return defaultValue;
    switch (kind) {
    case StateValueKind::Float:
        return platform::floatBits(float(std::strtod(text, nullptr)));
    case StateValueKind::SignedInt:
        return std::uint32_t(std::int32_t(std::strtol(text, nullptr, 0)));
    case StateValueKind::UnsignedInt:
        return std::uint32_t(std::strtoul(text, nullptr, 0));
    case StateValueKind::Boolean: {
        const int c = std::toupper(static_cast<unsigned char>(text[0]));
        return c == 'T' || c == '1' || c == 'Y' ? 1u : c == 'F' || c == '0' || c == 'N' ? 0u : defaultValue;
    }
    case StateValueKind::Accepted:
        return defaultValue;
    case StateValueKind::ColorWrite:
    case StateValueKind::Sign:
        return flagValue(text, namesOf(kind));
    default:
        for (const Name& n : namesOf(kind))
            if (std::strcmp(text, n.name) == 0) return n.value;
        return defaultValue;
    }
}

const char* stateValueName(StateValueKind kind, std::uint32_t value) {
    if (kind == StateValueKind::ColorWrite || kind == StateValueKind::Sign) return nullptr;
    for (const Name& n : namesOf(kind))
        if (n.value == value) return n.name;
    return nullptr;
}

std::string stateValueText(StateValueKind kind, std::uint32_t value) {
    char number[32];
    switch (kind) {
    case StateValueKind::Float:
        return engine::paramNumber(platform::bitsFloat(value));
    case StateValueKind::SignedInt:
        return std::to_string(std::int32_t(value));
    case StateValueKind::UnsignedInt:
    case StateValueKind::Accepted:
        std::snprintf(number, sizeof number, "0x%08X", value);
        return number;
    case StateValueKind::Boolean:
        return value ? "TRUE" : "FALSE";
    case StateValueKind::ColorWrite:
    case StateValueKind::Sign: {
        std::string text;
        for (const Name& n : namesOf(kind)) {
            if ((n.value == 0xF) != (value == 0xF) || (value & n.value) != n.value) continue;
            if (!text.empty()) text += '|';
            text += n.name;
        }
        // An empty flag value must still be present: quotes keep it.
        return text.empty() ? "\"\"" : text;
    }
    default: {
        const char* name = stateValueName(kind, value);
        return name ? name : "undefined";
    }
    }
}

} // namespace pc
