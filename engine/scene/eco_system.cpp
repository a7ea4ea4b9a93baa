#include "engine/scene/eco_system.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/data_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/eco_system_renderer.h"
#include "engine/scene/scene_records.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_method.h"
#include "engine/world/search_node.h"
#include "engine/world/terrain_surface.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

EcoSystem* currentEcoSystem = nullptr;
EcoSystemRendererMaker rendererMaker = nullptr;

constexpr int SpriteCapacity = 1500;
constexpr int ListCapacity = 60;
constexpr int PackedSpriteTypes = 16;
constexpr std::uint8_t CollidableOnly = CollisionObject::FlagCollidable;
constexpr float MaxPartReach = 1.0e6f;

template <typename... Args> void warn(const char* format, Args... args) {
    platform::trace(platform::TraceLevel::Warning, "Vegetation", format, args...);
}

// The loaders' folders for the plants' models and materials, put back afterwards.
class FolderScope {
public:
    FolderScope() : geometry_(geometryFolderPrefix()), material_(materialFolderPrefix()) {
        geometryFolderPrefix() = "Eco";
        materialFolderPrefix() = "Tex";
    }
    ~FolderScope() {
        geometryFolderPrefix() = geometry_;
        materialFolderPrefix() = material_;
    }

private:
    std::string geometry_, material_;
};

// The area the search method indexes: a quad tree's own bounds, else the terrain's.
bool searchArea(const SearchMethod* method, const TerrainSurface* terrain, float& minX, float& minZ,
                float& width, float& depth) {
    if (const auto* tree = dynamic_cast<const QuadTree*>(method);
        tree != nullptr && tree->root() != nullptr) {
        minX = tree->minimumX();
        minZ = tree->minimumZ();
        width = tree->maximumX() - minX;
        depth = tree->maximumZ() - minZ;
    } else if (terrain != nullptr) {
        const Vec3 lo = terrain->boundsMinimum(), hi = terrain->boundsMaximum();
        minX = lo.x;
        minZ = lo.z;
        width = hi.x - lo.x;
        depth = hi.z - lo.z;
    } else {
        return false;
    }
    const float extent = std::max(width, depth);
    return std::isfinite(extent) && extent > 0.0f;
}

} // namespace

EcoSystemRendererMaker setEcoSystemRendererMaker(EcoSystemRendererMaker maker) {
    const EcoSystemRendererMaker previous = rendererMaker;
    rendererMaker = maker;
    return previous;
}

std::unique_ptr<EcoSystemRenderer> createEcoSystemRenderer() {
    std::unique_ptr<EcoSystemRenderer> made = rendererMaker != nullptr ? rendererMaker() : nullptr;
    return made ? std::move(made) : std::make_unique<EcoSystemRenderer>();
}

VegetationType::VegetationType(VegetationTypeRecord record) : VegetationTypeRecord(std::move(record)) {
    const float span = spriteRight - spriteLeft;
    if (span != 0.0f) {
        pivotLeftFraction = (spritePivot - spriteLeft) / span;
        pivotRightFraction = (spriteRight - spritePivot) / span;
    }
    const float left = 2.0f * width * pivotLeftFraction, right = 2.0f * width * pivotRightFraction;
    leftExtents = Vec3{left, 0, left, 1};
    rightExtents = Vec3{right, height, right, 1};
    partCount = static_cast<int>(parts.size());
}

VegetationType::~VegetationType() {
    if (model != nullptr) {
        model->release();
    }
}

Vec3 Vegetation::instancePosition() const {
    const EcoSystem* eco = EcoSystem::current();
    const float s = eco != nullptr ? eco->gridScale() : 0.0f;
    return Vec3{static_cast<float>(x) * s, 0, static_cast<float>(z) * s, 1};
}

float Vegetation::instanceRadius() const {
    const EcoSystem* eco = EcoSystem::current();
    const VegetationType* t = eco != nullptr ? eco->type(typeIndex) : nullptr;
    return t != nullptr ? t->instanceWidth(widthVariation) : 0.0f;
}

int Vegetation::getCollisionObjectCount() const {
    const EcoSystem* eco = EcoSystem::current();
    const VegetationType* t = eco != nullptr ? eco->type(typeIndex) : nullptr;
    return t != nullptr ? t->partCount : 0;
}

