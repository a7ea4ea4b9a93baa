#include "engine/render/renderable_object.h"

#include "engine/core/data/byte_reader.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/string_helpers.h"
#include "engine/render/camera.h"
#include "engine/render/distance_fade.h"
#include "engine/render/render_scene.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"
#include "engine/world/streaming_manager.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr std::size_t NodeRecordSize = 224;
constexpr std::size_t MaterialNameSize = 64;
// Material slot, flags, vertex count, strip count and the bounds.
constexpr std::size_t SmallestGeometryRecord = 4 + 4 + 4 + 4 + 7 * 4;

std::vector<const RenderableObjectSharedData*>& liveSharedData() {
    static std::vector<const RenderableObjectSharedData*> live;
    return live;
}

float gLodScale = 1.0f;
float gSizeScale = 1.0f;
int gLargestLevelGeometryCount = 0;
int gPreparedObjects = 0;

// Detail constants, recomputed only when the viewport width changes.
struct DetailConstants {
    float width = -1.0f;
    float farPlane = 0.0f;
    float focal = 0.0f;
    float nearValue = 0.0f;
    float invRange = 0.0f;
};
DetailConstants gDetail;

// Tangent of half the default 77-degree field of view.
constexpr float DefaultHalfFovTangent = 0.6719517f;

RenderableObject* makeRenderableObject(bool active) {
    return new RenderableObject(active);
}
RenderableObjectMaker gMaker = &makeRenderableObject;

} // namespace

std::string folderJoined(const std::string& folder, const char* name) {
    std::string path;
    if (!folder.empty()) {
        path = folder;
        if (path.back() != '\\') {
            path += '\\';
        }
    }
    path += name != nullptr ? name : "";
    return path;
}

std::string& geometryFolderPrefix() {
    static std::string prefix;
    return prefix;
}

std::string& materialFolderPrefix() {
    static std::string prefix;
    return prefix;
}

void setDetailScales(float lodScale, float sizeScale) {
    gLodScale = lodScale;
    gSizeScale = sizeScale;
}

int largestLevelGeometryCount() {
    return gLargestLevelGeometryCount;
}

int& preparedObjectCount() {
    return gPreparedObjects;
}

RenderableObjectMaker setRenderableObjectMaker(RenderableObjectMaker maker) {
    RenderableObjectMaker previous = gMaker;
    gMaker = maker != nullptr ? maker : &makeRenderableObject;
    return previous;
}

RenderableObject* createRenderableObject(bool active) {
    return gMaker(active);
}

RenderableObjectSharedData::RenderableObjectSharedData() {
    liveSharedData().push_back(this);
}

