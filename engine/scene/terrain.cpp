#include "engine/scene/terrain.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/render/camera.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/renderable_object.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/texture_file.h"
#include "engine/render/texture_map.h"
#include "engine/world/portal.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace engine {

Terrain* Terrain::current = nullptr;

namespace {

using namespace terrain_file;

// Bytes a texture level of the format takes; 0 for a format we do not know.
std::uint64_t levelBytes(std::uint32_t format, std::uint32_t w, std::uint32_t h) {
    const std::uint64_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    switch (format) {
    case FormatArgb:
        return std::uint64_t(w) * h * 4;
    case FormatPaletted:
    case FormatPalettedAlt:
        return std::uint64_t(w) * h;
    case 37:
    case 38:
        return bw * bh * 8;
    case 47:
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
        return bw * bh * 16;
    default:
        return 0;
    }
}

bool finite(float v) {
    return std::isfinite(v);
}

// Reads the node records of the tree from their file offsets; every record and child
// table may be claimed once, so a damaged file can neither loop nor multiply its nodes.
class GridTreeReader {
public:
    GridTreeReader(std::span<const std::uint8_t> bytes, Terrain& terrain,
                   const std::vector<std::unique_ptr<GridNodeGeometryBase>>& geometries, int textureCount,
                   Vec3& boundsMin, Vec3& boundsMax)
        : bytes_(bytes), terrain_(terrain), geometries_(geometries), textureCount_(textureCount),
          boundsMin_(boundsMin), boundsMax_(boundsMax) {}

    const char* error = nullptr;

