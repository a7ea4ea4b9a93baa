#include "engine/render/icon.h"

#include "engine/core/math/trig_tables.h"
#include "engine/render/material_string_table.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace engine {
namespace {

IconItemMakers& makers() {
    static IconItemMakers m;
    return m;
}

} // namespace

// --- Items ---------------------------------------------------------------------------------

int IconGeometryDataItem::create(int count, int kind) {
    count = std::max(count, 0);
    kind_ = kind;
    allocated_ = vertexCount_ = count;
    triangles_ = count / 2;
    vertices_.assign(std::size_t(kind == QuadList ? count + count / 2 : count), Stored{});
    return 0;
}

void IconGeometryDataItem::setVertexCount(int n) {
    vertexCount_ = std::clamp(n, 0, allocated_);
    triangles_ = vertexCount_ / 2;
}

void IconGeometryDataItem::lockVertices() {
    if (!vertices_.empty()) locked_ = true;
}

void IconGeometryDataItem::setVertex(int index, const IconVertex& vertex) {
    if (!locked_ || index < 0 || std::size_t(index) >= vertices_.size()) return;
    Stored& s = vertices_[std::size_t(index)];
    if (vertex.flags & IconVertex::WritePosition) {
        s.x = vertex.x;
        s.y = vertex.y;
        s.z = vertex.z;
    }
    if (vertex.flags & IconVertex::WriteTexCoords) {
        s.u = vertex.u;
        s.v = vertex.v;
    }
}

bool IconGeometryDataItem::unlockVertices() {
    const bool was = locked_;
    locked_ = false;
    return was;
}

void IconVSDataItem::setColor(std::uint32_t argb, const float scales[4]) {
    colour = argb;
    for (int i = 0; i < 4; ++i)
        colourScales[i] = scales[i];
}

IconItemMakers setIconItemMakers(IconItemMakers m) {
    const IconItemMakers previous = makers();
    makers() = m;
    return previous;
}

IconGeometryDataItem* createIconGeometryDataItem() {
    return makers().geometry ? makers().geometry() : new IconGeometryDataItem;
}

IconVSDataItem* createIconVSDataItem() {
    return makers().transform ? makers().transform() : new IconVSDataItem;
}

// --- Text data -----------------------------------------------------------------------------

TextIconData::TextIconData(int capacity)
    : text_(std::size_t(std::max(capacity, 0)) + 1, '\0'), capacity_(std::max(capacity, 0)) {}

void TextIconData::setText(const char* text) {
    const std::size_t n = text ? std::min(std::strlen(text), std::size_t(capacity_)) : 0;
    if (n) std::memcpy(text_.data(), text, n);
    text_[n] = '\0';
    length_ = int(n);
    flags |= WidthStale | HeightStale;
}

void TextIconData::copy(const TextIconData& source) {
    if (source.length_ <= capacity_) length_ = source.length_;
    std::memcpy(text_.data(), source.text_.data(), std::size_t(length_));
    text_[std::size_t(length_)] = '\0';
    font = source.font;
    flags = source.flags;
    cachedHeight = source.cachedHeight;
    cachedWidth = source.cachedWidth;
    verticalAlignment = source.verticalAlignment;
    horizontalAlignment = source.horizontalAlignment;
    x = source.x;
    y = source.y;
}

float TextIconData::getTextWidth() {
    if ((flags & WidthStale) && font) {
        cachedWidth = font->getTextWidth(text(), length_);
        flags = std::uint8_t(flags & ~WidthStale);
    }
    return cachedWidth;
}

float TextIconData::getTextHeight() {
    if ((flags & HeightStale) && font) {
        cachedHeight = font->getTextHeight(text(), length_);
        flags = std::uint8_t(flags & ~HeightStale);
    }
    return cachedHeight;
}

// --- Icon ----------------------------------------------------------------------------------

Icon::Icon() = default;

Icon::~Icon() {
    if (geometry_) {
        geometry_->setSurfaceData(nullptr, false);
        geometry_->release();
    }
}

void Icon::build(const char* materialName, int vertexCount, bool shareItem) {
    if (!geometry_) geometry_ = createSurfaceGeometry();
    geometry_->setMaterialByName(materialName, &shaderPassTemplates().icon, nullptr);
    if (!geometryItem_) {
        geometryItem_.reset(createIconGeometryDataItem());
        geometryItem_->create(vertexCount, IconGeometryDataItem::QuadList);
    }
    geometry_->setSurfaceData(geometryItem_.get(), false);
    if (!shareItem) transformItem_.reset(createIconVSDataItem());
}