RenderableObjectSharedData::~RenderableObjectSharedData() {
    if (files != nullptr && DataAccess::current() == files) {
        files->forgetCachedData(this);
    }
    auto& live = liveSharedData();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool RenderableObjectSharedData::isLive(const void* data) {
    const auto& live = liveSharedData();
    return data != nullptr && std::find(live.begin(), live.end(), data) != live.end();
}

RenderableObject::RenderableObject(bool active) : VelmiranObject(active) {
    nodeFlags2 &= static_cast<std::uint8_t>(~Node2Drawn);
    searchFlags |= SearchFlagCollectable | SearchFlagDrawn;
}

RenderableObject::~RenderableObject() {
    releaseGeometry();
    releaseMaterialUses();
    if (sharedData_ != nullptr) {
        if (sharedData_->source == this) {
            // Later loads copy from the source: with it gone they read the file again.
            sharedData_->source = nullptr;
            if (sharedData_->files != nullptr && DataAccess::current() == sharedData_->files) {
                sharedData_->files->forgetCachedData(sharedData_);
            }
        }
        sharedData_->release();
        sharedData_ = nullptr;
    }
}

void RenderableObject::releaseGeometry() {
    for (auto& level : lodGeometry_) {
        for (SurfaceGeometry* g : level) {
            if (g == nullptr) {
                continue;
            }
            // The row is a slot of this model's material list, not a use of the geometry's.
            if (g->getRefCount() == 1 && !g->holdsMaterialUse()) {
                g->materialRow = -1;
            }
            g->release();
        }
    }
    lodGeometry_.clear();
}

void RenderableObject::releaseMaterialUses() {
    // The uses go back to the tables they came from, while those still live.
    if (tables_ != nullptr && tables_ == RenderStringTables::current()) {
        for (const std::int32_t row : materialIndices) {
            tables_->materials.releaseObject(row);
        }
    }
    materialIndices.clear();
    tables_ = nullptr;
}

GameObject* RenderableObject::fail() {
    release();
    return nullptr;
}

namespace {

// Mode flags, the light cache and the wrapper child that a load starts with; returns the
// node that receives the hierarchy.
VelmiranObject* beginLoad(RenderableObject& r, int wrap, int mode, std::unique_ptr<VelmiranObject>& wrapper) {
    r.modeFlags = static_cast<std::uint8_t>((r.modeFlags & ~RenderableObject::ModeLitBySearch) |
                                            (mode == 1 ? RenderableObject::ModeLitBySearch : 0));
    if (mode == 2) {
        r.drawFlags |= RenderableObject::DrawCachedLighting | RenderableObject::DrawLightingDirty;
        if (!r.lightCache) {
            r.lightCache = std::make_unique<std::array<Matrix4, 2>>();
        }
    }
    r.modeFlags |= RenderableObject::ModeLoading;
    if (wrap) {
        wrapper = std::make_unique<VelmiranObject>(true);
        r.nodeFlags2 |= VelmiranObject::Node2WrappedHierarchy;
        return wrapper.get();
    }
    return &r;
}

// Whether every node of a hierarchy just read hangs below its root. Parent indices that
// point nowhere or into a cycle leave nodes outside the tree, which nothing would own:
// those are released here, and the file counts as damaged.
bool keepsOneTree(VelmiranObject* root, VelmiranObject* rootParent, std::vector<VelmiranObject*>& nodes) {
    bool whole = true;
    if (root->parent() != rootParent) {
        root->parent()->removeChild(root);
        if (rootParent != nullptr) {
            rootParent->addChild(root);
        }
        whole = false;
    }
    std::vector<VelmiranObject*> strays;
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        if (nodes[i] != nullptr && nodes[i]->parent() == nullptr) {
            strays.push_back(nodes[i]);
        }
    }
    if (!whole || !strays.empty()) {
        // Each stray subtree goes with its top node; the ones below root go with root.
        for (VelmiranObject* top : strays) {
            top->release();
        }
        nodes.clear();
        return false;
    }
    return true;
}

// The deepest chain of parents below a node, the node itself counting 1.
int treeDepth(const VelmiranObject* node) {
    int deepest = 0;
    for (const VelmiranObject* c = node->firstChildNode(); c != nullptr; c = c->nextSiblingNode()) {
        deepest = std::max(deepest, treeDepth(c));
        if (deepest >= VelmiranObject::MaxDepth) {
            break; // deep enough to refuse; the rest need not be walked
        }
    }
    return deepest + 1;
}

} // namespace

GameObject* RenderableObject::loadFromItem(int item, const char* name, int wrap, int mode) {
    DataAccess* files = DataAccess::current();
    std::unique_ptr<VelmiranObject> wrapper;
    beginLoad(*this, wrap, mode, wrapper);
    if (name != nullptr) {
        setName(name);
    }
    if (wrapper) {
        addChild(wrapper.release());
    }
    std::string why;
    if (files == nullptr || !readFile(*files, item, why)) {
        return fail();
    }
    finishLoad();
    return this;
}

