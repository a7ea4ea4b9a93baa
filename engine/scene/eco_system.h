// The vegetation of a level: up to 256 plant types (a sprite rectangle, an optional model
// and collision parts), the placed plants as small search entries in 16-bit grid units,
// and the ground cover (point patterns shown on a coarse grid of cells). Every frame the
// plants that the zone's visibility found are given their level of detail (model, model
// fading into sprite, sprite, sprite fading out), sorted far to near through 600 depth
// buckets and listed for the drawing, which the renderer does. One eco system per loaded
// scene; the newest is the current one, through which plants reach their types.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/math/quaternion.h"
#include "engine/scene/vegetation_file.h"
#include "engine/world/vegetation_instance.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class CollisionObject;
class CollisionQuery;
class EcoDrawItem;
class EcoSystemRenderer;
class RayCollisionObject;
class RenderableObject;
class SearchMethod;
class SearchNode;
class TerrainSurface;
struct SearchCamera;

class VegetationType : public VegetationTypeRecord {
public:
    explicit VegetationType(VegetationTypeRecord record);
    ~VegetationType();
    VegetationType(const VegetationType&) = delete;
    VegetationType& operator=(const VegetationType&) = delete;

    // Height and width of a plant of this type with its variations (-128 ... 127).
    float instanceHeight(int heightVariation) const {
        return height + (height - minimumHeight) * static_cast<float>(heightVariation) / 128.0f;
    }
    float instanceWidth(int widthVariation) const {
        return width + (maximumWidth - width) * static_cast<float>(widthVariation) / 128.0f;
    }

    // From the sprite rectangle: the shares of its width left and right of the foot, and
    // the sprite's corner offsets (left at the foot, right at the top) for the drawing.
    float pivotLeftFraction = 1.0f;
    float pivotRightFraction = 1.0f;
    Vec3 leftExtents{0, 0, 0, 1};
    Vec3 rightExtents{0, 0, 0, 1};

    // For the drawing, from the model's bounds: the scales that make the model as wide
    // and as tall as the type, and the height of the model's lowest point.
    float modelWidthScale = 0.0f;
    float modelHeightScale = 0.0f;
    float modelFootHeight = 0.0f;
    // 1 when a model was loaded.
    int levelCount = 0;
    RenderableObject* model = nullptr; // one reference

    // The parts that collide: 0 when the eco system was loaded without collision. The
    // objects are shared by every plant of the type; a part of no known kind has none.
    int partCount = 0;
    std::vector<CollisionObject*> partObjects; // children of the eco system
};

// One placed plant (search entry kind 3).
class Vegetation : public VegetationInstance {
public:
    enum : std::uint8_t { StateModel = 0, StateSprite = 1, StateFadingSprite = 2, StateMask = 0x03 };
    static constexpr std::uint8_t Opaque = 128;

    Vegetation() = default;

    int levelOfDetail() const { return state & StateMask; }

    // The foot on the ground plane, and the width as collision radius.
    Vec3 instancePosition() const override;
    float instanceRadius() const override;
    int getCollisionObjectCount() const override;
    // The type's object of the part placed at this plant (spheres also scaled to it), or
    // null; the shared object keeps the placement of the last call.
    CollisionObject* getCollisionObject(int index) const override;

    // View depth scaled to 0 ... 65535, and the low 16 bits of the frame counter when the
    // plant was last listed.
    std::uint16_t depthKey = 0;
    std::uint16_t link = 0;
    std::uint16_t x = 0, y = 0, z = 0;
    std::uint8_t typeIndex = 0;
    // Model state: the sprite's share, 0 (model) to 128 (sprite); sprite states: opacity.
    std::uint8_t blend = 0;
    std::int8_t heightVariation = 0;
    std::int8_t widthVariation = 0;
    std::uint8_t state = StateSprite;
    // The model's horizontal facing, a unit vector times 32767.
    std::int16_t facingX = 0;
    std::int16_t facingZ = 0;
};

