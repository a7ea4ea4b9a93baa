// The drawing of vegetation: camera-facing sprites for plants and ground cover written on the
// fly as six-vertex strips into a ring of two dynamic vertex buffers and drawn in batches of
// up to 9000 vertices, and the plants near enough for their model queued with a data item
// per plant that loads its transform, lighting and fade.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/core/math/quaternion.h"
#include "engine/render/graphics_data_item.h"
#include "engine/scene/eco_system_renderer.h"
#include "platform/gfx/buffer.h"
#include "platform/gfx/device_types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {
class SurfaceGeometry;
}

namespace pc {

// One vertex of the "XboxEcoSystem" format.
struct EcoVertex {
    float x, y, z;
    std::uint32_t colour; // A8R8G8B8
    float u, v;
};
static_assert(sizeof(EcoVertex) == 24);

// The row of the "XboxEcoSystem" vertex format, registered on first use; -1 without tables.
int ecoSystemVertexFormat();

// A sprite rectangle as the drawing keeps it: texture coordinates x 32767.
struct QuantisedSpriteRect {
    std::int16_t left = 0, right = 0, top = 0, bottom = 0, centre = 0;
    bool operator==(const QuantisedSpriteRect&) const = default;
};
QuantisedSpriteRect quantiseSpriteRect(const engine::VegetationType& type);

// The three sprite shades of a frame (red, green, blue, alpha each).
struct EcoShades {
    float left[4], centre[4], right[4];
};
// From the camera's forward vector, the directional light's direction (null: none), the
// eco system's base (ambient) and light (diffuse) colours.
EcoShades spriteShades(const engine::Vec3& forward, const engine::Vec3* lightDirection, const float base[4],
                       const float light[4]);

// The vertex alpha of a fade byte: 96 and above opaque.
std::uint32_t fadeAlpha(int fade);
// The centre top vertex's alpha: the fade byte plus 255/96, cut to a whole number, at most
// 255; so a sprite at fade 96 is opaque but for the tip of its middle.
std::uint32_t centreTopAlpha(int fade);
// Whether a sprite of that width (its half width's share either side of the foot) at that
// distance is under two pixels for the camera's focal length in pixels, and not drawn.
bool spriteUnderTwoPixels(float distance, float width, float focal);

// One sprite: its foot, the widths left and right of it, the heights of its bottom and top
// above the foot, its rectangle and its fade byte.
struct SpriteQuad {
    engine::Vec3 base{0, 0, 0, 1};
    float leftWidth = 0, rightWidth = 0, bottom = 0, top = 0;
    QuantisedSpriteRect rect;
    int fade = 0;
};
// Six vertices of a strip: left bottom, left top, foot, centre top, right bottom, right top;
// side is the camera's horizontal right (x, z).
void writeSpriteQuad(EcoVertex out[6], const SpriteQuad& quad, const float side[2], const EcoShades& shades);

// A listed model's fade from its sprite share (0 the model alone ... 128 the sprite alone):
// whole up to a share of 32, then gone at 128.
struct ModelFade {
    std::uint32_t alphaReference;
    float opacity;
};
ModelFade modelFade(int spriteShare);

class XboxEcoSystemRenderer;

// The surface data of the two sprite geometries: the list the render queue draws.
class Eco2DSurfaceDataItem : public engine::GraphicsDataItem {
public:
    explicit Eco2DSurfaceDataItem(XboxEcoSystemRenderer& owner) : owner_(owner) {}
    void draw() override;

    const engine::EcoSystem* eco = nullptr;
    const engine::Vegetation* const* list = nullptr;
    int count = 0;
    bool writesDepth = true;

private:
    XboxEcoSystemRenderer& owner_;
};

// The surface data of the ground-cover geometry.
class ShrubberySurfaceDataItem : public engine::GraphicsDataItem {
public:
    explicit ShrubberySurfaceDataItem(XboxEcoSystemRenderer& owner) : owner_(owner) {}
    void draw() override;

    const engine::EcoSystem* eco = nullptr;
    engine::PlacedShrubbery* const* list = nullptr;
    int count = 0;

private:
    XboxEcoSystemRenderer& owner_;
};

// Drawn before the cross-fading sprites: they write no depth and keep every texel not
// wholly transparent.
class Eco2DTweakItem : public engine::EcoDrawItem, public engine::GraphicsDataItem {
public:
    void draw() override;
};

// One listed model: what its draw loads into the device.
class Eco3DDataItem : public engine::EcoDrawItem, public engine::GraphicsDataItem {
public:
    Eco3DDataItem();
    void draw() override;

    engine::Matrix4 world = engine::IdentityMatrix4;
    engine::Matrix4 view = engine::IdentityMatrix4;
    engine::Matrix4 projection = engine::IdentityMatrix4;
    engine::Matrix4 worldViewProjection = engine::IdentityMatrix4;
    platform::Light lights[3];
    // Row 0 toward the light in the plant's frame; column 0 the light's colour, column 3
    // the ambient, [3][3] the fade.
    engine::Matrix4 lightDirections{};
    engine::Matrix4 lightColours{};
    engine::Vec3 cameraLocal{0, 0, 0, 1};
    // The way the light travels in the world, for the device's light 0.
    engine::Vec3 lightTravel{0, 0, 0, 0};
    std::uint32_t alphaReference = 64;
};

class XboxEcoSystemRenderer : public engine::EcoSystemRenderer {
public:
    static constexpr int RingSize = 2;
    static constexpr int BatchVertices = 9000;
    static constexpr int BatchIndices = BatchVertices / 6 * 12; // four listed triangles a strip of six
    static constexpr int PackedTypes = 16;