GameObject* RenderableObject::load(const char* name, int wrap, int mode) {
    std::unique_ptr<VelmiranObject> wrapper;
    VelmiranObject* root = beginLoad(*this, wrap, mode, wrapper);

    std::string path = lowerAscii(folderJoined(geometryFolderPrefix(), name));
    setFileExtension(path, ".dxg");
    setName(path.c_str());

    DataAccess* files = DataAccess::current();
    int item = -1;
    const void* cached = nullptr;
    if (files == nullptr || !files->openCached(path, "rb", &item, &cached, 0)) {
        return fail();
    }
    if (cached != nullptr) {
        RenderableObject* source = RenderableObjectSharedData::isLive(cached)
                                       ? static_cast<const RenderableObjectSharedData*>(cached)->source
                                       : nullptr;
        VelmiranObject* sourceRoot = nullptr;
        if (source != nullptr) {
            sourceRoot =
                (source->nodeFlags2 & Node2WrappedHierarchy) != 0 ? source->firstChildNode() : source;
        }
        // Only a standalone hierarchy copies cleanly: a root's siblings would come along.
        if (source != nullptr && source != this && source->streamingState != StreamingOut &&
            sourceRoot != nullptr && sourceRoot->nextSiblingNode() == nullptr) {
            files->close(item);
            root->copyHierarchyFrom(sourceRoot);
            if (wrapper) {
                addChild(wrapper.release());
            }
            shareFrom(*source);
            finishLoad();
            return this;
        }
        // Another owner's data, or a source whose geometry is streamed out: read afresh.
        files->close(item);
        item = files->open(path, "rb");
        if (item < 0) {
            return fail();
        }
    }
    if (wrapper) {
        addChild(wrapper.release());
    }
    std::string why;
    if (!readFile(*files, item, why)) {
        platform::trace(platform::TraceLevel::Warning, "Render", "%s: damaged geometry file (%s)",
                        path.c_str(), why.c_str());
        files->close(item);
        return fail();
    }
    files->setCachedData(item, sharedData_);
    files->close(item);
    finishLoad();
    return this;
}

bool RenderableObject::readFile(DataAccess& files, int item, std::string& why) {
    char tag[4] = {};
    std::uint8_t unused[4];
    if (files.read(item, tag, 4) != 4 || files.read(item, unused, 4) != 4) {
        why = "short header";
        return false;
    }
    // "dgs" and "pss" name streamed forms; their data reads like "dxg" and "psg".
    if (std::memcmp(tag, "dgs", 4) == 0 || std::memcmp(tag, "pss", 4) == 0) {
        registerForStreaming(getName(), StreamingManager::KindGeometry, this);
    }

    VelmiranObject* root = (nodeFlags2 & Node2WrappedHierarchy) != 0 ? firstChildNode() : this;
    if (root == nullptr) {
        why = "no node to read into";
        return false;
    }
    const std::uint32_t at = files.tell(item);
    std::uint8_t countBytes[4];
    if (files.read(item, countBytes, 4) != 4) {
        why = "short hierarchy";
        return false;
    }
    files.seek(item, at, 0);
    std::uint32_t count = 0;
    ByteReader(countBytes).readU32(count);
    const std::uint32_t left = files.size(item) - at - 4;
    if (count == 0 || count > left / NodeRecordSize) {
        why = "node count";
        return false;
    }
    nodeTable_.assign(count, nullptr);
    VelmiranObject* const rootParent = root->parent();
    if (root->readHierarchy(files, item, nodeTable_.data(), static_cast<int>(count)) !=
        static_cast<int>(count)) {
        nodeTable_.clear();
        why = "short hierarchy";
        return false;
    }
    if (!keepsOneTree(root, rootParent, nodeTable_)) {
        why = "a node outside the root's tree";
        return false;
    }
    // Walks up the hierarchy keep a stack of this depth.
    if (treeDepth(root) > MaxDepth) {
        why = "hierarchy deeper than 64 nodes";
        return false;
    }
    nodeCount = static_cast<std::int32_t>(count);
    if (!readMaterials(files, item)) {
        why = "material names";
        return false;
    }
    onMaterialsRead(item);

    const std::uint32_t restAt = files.tell(item);
    std::vector<std::uint8_t> rest(files.size(item) - restAt);
    if (!rest.empty() &&
        files.read(item, rest.data(), static_cast<int>(rest.size())) != static_cast<int>(rest.size())) {
        why = "short file";
        return false;
    }
    return readLevels(rest, why);
}

