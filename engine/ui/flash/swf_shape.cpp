#include "engine/ui/flash/swf_shape.h"

#include "engine/render/icon.h"
#include "engine/ui/flash/swf_tag.h"

#include <algorithm>

namespace ui {

bool SWFFillStyle::getColor(SWFRgba& out) const {
    switch (kind) {
    case 0:
    case 5:
    case 10:
    case 11:
        out = colour;
        return true;
    case 3:
    case 4:
        out = SWFRgba{255, 255, 255, 255};
        return true;
    default:
        return false;
    }
}

bool readSWFStyle(SWFReader& in, SWFFillStyle& style) {
    std::uint32_t kind = 0;
    if (!in.u32(kind)) return false;
    if (kind > SWFFillStyle::LastKind) return in.fail("unknown fill or line style kind");
    style = SWFFillStyle{};
    style.kind = static_cast<std::int32_t>(kind);
    switch (kind) {
    case 0:
        return in.rgba(style.colour);
    case 1:
    case 2: {
        std::uint8_t n = 0;
        if (!in.u8(n)) return false;
        style.gradient.resize(n);
        for (auto& g : style.gradient)
            if (!in.rgba(g.colour) || !in.u8(g.ratio)) return false;
        return in.matrix(style.matrix);
    }
    case 3:
    case 4:
        return in.u16(style.bitmap) && in.matrix(style.matrix);
    case 5:
        return in.rgba(style.colour) && in.rgba(style.endColour);
    case 6:
    case 7: {
        return in.matrix(style.matrix) && in.matrix(style.endMatrix) && in.u8(style.morphGradientCount) &&
               in.skip(4u * style.morphGradientCount);
    }
    case 8:
    case 9:
        return in.u16(style.bitmap) && in.matrix(style.matrix) && in.matrix(style.endMatrix);
    case 10:
        return in.rgba(style.colour) && in.u16(style.width);
    default: {
        // The morph line's first field replaces its kind; only line kinds make sense there.
        std::uint32_t replaced = 0;
        if (!in.u32(replaced)) return false;
        if (replaced > SWFFillStyle::LastKind) return in.fail("unknown morph line style kind");
        style.kind = static_cast<std::int32_t>(replaced);
        return in.rgba(style.colour) && in.rgba(style.endColour) && in.u16(style.width) &&
               in.u16(style.endWidth);
    }
    }
}

bool SWFStyleList::read(SWFReader& in) {
    std::uint16_t n = 0;
    if (!in.u16(n)) return false;
    if (static_cast<std::size_t>(n) * 4 > in.remaining()) return in.fail("style count beyond the file");
    styles.assign(n, SWFFillStyle{});
    for (auto& s : styles)
        if (!readSWFStyle(in, s)) return false;
    return true;
}

namespace {

bool rangeInBuffer(const SWFReader& in, std::uint32_t first, std::uint32_t count) {
    return static_cast<std::uint64_t>(first) + count <= in.vertexCount;
}

} // namespace

bool SWFShapeRecord::read(SWFReader& in) {
    std::uint8_t extras = 0;
    if (!in.u8(extras)) return false;
    if (static_cast<std::size_t>(extras) * 8 > in.remaining())
        return in.fail("extra range count beyond the file");
    extraRanges.resize(extras);
    for (auto& r : extraRanges) {
        std::uint32_t first = 0, count = 0;
        if (!in.u32(first) || !in.u32(count)) return false;
        if (!rangeInBuffer(in, first, count) || count > 0x7FFFFFFF)
            return in.fail("shape record's extra range outside the vertex buffer");
        r = {in.geometry, static_cast<std::int32_t>(first), static_cast<std::int32_t>(count)};
    }
    std::uint8_t hasFill = 0;
    if (!in.u8(hasFill)) return false;
    if (!hasFill) return true;
    std::uint32_t material = 0, count = 0, first = 0;
    if (!in.u32(material) || !in.u32(count) || !in.u32(first)) return false;
    // A strip of one or two vertices is kept; it has no triangle to draw.
    if (count == 0 || count > 0x7FFFFFFF) return in.fail("shape record's fill without a strip");
    if (!rangeInBuffer(in, first, count)) return in.fail("shape record's strip outside the vertex buffer");
    if (material > 0x7FFFFFFF) return in.fail("shape record's material number out of range");
    materialNumber = static_cast<std::int32_t>(material);
    vertexCount = static_cast<std::int32_t>(count);
    firstVertex = static_cast<std::int32_t>(first);
    geometry = in.geometry;
    SWFFillStyle style;
    if (!readSWFStyle(in, style)) return false;
    style.getColor(colour);
    return true;
}

int SWFShapeRecord::draw(const SWFDrawContext& context, const engine::Matrix4& matrix, SWFRgba c,
                         std::int32_t materialOverride) {
    if (vertexCount == 0) return 0;
    engine::IconGeometryDataItem* strip = geometry;
    if (!strip) {
        // Ranges read without a buffer are checked against the buffer they are drawn from.
        strip = context.geometry;
        if (!strip || static_cast<std::uint64_t>(firstVertex) + static_cast<std::uint64_t>(vertexCount) >
                          context.vertexCount)
            return 0;
        for (const auto& r : extraRanges)
            if (static_cast<std::uint64_t>(r.firstVertex) + static_cast<std::uint64_t>(r.vertexCount) >
                context.vertexCount)
                return 0;
    }
    const std::uint32_t argb = static_cast<std::uint32_t>(c.a) << 24 | static_cast<std::uint32_t>(c.r) << 16 |
                               static_cast<std::uint32_t>(c.g) << 8 | c.b;
    if (c.a == 0) return 1;
    if (materialOverride != -1) materialNumber = materialOverride;
    if (!context.manager || !context.materials) return 1;
    SWFMaterial* material = context.materials->getByNumber(materialNumber);
    static constexpr float unitScale[4] = {1, 1, 1, 1};
    const auto makeItem = [&](engine::IconVSDataItem* item) {
        item->setTransform(matrix);
        item->setColor(argb, unitScale);
        item->depthValue = static_cast<float>(context.renderKey);
        return item;
    };
    engine::IconVSDataItem* item = nullptr;
    if (context.staticMovie) {
        for (auto& [placement, cached] : cachedItems)
            if (placement == context.placement) item = cached;
        if (!item) {
            item = makeItem(context.manager->newCachedItem());
            cachedItems.emplace_back(context.placement, item);
        }
    } else {
        item = makeItem(context.manager->newFrameItem());
    }
    if (material && material->entry) material->entry->queue(strip, item, firstVertex, vertexCount);
    opaque = c.a == 255;
    for (const auto& r : extraRanges) {
        if (!opaque) break;
        SWFMaterial* m = context.materials->getByNumber(materialNumber);
        if (!m || !m->entry) continue;
        m->entry->queue(r.geometry ? r.geometry : strip, makeItem(context.manager->newFrameItem()),
                        r.firstVertex, r.vertexCount);
    }
    return 1;
}

void SWFShapeRecord::redraw(const SWFDrawContext& context, std::int32_t materialOverride) {
    engine::IconGeometryDataItem* strip = geometry ? geometry : context.geometry;
    if (!strip || vertexCount == 0 || !context.materials) return;
    if (materialOverride != -1) materialNumber = materialOverride;
    engine::IconVSDataItem* item = nullptr;
    for (auto& [placement, cached] : cachedItems)
        if (placement == context.placement) item = cached;
    SWFMaterial* material = context.materials->getByNumber(materialNumber);
    if (!item || !material || !material->entry) return;
    material->entry->queue(strip, item, firstVertex, vertexCount);
    if (!opaque) return;
    for (const auto& r : extraRanges)
        material->entry->queue(r.geometry ? r.geometry : strip, item, r.firstVertex, r.vertexCount);
}

bool SWFShape::read(SWFReader& in) {
    std::uint32_t n = 0;
    // A record is at least its extra count and its fill flag.
    if (!in.count(n, 2, "shape record count beyond the file")) return false;
    if (in.manager) {
        records = in.manager->newRecords(n);
    } else {
        owned = std::make_unique<SWFShapeRecord[]>(n);
        records = {owned.get(), n};
    }
    for (auto& r : records)
        if (!r.read(in)) return false;
    changed = 1;
    return true;
}

bool SWFGraphicsBlock::read(SWFReader& in) {
    if (!in.u32(groupCount)) return false;
    if (groupCount == 0) {
        in.vertexCount = 0;
        in.geometry = nullptr;
        return true;
    }
    // A group is at least its flags, its unused word and its vertex count.
    if (static_cast<std::uint64_t>(groupCount) * 9 > in.remaining())
        return in.fail("group count beyond the file");
    if (!in.u32(vertexCount)) return false;
    if (vertexCount > MaxVertices) return in.fail("vertex count above the player's limit");
    // The groups are walked once before the buffer is sized, so that a damaged count
    // costs no allocation.
    SWFReader scan = in;
    std::uint64_t numbered = 0;
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        std::uint8_t flags = 0;
        std::uint32_t unused = 0, n = 0;
        if (!scan.u8(flags) || !scan.u32(unused) || !scan.u32(n))
            return in.fail("file ends inside the graphics block");
        numbered += n;
        if (numbered > vertexCount) return in.fail("group's vertices beyond the vertex buffer");
        const std::size_t stride = (flags & 1) ? 16 : ((flags & 2) ? 0 : 8);
        if (!scan.skip(static_cast<std::uint64_t>(n) * stride))
            return in.fail("group's vertex data beyond the file");
    }
    if (numbered != vertexCount) return in.fail("groups hold fewer vertices than the vertex buffer");
    geometry = in.manager ? in.manager->newGeometryItem() : nullptr;
    if (geometry) {
        geometry->create(static_cast<int>(vertexCount), engine::IconGeometryDataItem::TriangleStrip);
        geometry->lockVertices();
    }
    numbered = 0;
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        std::uint8_t flags = 0;
        std::uint32_t unused = 0, n = 0;
        if (!in.u8(flags) || !in.u32(unused) || !in.u32(n)) return false;
        const std::size_t stride = (flags & 1) ? 16 : ((flags & 2) ? 0 : 8);
        for (std::uint32_t i = 0; stride && i < n; ++i) {
            engine::IconVertex v;
            v.z = 0.5f;
            if (!in.f32(v.x) || !in.f32(v.y)) return false;
            v.flags = engine::IconVertex::WritePosition;
            if (stride == 16) {
                if (!in.f32(v.u) || !in.f32(v.v)) return false;
                v.flags |= engine::IconVertex::WriteTexCoords;
            }
            if (geometry) geometry->setVertex(static_cast<int>(numbered + i), v);
        }
        numbered += n;
    }
    if (geometry) geometry->unlockVertices();
    in.geometry = geometry;
    in.vertexCount = vertexCount;
    return true;
}