    XboxEcoSystemRenderer();
    ~XboxEcoSystemRenderer() override;

    void packSpriteRectangles(const engine::VegetationType* const* types, int count) override;
    void createSpriteSurfaces(const std::string& texture) override;
    void createShrubberySurface(const std::string& texture) override;
    std::unique_ptr<engine::EcoDrawItem> new3DItem() override;
    std::unique_ptr<engine::EcoDrawItem> newTweakItem() override;
    void refreshHandles(const engine::EcoSystem& eco) override;
    void prepareSprites(const engine::EcoSystem& eco) override;
    void drawSprites(const engine::EcoSystem& eco, const engine::Vegetation* const* list, int count,
                     int surface, engine::EcoDrawItem* tweak) override;
    void drawModel(const engine::EcoSystem& eco, const engine::Vegetation& instance,
                   engine::EcoDrawItem& item, const engine::Quaternion* sway) override;
    void drawShrubbery(const engine::EcoSystem& eco, engine::PlacedShrubbery* const* list,
                       int count) override;

    // The two buffers of the ring and the shared index strip on the render device; false
    // without one or when it refuses them.
    bool initBuffers();
    // The frame's camera, shades and cull distance (the sprite pass's preparation).
    void beginFrame(const engine::EcoSystem& eco);
    // The plant's model transform, fade and lighting into the item, and the model's
    // geometries queued with it; nothing for a type without a model.
    void queueModel(const engine::EcoSystem& eco, const engine::Vegetation& plant, Eco3DDataItem& item,
                    const engine::Quaternion* sway);
    // The sprite of a listed plant; false when it is beyond the cull distance, under two
    // pixels or of no type.
    bool plantSprite(const engine::EcoSystem& eco, const engine::Vegetation& plant, SpriteQuad& out) const;
    // The ground-cover distances of the frame: the cover's fade starts at fadeStart and it
    // is gone at coverDistance.
    void coverDistances(const engine::EcoSystem& eco, float& fadeStart, float& coverDistance) const;

    engine::SurfaceGeometry* spriteGeometry(int surface) const { return sprites_[std::size_t(surface & 1)]; }
    engine::SurfaceGeometry* coverGeometry() const { return cover_; }
    const QuantisedSpriteRect& packedRect(int type) const { return packed_[std::size_t(type & 15)]; }

    // The frame's values.
    engine::Matrix4 frameView = engine::IdentityMatrix4;
    engine::Matrix4 frameProjection = engine::IdentityMatrix4;
    engine::Matrix4 frameWorld = engine::IdentityMatrix4;
    float frameFocal = 0.0f;
    engine::Vec3 frameForward{0, 0, 1, 0};
    float frameFov = 77.0f;
    engine::Vec3 frameCameraPos{0, 0, 0, 1};
    float cullDistance = 0.0f;
    EcoShades shades{};
    // The horizontal right of the camera (x, z).
    float side[2] = {1, 0};

    int ringIndex = 0;
    // Vertices the current buffer holds this frame (0: the next lock discards).
    int appendVertex = 0;
    // Counters for the whole run: batches drawn, strips written, cover entries visited.
    std::uint64_t batchesDrawn = 0;
    std::uint64_t spritesWritten = 0;
    std::uint64_t coverDrawn = 0;

private:
    class Batch;
    friend class Eco2DSurfaceDataItem;
    friend class ShrubberySurfaceDataItem;

    void drawSpriteList(const engine::EcoSystem& eco, const engine::Vegetation* const* list, int count,
                        bool writesDepth);
    void drawCoverList(const engine::EcoSystem& eco, engine::PlacedShrubbery* const* list, int count);
    // The declaration, transforms and sprite registers both sprite draws set; cover: the
    // ground cover's grid factor.
    bool setSpriteConstants(const engine::EcoSystem& eco, bool cover);
    engine::SurfaceGeometry* makeGeometry(const std::string& material, engine::GraphicsDataItem* data);

    std::array<platform::RefPtr<platform::VertexBuffer>, RingSize> ring_;
    std::vector<std::pair<float, int>> coverOrder_; // the cover's cells, nearest first
    platform::RefPtr<platform::IndexBuffer> indices_;
    std::array<QuantisedSpriteRect, PackedTypes> packed_{};
    engine::SurfaceGeometry* sprites_[2] = {nullptr, nullptr};
    Eco2DSurfaceDataItem* spriteData_[2] = {nullptr, nullptr};
    engine::SurfaceGeometry* cover_ = nullptr;
    ShrubberySurfaceDataItem* coverData_ = nullptr;
};

// The eco systems made from now on draw through XboxEcoSystemRenderer; remove restores the
// engine's own.
void installEcoSystemRenderer();
void removeEcoSystemRenderer();

// The fade width of ground cover in feet, for the whole run.
float& coverFadeWidth();

} // namespace pc