bool RenderableObject::readMaterials(DataAccess& files, int item) {
    std::uint8_t countBytes[4];
    if (files.read(item, countBytes, 4) != 4) {
        return false;
    }
    std::uint32_t count = 0;
    ByteReader(countBytes).readU32(count);
    if (count > (files.size(item) - files.tell(item)) / MaterialNameSize) {
        return false;
    }
    std::vector<char> names(static_cast<std::size_t>(count) * MaterialNameSize);
    if (!names.empty() &&
        files.read(item, names.data(), static_cast<int>(names.size())) != static_cast<int>(names.size())) {
        return false;
    }
    materialNames_.clear();
    releaseMaterialUses();
    tables_ = RenderStringTables::current();
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* field = names.data() + static_cast<std::size_t>(i) * MaterialNameSize;
        const std::string name(field, strnlen(field, MaterialNameSize));
        materialNames_.push_back(folderJoined(materialFolderPrefix(), name.c_str()));
        // Without tables a slot names its material only.
        std::int32_t row = -1;
        if (tables_ != nullptr) {
            row = tables_->materials.findMaterial(materialNames_.back().c_str(), 1);
            tables_->materials.setUser(row, &shaderPassTemplates().standard);
        }
        materialIndices.push_back(row);
    }
    return true;
}

bool RenderableObject::readLevels(std::span<const std::uint8_t> rest, std::string& why) {
    ByteReader in(rest);
    std::uint8_t levelCount = 0, flagsA = 0, flagsB = 0;
    if (!in.readU8(levelCount) || !in.readU8(flagsA) || !in.readU8(flagsB) || !in.skip(1)) {
        why = "short level header";
        return false;
    }
    multiNode = flagsA & 1;
    if ((flagsA & 1) != 0 && (flagsA & 2) != 0) {
        drawFlags |= DrawNodeTable;
    }
    modeFlags =
        static_cast<std::uint8_t>((modeFlags & ~ModeFromHeader) | ((flagsB & 1) ? ModeFromHeader : 0));

    auto* shared = new RenderableObjectSharedData();
    shared->source = this;
    shared->files = DataAccess::current();
    sharedData_ = shared;
    shared->lodCount = levelCount;
    shared->lodTable.resize(levelCount);
    lodGeometry_.assign(levelCount, {});
    std::size_t totalGeometries = 0;
    for (int lod = 0; lod < levelCount; ++lod) {
        RenderableObjectSharedData::Level& level = shared->lodTable[static_cast<std::size_t>(lod)];
        std::uint32_t count = 0;
        in.readF32(level.threshold);
        in.readU32(count);
        if (!in.canRead(count, SmallestGeometryRecord)) {
            why = "geometry count";
            return false;
        }
        level.geometryCount = static_cast<std::int32_t>(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            SurfaceGeometry* g = createSurfaceGeometry();
            lodGeometry_[static_cast<std::size_t>(lod)].push_back(g);
            const std::size_t used = readSurfaceGeometryRecord(rest.subspan(in.position()), *g, &why);
            if (used == 0) {
                return false;
            }
            // A slot past the material list would index past the material rows.
            if (static_cast<std::size_t>(g->materialRow) >= materialIndices.size()) {
                why = "a geometry's material slot is past the material list";
                return false;
            }
            in.skip(used);
        }
        totalGeometries += count;
    }

    const bool perNodeData = (flagsA & 1) != 0 || nodeCount > 1;
    std::uint32_t word = 0;
    if (perNodeData) {
        in.readU32(word);
        const std::uint32_t blockCount = word & 0x3FFFFFFFu;
        if (!in.canRead(blockCount, 4)) {
            why = "block count";
            return false;
        }
        shared->blocks.reserve(blockCount);
        for (std::uint32_t b = 0; b < blockCount; ++b) {
            std::uint32_t size = 0;
            in.readU32(size);
            if (!in.canRead(size, 1)) {
                why = "block size";
                return false;
            }
            in.readBytes(shared->blocks.emplace_back(size).data(), size);
        }
        shared->blockCount = static_cast<std::int32_t>(blockCount);
        if ((word & 0x80000000u) != 0 && !in.canRead(totalGeometries, 1)) {
            why = "block indices";
            return false;
        }
    }
    std::uint32_t running = 0;
    for (auto& level : shared->lodTable) {
        level.blockIndices.resize(static_cast<std::size_t>(level.geometryCount));
        for (std::uint8_t& index : level.blockIndices) {
            if ((word & 0x80000000u) != 0) {
                in.readU8(index);
            } else if ((word & 0x40000000u) != 0 || !perNodeData) {
                index = 0;
            } else {
                index = static_cast<std::uint8_t>(running);
            }
            ++running;
        }
    }
    if (!in.ok()) {
        why = "short per-node data";
        return false;
    }
    return true;
}