CollisionObject* Vegetation::getCollisionObject(int index) const {
    const EcoSystem* eco = EcoSystem::current();
    const VegetationType* t = eco != nullptr ? eco->type(typeIndex) : nullptr;
    if (t == nullptr || index < 0 || index >= t->partCount ||
        index >= static_cast<int>(t->partObjects.size())) {
        return nullptr;
    }
    CollisionObject* part = t->partObjects[static_cast<std::size_t>(index)];
    if (part == nullptr) {
        return nullptr;
    }
    const float s = eco->gridScale();
    const Vec3 p{static_cast<float>(x) * s, static_cast<float>(y) * s, static_cast<float>(z) * s, 1};
    if (part->shapeKind == ShapeSphere) {
        auto* sphere = static_cast<SphereCollisionObject*>(part);
        // The scales size the sphere's search box to the plant; a type without a size keeps 1.
        sphere->radiusScale = t->width != 0.0f ? t->instanceWidth(widthVariation) / t->width : 1.0f;
        sphere->centreScale = t->height != 0.0f ? t->instanceHeight(heightVariation) / t->height : 1.0f;
        Matrix4 m = IdentityMatrix4;
        m.m[3][0] = p.x;
        m.m[3][1] = p.y;
        m.m[3][2] = p.z;
        sphere->setTransform(&m);
    } else if (part->shapeKind == ShapeMesh) {
        auto* mesh = static_cast<VelmiranCollisionObject*>(part);
        Matrix4 m = mesh->worldMatrix;
        m.m[3][0] = p.x;
        m.m[3][1] = p.y;
        m.m[3][2] = p.z;
        mesh->setTransform(&m);
    }
    return part;
}

