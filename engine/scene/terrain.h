// The level's ground: a height field stored as the patch tree of the terrain file, with
// the height, normal and material queries that vehicles, particles and the physics ask
// every frame (through a small cache of recently used cells), the segment queries, and
// the visibility walk that lists the patches a camera sees. The whole file is read into
// memory at load; nothing reads the file afterwards.
#pragma once

#include "engine/core/aged_item_cache.h"
#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "engine/render/object_ref.h"
#include "engine/scene/grid_node.h"
#include "engine/scene/terrain_lod.h"
#include "engine/scene/terrain_rendering.h"
#include "engine/world/terrain_surface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct SearchCamera;
class TextureMap;
class SurfaceGeometry;

// One terrain texture as the file stores it, kept for the drawing side.
struct TerrainTexture {
    struct Level {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::uint32_t format = 0;
    std::uint32_t width = 0, height = 0;
    std::vector<Level> levels;
    // Raised by the visibility walk: the detail the nearest patch using it asks for.
    float requiredDetail = 0.0f;
};

// The view the terrain prepares for: its camera, the camera's level-of-detail distance
// (the tolerance is the level-of-detail setting over it), the draw distance, and the
// close-up detail that some vehicles' views ask for.
struct TerrainView {
    const SearchCamera* camera = nullptr;
    float lodDistance = 1000.0f;
    float drawDistance = 3.4028235e38f;
    bool closeUp = false;
};

// One entry of the cell cache.
struct TerrainCellEntry {
    enum : std::uint8_t { Empty = 0, Failed = 1, Valid = 2 };
    Vec3 normals[4];
    float heights[4] = {};
    std::uint32_t key = 0;
    std::uint8_t state = Empty;
    std::uint8_t materials[4] = {};
};

class Terrain : public GameObject, public TerrainSurface {
public:
    enum : std::int32_t { KindLod = 0, KindPlain = 1 };
    static constexpr int CacheEntries = 10;
    static constexpr int MaxVisiblePatches = 4000;

    explicit Terrain(bool active = true);
    ~Terrain() override;

    // The terrain loaded last; cleared when it goes.
    static Terrain* current;

    // Reads the terrain file through the file system. Returns this terrain, or null after
    // releasing it when the file is missing or damaged. The arguments past the path are
    // the drawing side's (the ones the queries use are the grid flag and the sample step,
    // which only a plain terrain takes).
    Terrain* load(const char* path, int gridFlag, int ignoredA, const char* detailTextureName,
                  int textureFlag, int ignoredB, int sampleStep, int detailMapTilingMultiplier,
                  int screenSpaceMode, int screenSpacePreset, int ignoredC);
    // Reads a whole terrain file held in memory; 0 with the reason in error for a damaged
    // one, which leaves the terrain empty.
    int loadFromMemory(std::span<const std::uint8_t> bytes, int gridFlag, int sampleStep, std::string* error);

    // Writes the ground height under (x, z) into position's y; the normal and the nearest
    // corner's material when asked. Without a root nothing is written; a cell the grid
    // cannot supply leaves the height alone and gives a straight-up normal.
    void getHeight(Vec3& position, Vec3* outNormal, std::int32_t reserved,
                   std::uint8_t* outMaterial) override;
    void sampleSurface(TerrainSurfaceQuery& query) override;
    Vec3 boundsMinimum() const override { return boundsMin; }
    Vec3 boundsMaximum() const override { return boundsMax; }

    // World segments. 1 and the first point on the surface; 0 on a miss.
    int rayCast(const Vec3& from, const Vec3& to, Vec3* outHit, int a, int b, int c);
    // inOutCount holds the capacity; receives the number of patches stored (0 on failure).
    int collectPatchesAlongSegment(const Vec3& from, const Vec3& to, const GridNode** outPatches,
                                   int* inOutCount);
    // The segment clipped to the grid, in grid units and (x, z, y) order; 0 when none of
    // it lies over the grid between the lowest and the highest point.
    int clipSegmentToGrid(const Vec3& from, const Vec3& to, Vec3* outFrom, Vec3* outTo) const;

    // Refills the visible-patch list for the camera; patches at or beyond drawDistance
    // are left out.
    void collectVisiblePatches(const SearchCamera& camera, float drawDistance);
    const std::vector<const GridNode*>& visiblePatches() const { return visible_; }

    int keyDown(const InputEvent& event, const ControlState* control) override;

    // Once per frame before the patches are drawn: trims the patch cache, takes the view's
    // camera and tolerance, and refills the visible-patch list; the patches' strips may be
    // rebuilt once after it. Nothing while the drawing switch is off.
    void prepareView(const TerrainView& view);
    // The view prepareGeometry prepares for; null prepares nothing.
    void setRenderView(const TerrainView* view) { renderView_ = view; }
    int prepareGeometry() override;
    // Lights the view's camera and queues the base, additional and final passes through
    // their materials; nothing while the drawing switch is off.
    int render3D() override;
    // The surface geometry of a pass (null when its material is missing).
    SurfaceGeometry* passGeometry(int role) const {
        return role >= 0 && role < 3 ? passGeometries_[role].get() : nullptr;
    }
    // Rebuilds the strips of the visible leaves that changed, once a frame (the first pass
    // of the drawing); returns how many were rebuilt.
    int rebuildDirtyPatches();
    // The visible leaves that have a strip, nearest first.
    void drawablePatches(std::vector<const DrawableGridNode*>& out, float nearerThan = 3.4028235e38f) const;
    // A drawn patch's buffers count as used this frame.
    void markPatchDrawn(const DrawableGridNode& patch);
    void setLodSetting(int setting) { lodSetting = setting; }