bool RenderableObject::shareFrom(RenderableObject& source) {
    sharedData_ = source.sharedData_;
    sharedData_->addRef();
    multiNode = source.multiNode;
    renderFlags = source.renderFlags;
    // Only what the file decided comes from the source: the lighting mode is this load's.
    modeFlags = static_cast<std::uint8_t>((modeFlags & ~ModeFromHeader) |
                                          (source.modeFlags & ModeFromHeader) | ModeLoading);
    drawFlags = static_cast<std::uint8_t>((drawFlags & ~DrawNodeTable) | (source.drawFlags & DrawNodeTable));
    releaseGeometry();
    lodGeometry_.resize(source.lodGeometry_.size());
    for (std::size_t lod = 0; lod < source.lodGeometry_.size(); ++lod) {
        for (SurfaceGeometry* g : source.lodGeometry_[lod]) {
            if ((g->flags & SurfaceGeometry::Morphing) != 0) {
                SurfaceGeometry* copy = createSurfaceGeometry();
                copy->copyFrom(*g);
                lodGeometry_[lod].push_back(copy);
            } else {
                g->addRef();
                lodGeometry_[lod].push_back(g);
            }
        }
    }
    inverseBindMatrices_ = source.inverseBindMatrices_;

    VelmiranObject* root = (nodeFlags2 & Node2WrappedHierarchy) != 0 ? firstChildNode() : this;
    if ((drawFlags & DrawNodeTable) != 0) {
        // By name onto the copied tree, in the source's table order.
        const std::size_t count = source.nodeTable_.size();
        nodeTable_.assign(count, nullptr);
        if (count > 0) {
            nodeTable_[0] = root;
        }
        for (std::size_t i = 1; i < count; ++i) {
            const VelmiranObject* from = source.nodeTable_[i];
            const char* wanted = from != nullptr ? from->getName() : nullptr;
            if (wanted == nullptr) {
                continue;
            }
            if (root->getName() != nullptr && equalsNoCase(root->getName(), wanted)) {
                nodeTable_[i] = root;
            } else if (root->firstChildNode() != nullptr) {
                nodeTable_[i] = root->firstChildNode()->findByName(wanted);
            }
        }
    } else {
        nodeTable_.assign(static_cast<std::size_t>(root->countSubtree()), nullptr);
        nodeTable_[0] = root;
        int filled = 1;
        root->collectDescendants(&filled, nodeTable_.data());
    }
    nodeCount = static_cast<std::int32_t>(nodeTable_.size());
    materialNames_ = source.materialNames_;
    releaseMaterialUses();
    materialIndices = source.materialIndices;
    tables_ = source.tables_;
    if (tables_ != nullptr && tables_ == RenderStringTables::current()) {
        for (const std::int32_t row : materialIndices) {
            tables_->materials.setUser(row, tables_->materials.getTemplate(row));
        }
    } else {
        tables_ = nullptr;
    }
    onSharedFrom(&source);
    return true;
}

void RenderableObject::finishLoad() {
    if ((drawFlags & DrawNodeTable) != 0 && inverseBindMatrices_.empty()) {
        computeInverseBindMatrices();
    }
    modeFlags &= static_cast<std::uint8_t>(~ModeLoading);
    for (const auto& level : lodGeometry_) {
        gLargestLevelGeometryCount = std::max(gLargestLevelGeometryCount, static_cast<int>(level.size()));
    }
}