MaterialEntryDataItem::MaterialEntryDataItem(std::int32_t vertexTotal) {
    ranges_.reserve(static_cast<std::size_t>(std::clamp(vertexTotal, 0, 1 << 16)));
}

void MaterialEntryDataItem::queue(engine::IconGeometryDataItem* geometry, engine::IconVSDataItem* item,
                                  std::int32_t first, std::int32_t count) {
    // A strip needs three vertices for its first triangle: a shorter one draws nothing.
    if (count < 3) return;
    ranges_.push_back({first, count, geometry, item});
}

void MaterialEntryDataItem::draw() {
    for (const auto& r : ranges_) {
        if (r.item) r.item->draw();
        if (r.geometry) r.geometry->drawRange(r.firstVertex, r.vertexCount);
    }
    ranges_.clear();
}

void SWFMaterial::createRenderData() {
    if (!entry) entry = std::make_unique<MaterialEntryDataItem>(vertexTotal);
}

bool SWFMaterialList::read(SWFReader& in) {
    std::uint32_t n = 0;
    if (!in.count(n, 8, "material count beyond the file")) return false;
    remap_.resize(n);
    materials_.clear();
    materials_.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t number = 0, total = 0;
        if (!in.u32(number) || !in.u32(total)) return false;
        if (number != i) return in.fail("materials out of number order");
        if (total > 0x7FFFFFFF) return in.fail("material vertex total out of range");
        auto m = std::make_unique<SWFMaterial>();
        m->number = static_cast<std::int32_t>(number);
        m->vertexTotal = static_cast<std::int32_t>(total);
        materials_.push_back(std::move(m));
        remap_[i] = static_cast<std::int32_t>(i);
    }
    return true;
}

SWFMaterial* SWFMaterialList::getByNumber(std::int32_t number) {
    if (number < 0 || number >= count()) return nullptr;
    return getAt(remap_[static_cast<std::size_t>(number)]);
}

SWFMaterial* SWFMaterialList::getAt(std::int32_t slot) {
    if (slot < 0 || slot >= slotCount()) return nullptr;
    return materials_[static_cast<std::size_t>(slot)].get();
}

void SWFMaterialList::merge(std::int32_t kept, std::int32_t folded) {
    SWFMaterial* keep = getByNumber(kept);
    SWFMaterial* fold = getByNumber(folded);
    if (!keep || !fold || keep == fold) return;
    keep->vertexTotal += fold->vertexTotal;
    const std::int32_t removed = remap_[static_cast<std::size_t>(folded)];
    const std::int32_t keptSlot = remap_[static_cast<std::size_t>(kept)];
    for (auto& slot : remap_) {
        if (slot == removed) slot = keptSlot;
    }
    for (auto& slot : remap_)
        if (slot > removed) --slot;
    materials_.erase(materials_.begin() + removed);
}

void SWFMaterialList::release() {
    remap_.clear();
    materials_.clear();
}

} // namespace ui