    bool read(GridNode& node, std::size_t offset, int level, int x, int z, int childIndex, GridNode* parent) {
        if (!claim(offset, NodeRecordBytes)) {
            return fail(error ? error : "a node record lies outside the file");
        }
        ByteReader r(bytes_.subspan(offset, NodeRecordBytes));
        float values[4];
        std::uint16_t detailLimit = 0, geometryIndex = 0;
        std::uint32_t reference = 0, refs[16] = {}, reserved = 0, childTable = 0;
        std::uint8_t reservedByte = 0;
        r.readF32s(values, 4);
        r.readU16(detailLimit);
        r.readU16(geometryIndex);
        r.readU32(reference);
        for (std::uint32_t& v : refs) {
            r.readU32(v);
        }
        r.readU32(reserved);
        r.readU8(reservedByte);
        r.readU32(childTable);
        if (!r.ok()) {
            return fail("a node record is cut short");
        }
        for (float v : values) {
            if (!finite(v)) {
                return fail("a node record holds a value that is not a number");
            }
        }
        if (geometryIndex >= geometries_.size()) {
            return fail("a node names a patch geometry the file does not hold");
        }
        node.parent = parent;
        node.terrain = &terrain_;
        node.verticalScale = values[0];
        node.heightUnit = values[1];
        node.minHeight = values[2];
        node.maxHeight = values[3];
        node.detailLimit = detailLimit;
        node.geometry = geometries_[geometryIndex].get();
        node.level = static_cast<std::uint8_t>(level);
        node.shift = static_cast<std::uint8_t>(4 * level);
        node.x = static_cast<std::uint16_t>(x);
        node.z = static_cast<std::uint16_t>(z);
        node.childIndex = static_cast<std::uint8_t>(childIndex);

        boundsMin_.x = std::min(boundsMin_.x, static_cast<float>(x));
        boundsMax_.x = std::max(boundsMax_.x, static_cast<float>(x));
        boundsMin_.z = std::min(boundsMin_.z, static_cast<float>(z));
        boundsMax_.z = std::max(boundsMax_.z, static_cast<float>(z));
        boundsMin_.y = std::min(boundsMin_.y, node.minHeight);
        boundsMax_.y = std::max(boundsMax_.y, node.maxHeight);

        bool anyTexture = false;
        std::array<std::int16_t, 16> textures{};
        for (int i = 0; i < 16; ++i) {
            textures[static_cast<std::size_t>(i)] = -1;
            if (isTextureReference(refs[i])) {
                const int index = textureIndexOf(refs[i]);
                if (index >= textureCount_) {
                    return fail("a node names a texture the file does not hold");
                }
                textures[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(index);
                anyTexture = true;
            }
        }
        if (anyTexture) {
            node.textureRefs = std::make_unique<std::array<std::int16_t, 16>>(textures);
        }

        const float u = terrain_.gridScale;
        const float s = static_cast<float>(node.side()) * u;
        const float x0 = static_cast<float>(x << node.shift) * u,
                    z0 = static_cast<float>(z << node.shift) * u;
        node.boxCentre = Vec3{x0 + s / 2, (node.minHeight + node.maxHeight) * u / 2, z0 + s / 2, 1};
        node.boxHalf = Vec3{s / 2, (node.maxHeight - node.minHeight) * u / 2, s / 2, 1};
        if (node.boxHalf.x < 0.1f && node.boxHalf.y < 0.1f && node.boxHalf.z < 0.1f) {
            node.boxHalf = Vec3{0.1f, 0.1f, 0.1f, 1};
        }

        if (childTable == 0) {
            return true;
        }
        if (level == 0) {
            return fail("a node lies deeper than the terrain's levels");
        }
        if (!claim(childTable, ChildTableBytes)) {
            return fail(error ? error : "a child table lies outside the file");
        }
        ByteReader table(bytes_.subspan(childTable, ChildTableBytes));
        node.childOffsets.resize(ChildSlots);
        for (std::uint32_t& o : node.childOffsets) {
            table.readU32(o);
        }
        node.children = std::make_unique<std::array<std::unique_ptr<GridNode>, ChildSlots>>();
        for (int j = 0; j < ChildSlots; ++j) {
            const std::uint32_t o = node.childOffsets[static_cast<std::size_t>(j)];
            if (o == 0) {
                continue;
            }
            auto c = std::make_unique<DrawableGridNode>();
            if (!read(*c, o, level - 1, (x + (j & 15)) << 4, (z + (j >> 4)) << 4, j, &node)) {
                return false;
            }
            (*node.children)[static_cast<std::size_t>(j)] = std::move(c);
        }
        return true;
    }

private:
    bool fail(const char* what) {
        error = what;
        return false;
    }
    // Takes [offset, offset + size) for one record; false when it leaves the file or
    // overlaps a part already read.
    bool claim(std::size_t offset, std::size_t size) {
        if (offset > bytes_.size() || size > bytes_.size() - offset) {
            return false;
        }
        auto next = claimed_.lower_bound(offset);
        if (next != claimed_.end() && next->first < offset + size) {
            error = "two parts of the tree share their bytes";
            return false;
        }
        if (next != claimed_.begin() && std::prev(next)->second > offset) {
            error = "two parts of the tree share their bytes";
            return false;
        }
        claimed_.emplace(offset, offset + size);
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    Terrain& terrain_;
    const std::vector<std::unique_ptr<GridNodeGeometryBase>>& geometries_;
    int textureCount_;
    Vec3& boundsMin_;
    Vec3& boundsMax_;
    std::map<std::size_t, std::size_t> claimed_;
};

bool readTexture(ByteReader& r, TerrainTexture& t, const char** error) {
    std::uint32_t levelCount = 0;
    if (!r.readU32(t.format) || !r.readU32(levelCount) || !r.readU32(t.width) || !r.readU32(t.height)) {
        *error = "a texture record is cut short";
        return false;
    }
    if (levelCount == 0) {
        levelCount = 1;
    }
    if (levelCount > MaxTextureLevels || t.width == 0 || t.height == 0 || t.width > MaxTextureSide ||
        t.height > MaxTextureSide) {
        *error = "a texture record has impossible sizes";
        return false;
    }
    if (levelBytes(t.format, 1, 1) == 0) {
        *error = "a texture record has a format the game does not know";
        return false;
    }
    t.levels.resize(levelCount);
    for (TerrainTexture::Level& level : t.levels) {
        std::uint32_t size = 0;
        if (!r.readU32(level.width) || !r.readU32(level.height) || !r.readU32(size)) {
            *error = "a texture level is cut short";
            return false;
        }
        if (level.width == 0 || level.height == 0 || level.width > t.width || level.height > t.height ||
            size != levelBytes(t.format, level.width, level.height)) {
            *error = "a texture level does not match its size";
            return false;
        }
        if (!r.canRead(size, 1) && size != 0) {
            *error = "a texture level is cut short";
            return false;
        }
        level.bytes.resize(size);
        r.readBytes(level.bytes.data(), size);
    }
    return true;
}

} // namespace

bool Terrain::drawingSwitch = true;

Terrain::Terrain(bool active) : GameObject(active) {}

Terrain::~Terrain() {
    releaseRenderResources();
    if (current == this) {
        current = nullptr;
    }
}

void Terrain::clearData() {
    patchCache.destroy();
    patchBytes = 0;
    sharedVertexChanges.clear();
    root_.reset();
    geometries_.clear();
    textures_.clear();
    palette_.clear();
    visible_.clear();
    boundsMin = boundsMax = Vec3{0, 0, 0, 1};
    gridScale = 1.0f;
    cellsPerUnit = 1.0f;
    cacheReady_ = 0;
    cacheCursor_ = 0;
}

int Terrain::loadFromMemory(std::span<const std::uint8_t> bytes, int gridFlag, int sampleStep,
                            std::string* error) {
    (void)gridFlag; // the tree is always read whole
    clearData();
    const char* why = nullptr;
    const auto fail = [&](const char* what) {
        clearData();
        if (error != nullptr) {
            *error = what;
        }
        return 0;
    };
    ByteReader r(bytes);
    char magic[4] = {};
    std::uint8_t version = 0;
    if (!r.readBytes(magic, 4) || !r.readU8(version)) {
        return fail("the file is too short for a terrain header");
    }
    if (std::memcmp(magic, MagicLod, 4) == 0) {
        kind = KindLod;
        sampleStepFlag = 0;
    } else if (std::memcmp(magic, MagicPlain, 4) == 0) {
        kind = KindPlain;
        sampleStepFlag = sampleStep;
    } else {
        return fail("not a terrain file");
    }
    if (version != Version) {
        return fail("unknown terrain file version");
    }
    std::int32_t hasPalette = 0, levels = 0, reserved = 0, geometryCount = 0, geometryObjects = 0;
    std::int32_t textureCountIn = 0, textureObjects = 0;
    r.skip(4 + 32);
    if (!r.readS32(hasPalette)) {
        return fail("the terrain header is cut short");
    }
    if (hasPalette != 0) {
        palette_.resize(PaletteEntries);
        for (std::uint32_t& p : palette_) {
            r.readU32(p);
        }
    }
    float scale = 0.0f;
    if (!r.readF32(scale) || !r.readS32(levels) || !r.readS32(reserved) || !r.readS32(geometryCount) ||
        !r.readS32(geometryObjects)) {
        return fail("the terrain header is cut short");
    }
    if (!(scale > 0.0f) || !finite(scale)) {
        return fail("the grid scale is not a positive number");
    }
    if (levels < 0 || levels > MaxLevels) {
        return fail("the terrain has an impossible number of levels");
    }
    if (geometryCount < 0 || geometryObjects != geometryCount ||
        !r.canRead(std::uint64_t(geometryCount), 4)) {
        return fail("the patch geometry count does not match the file");
    }
    r.skip(4 * static_cast<std::size_t>(geometryCount));
    if (!r.readS32(textureCountIn) || !r.readS32(textureObjects)) {
        return fail("the terrain header is cut short");
    }
    if (textureCountIn < 0 || textureCountIn > MaxTextures || textureObjects != textureCountIn ||
        !r.canRead(std::uint64_t(textureCountIn), 4)) {
        return fail("the texture count does not match the file");
    }
    r.skip(4 * static_cast<std::size_t>(textureCountIn));
    const std::size_t geometrySize = kind == KindLod ? LodGeometryBytes : PlainGeometryBytes;
    if (!r.canRead(std::uint64_t(geometryCount), geometrySize)) {
        return fail("the patch geometries are cut short");
    }
    gridScale = scale;
    geometries_.reserve(static_cast<std::size_t>(geometryCount));
    for (int i = 0; i < geometryCount; ++i) {
        std::unique_ptr<GridNodeGeometryBase> g;
        if (kind == KindLod) {
            g = std::make_unique<GridNodeGeometryLOD>();
        } else {
            g = std::make_unique<GridNodeGeometryPlain>();
        }
        if (!g->read(r)) {
            return fail("the patch geometries are cut short");
        }
        if (kind == KindLod && static_cast<const GridNodeGeometryLOD&>(*g).outOfRange) {
            return fail("a patch's error buckets or sorted vertices do not index its vertices");
        }
        geometries_.push_back(std::move(g));
    }
    textures_.resize(static_cast<std::size_t>(textureCountIn));
    for (TerrainTexture& t : textures_) {
        if (!readTexture(r, t, &why)) {
            return fail(why);
        }
    }
    Vec3 low{FltMax, FltMax, FltMax, 1}, high{-FltMax, -FltMax, -FltMax, 1};
    auto root = std::make_unique<DrawableGridNode>();
    GridTreeReader tree(bytes, *this, geometries_, textureCountIn, low, high);
    if (!tree.read(*root, r.position(), levels, 0, 0, 0, nullptr)) {
        return fail(tree.error);
    }
    root_ = std::move(root);
    if (kind == KindLod) {
        createLodState();
    }
    high.x += 16.0f;
    high.z += 16.0f;
    boundsMin = Vec3{low.x * gridScale, low.y * gridScale, low.z * gridScale, 1};
    boundsMax = Vec3{high.x * gridScale, high.y * gridScale, high.z * gridScale, 1};
    cellsPerUnit = 1.0f / (std::ldexp(1.0f, root_->shift - 4 * levels) * gridScale);
    visible_.reserve(MaxVisiblePatches);
    current = this;
    return 1;
}

void Terrain::createLodState() {
    const auto make = [](DrawableGridNode& node, auto&& self) -> void {
        node.lod = std::make_unique<GridNodeLod>();
        node.lod->errorScale = std::fabs(1.0f / (node.heightUnit * node.verticalScale));
        if (!std::isfinite(node.lod->errorScale)) {
            node.lod->errorScale = 0.0f;
        }
        if (node.children) {
            for (auto& c : *node.children) {
                if (c) self(static_cast<DrawableGridNode&>(*c), self);
            }
        }
    };
    make(*root_, make);
    // Patches whose strips were not drawn for a frame may be let go.
    patchCache.init(
        [](AgedItem* item) {
            static_cast<DrawableGridNode*>(item->owner)->evictBuffers();
            return 1;
        },
        [](AgedItem* item) {
            const auto* b = static_cast<PatchBuffers*>(item);
            return static_cast<std::int32_t>(b->vertexBytes) + b->indexBytes;
        },
        1);
    evaluationStamp = 0;
    vertexStamps.fill(0);
}

void Terrain::prepareView(const TerrainView& view) {
    if (!drawingSwitch || !root_ || view.camera == nullptr) {
        return;
    }
    if (isLod()) {
        std::int32_t stale = 0;
        const std::int32_t total = patchCache.reclaimable(&stale);
        if (stale > 262144) {
            patchCache.evict(total - stale + 131072);
        }
        patchCache.advanceFrame();
    }
    cameraLodDistance = std::max(1, static_cast<std::int32_t>(std::clamp(view.lodDistance, 1.0f, 1e9f)));
    const float d = static_cast<float>(cameraLodDistance);
    const auto squared = [](std::int32_t v) { return static_cast<float>(std::int64_t{v} * v); };
    lodRatios[0] = static_cast<float>(lodSetting) / d;
    lodRatios[1] = squared(lodSetting) / squared(cameraLodDistance);
    lodRatios[2] = lodRatios[1] != 0.0f ? 1.0f / lodRatios[1] : FltMax;
    lodRatios[3] = lodRatios[0] != 0.0f ? 1.0f / lodRatios[0] : FltMax;
    tolerance = lodRatios[0];
    toleranceSquared = lodRatios[1];
    closeUpDetail = view.closeUp;
    if (lodSetting != previousLodSetting_) {
        // The thresholds kept were for another tolerance.
        root_->resetLod(true);
        previousLodSetting_ = lodSetting;
    }
    statistics = Statistics{};
    root_->collectVisible(*view.camera, view.drawDistance);
    rebuildsAllowed = isLod();
}

int Terrain::prepareGeometry() {
    if (renderView_ != nullptr) {
        prepareView(*renderView_);
    } else {
        // The camera of the view being drawn.
        if (!targetCamera_) {
            targetCamera_ = std::make_unique<SearchCamera>();
        }
        targetView_.camera = targetSearchCamera(*targetCamera_);
        if (targetView_.camera != nullptr) {
            prepareView(targetView_);
        }
    }
    return GameObject::prepareGeometry();
}

int Terrain::render3D() {
    if (!drawingSwitch) {
        return 1;
    }
    if (RenderTarget* target = RenderTarget::current(); target != nullptr && target->camera != nullptr) {
        updateLighting(target->camera->searchCamera(), target->camera->projection);
    }
    for (int i = 0; i < 3; ++i) {
        if (passGeometries_[i]) {
            passGeometries_[i]->queueForRender(nullptr, this, materialRows[i], 1.0f);
        }
    }
    return GameObject::render3D();
}

int Terrain::rebuildDirtyPatches() {
    if (!rebuildsAllowed) {
        return 0;
    }
    rebuildsAllowed = false;
    int rebuilt = 0;
    for (const GridNode* p : visible_) {
        auto* node = const_cast<DrawableGridNode*>(static_cast<const DrawableGridNode*>(p));
        if (node->level != 0 || !node->lod || (node->lod->flags & GridNodeLod::Dirty) == 0) {
            continue;
        }
        node->buildStrip(stripBuilder);
        ++rebuilt;
    }
    statistics.rebuilds = rebuilt;
    return rebuilt;
}

void Terrain::drawablePatches(std::vector<const DrawableGridNode*>& out, float nearerThan) const {
    out.clear();
    for (const GridNode* p : visible_) {
        const auto* node = static_cast<const DrawableGridNode*>(p);
        if (node->level == 0 && node->distance < nearerThan &&
            (!isLod() || (node->lod && node->lod->indexCount > 0))) {
            out.push_back(node);
        }
    }
}

void Terrain::markPatchDrawn(const DrawableGridNode& patch) {
    if (!patch.lod) {
        statistics.triangles += 256;
        statistics.vertices += terrain_file::PatchVertices;
        return;
    }
    statistics.triangles += patch.lod->indexCount - 2;
    statistics.vertices += patch.lod->vertexCount;
    patch.lod->buffers.lastUseFrame = patchCache.getFrame();
}

void Terrain::releaseRenderResources() {
    textureMaps_.clear();
    for (auto& g : passGeometries_) {
        g.reset();
    }
    RenderStringTables* tables = RenderStringTables::current();
    if (tables != nullptr) {
        if (detailTextureRow >= 0) {
            tables->textures.releaseObject(detailTextureRow);
        }
        for (std::int32_t row : materialRows) {
            if (row >= 0) {
                tables->materials.releaseObject(row);
            }
        }
    }
    detailTextureRow = -1;
    materialRows[0] = materialRows[1] = materialRows[2] = -1;
}

void Terrain::setUpRendering(int textureFlag) {
    releaseRenderResources();
    if (RenderStringTables* tables = RenderStringTables::current()) {
        const bool named = !detailTextureName.empty() && !equalsNoCase(detailTextureName, "none");
        const std::string detail =
            folderJoined(textureFolder, named ? detailTextureName.c_str() : "GrayNois.tga");
        detailTextureRow = tables->textures.add(detail.c_str(), nullptr);
        if (detailTextureRow >= 0) {
            tables->textures.setUser(detailTextureRow, 18u);
        }
        const char* names[3] = {isLod() ? "TerrainLOD" : "TerrainPlain",
                                isLod() ? "TerrainAdditional" : nullptr, isLod() ? "TerrainFinal" : nullptr};
        for (int i = 0; i < 3; ++i) {
            if (names[i] == nullptr) {
                continue;
            }
            const std::string name = folderJoined(textureFolder, names[i]);
            materialRows[i] = tables->materials.findMaterial(name.c_str(), 0);
            if (materialRows[i] >= 0) {
                tables->materials.setUser(materialRows[i], &shaderPassTemplates().standard);
                // The pass's geometry draws through its data item, which holds no strips.
                SurfaceGeometry* g = createSurfaceGeometry();
                if (g == nullptr) {
                    g = new SurfaceGeometry;
                }
                g->materialRow = materialRows[i];
                g->setSurfaceData(createTerrainPassItem(*this, i), true);
                passGeometries_[i] = ObjectRef<SurfaceGeometry>::adopt(g);
            }
        }
    }
    // The file's textures as device textures; paletted ones take the terrain's palette.
    const std::uint32_t flags = (textureFlag != 0 ? 8u : 0u) | TextureBuildMips;
    for (const TerrainTexture& t : textures_) {
        TextureFileImage image;
        image.formatCode = t.format;
        image.width = t.width;
        image.height = t.height;
        if (image.hasPalette() && palette_.size() == image.palette.size()) {
            std::copy(palette_.begin(), palette_.end(), image.palette.begin());
            image.paletteCount = static_cast<std::uint32_t>(palette_.size());
        }
        for (const TerrainTexture::Level& l : t.levels) {
            image.levels.push_back({l.width, l.height, l.bytes});
        }
        std::sort(image.levels.begin(), image.levels.end(),
                  [](const TextureFileLevel& a, const TextureFileLevel& b) { return a.width > b.width; });
        TextureMap* map = createTextureMap(false);
        if (map != nullptr && map->loadImage(image, flags)) {
            map->width = static_cast<std::int32_t>(t.width);
            map->height = static_cast<std::int32_t>(t.height);
            map->flags = flags;
            textureMaps_.push_back(ObjectRef<TextureMap>::adopt(map));
        } else {
            if (map != nullptr) {
                map->release();
            }
            textureMaps_.emplace_back();
        }
    }
}

void Terrain::updateLighting(const SearchCamera& camera, const Matrix4& projection) {
    lightRecord.update(camera, projection, LightManager::current(), 0);
}

void Terrain::shaderConstants(const float register63[4], TerrainShaderConstants& out) const {
    out.compute(lightRecord, screenSpaceMatrix, register63);
}

Terrain* Terrain::load(const char* pathIn, int gridFlag, int, const char* detailName, int textureFlag, int,
                       int sampleStep, int detailMapTilingMultiplier, int, int, int) {
    path = pathIn != nullptr ? pathIn : "";
    detailTextureName = detailName != nullptr ? detailName : "";
    detailTiling =
        static_cast<std::int32_t>(std::min(std::int64_t{64} * detailMapTilingMultiplier, std::int64_t{360}));
    detailScale = static_cast<float>(detailMapTilingMultiplier) * 0.015625f;
    DataAccess* files = DataAccess::current();
    const int item = files != nullptr ? files->open(path, "rb") : -1;
    if (item < 0) {
        platform::trace(platform::TraceLevel::Warning, "Terrain", "%s cannot be opened", path.c_str());
        release();
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(files->size(item));
    const int got = bytes.empty() ? 0 : files->read(item, bytes.data(), static_cast<int>(bytes.size()));
    files->close(item);
    std::string error = "the file cannot be read";
    if (got != static_cast<int>(bytes.size()) || !loadFromMemory(bytes, gridFlag, sampleStep, &error)) {
        platform::trace(platform::TraceLevel::Warning, "Terrain", "%s refused: %s", path.c_str(),
                        error.c_str());
        release();
        return nullptr;
    }
    setUpRendering(textureFlag);
    return this;
}

bool Terrain::locate(float x, float z, int* ix, int* iz, float* u, float* v, int* step) const {
    const int s = sampleStepFlag != 0 ? 2 : 1;
    float fx = clampFloat(x, boundsMin.x + edgeMargin, boundsMax.x - edgeMargin) * cellsPerUnit;
    float fz = clampFloat(z, boundsMin.z + edgeMargin, boundsMax.z - edgeMargin) * cellsPerUnit;
    // Not greater than 0 (NaN too) is the first cell.
    if (!(fx > 0.0f)) {
        fx = 0.0f;
    }
    if (!(fz > 0.0f)) {
        fz = 0.0f;
    }
    if (fx > 1048576.0f || fz > 1048576.0f) {
        return false;
    }
    int cx = static_cast<int>(fx), cz = static_cast<int>(fz);
    if (s == 2) {
        cx &= ~1;
        cz &= ~1;
    }
    *ix = cx;
    *iz = cz;
    *u = (fx - static_cast<float>(cx)) / static_cast<float>(s);
    *v = (fz - static_cast<float>(cz)) / static_cast<float>(s);
    *step = s;
    return true;
}

const TerrainCellEntry* Terrain::cell(int ix, int iz, int step, Vec3* outNormalOnFailure) {
    const std::uint32_t key = static_cast<std::uint32_t>(ix) << 16 | static_cast<std::uint32_t>(iz);
    for (const TerrainCellEntry& e : cache_) {
        if (e.state == TerrainCellEntry::Valid && e.key == key) {
            return &e;
        }
    }
    TerrainCellEntry& e = cache_[cacheCursor_];
    cacheCursor_ = (cacheCursor_ + 1) % CacheEntries;
    e.key = key;
    if (!root_->getCellCorners(ix, iz, e.heights, e.normals, e.materials, step)) {
        // Remembered as failed, so the next query of this cell fetches again.
        e.state = TerrainCellEntry::Failed;
        if (outNormalOnFailure != nullptr) {
            *outNormalOnFailure = Vec3{0, 1, 0, 1};
        }
        return nullptr;
    }
    for (float& h : e.heights) {
        h *= gridScale;
    }
    e.state = TerrainCellEntry::Valid;
    return &e;
}

namespace {

void bilinearWeights(float u, float v, float w[4]) {
    w[0] = (1 - u) * (1 - v);
    w[1] = u * (1 - v);
    w[2] = (1 - u) * v;
    w[3] = u * v;
}

Vec3 blendNormals(const Vec3 normals[4], const float w[4]) {
    Vec3 sum{0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        sum.x += normals[i].x * w[i];
        sum.y += normals[i].y * w[i];
        sum.z += normals[i].z * w[i];
        sum.w += normals[i].w * w[i];
    }
    Vec3 out = sum;
    normalize3(out, sum);
    out.w = sum.w;
    return out;
}

} // namespace

const TerrainCellEntry* Terrain::cellUnder(float x, float z, CellPoint* at, Vec3* outNormalOnFailure,
                                           bool* fetchFailed) {
    *fetchFailed = false;
    if (!cacheReady_) {
        for (TerrainCellEntry& e : cache_) {
            e.state = TerrainCellEntry::Empty;
        }
        cacheReady_ = 1;
    }
    if (!root_ || !locate(x, z, &at->ix, &at->iz, &at->u, &at->v, &at->step)) {
        return nullptr;
    }
    const TerrainCellEntry* e = cell(at->ix, at->iz, at->step, outNormalOnFailure);
    *fetchFailed = e == nullptr;
    return e;
}

void Terrain::getHeight(Vec3& position, Vec3* outNormal, std::int32_t, std::uint8_t* outMaterial) {
    CellPoint at;
    bool failed = false;
    const TerrainCellEntry* e = cellUnder(position.x, position.z, &at, outNormal, &failed);
    if (e == nullptr) {
        return;
    }
    const float u = at.u, v = at.v;
    if (outMaterial != nullptr) {
        const float d[4] = {u * u + v * v, (1 - u) * (1 - u) + v * v, u * u + (1 - v) * (1 - v),
                            (1 - u) * (1 - u) + (1 - v) * (1 - v)};
        int nearest = 0;
        for (int i = 1; i < 4; ++i) {
            if (d[i] < d[nearest]) {
                nearest = i;
            }
        }
        *outMaterial = e->materials[nearest];
    }
    if (outNormal != nullptr) {
        float w[4];
        bilinearWeights(u, v, w);
        *outNormal = blendNormals(e->normals, w);
    }
    position.y = cellHeight(e->heights, u, v, cellUsesDiagonal03(isLod(), at.ix, at.iz));
}

void Terrain::sampleSurface(TerrainSurfaceQuery& query) {
    CellPoint at;
    bool failed = false;
    const TerrainCellEntry* e = cellUnder(query.position.x, query.position.z, &at, &query.normal, &failed);
    if (e == nullptr) {
        if (failed) {
            query.materialWord = 0;
        }
        return;
    }
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        word |= static_cast<std::uint32_t>(e->materials[i]) << (8 * i);
    }
    query.materialWord = static_cast<std::int32_t>(word);
    bilinearWeights(at.u, at.v, query.weights);
    query.normal = blendNormals(e->normals, query.weights);
    query.position.y = cellHeight(e->heights, at.u, at.v, cellUsesDiagonal03(isLod(), at.ix, at.iz));
}

int Terrain::clipSegmentToGrid(const Vec3& from, const Vec3& to, Vec3* outFrom, Vec3* outTo) const {
    if (!root_) {
        return 0;
    }
    const float e = static_cast<float>(extent());
    const float a[3] = {from.x / gridScale, from.y / gridScale, from.z / gridScale};
    const float b[3] = {to.x / gridScale, to.y / gridScale, to.z / gridScale};
    const float lo[3] = {0.0f, root_->minHeight, 0.0f}, hi[3] = {e, root_->maxHeight, e};
    float t0 = 0.0f, t1 = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        if (!std::isfinite(a[axis]) || !std::isfinite(b[axis])) {
            return 0;
        }
        if (d == 0.0f) {
            continue;
        }
        float ta = (lo[axis] - a[axis]) / d, tb = (hi[axis] - a[axis]) / d;
        if (ta > tb) {
            std::swap(ta, tb);
        }
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1) {
        return 0;
    }
    float p[3], q[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float d = b[axis] - a[axis];
        p[axis] = d == 0.0f ? a[axis] : a[axis] + d * t0;
        q[axis] = d == 0.0f ? b[axis] : a[axis] + d * t1;
        // Ground of one height is a plane the clipped segment ends on, not one it misses.
        const bool flat = axis == 1 && lo[1] == hi[1];
        if (!flat &&
            ((p[axis] <= lo[axis] && q[axis] <= lo[axis]) || (p[axis] >= hi[axis] && q[axis] >= hi[axis]))) {
            return 0;
        }
    }
    *outFrom = Vec3{p[0], p[2], p[1], 1};
    *outTo = Vec3{q[0], q[2], q[1], 1};
    return 1;
}

int Terrain::rayCast(const Vec3& from, const Vec3& to, Vec3* outHit, int, int, int) {
    Vec3 p, q, hit;
    if (!clipSegmentToGrid(from, to, &p, &q) || !root_->intersectSegment(p, q, &hit)) {
        return 0;
    }
    if (outHit != nullptr) {
        *outHit = Vec3{hit.x * gridScale, hit.z * gridScale, hit.y * gridScale, 1};
    }
    return 1;
}

int Terrain::collectPatchesAlongSegment(const Vec3& from, const Vec3& to, const GridNode** outPatches,
                                        int* inOutCount) {
    if (inOutCount == nullptr) {
        return 0;
    }
    const int capacity = *inOutCount;
    Vec3 p, q;
    if (!clipSegmentToGrid(from, to, &p, &q)) {
        *inOutCount = 0;
        return 0;
    }
    int count = 0;
    root_->collectLeavesAlongSegment(p, q, outPatches, &count, capacity);
    *inOutCount = count;
    return 1;
}

void Terrain::collectVisiblePatches(const SearchCamera& camera, float drawDistance) {
    if (root_) {
        root_->collectVisible(camera, drawDistance);
    }
}

int Terrain::keyDown(const InputEvent&, const ControlState*) {
    return 0;
}

} // namespace engine