    // The light record from the view's camera and the light manager's directional and
    // ambient lights of zone 0.
    void updateLighting(const SearchCamera& camera, const Matrix4& projection);
    // The registers every terrain pass sets (register63: what register -63 holds now).
    void shaderConstants(const float register63[4], TerrainShaderConstants& out) const;
    // The device textures made from the file's textures (null where the device refused).
    TextureMap* textureMap(int i) const {
        return i >= 0 && i < static_cast<int>(textureMaps_.size())
                   ? textureMaps_[static_cast<std::size_t>(i)].get()
                   : nullptr;
    }
    enum MaterialRole { MaterialBase = 0, MaterialAdditional = 1, MaterialFinal = 2 };

    // Off: the terrain prepares and queues nothing.
    static bool drawingSwitch;

    const DrawableGridNode* root() const { return root_.get(); }
    bool isLod() const { return kind == KindLod; }
    int extent() const { return root_ ? 16 << root_->shift : 0; }
    int geometryCount() const { return static_cast<int>(geometries_.size()); }
    int textureCount() const { return static_cast<int>(textures_.size()); }
    TerrainTexture& texture(int i) { return textures_[static_cast<std::size_t>(i)]; }
    const std::vector<std::uint32_t>& palette() const { return palette_; }
    const TerrainCellEntry& cacheEntry(int i) const { return cache_[i]; }
    int cacheCursor() const { return cacheCursor_; }

    Vec3 boundsMin{0, 0, 0, 1};
    Vec3 boundsMax{0, 0, 0, 1};
    float edgeMargin = 0.01f;
    float gridScale = 1.0f;
    std::int32_t kind = KindPlain;
    float cellsPerUnit = 1.0f;
    std::int32_t sampleStepFlag = 0;
    std::int32_t frameCounter = 0;
    std::int32_t detailTiling = 256;
    float textureDetailFactor = 1.0f;
    // "DetailMapTilingMultiplier" / 64: detail texture repeats per cell.
    float detailScale = 0.125f;

    // Level of detail ("LOD" terrains).
    Vec3 cameraPosition{0, 0, 0, 1};
    Vec3 cameraGrid{0, 0, 0, 1};
    std::int32_t lodSetting = 2;
    std::int32_t cameraLodDistance = 1000;
    // setting / distance, its square, 1 / square and 1 / ratio.
    float lodRatios[4] = {0.002f, 0.000004f, 250000.0f, 500.0f};
    float tolerance = 0.002f;
    float toleranceSquared = 0.000004f;
    bool farThresholds = true;
    bool closeUpDetail = false;
    std::uint32_t evaluationStamp = 0;
    std::array<std::uint32_t, terrain_file::PatchVertices> vertexStamps{};
    // Border vertices whose forced bit changed since the patches sharing them were told.
    std::vector<std::pair<DrawableGridNode*, std::int16_t>> sharedVertexChanges;
    AgedItemCache patchCache;
    std::int32_t patchBytes = 0;
    bool rebuildsAllowed = false;
    struct Statistics {
        std::int32_t rebuilds = 0;
        std::int32_t triangles = 0;
        std::int32_t vertices = 0;
    } statistics;
    TerrainStripBuilder stripBuilder;

    // The drawing's resources, looked up at load under the scene's texture folder: the
    // detail texture's row (-1 none) and the rows of "TerrainLOD" (or "TerrainPlain"),
    // "TerrainAdditional" and "TerrainFinal" (-1 where the table has none).
    std::string textureFolder;
    std::int32_t detailTextureRow = -1;
    std::int32_t materialRows[3] = {-1, -1, -1};
    TerrainLightRecord lightRecord;
    Matrix4 screenSpaceMatrix = IdentityMatrix4;

    GridNode* rootNode() { return root_.get(); }
    std::string path;
    std::string detailTextureName;

private:
    friend class DrawableGridNode;

    void clearData();
    // The cached cell (ix, iz), fetched on a miss; null when the grid cannot supply it.
    const TerrainCellEntry* cell(int ix, int iz, int step, Vec3* outNormalOnFailure);
    // Cell position and fractions of a world point; false when it has none.
    bool locate(float x, float z, int* ix, int* iz, float* u, float* v, int* step) const;
    struct CellPoint {
        int ix = 0, iz = 0, step = 1;
        float u = 0, v = 0;
    };
    // The cached cell under (x, z) and the point in it; null without an answer, with
    // fetchFailed set when the grid has no such cell.
    const TerrainCellEntry* cellUnder(float x, float z, CellPoint* at, Vec3* outNormalOnFailure,
                                      bool* fetchFailed);

    void createLodState();
    // Detail texture, materials and device textures; given back by releaseRenderResources.
    void setUpRendering(int textureFlag);
    void releaseRenderResources();

    const TerrainView* renderView_ = nullptr;
    // The render target's camera, for a terrain not given a view.
    std::unique_ptr<SearchCamera> targetCamera_;
    TerrainView targetView_;
    ObjectRef<SurfaceGeometry> passGeometries_[3];
    std::int32_t previousLodSetting_ = 2;
    std::unique_ptr<DrawableGridNode> root_;
    std::vector<std::unique_ptr<GridNodeGeometryBase>> geometries_;
    std::vector<TerrainTexture> textures_;
    std::vector<ObjectRef<TextureMap>> textureMaps_;
    std::vector<std::uint32_t> palette_;
    std::vector<const GridNode*> visible_;
    TerrainCellEntry cache_[CacheEntries];
    int cacheReady_ = 0;
    int cacheCursor_ = 0;
};

} // namespace engine