void RenderableObject::computeInverseBindMatrices() {
    if (nodeTable_.size() < 2) {
        return;
    }
    VelmiranObject* root = nodeTable_[0];
    inverseBindMatrices_.assign(nodeTable_.size(), IdentityMatrix4);
    for (std::size_t i = 0; i < nodeTable_.size(); ++i) {
        VelmiranObject* n = nodeTable_[i];
        if (n == nullptr) {
            continue;
        }
        // The bind pose is the file's: local x parent local x ... up to the file's root.
        Matrix4 pose;
        n->getLocalMatrix(pose);
        for (VelmiranObject* up = n != root ? n->parent() : nullptr; up != nullptr;
             up = up != root ? up->parent() : nullptr) {
            Matrix4 local, product;
            up->getLocalMatrix(local);
            multiplyMatrix4(product, pose, local);
            pose = product;
        }
        invertRigid(inverseBindMatrices_[i], pose);
    }
}

void RenderableObject::forceDetailLevel(float percent) {
    drawFlags |= DrawDetailForced;
    detail = percent * 0.01f;
}

void RenderableObject::releaseDetailLevel() {
    drawFlags &= static_cast<std::uint8_t>(~DrawDetailForced);
    detail = 0.0f;
}

std::array<float, 4> RenderableObject::setColour(float r, float g, float b) {
    const std::array<float, 4> previous{colour[0], colour[1], colour[2], opacity};
    colour = {r, g, b};
    return previous;
}

float RenderableObject::setOpacity(float a) {
    const float previous = opacity;
    opacity = a;
    return previous;
}

int RenderableObject::getLightingMode() const {
    if ((modeFlags & ModeLitBySearch) != 0) {
        return 1;
    }
    return (drawFlags & DrawCachedLighting) != 0 ? 2 : 0;
}

const std::vector<std::uint8_t>* RenderableObject::getGeometryBlock(int lod, int geometry) const {
    if (sharedData_ == nullptr || lod < 0 || lod >= sharedData_->lodCount) {
        return nullptr;
    }
    const auto& level = sharedData_->lodTable[static_cast<std::size_t>(lod)];
    if (geometry < 0 || geometry >= level.geometryCount) {
        return nullptr;
    }
    const std::size_t index = level.blockIndices[static_cast<std::size_t>(geometry)];
    return index < sharedData_->blocks.size() ? &sharedData_->blocks[index] : nullptr;
}

int RenderableObject::chooseLevel(float k) const {
    const int count = lodCount();
    if (count <= 0) {
        return 0;
    }
    if (forcedLod != AutomaticLod) {
        return std::min<int>(forcedLod, count - 1);
    }
    const float s = gLodScale * sharedData_->lodScale * k;
    int level = 0;
    for (int i = 0; i + 1 < count; ++i) {
        if (s * sharedData_->lodTable[static_cast<std::size_t>(i)].threshold < 1.0f) {
            level = i + 1;
        }
    }
    return level;
}

void RenderableObject::selectDetail(const Camera& camera) {
    Vec3 centre, extent;
    getHierarchyLocalBounds(&centre, &extent);
    const float radius = length3(extent);
    // Renderables are placed as roots: the local translation places the sphere.
    const Vec3 local = getLocalPosition();
    const float vx = centre.x - camera.position.x + local.x;
    const float vy = centre.y - camera.position.y + local.y;
    const float vz = centre.z - camera.position.z + local.z;
    cameraDistance = std::sqrt(vx * vx + vy * vy + vz * vz);
    const float l = std::max(cameraDistance - radius, 0.1f);

    const RenderScene* scene = RenderScene::current();
    const DistanceFade* fade = scene != nullptr ? scene->distanceFade() : nullptr;
    // Beyond the fade's far plane the fog has swallowed the object.
    if (fade != nullptr && (drawFlags & DrawDistanceCulling) != 0 && l > fade->farPlaneDistance) {
        nodeFlags2 &= static_cast<std::uint8_t>(~Node2Drawn);
        return;
    }

    const float width = static_cast<float>(camera.viewport.width);
    if (width != gDetail.width || camera.farPlane != gDetail.farPlane) {
        gDetail.width = width;
        gDetail.farPlane = camera.farPlane;
        gDetail.focal = width * 0.5f / DefaultHalfFovTangent;
        gDetail.nearValue = 0.04f * gDetail.focal;
        const float farValue = camera.farPlane > 0.0f ? gDetail.focal / camera.farPlane : 0.0f;
        const float range = gDetail.nearValue - farValue;
        gDetail.invRange = range != 0.0f ? 1.0f / range : 0.0f;
    }
    const float focal = camera.focalLength() > 0.0f ? camera.focalLength() : gDetail.focal;
    const float k = focal / l;
    if ((drawFlags & DrawDetailForced) == 0) {
        if (scene != nullptr && scene->materialLodUseFeet()) {
            detail = cameraDistance + radius;
        } else {
            detail = std::clamp((gDetail.nearValue - k) * gDetail.invRange, 0.0f, 1.0f);
        }
    }
    currentLod = static_cast<std::uint8_t>(chooseLevel(k));
    const float projectedSize = gSizeScale * k * radius * 2.0f;
    for (int i = 0; i < geometryCount(currentLod); ++i) {
        SurfaceGeometry* g = geometry(currentLod, i);
        g->prepare(projectedSize, k, g->materialRow);
    }
}

