#include "engine/pc/vertex_formats.h"

#include "engine/pc/render_device.h"
#include "platform/gfx/device.h"

#include <algorithm>

namespace pc {

namespace {

platform::DeclType declTypeOf(std::uint8_t type) {
    switch (type) {
    case AttributeFloat2:
        return platform::DeclType::Float2;
    case AttributeFloat3:
        return platform::DeclType::Float3;
    case AttributeFloat4:
        return platform::DeclType::Float4;
    case AttributeColour:
        return platform::DeclType::Color;
    default:
        return platform::DeclType::Unused;
    }
}

} // namespace

int vertexAttributeTypeSize(std::uint8_t type) {
    switch (type) {
    case AttributeFloat2:
        return 8;
    case AttributeFloat3:
        return 12;
    case AttributeFloat4:
        return 16;
    case AttributeColour:
        return 4;
    default:
        return 0;
    }
}

struct XboxVertexAttributeFormatStringTable::Record {
    std::vector<platform::VertexElement> elements;
    std::uint32_t stride = 0;
    platform::RefPtr<platform::VertexDeclaration> declaration;
    platform::Device* device = nullptr; // the device the declaration was made on
};

XboxVertexAttributeFormatStringTable::~XboxVertexAttributeFormatStringTable() {
    for (int row = 0; row < rowCount(); ++row)
        delete record(row);
}

int XboxVertexAttributeFormatStringTable::getFormat(const char* name,
                                                    const std::vector<VertexAttribute>& elements) {
    if (const int known = find(name); known >= 0 && record(known)) return known;
    auto* r = new Record;
    for (const VertexAttribute& a : elements) {
        const platform::DeclType type = declTypeOf(a.type);
        if (type == platform::DeclType::Unused) {
            delete r;
            return -1;
        }
        r->elements.push_back({0, a.offset, type, 0, a.usage, a.usageIndex});
        r->stride =
            std::max<std::uint32_t>(r->stride, a.offset + std::uint32_t(vertexAttributeTypeSize(a.type)));
    }
    const int row = add(name, nullptr);
    setColumn(row, 0, r);
    return row;
}

platform::VertexDeclaration* XboxVertexAttributeFormatStringTable::declaration(int format) {
    Record* r = validRow(format) ? record(format) : nullptr;
    platform::Device* device = renderDevice();
    if (!r || !device) return nullptr;
    if (!r->declaration || r->device != device) {
        r->declaration =
            device->createVertexDeclaration(r->elements.data(), std::uint32_t(r->elements.size()));
        r->device = device;
    }
    return r->declaration.get();
}

std::uint32_t XboxVertexAttributeFormatStringTable::stride(int format) const {
    const Record* r = validRow(format) ? record(format) : nullptr;
    return r ? r->stride : 0;
}

} // namespace pc