// One ground-cover pattern: 255 points in a cell.
class Shrubbery : public BaseObject {
public:
    static constexpr int Points = ShrubberyPatternRecord::Points;
    struct Point {
        std::uint8_t x = 0, y = 0, z = 0; // x and z in 1/256 of the cell
        std::uint8_t shade = 255;
    };

    Shrubbery(float cellSizeIn, const ShrubberyPatternRecord& record);

    // For the drawing, once per frame (stamp): the points' shades from far (dark) to near
    // along the direction, the view range in cells and the points far to near.
    void sortForView(float directionX, float directionZ, std::uint32_t frame);

    float cellSize = 0.0f;
    float cellStep = 0.0f; // cellSize / 256
    std::array<Point, Points> points{};
    std::array<std::uint8_t, Points> drawOrder{};
    std::uint32_t sortedFrame = 0;
    bool sorted = false;
    float viewMinimum = 0.0f;
    float viewMaximum = 0.0f;
    float height = 0.0f;
};

// One cell of ground cover (search entry kind 4).
class PlacedShrubbery : public SearchableObject {
public:
    PlacedShrubbery();
    ~PlacedShrubbery() override;

    // For the drawing: the opacity ramp of the cell's points between two distances along
    // the view direction.
    void computeFadeRamp(float cameraX, float cameraZ, float directionX, float directionZ, float nearDistance,
                         float farDistance);

    Shrubbery* pattern = nullptr; // one reference
    std::array<std::uint8_t, Shrubbery::Points> pointValues{};
    Vec3 position{0, 0, 0, 1}; // world units
    float baseHeight = 0.0f;
    float heightScale = 0.0f;
    float fadeStart = 0.0f;
    float fadeScale = 0.0f;
    int presentCount = 0;
};

// A body the eco physics could bind a plant to; the loader binds none.
struct EcoPhysicsSlot {
    std::int32_t kind = 0;
    Quaternion orientation{0, 0, 0, 1};
    Vec3 vector{1, 0, 0, 1};
    float angle = 0.0f;
    float values[3] = {};
    std::uint8_t state = 0;
    std::int32_t word = 0;
};

class EcoSystem : public SearchableGameObject {
public:
    static constexpr int TypeSlots = 256;
    static constexpr int DepthBuckets = 600;
    static constexpr int ListedLimit = 1500;
    static constexpr float DefaultFieldOfView = 77.0f;

    explicit EcoSystem(bool active = true);
    ~EcoSystem() override;

    static EcoSystem* current();

    // Reads "<fileName>" with the extension ".esb" (missing: no plants) and, with
    // loadShrubbery, ".ess" (missing: no ground cover), puts the plants in the search
    // method and registers the eco system itself over the method's whole area. Returns the
    // eco system, or null after releasing it when the plants' file is damaged or cannot be
    // read, or the method has no area.
    GameObject* load(TerrainSurface* terrain, const char* fileName, int collide, float distance2D,
                     float distance3D, int snapAll, SearchMethod* searchMethod, float shrubberyDistanceLimit,
                     float transmittedLight, int loadShrubbery);

    void setWind(const Vec3& direction, float strength, float gustRate);
    void setAmbientScale(const float scale[4]);
    void setDiffuseScale(const float scale[4]);
    void set2DDistances(float fade, float clip);
    // Takes the query; creates the slots and the two ray probes once.
    void setUpEcoPhysics(SearchNode* node, std::unique_ptr<CollisionQuery> query, int slotCount);

    // Run from the zone's visibility collection: the camera and the entries it found.
    int prepareGeometry() override;
    int render3D() override;
    // The per-frame pass over what a visibility search found (other kinds are passed over).
    void buildDrawLists(const SearchCamera& camera, SearchableObject* const* entries, int count);
    void draw3D(const Vegetation* const* list, int count);