Shrubbery::Shrubbery(float cellSizeIn, const ShrubberyPatternRecord& record)
    : cellSize(cellSizeIn), cellStep(cellSizeIn / 256.0f), height(record.height) {
    for (int i = 0; i < Points; ++i) {
        const auto& p = record.points[static_cast<std::size_t>(i)];
        points[static_cast<std::size_t>(i)] = Point{p.x, p.y, p.z, 255};
        drawOrder[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
}

PlacedShrubbery::PlacedShrubbery() {
    kind = SearchKindShrubbery;
}

PlacedShrubbery::~PlacedShrubbery() {
    if (pattern != nullptr) {
        pattern->release();
    }
}

EcoSystem* EcoSystem::current() {
    return currentEcoSystem;
}

EcoSystem::EcoSystem(bool active) : SearchableGameObject(active), renderer_(createEcoSystemRenderer()) {
    for (int i = 0; i < TypeSlots; ++i) {
        slotToType_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    currentEcoSystem = this;
}

EcoSystem::~EcoSystem() {
    // The parts and probes go first: a mesh part names its type's model as owner.
    while (GameObject* child = firstChild()) {
        child->detach();
        child->release();
    }
    if (searchMethod_ != nullptr) {
        // The entries were placed by their boxes, which give the same handles again.
        Vec3 c, h;
        for (int i = 0; i < instanceCount_; ++i) {
            boxOf(instances_[static_cast<std::size_t>(i)], c, h);
            if (const SearchHandle code = searchMethod_->locateBox(&c, &h, 0)) {
                searchMethod_->remove(&instances_[static_cast<std::size_t>(i)], code);
            }
        }
        for (int i = 0; i < placedCount_; ++i) {
            boxOf(placed_[static_cast<std::size_t>(i)], c, h);
            if (const SearchHandle code = searchMethod_->locateBox(&c, &h, 0)) {
                searchMethod_->remove(&placed_[static_cast<std::size_t>(i)], code);
            }
        }
        if (ownCode_ != 0) {
            searchMethod_->remove(this, ownCode_);
        }
        searchMethod_->release();
    }
    placed_.reset();
    for (Shrubbery* p : patterns_) {
        p->release();
    }
    if (currentEcoSystem == this) {
        currentEcoSystem = nullptr;
    }
}

GameObject* EcoSystem::load(TerrainSurface* terrain, const char* fileName, int collide, float distance2D,
                            float distance3D, int snapAll, SearchMethod* searchMethod,
                            float shrubberyDistanceLimit, float transmittedLight, int loadShrubberyFlag) {
    distance2D_ = distance2D;
    distance3D_ = distance3D;
    shrubberyDistanceLimit_ = shrubberyDistanceLimit;
    transmittedLight_ = transmittedLight;
    terrain_ = terrain;
    currentEcoSystem = this;
    const std::string name = fileName != nullptr ? fileName : "";
    if (searchMethod_ == nullptr && searchMethod != nullptr) {
        searchMethod->addRef();
        searchMethod_ = searchMethod;
    }
    float minX = 0, minZ = 0, width = 0, depth = 0;
    if (searchMethod_ == nullptr || !searchArea(searchMethod_, terrain, minX, minZ, width, depth)) {
        warn("%s: the vegetation's zone has no search area", name.c_str());
        release();
        return nullptr;
    }
    const float extent = std::max(width, depth);
    gridInverse_ = 65536.0f / extent;
    gridScale_ = extent / 65536.0f;

    std::string path = name;
    setFileExtension(path, ".esb");
    DataAccess* files = DataAccess::current();
    if (files != nullptr && files->exists(path) && !loadPlants(path, collide, snapAll)) {
        release();
        return nullptr;
    }
    // Over the whole area, so that every view of the zone reaches the eco system.
    const Vec3 centre{minX + width / 2.0f, 0, minZ + depth / 2.0f, 1};
    const Vec3 half{width / 2.0f, 1000.0f, depth / 2.0f, 1};
    ownCode_ = searchMethod_->locateBox(&centre, &half, 0);
    if (ownCode_ != 0) {
        searchMethod_->insert(this, ownCode_, &centre, &half);
    }
    if (loadShrubberyFlag != 0) {
        setFileExtension(path, ".ess");
        if (files != nullptr && files->exists(path)) {
            loadShrubbery(path);
        }
    }
    return this;
}

std::vector<std::unique_ptr<VegetationType>>
EcoSystem::makeTypes(VegetationTypeSlots& slots, bool plants, std::array<std::uint8_t, TypeSlots>* slotMap) {
    std::vector<std::unique_ptr<VegetationType>> table;
    for (int slot = 0; slot < TypeSlots; ++slot) {
        std::optional<VegetationTypeRecord>& record = slots[static_cast<std::size_t>(slot)];
        if (!record) {
            continue;
        }
        if (slotMap != nullptr) {
            (*slotMap)[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(table.size());
        }
        table.push_back(std::make_unique<VegetationType>(std::move(*record)));
    }
    std::vector<const VegetationType*> packed;
    for (const auto& t : table) {
        loadVisuals(*t, plants);
        if (static_cast<int>(packed.size()) < PackedSpriteTypes) {
            packed.push_back(t.get());
        }
    }
    renderer_->packSpriteRectangles(packed.data(), static_cast<int>(packed.size()));
    return table;
}

bool EcoSystem::loadPlants(const std::string& path, int collide, int snapAll) {
    std::vector<std::uint8_t> bytes;
    VegetationFileData file;
    std::string error;
    if (!readDataFile(path, bytes)) {
        warn("%s cannot be read", path.c_str());
        return false;
    }
    if (!readVegetationFile(bytes, file, &error)) {
        warn("%s refused: %s", path.c_str(), error.c_str());
        return false;
    }
    fileVersion_ = file.version;
    extraValue_ = file.extraValue;
    types_ = makeTypes(file.slots, true, &slotToType_);
    for (const auto& t : types_) {
        if (collide != 0) {
            buildCollisionParts(*t);
        } else {
            t->partCount = 0;
        }
    }
    instanceCount_ = static_cast<int>(file.instances.size());
    instances_ = std::make_unique<Vegetation[]>(file.instances.size());
    spriteList_.reserve(SpriteCapacity);
    crossFadeList_.reserve(ListCapacity);
    modelList_.reserve(ListCapacity);
    candidates_.reserve(SpriteCapacity);
    sorted_.reserve(SpriteCapacity);
    while (drawItems_.size() < static_cast<std::size_t>(ListCapacity)) {
        drawItems_.push_back(renderer_->new3DItem());
    }
    tweakItem_ = renderer_->newTweakItem();

    for (int i = 0; i < instanceCount_; ++i) {
        const VegetationInstanceRecord& r = file.instances[static_cast<std::size_t>(i)];
        Vegetation& plant = instances_[static_cast<std::size_t>(i)];
        plant.typeIndex = slotToType_[r.typeSlot & VegetationInstanceRecord::SlotMask];
        plant.x = r.x;
        plant.y = r.y;
        plant.z = r.z;
        plant.heightVariation = r.heightVariation;
        plant.widthVariation = r.widthVariation;
        plant.state = Vegetation::StateSprite;
        if ((snapAll != 0 || (r.typeSlot & VegetationInstanceRecord::SnapToGround) != 0) &&
            terrain_ != nullptr) {
            Vec3 ground{static_cast<float>(r.x) * gridScale_, 0, static_cast<float>(r.z) * gridScale_, 1};
            terrain_->getHeight(ground, nullptr, 0, nullptr);
            // Ground below the grid's range stands at its bottom, above it at its top.
            const float g = ground.y * gridInverse_;
            plant.y = static_cast<std::uint16_t>(std::isfinite(g) ? std::clamp(g, 0.0f, 65535.0f) : 0.0f);
        }
        Vec3 c, h;
        boxOf(plant, c, h);
        if (const SearchHandle code = searchMethod_->locateBox(&c, &h, 0)) {
            searchMethod_->insert(&plant, code, &c, &h);
        }
    }
    return true;
}

bool EcoSystem::loadShrubbery(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    ShrubberyFileData file;
    std::string error;
    if (!readDataFile(path, bytes) || !readShrubberyFile(bytes, file, &error)) {
        // The plants stay; only the ground cover is refused.
        warn("%s refused: %s", path.c_str(), error.empty() ? "it cannot be read" : error.c_str());
        return false;
    }
    shrubberyTypes_ = makeTypes(file.slots, false, nullptr);
    for (const auto& t : shrubberyTypes_) {
        t->partCount = 0;
    }
    shrubberyList_.reserve(ListCapacity);
    shrubberyCellSize_ = file.cellSize;
    for (const ShrubberyPatternRecord& p : file.patterns) {
        patterns_.push_back(new Shrubbery(file.cellSize, p));
    }
    placedCount_ = static_cast<int>(file.placed.size());
    placed_ = std::make_unique<PlacedShrubbery[]>(file.placed.size());
    for (int i = 0; i < placedCount_; ++i) {
        const PlacedShrubberyRecord& r = file.placed[static_cast<std::size_t>(i)];
        PlacedShrubbery& cell = placed_[static_cast<std::size_t>(i)];
        cell.pattern = patterns_[r.pattern];
        cell.pattern->addRef();
        cell.position = Vec3{static_cast<float>(r.x) * gridScale_, static_cast<float>(r.y) * gridScale_,
                             static_cast<float>(r.z) * gridScale_, 1};
        cell.baseHeight = r.baseHeight;
        cell.heightScale = r.heightScale;
        cell.pointValues = r.pointValues;
        cell.presentCount =
            static_cast<int>(std::count_if(r.pointValues.begin(), r.pointValues.end(),
                                           [](auto v) { return v != PlacedShrubberyRecord::Absent; }));
        Vec3 c, h;
        boxOf(cell, c, h);
        if (const SearchHandle code = searchMethod_->locateBox(&c, &h, 0)) {
            searchMethod_->insert(&cell, code, &c, &h);
        }
    }
    return true;
}

void EcoSystem::loadVisuals(VegetationType& type, bool loadModels) {
    const FolderScope folders;
    if (!type.spriteName.empty()) {
        // The first type that names a sprite chooses the one texture every type draws from.
        const std::string texture = withoutExtension(type.spriteName);
        if (!loadModels) {
            if (shrubberyTexture_.empty()) {
                shrubberyTexture_ = texture;
                renderer_->createShrubberySurface(texture);
            }
            return;
        }
        if (spriteTexture_.empty()) {
            spriteTexture_ = texture;
            renderer_->createSpriteSurfaces(texture);
        }
    } else if (!loadModels) {
        return;
    }
    if (type.modelName.empty()) {
        return;
    }
    RenderableObject* model = createRenderableObject(true);
    if (model == nullptr || model->load(type.modelName.c_str(), 0, 0) == nullptr) {
        warn("the plant model %s cannot be loaded", type.modelName.c_str());
        return; // a renderable that cannot load releases itself
    }
    type.model = model;
    type.levelCount = 1;
    Vec3 centre{0, 0, 0, 1}, half{0, 0, 0, 1};
    model->getHierarchyLocalBounds(&centre, &half);
    const float across = std::max(half.x, half.z);
    type.modelWidthScale = across > 0.0f ? type.width / across : 0.0f;
    type.modelHeightScale = half.y > 0.0f ? type.height / (2.0f * half.y) : 0.0f;
    type.modelFootHeight = centre.y - half.y;
}

void EcoSystem::buildCollisionParts(VegetationType& type) {
    type.partObjects.assign(static_cast<std::size_t>(type.partCount), nullptr);
    CollisionTypeRegistry& registry = collisionTypeRegistry();
    for (int i = 0; i < type.partCount; ++i) {
        const VegetationCollisionPart& part = type.parts[static_cast<std::size_t>(i)];
        CollisionObject* made = nullptr;
        if (part.kind == VegetationCollisionPart::KindMesh) {
            auto* mesh = new VelmiranCollisionObject(true);
            mesh->setCollisionFlags(CollidableOnly);
            if (mesh->loadCollisionFile(type.model, type.modelName.c_str()) != 0) {
                mesh->setOwnerAndType(type.model, registry.getTypeBit("SOLIDFOLIAGE"));
                made = mesh;
            } else {
                warn("the collision mesh of the plant %s cannot be loaded", type.modelName.c_str());
                mesh->release();
            }
        } else if (part.kind == VegetationCollisionPart::KindPrism) {
            // The side wall of a 16-sided prism, without caps.
            Vec3 vertices[32];
            std::uint16_t triangles[32 * 3];
            for (int k = 0; k < 16; ++k) {
                float a = static_cast<float>(k) * 0.3926991f;
                if (a > Pi) {
                    a -= TwoPi;
                }
                float s = 0.0f, c = 0.0f;
                coarseSinCos(a, s, c);
                vertices[k] = Vec3{part.radius * c + part.offset.x, part.height + part.offset.y,
                                   part.radius * s + part.offset.z, 1};
                vertices[k + 16] =
                    Vec3{part.radius * c + part.offset.x, part.offset.y, part.radius * s + part.offset.z, 1};
                const int n = (k + 1) % 16;
                const std::uint16_t tri[6] = {
                    static_cast<std::uint16_t>(k),      static_cast<std::uint16_t>(n),
                    static_cast<std::uint16_t>(n + 16), static_cast<std::uint16_t>(k),
                    static_cast<std::uint16_t>(n + 16), static_cast<std::uint16_t>(k + 16)};
                std::copy(tri, tri + 6, triangles + k * 6);
            }
            // A wall far beyond any level is no plant's: its triangles' normals would not even
            // be numbers.
            const bool finite = std::all_of(std::begin(vertices), std::end(vertices), [](const Vec3& p) {
                return std::fabs(p.x) <= MaxPartReach && std::fabs(p.y) <= MaxPartReach &&
                       std::fabs(p.z) <= MaxPartReach;
            });
            auto* prism = new VelmiranCollisionObject(true);
            prism->setCollisionFlags(CollidableOnly);
            if (finite && prism->buildFromTriangles(vertices, triangles, 32, 32) != 0) {
                prism->setOwnerAndType(nullptr, registry.getTypeBit("SOLIDFOLIAGE"));
                made = prism;
            } else {
                warn("a collision prism of the plant %s cannot be built", type.modelName.c_str());
                prism->release();
            }
        } else if (part.kind == VegetationCollisionPart::KindSphere) {
            auto* sphere = new SphereCollisionObject(true);
            sphere->createEmptyResult(CollidableOnly);
            sphere->setSphere(part.offset, part.radius, nullptr);
            sphere->setOwnerAndType(nullptr, registry.getTypeBit("SOFTFOLIAGE"));
            made = sphere;
        }
        if (made != nullptr) {
            addChild(made, 0);
        }
        type.partObjects[static_cast<std::size_t>(i)] = made;
    }
}

void EcoSystem::boxOf(const Vegetation& plant, Vec3& centre, Vec3& half) const {
    const VegetationType* t = type(plant.typeIndex);
    const float w = t != nullptr ? t->instanceWidth(plant.widthVariation) : 0.0f;
    const float h = t != nullptr ? t->instanceHeight(plant.heightVariation) / 2.0f : 0.0f;
    centre = Vec3{static_cast<float>(plant.x) * gridScale_, static_cast<float>(plant.y) * gridScale_ + h,
                  static_cast<float>(plant.z) * gridScale_, 1};
    half = Vec3{w, h, w, 1};
}

void EcoSystem::boxOf(const PlacedShrubbery& cell, Vec3& centre, Vec3& half) const {
    const float c = shrubberyCellSize_;
    const float h =
        ((cell.pattern != nullptr ? cell.pattern->height : 0.0f) + cell.heightScale * 128.0f) / 2.0f;
    centre = Vec3{cell.position.x + c / 2.0f, h + cell.baseHeight, cell.position.z + c / 2.0f, 1};
    half = Vec3{0.255f * c, h, 0.255f * c, 1};
}

void EcoSystem::setWind(const Vec3& direction, float strength, float gustRate) {
    windOn_ = true;
    windPhase_ = 0.0f;
    windStrength_ = strength;
    windGustRate_ = gustRate;
    // Plants sway about the horizontal axis across the wind.
    const Vec3 axis{direction.z, 0, -direction.x, 1};
    const float length = std::sqrt(axis.x * axis.x + axis.z * axis.z);
    swayAxis_ = length > 0.0f ? Vec3{axis.x / length, 0, axis.z / length, 1} : Vec3{0, 1, 0, 1};
}

void EcoSystem::setAmbientScale(const float scale[4]) {
    std::copy(scale, scale + 4, ambientScale_);
}

void EcoSystem::setDiffuseScale(const float scale[4]) {
    std::copy(scale, scale + 4, diffuseScale_);
}

void EcoSystem::set2DDistances(float fade, float clip) {
    fade2D_ = fade;
    clip2D_ = clip;
}

void EcoSystem::setUpEcoPhysics(SearchNode* node, std::unique_ptr<CollisionQuery> query, int slotCount) {
    ecoPhysics_ = true;
    if (physicsSlots_.empty() && slotCount > 0) {
        physicsSlots_.assign(static_cast<std::size_t>(slotCount), EcoPhysicsSlot{});
    }
    if (query) {
        physicsQuery_ = std::move(query);
    }
    if (probes_[0] != nullptr) {
        return;
    }
    CollisionTypeRegistry& registry = collisionTypeRegistry();
    const std::uint32_t rayBit = registry.getTypeBit("ECO_COL_RAY");
    for (int i = 0; i < 2; ++i) {
        std::vector<SegmentLeaf> rays;
        if (i == 0) {
            rays.push_back(SegmentLeaf{Vec3{0, 0, 0, 1}, Vec3{0, 0, 10, 1}});
        } else {
            for (int k = 1; k <= 10; ++k) {
                const float y = static_cast<float>(k);
                rays.push_back(SegmentLeaf{Vec3{0, y, -10, 1}, Vec3{0, y, 0, 1}});
            }
        }
        auto* probe = new RayCollisionObject(true);
        probe->setCollisionFlags(CollisionObject::FlagDetects);
        probe->buildFromSegments(static_cast<int>(rays.size()), rays.data(), 0, nullptr);
        probe->setOwnerAndType(nullptr, rayBit);
        if (i == 0) {
            probe->setTagFilterMode(CollisionObject::FilterCollideOnlyListed);
            probe->addFilterTag(registry.getTypeBit("VELMIRANTERRAIN"));
            probe->addFilterTag(registry.getTypeBit("STATICOBJECT"));
        }
        probe->updateTransform();
        if (node != nullptr) {
            probe->addToSearchNode(node, SearchDynamic, false);
        }
        addChild(probe, i == 0 ? 0 : EventTick | EventKeyDown);
        probes_[static_cast<std::size_t>(i)] = probe;
    }
}

} // namespace engine
