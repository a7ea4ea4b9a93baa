// Icons: the screen-space quads and one-line texts of the heads-up display. An icon owns a
// surface geometry bound to one material, the data item that holds its vertices and the
// data item that holds its transform and colour; drawing queues the geometry with the
// transform item so that the material draws it. Coordinates are those of a 640 x 480
// screen, origin top left, y down; the platform's items map them to the render area.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/render/graphics_data_item.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class SurfaceGeometry;

// The record through which icon vertices are written.
struct IconVertex {
    enum : std::int32_t { WritePosition = 0x1, WriteTexCoords = 0x2 };
    float x = 0, y = 0, z = 0, w = 1.0f;
    float u = 0, v = 0;
    std::int32_t flags = 0;
};

// The vertices of an icon. The engine's form keeps them in memory (the copy the platform's
// form refills its device buffer from) and draws nothing.
class IconGeometryDataItem : public GraphicsDataItem {
public:
    enum Kind : std::int32_t { QuadList = 1, TriangleList = 2, TriangleStrip = 3, LineStrip = 4 };
    // Position and texture coordinates of one stored vertex.
    struct Stored {
        float x = 0, y = 0, z = 0;
        float u = 0, v = 0;
    };

    // Room for count vertices of the kind (a quad list holds six for every four).
    virtual int create(int count, int kind);
    void setVertexCount(int n);
    virtual void lockVertices();
    // Writes what the vertex's flags ask for; nothing while not locked or out of range.
    void setVertex(int index, const IconVertex& vertex);
    // False when it was not locked.
    virtual bool unlockVertices();
    void draw() override {}
    virtual void drawRange(int first, int count) {
        (void)first;
        (void)count;
    }

    int kind() const { return kind_; }
    int vertexCount() const { return vertexCount_; }
    int allocatedCount() const { return allocated_; }
    int triangleCount() const { return triangles_; }
    bool locked() const { return locked_; }
    const std::vector<Stored>& vertices() const { return vertices_; }

protected:
    int kind_ = QuadList;
    int allocated_ = 0;
    int vertexCount_ = 0;
    int triangles_ = 0;
    bool locked_ = false;
    std::vector<Stored> vertices_;
};

// An icon's transform, colour and depth value. The platform's form sets them on the device
// just before the icon's vertices are drawn.
class IconVSDataItem : public GraphicsDataItem {
public:
    virtual void setTransform(const Matrix4& matrix) { transform = matrix; }
    void setColor(std::uint32_t argb, const float scales[4]);
    void draw() override {}

    Matrix4 transform = IdentityMatrix4;
    float depthValue = 0.0f;
    std::uint32_t colour = 0xFFFFFFFF;
    float colourScales[4] = {1, 1, 1, 1};
};

// The platform installs the makers of its item forms; null gives the engine's. Returns the
// previous makers.
struct IconItemMakers {
    IconGeometryDataItem* (*geometry)() = nullptr;
    IconVSDataItem* (*transform)() = nullptr;
};
IconItemMakers setIconItemMakers(IconItemMakers makers);
IconGeometryDataItem* createIconGeometryDataItem();
IconVSDataItem* createIconVSDataItem();

// The font a text icon draws with: text sizes and, per character, the glyph's size,
// texture rectangle and bearings, and the pair kerning. The interface's bitmap fonts
// (engine/ui's ScreenTextFont) reach text icons through it.
class TextIconFont {
public:
    struct Glyph {
        float width = 0, height = 0;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        float leftBearing = 0, rightBearing = 0;
        // The part of the cell that has ink, as fractions of it from its left and top: only
        // that part is drawn (the rest would shade transparent pixels); empty draws nothing.
        float inkLeft = 0, inkTop = 0, inkRight = 1, inkBottom = 1;
    };
    virtual ~TextIconFont() = default;
    // The material named after the font.
    virtual const char* name() const = 0;
    virtual float getTextWidth(const char* text, int length) = 0;
    virtual float getTextHeight(const char* text, int length) = 0;
    virtual Glyph glyph(unsigned char c) const = 0;
    virtual float extraSpacing() const = 0;
    virtual float kerning(unsigned char first, unsigned char second) const = 0;
};

// Alignments of placements and texts.
enum IconAlignment : std::int32_t {
    AlignLeadingEdge = 0,
    AlignCentre = 1,
    AlignTrailingEdge = 2,
    AlignCustom = 3
};