    const VegetationType* type(int index) const {
        return index >= 0 && index < typeCount() ? types_[static_cast<std::size_t>(index)].get() : nullptr;
    }
    int typeCount() const { return static_cast<int>(types_.size()); }
    const VegetationType* shrubberyType(int index) const {
        return index >= 0 && index < static_cast<int>(shrubberyTypes_.size())
                   ? shrubberyTypes_[static_cast<std::size_t>(index)].get()
                   : nullptr;
    }
    int shrubberyTypeCount() const { return static_cast<int>(shrubberyTypes_.size()); }
    int slotToType(int slot) const { return slotToType_[static_cast<std::size_t>(slot & 0xFF)]; }
    Vegetation* instance(int i) { return &instances_[static_cast<std::size_t>(i)]; }
    const Vegetation* instance(int i) const { return &instances_[static_cast<std::size_t>(i)]; }
    int instanceCount() const { return instanceCount_; }
    const Shrubbery* pattern(int i) const { return patterns_[static_cast<std::size_t>(i)]; }
    int patternCount() const { return static_cast<int>(patterns_.size()); }
    PlacedShrubbery* placedShrubbery(int i) { return &placed_[static_cast<std::size_t>(i)]; }
    int placedShrubberyCount() const { return placedCount_; }

    std::uint32_t fileVersion() const { return fileVersion_; }
    float extraValue() const { return extraValue_; }
    float gridScale() const { return gridScale_; }
    float gridInverse() const { return gridInverse_; }
    float shrubberyCellSize() const { return shrubberyCellSize_; }
    float distance2D() const { return distance2D_; }
    float distance3D() const { return distance3D_; }
    float shrubberyDistanceLimit() const { return shrubberyDistanceLimit_; }
    float transmittedLight() const { return transmittedLight_; }
    float fade2D() const { return fade2D_; }
    float clip2D() const { return clip2D_; }
    // Feet per step of a plant's depth key.
    float distanceScale() const { return clip2D_ / 65535.0f; }
    const float* ambientScale() const { return ambientScale_; }
    const float* diffuseScale() const { return diffuseScale_; }
    const float* ambientColour() const { return ambientColour_; }
    const float* diffuseColour() const { return diffuseColour_; }
    bool windOn() const { return windOn_; }
    float windPhase() const { return windPhase_; }
    float windStrength() const { return windStrength_; }
    float windGustRate() const { return windGustRate_; }
    const Vec3& swayAxis() const { return swayAxis_; }
    // The texture name (without extension) the sprite and ground-cover surfaces were made
    // from; empty when none was made.
    const std::string& spriteTexture() const { return spriteTexture_; }
    const std::string& shrubberyTexture() const { return shrubberyTexture_; }
    SearchMethod* searchMethod() const { return searchMethod_; }

    // The draw lists, valid from the prepare pass to the render pass of a frame.
    std::uint32_t frameCounter() const { return frameCounter_; }
    const std::vector<const Vegetation*>& spriteList() const { return spriteList_; }
    const std::vector<const Vegetation*>& crossFadeList() const { return crossFadeList_; }
    const std::vector<const Vegetation*>& modelList() const { return modelList_; }
    // The drawing sets each listed cell's fade ramp.
    const std::vector<PlacedShrubbery*>& shrubberyList() const { return shrubberyList_; }
    int drawItemCount() const { return static_cast<int>(drawItems_.size()); }

    bool ecoPhysicsOn() const { return ecoPhysics_; }
    int ecoPhysicsSlotCount() const { return static_cast<int>(physicsSlots_.size()); }
    RayCollisionObject* probe(int i) const { return probes_[static_cast<std::size_t>(i & 1)]; }
    CollisionQuery* physicsQuery() const { return physicsQuery_.get(); }
    EcoSystemRenderer& renderer() const { return *renderer_; }

private:
    struct Candidate {
        Vegetation* plant;
        std::uint64_t order; // bucket, depth key and search order, largest listed first
    };