void Icon::updateTransform(IconVSDataItem& item) {
    float s = 0.0f, c = 1.0f;
    if (rotation != 0.0f) coarseSinCos(rotation, s, c);
    Matrix4 m = IdentityMatrix4;
    m.m[0][0] = c * scale;
    m.m[0][1] = s * scale;
    m.m[1][0] = -s * scale;
    m.m[1][1] = c * scale;
    m.m[3][0] = (c * anchorX - s * anchorY) * scale + x;
    m.m[3][1] = (c * anchorY + s * anchorX) * scale + y;
    multiplyMatrix4(m, m, iconMatrix);
    item.setTransform(m);
}

void Icon::flushInto(IconVSDataItem& item, bool always) {
    if (always || (dirty & DirtyTransform)) updateTransform(item);
    if (always || (dirty & DirtyDepth)) item.depthValue = depthValue;
    if (always || (dirty & DirtyColour)) item.setColor(colour, colourScales);
    dirty = 0;
    if (geometry_) geometry_->queueForRender(&item, nullptr, -1, 1.0f);
}

float Icon::anchorFor(std::int32_t alignment, float size, float custom) {
    switch (alignment) {
    case AlignLeadingEdge:
        return size * 0.5f;
    case AlignCentre:
        return 0.0f;
    case AlignTrailingEdge:
        return -size * 0.5f;
    default:
        return custom;
    }
}

void Icon::setPosition(float px, float py) {
    x = px;
    y = py;
    dirty |= DirtyTransform;
}
void Icon::setRotation(float radians) {
    rotation = radians;
    dirty |= DirtyTransform;
}
void Icon::setScale(float s) {
    scale = s;
    dirty |= DirtyTransform;
}
void Icon::setColour(std::uint32_t argb) {
    colour = argb;
    dirty |= DirtyColour;
}
void Icon::setColourScales(float r, float g, float b, float a) {
    colourScales[0] = r;
    colourScales[1] = g;
    colourScales[2] = b;
    colourScales[3] = a;
    dirty |= DirtyColour;
}
void Icon::setDepthValue(float value) {
    depthValue = value;
    dirty |= DirtyDepth;
}
void Icon::setIconMatrix(const Matrix4& matrix) {
    iconMatrix = matrix;
    dirty |= DirtyTransform;
}

namespace {

// Two triangles of a quad, in the order every icon writes them.
void writeQuad(IconGeometryDataItem& item, int first, float left, float top, float right, float bottom,
               float u0, float v0, float u1, float v1) {
    const IconVertex corners[6] = {{left, bottom, 0.5f, 1, u0, v1, 3},  {left, top, 0.5f, 1, u0, v0, 3},
                                   {right, bottom, 0.5f, 1, u1, v1, 3}, {left, top, 0.5f, 1, u0, v0, 3},
                                   {right, bottom, 0.5f, 1, u1, v1, 3}, {right, top, 0.5f, 1, u1, v0, 3}};
    for (int i = 0; i < 6; ++i)
        item.setVertex(first + i, corners[i]);
}

// An ink edge within the cell and not before `from`; a non-finite one is the cell's edge.
float inkFraction(float f, float from, float otherwise) {
    if (!std::isfinite(f)) return std::max(otherwise, from);
    return std::clamp(f, from, 1.0f);
}

// A point of the cell's span by a fraction; its ends exactly.
float lerp(float from, float to, float f) {
    return f == 0.0f ? from : f == 1.0f ? to : from + (to - from) * f;
}

} // namespace

// --- Image icon ----------------------------------------------------------------------------

int DynamicImageIcon::create(const char* materialName, const IconPlacement& placementIn) {
    placement_ = placementIn;
    build(materialName, 4, false);
    buildGeometry();
    applyLayout();
    dirty = DirtyTransform | DirtyDepth | DirtyColour;
    return 1;
}

void DynamicImageIcon::setPlacement(const IconPlacement& placementIn) {
    placement_ = placementIn;
    dirty |= DirtyGeometry | DirtyLayout;
}

void DynamicImageIcon::render() {
    if (!visible || !transformItem_) return;
    if (dirty & DirtyGeometry) buildGeometry();
    if (dirty & DirtyLayout) applyLayout();
    flushInto(*transformItem_, false);
}

