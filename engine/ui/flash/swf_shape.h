// Pre-tessellated Flash shapes: fill and line styles, shape records naming a range of the
// movie's one vertex buffer with a material and colour, the graphics block that fills that
// buffer, and the material list whose entries draw the ranges queued each frame.
#pragma once

#include "engine/render/graphics_data_item.h"
#include "engine/ui/flash/swf_defs.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class IconGeometryDataItem;
class IconVSDataItem;
} // namespace engine

namespace ui {

class SWFMaterialList;
class SWFTagManager;

struct SWFGradientRecord {
    SWFRgba colour;
    std::uint8_t ratio = 0;
};

struct SWFMorphGradientRecord {
    std::uint8_t startRatio = 0, endRatio = 0;
    SWFRgba startColour, endColour;
};

// Every style kind in one record: 0 solid, 1-2 gradient, 3-4 bitmap, 5 morph solid, 6-7
// morph gradient, 8-9 morph bitmap, 10 line, 11 morph line. Only the fields of the kind
// are read.
struct SWFFillStyle {
    enum : std::int32_t { LastKind = 11 };
    std::int32_t kind = 0;
    SWFRgba colour, endColour;
    SWFMatrix matrix, endMatrix;
    std::uint16_t bitmap = 0;
    std::uint16_t width = 0, endWidth = 0;
    std::vector<SWFGradientRecord> gradient;
    // Morph gradients keep their records' count only: their bytes are not decoded.
    std::uint8_t morphGradientCount = 0;

    // The colour a record fills with; false when the kind gives none (gradients, morph
    // bitmaps), leaving out unchanged.
    bool getColor(SWFRgba& out) const;
};

// A style: its u32 kind, then the kind's body. Kinds above 11 fail.
bool readSWFStyle(SWFReader& in, SWFFillStyle& style);

struct SWFStyleList {
    std::vector<SWFFillStyle> styles;
    bool read(SWFReader& in);
};

// The state a record is drawn with.
struct SWFDrawContext {
    SWFTagManager* manager = nullptr;
    SWFMaterialList* materials = nullptr;
    // Cached mode: a record keeps its render item per placement and re-queues it.
    bool staticMovie = false;
    std::uint32_t renderKey = 0;
    // Which placement of the shape is drawn; cached items are kept per placement.
    const void* placement = nullptr;
    // The drawing movie's vertex buffer, for records read without one (the glyphs of the
    // font list, whose ranges index the buffer of every movie made with that list).
    engine::IconGeometryDataItem* geometry = nullptr;
    std::uint32_t vertexCount = 0;
};

struct SWFExtraRange {
    engine::IconGeometryDataItem* geometry = nullptr;
    std::int32_t firstVertex = 0;
    std::int32_t vertexCount = 0;
};

class SWFShapeRecord {
public:
    // Fails on a range outside the movie's vertex buffer, a fill without vertices or an
    // unknown style kind.
    bool read(SWFReader& in);
    // 0 when the record has no main strip (or its range is not in the buffer), else 1.
    int draw(const SWFDrawContext& context, const engine::Matrix4& matrix, SWFRgba colour,
             std::int32_t materialOverride);
    // Re-queues the items a cached draw of this placement made.
    void redraw(const SWFDrawContext& context, std::int32_t materialOverride);

    std::int32_t vertexCount = 0;
    std::int32_t materialNumber = -1;
    engine::IconGeometryDataItem* geometry = nullptr;
    std::vector<SWFExtraRange> extraRanges;
    SWFRgba colour;
    std::int32_t firstVertex = 0;
    std::uint8_t opaque = 0;
    // Cached render items by placement.
    std::vector<std::pair<const void*, engine::IconVSDataItem*>> cachedItems;
};

// Records come from the manager's record arena when the reader has a manager (the movie's
// shapes), else from an array of the shape's own (the font list's glyphs).
struct SWFShape {
    std::span<SWFShapeRecord> records;
    std::unique_ptr<SWFShapeRecord[]> owned;
    std::int32_t changed = 1;
    bool read(SWFReader& in);
};

// The movie's vertices: groups of (x, y) or (x, y, u, v) f32 values written into one
// vertex buffer at z 0.5, numbered in group order.
class SWFGraphicsBlock {
public:
    // 80 MB of vertex buffer; far above any menu movie.
    static constexpr std::uint32_t MaxVertices = 1u << 22;
    // Takes the geometry item from the manager; the reader then knows the buffer's size.
    bool read(SWFReader& in);

    engine::IconGeometryDataItem* geometry = nullptr;
    std::uint32_t groupCount = 0;
    std::uint32_t vertexCount = 0;
};

// The ranges of one material queued in a frame, drawn by the render queue and emptied.
class MaterialEntryDataItem : public engine::GraphicsDataItem {
public:
    struct Range {
        std::int32_t firstVertex = 0, vertexCount = 0;
        engine::IconGeometryDataItem* geometry = nullptr;
        engine::IconVSDataItem* item = nullptr;
    };
    explicit MaterialEntryDataItem(std::int32_t vertexTotal);
    void queue(engine::IconGeometryDataItem* geometry, engine::IconVSDataItem* item, std::int32_t first,
               std::int32_t count);
    // Every range with its item's state, then the lists are emptied.
    void draw() override;

    const std::vector<Range>& ranges() const { return ranges_; }
    // Drops the ranges no draw took.
    void clear() { ranges_.clear(); }

private:
    std::vector<Range> ranges_;
};

struct SWFMaterial {
    std::int32_t number = 0;
    std::int32_t engineMaterial = -1;
    std::string textureName;
    std::int32_t vertexTotal = 0;
    std::unique_ptr<MaterialEntryDataItem> entry;

    // The entry, sized by the vertex total; once.
    void createRenderData();
};

class SWFMaterialList {
public:
    // u32 count, then count pairs of u32 number and u32 vertex total, in number order.
    bool read(SWFReader& in);
    // Null at or beyond the count.
    SWFMaterial* getByNumber(std::int32_t number);
    SWFMaterial* getAt(std::int32_t slot);
    // The folded number then resolves to the kept material.
    void merge(std::int32_t kept, std::int32_t folded);
    void release();

    std::int32_t count() const { return static_cast<std::int32_t>(remap_.size()); }
    std::int32_t slotCount() const { return static_cast<std::int32_t>(materials_.size()); }

private:
    std::vector<std::int32_t> remap_;
    std::vector<std::unique_ptr<SWFMaterial>> materials_;
};

} // namespace ui
