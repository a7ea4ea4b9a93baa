// Named vertex formats: each a list of elements (type code, byte offset, what the element
// holds) made into a device vertex declaration on first use. Geometry, meshes and effects
// register their layouts once by name and draw with the declaration.
#pragma once

#include "engine/core/data/string_table.h"
#include "platform/gfx/buffer.h"
#include "platform/gfx/device_types.h"

#include <cstdint>
#include <vector>

namespace pc {

// Element type codes as formats name them: 34 two floats, 50 three floats, 66 four floats,
// 64 a packed A8R8G8B8 colour.
enum : std::uint8_t {
    AttributeFloat2 = 34,
    AttributeFloat3 = 50,
    AttributeColour = 64,
    AttributeFloat4 = 66,
};

struct VertexAttribute {
    std::uint8_t type;
    std::uint16_t offset;
    platform::DeclUsage usage;
    std::uint8_t usageIndex = 0;
};

// Bytes of an element type (0 for a code no format takes).
int vertexAttributeTypeSize(std::uint8_t type);

class XboxVertexAttributeFormatStringTable : public engine::DynamicStringTable {
public:
    XboxVertexAttributeFormatStringTable() : DynamicStringTable(2, true, false, 16, 0, 0) {}
    ~XboxVertexAttributeFormatStringTable() override;

    // The row of the named format, made from the elements when the name is new (the
    // elements of a known name are not looked at); -1 when an element type is unknown.
    int getFormat(const char* name, const std::vector<VertexAttribute>& elements);
    // The device declaration of a format, made on the render device on first use; null
    // without a device or for a row that is no format.
    platform::VertexDeclaration* declaration(int format);
    // Bytes of one vertex of the format.
    std::uint32_t stride(int format) const;

private:
    struct Record;
    Record* record(int row) const { return static_cast<Record*>(column(row, 0)); }
};

} // namespace pc