void DynamicImageIcon::buildGeometry() {
    if (!geometryItem_) return;
    const IconPlacement& p = placement_;
    const float hw = p.width * 0.5f, hh = p.height * 0.5f;
    geometryItem_->lockVertices();
    writeQuad(*geometryItem_, 0, -hw, -hh, hw, hh, p.uLeft, p.vTop, p.uRight, p.vBottom);
    geometryItem_->unlockVertices();
}

void DynamicImageIcon::applyLayout() {
    const IconPlacement& p = placement_;
    x = p.x;
    y = p.y;
    anchorX = anchorFor(p.horizontalAlignment, p.width, p.anchorX);
    anchorY = anchorFor(p.verticalAlignment, p.height, p.anchorY);
    dirty |= DirtyTransform;
}

// --- Text icon -----------------------------------------------------------------------------

int DynamicTextIcon::createText(const char* materialName, const TextIconData& templateData, int capacity,
                                bool shareItem) {
    text_ = std::make_unique<TextIconData>(capacity);
    text_->copy(templateData);
    std::string& folder = iconTextureFolder();
    const std::string saved = folder;
    folder = "Font\\";
    build(materialName, text_->capacity() * 4, shareItem);
    folder = saved;
    buildGeometry();
    applyLayout();
    dirty = DirtyTransform | DirtyDepth | DirtyColour;
    return 1;
}

void DynamicTextIcon::setText(const char* text) {
    if (!text_) return;
    text_->setText(text);
    dirty |= DirtyGeometry | DirtyLayout;
}

void DynamicTextIcon::setFont(TextIconFont* font, int material) {
    if (!text_) return;
    text_->font = font;
    text_->flags |= TextIconData::WidthStale | TextIconData::HeightStale;
    RenderStringTables* tables = RenderStringTables::current();
    if (material == -1 && font && tables) material = tables->materials.findMaterial(font->name(), 1);
    if (geometry_ && material >= 0) geometry_->replaceMaterial(geometry_->materialRow, material);
    dirty |= DirtyGeometry | DirtyLayout;
}

void DynamicTextIcon::render() {
    if (!visible || !transformItem_) return;
    renderWithItem(*transformItem_);
}

void DynamicTextIcon::renderWithItem(IconVSDataItem& item) {
    if (!visible || !text_ || text_->length() < 1) return;
    const std::uint8_t was = dirty;
    if (was & DirtyLayout) applyLayout();
    if (was & DirtyGeometry) buildGeometry();
    flushInto(item, &item != transformItem_.get());
}

void DynamicTextIcon::buildGeometry() {
    if (!geometryItem_ || !text_) return;
    const int length = text_->length();
    geometryItem_->setVertexCount(4 * length);
    if (length < 1 || !text_->font) return;
    const TextIconFont& font = *text_->font;
    float px = -text_->getTextWidth() * 0.5f;
    const float top = -text_->getTextHeight() * 0.5f;
    const auto* chars = reinterpret_cast<const unsigned char*>(text_->text());
    geometryItem_->lockVertices();
    for (int i = 0; i < length; ++i) {
        const TextIconFont::Glyph g = font.glyph(chars[i]);
        float spacing = 0.0f;
        if (i + 1 < length)
            spacing = font.glyph(chars[i + 1]).leftBearing + g.rightBearing + font.extraSpacing() +
                      font.kerning(chars[i], chars[i + 1]);
        // Only the inked part of the cell, at the place and texels it has in the cell; a
        // glyph without ink leaves a quad of no area.
        const float l = inkFraction(g.inkLeft, 0.0f, 0.0f), r = inkFraction(g.inkRight, l, 1.0f);
        const float t = inkFraction(g.inkTop, 0.0f, 0.0f), b = inkFraction(g.inkBottom, t, 1.0f);
        writeQuad(*geometryItem_, i * 6, px + g.width * l, top + g.height * t, px + g.width * r,
                  top + g.height * b, lerp(g.u0, g.u1, l), lerp(g.v0, g.v1, t), lerp(g.u0, g.u1, r),
                  lerp(g.v0, g.v1, b));
        px += g.width + spacing;
    }
    geometryItem_->unlockVertices();
}

void DynamicTextIcon::applyLayout() {
    if (!text_) return;
    x = text_->x;
    y = text_->y;
    // A custom alignment keeps the anchor as it is.
    anchorX = anchorFor(text_->horizontalAlignment, text_->getTextWidth(), anchorX);
    anchorY = anchorFor(text_->verticalAlignment, text_->getTextHeight(), anchorY);
    dirty |= DirtyTransform;
}

} // namespace engine