namespace {

const Camera* drawingCamera() {
    const RenderTarget* target = RenderTarget::current();
    return target != nullptr ? target->camera : nullptr;
}

} // namespace

int RenderableObject::searchVisit(int flag) {
    if (streamingState == StreamingOut) {
        return 0;
    }
    if (flag != 0) {
        nodeFlags2 |= Node2Drawn;
        renderFlags &= static_cast<std::uint8_t>(~0x05);
    } else {
        refreshBounds();
        nodeFlags2 =
            static_cast<std::uint8_t>((nodeFlags2 & ~Node2Drawn) | (isVisible() != 0 ? Node2Drawn : 0));
    }
    if ((nodeFlags2 & Node2Drawn) != 0) {
        if (const Camera* camera = drawingCamera()) {
            selectDetail(*camera);
        }
    }
    ++gPreparedObjects;
    return nodeFlags2 & Node2Drawn;
}

int RenderableObject::prepareGeometry() {
    if ((searchFlags & SearchFlagHidden) != 0) {
        nodeFlags2 &= static_cast<std::uint8_t>(~Node2Drawn);
    } else {
        searchVisit(0);
    }
    return 1;
}

int RenderableObject::lodCount() const {
    return static_cast<int>(lodGeometry_.size());
}

int RenderableObject::geometryCount(int lod) const {
    return lod >= 0 && lod < lodCount() ? static_cast<int>(lodGeometry_[static_cast<std::size_t>(lod)].size())
                                        : 0;
}

SurfaceGeometry* RenderableObject::geometry(int lod, int index) const {
    if (index < 0 || index >= geometryCount(lod)) {
        return nullptr;
    }
    return lodGeometry_[static_cast<std::size_t>(lod)][static_cast<std::size_t>(index)];
}

const char* RenderableObject::materialName(int slot) const {
    return slot >= 0 && slot < materialCount() ? materialNames_[static_cast<std::size_t>(slot)].c_str()
                                               : nullptr;
}

std::int32_t RenderableObject::replaceMaterial(std::int32_t oldRow, std::int32_t newRow) {
    if (oldRow == newRow) {
        return oldRow;
    }
    bool changed = false;
    const bool ownTables = tables_ != nullptr && tables_ == RenderStringTables::current();
    for (std::int32_t& row : materialIndices) {
        if (row != oldRow) {
            continue;
        }
        if (ownTables) {
            // The new use first: the old material may go with its last use.
            tables_->materials.setUser(newRow, tables_->materials.getTemplate(oldRow));
            tables_->materials.releaseObject(oldRow);
        }
        row = newRow;
        changed = true;
    }
    return changed ? newRow : oldRow;
}

VelmiranObject* RenderableObject::node(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < nodeTable_.size()
               ? nodeTable_[static_cast<std::size_t>(index)]
               : nullptr;
}

const Matrix4* RenderableObject::inverseBindMatrix(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < inverseBindMatrices_.size()
               ? &inverseBindMatrices_[static_cast<std::size_t>(index)]
               : nullptr;
}

} // namespace engine