    bool loadPlants(const std::string& path, int collide, int snapAll);
    bool loadShrubbery(const std::string& path);
    std::vector<std::unique_ptr<VegetationType>> makeTypes(VegetationTypeSlots& slots, bool plants,
                                                           std::array<std::uint8_t, TypeSlots>* slotMap);
    void loadVisuals(VegetationType& type, bool loadModels);
    void buildCollisionParts(VegetationType& type);
    void boxOf(const Vegetation& plant, Vec3& centre, Vec3& half) const;
    void boxOf(const PlacedShrubbery& cell, Vec3& centre, Vec3& half) const;
    void appendModel(const Vegetation* plant);
    void classify(Vegetation& plant, const SearchCamera& camera);
    void listFarToNear();

    TerrainSurface* terrain_ = nullptr;
    SearchMethod* searchMethod_ = nullptr; // one reference
    SearchHandle ownCode_ = 0;
    std::unique_ptr<EcoSystemRenderer> renderer_;
    std::uint32_t fileVersion_ = 0;
    std::vector<std::unique_ptr<VegetationType>> types_;
    std::array<std::uint8_t, TypeSlots> slotToType_{};
    std::unique_ptr<Vegetation[]> instances_;
    int instanceCount_ = 0;
    float gridScale_ = 0.0f;
    float gridInverse_ = 0.0f;
    float distance2D_ = 0.0f, distance3D_ = 0.0f;
    float shrubberyDistanceLimit_ = 0.0f, transmittedLight_ = 0.0f;
    float fade2D_ = 0.0f, clip2D_ = 0.0f;
    float ambientScale_[4] = {1, 1, 1, 1};
    float diffuseScale_[4] = {1, 1, 1, 1};
    float ambientColour_[4] = {1, 1, 1, 1};
    float diffuseColour_[4] = {1, 1, 1, 1};
    bool windOn_ = false;
    float windPhase_ = 0.0f, windStrength_ = 0.0f, windGustRate_ = 0.0f;
    Vec3 swayAxis_{0, 1, 0, 1};
    float extraValue_ = 0.0f;
    std::string spriteTexture_;
    std::string shrubberyTexture_;

    std::vector<std::unique_ptr<VegetationType>> shrubberyTypes_;
    float shrubberyCellSize_ = 0.0f;
    std::vector<Shrubbery*> patterns_; // one reference each
    std::unique_ptr<PlacedShrubbery[]> placed_;
    int placedCount_ = 0;

    bool ecoPhysics_ = false;
    std::vector<EcoPhysicsSlot> physicsSlots_;
    std::unique_ptr<CollisionQuery> physicsQuery_;
    std::array<RayCollisionObject*, 2> probes_{};

    // Per frame.
    std::uint32_t frameCounter_ = 0;
    struct FrameValues {
        std::int64_t d2 = 0, d3 = 0, cx = 0, cz = 0;
        std::int64_t d2Squared = 0, d3Squared = 0, clipSquared = 0, fadeSquared = 0, fadeBand = 0;
        double zoom = 1.0;
        float crossFadeScale = 0.0f;
        double depthA = 0.0, depthB = 0.0, depthC = 0.0;
        std::int16_t facingX = 32767, facingZ = 0;
    } frame_;
    std::vector<Candidate> candidates_;
    std::vector<Candidate> sorted_;
    std::array<int, DepthBuckets> bucketCounts_{};
    int minBucket_ = 0, maxBucket_ = 0;
    std::vector<const Vegetation*> spriteList_;
    std::vector<const Vegetation*> crossFadeList_;
    std::vector<const Vegetation*> modelList_;
    std::vector<PlacedShrubbery*> shrubberyList_;
    std::vector<std::unique_ptr<EcoDrawItem>> drawItems_;
    std::unique_ptr<EcoDrawItem> tweakItem_;
};

} // namespace engine