// The record every image icon is made from.
struct IconPlacement {
    float y = 0, x = 0;
    float anchorX = 0, anchorY = 0; // used with alignment 3
    float width = 0, height = 0;
    std::int32_t horizontalAlignment = 0; // 0 x is the left edge, 1 the centre, 2 the right edge
    std::int32_t verticalAlignment = 0;   // 0 y is the top edge, 1 the centre, 2 the bottom edge
    float uLeft = 0, vTop = 0, uRight = 1.0f, vBottom = 1.0f;
};

class TextIconData {
public:
    enum : std::uint8_t { WidthStale = 0x1, HeightStale = 0x2 };

    explicit TextIconData(int capacity);
    TextIconData(const TextIconData&) = delete;
    TextIconData& operator=(const TextIconData&) = delete;

    // The text (cut at the capacity), with both sizes stale.
    void setText(const char* text);
    // Text, font, flags, sizes, alignments and position. A source longer than this
    // capacity keeps the current length and copies that many characters.
    void copy(const TextIconData& source);
    float getTextWidth();
    float getTextHeight();

    const char* text() const { return text_.data(); }
    int length() const { return length_; }
    int capacity() const { return capacity_; }

    std::uint8_t flags = WidthStale | HeightStale;
    TextIconFont* font = nullptr;
    float cachedHeight = 0, cachedWidth = 0;
    std::int32_t verticalAlignment = 0, horizontalAlignment = 0;
    float x = 0, y = 0;

private:
    std::vector<char> text_;
    int length_ = 0;
    int capacity_ = 0;
};

class Icon {
public:
    enum : std::uint8_t {
        DirtyGeometry = 0x01,
        DirtyLayout = 0x02,
        DirtyTransform = 0x04,
        DirtyDepth = 0x08,
        DirtyColour = 0x10,
    };

    Icon();
    virtual ~Icon();
    Icon(const Icon&) = delete;
    Icon& operator=(const Icon&) = delete;

    virtual void render() = 0;
    // The rotation, scale and position, then the icon matrix, into the item.
    virtual void updateTransform(IconVSDataItem& item);
    virtual void buildGeometry() = 0;
    virtual void applyLayout() = 0;

    void setPosition(float px, float py);
    void setRotation(float radians);
    void setScale(float s);
    void setColour(std::uint32_t argb);
    void setColourScales(float r, float g, float b, float a);
    void setDepthValue(float value);
    void setIconMatrix(const Matrix4& matrix);

    SurfaceGeometry* geometry() const { return geometry_; }
    IconGeometryDataItem* geometryItem() const { return geometryItem_.get(); }
    IconVSDataItem* transformItem() const { return transformItem_.get(); }

    std::int32_t visible = 1;
    std::uint8_t dirty = 0;
    Matrix4 iconMatrix = IdentityMatrix4;
    float x = 0, y = 0;
    float anchorX = 0, anchorY = 0;
    float scale = 1.0f;
    float rotation = 0.0f;
    std::uint32_t colour = 0xFFFFFFFF;
    float depthValue = 0.0f;
    float colourScales[4] = {1, 1, 1, 1};

protected:
    // The geometry bound to the material under the icon folder, with a geometry item of
    // count vertices; a transform item unless shareItem.
    void build(const char* materialName, int vertexCount, bool shareItem);
    // The dirty parts into the item, then the geometry queued with it.
    void flushInto(IconVSDataItem& item, bool always);
    // The anchor of an alignment along a side of the size; custom for alignment 3.
    static float anchorFor(std::int32_t alignment, float size, float custom);

    SurfaceGeometry* geometry_ = nullptr;
    std::unique_ptr<IconGeometryDataItem> geometryItem_;
    std::unique_ptr<IconVSDataItem> transformItem_;
};

class ImageIcon : public Icon {};
class TextIcon : public Icon {};

class DynamicImageIcon : public ImageIcon {
public:
    int create(const char* materialName, const IconPlacement& placementIn);
    void setPlacement(const IconPlacement& placementIn);
    const IconPlacement& placement() const { return placement_; }

    void render() override;
    void buildGeometry() override;
    void applyLayout() override;

private:
    IconPlacement placement_;
};

class DynamicTextIcon : public TextIcon {
public:
    // shareItem: the caller draws with its own transform item (renderWithItem).
    int createText(const char* materialName, const TextIconData& templateData, int capacity, bool shareItem);
    void setText(const char* text);
    // material -1: the material named after the font.
    void setFont(TextIconFont* font, int material);
    TextIconFont* getFont() const { return text_ ? text_->font : nullptr; }
    TextIconData* text() const { return text_.get(); }

    void render() override;
    void renderWithItem(IconVSDataItem& item);
    void buildGeometry() override;
    void applyLayout() override;

private:
    std::unique_ptr<TextIconData> text_;
};

} // namespace engine
