#include "engine/pc/dynamic_projected_texture.h"

#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/vertex_formats.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/terrain_collision_grid.h"
#include "engine/render/render_target.h"
#include "engine/render/surface_geometry.h"
#include "engine/scene/basic_scene.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cmath>

namespace pc {

using engine::Vec3;

namespace {

constexpr float DecalAspect = 1.428f;
constexpr std::int32_t DecalViewWidth = 640, DecalViewHeight = 448;

int decalVertexFormat() {
    PcRenderTables* tables = PcRenderTables::current();
    if (!tables) return -1;
    return tables->vertexFormats.getFormat("XboxDecal", {{AttributeFloat3, 0, platform::DeclUsage::Position},
                                                         {AttributeFloat3, 12, platform::DeclUsage::Normal},
                                                         {AttributeColour, 24, platform::DeclUsage::Color}});
}

} // namespace

void DecalDataItem::draw() {
    platform::Device* device = renderDevice();
    PcRenderTables* tables = PcRenderTables::current();
    if (!device || !tables || decal_.staging_.empty()) return;
    if (decal_.cameraItem_) decal_.cameraItem_->draw();
    VertexShaderConstantTable& c = vertexShaderConstants();
    c.setRegisters(-84, &decal_.matrices[1].m[0][0], 4);
    c.setRegisters(-35, decal_.projectionDirection, 1);
    c.setRegisters(-34, decal_.projectorPoint, 1);
    c.setRegisters(-33, decal_.furtherVector, 1);
    platform::VertexDeclaration* declaration = tables->vertexFormats.declaration(decalVertexFormat());
    if (!declaration) return;
    struct Vertex {
        float x, y, z, nx, ny, nz;
        std::uint32_t colour;
    };
    std::vector<Vertex> vertices;
    vertices.reserve(decal_.staging_.size());
    for (const DynamicMeshVertex& v : decal_.staging_)
        vertices.push_back(
            {v.position[0], v.position[1], v.position[2], v.vector[0], v.vector[1], v.vector[2], v.colour});
    device->setVertexDeclaration(declaration);
    if (RenderStateCache* cache = renderStateCache()) cache->applyPreset();
    device->drawPrimitiveUP(platform::PrimitiveType::TriangleList, std::uint32_t(vertices.size() / 3),
                            vertices.data(), sizeof(Vertex));
}

DynamicProjectedTexture::DynamicProjectedTexture() {
    setExtents(1.0f, 1.0f, 1.0f);
}

DynamicProjectedTexture::~DynamicProjectedTexture() {
    if (camera) camera->release();
    if (ownsQuery_ && query_) {
        query_->release();
        delete query_;
    }
    // A sphere of our own is a child and goes with the decal.
    if (ownsSet_ && triangleSet_) {
        triangleSet_->release();
        delete triangleSet_;
    }
}

int DynamicProjectedTexture::setup(const char* materialName, int fadingIn, float radiusIn,
                                   float searchRadiusIn, int triangleCapacity, int collisionOffIn,
                                   engine::CollisionQuery* queryIn, engine::SphereCollisionObject* sphereIn,
                                   engine::SphereContactSet* setIn) {
    fading = fadingIn;
    collisionOff = collisionOffIn;
    if (camera) camera->release();
    camera = new engine::Camera(false);
    if (!camera->init(DecalAspect, DecalViewWidth, DecalViewHeight)) { // released on failure
        camera = nullptr;
        return 0;
    }
    // Entered in the world for its owner to move; no search finds or draws it.
    if (engine::BasicScene* world = engine::BasicScene::current) {
        const Vec3 half{radiusIn, radiusIn, radiusIn, 1};
        addToSearch(world->getRenderSearchNode(0), engine::SearchDynamic, &position, &half, radiusIn, false,
                    false, "decal");
    }
    searchFlags &= std::uint8_t(~(engine::SearchFlagCollectable | engine::SearchFlagDrawn));
    if (!collisionOff) {
        ownsQuery_ = queryIn == nullptr;
        query_ = queryIn;
        if (!query_) {
            query_ = new engine::CollisionQuery;
            query_->allocate(192, radiusIn, radiusIn);
        }
        ownsSphere_ = sphereIn == nullptr;
        sphere_ = sphereIn;
        if (!sphere_) {
            // A probe only: it detects nothing and nothing collides with it.
            sphere_ = new engine::SphereCollisionObject(true);
            sphere_->createEmptyResult(0);
            sphere_->setSphere(position, radiusIn, nullptr);
            engine::CollisionTypeRegistry& types = engine::collisionTypeRegistry();
            sphere_->collideMask = types.getTypeBit("PHYSICSBODY") | types.getTypeBit("PHYSICSOBJECT") |
                                   types.getTypeBit("DYNAMICOBJECT");
            addChild(sphere_, 0);
        }
    } else {
        ownsQuery_ = ownsSphere_ = false;
    }
    ownsSet_ = setIn == nullptr;
    triangleSet_ = setIn;
    if (!triangleSet_) {
        triangleSet_ = new engine::SphereContactSet;
        triangleSet_->allocate(std::max(triangleCapacity, 1), 1, 0.0f);
    }
    radius = radiusIn;
    searchRadius = searchRadiusIn;
    moveThresholdSquared = (radius * 0.25f) * (radius * 0.25f);
    init(materialName, triangleCapacity * 9 / 24);
    farValue = tuning[3];
    nearValue = farValue * 0.005f;
    drawItem_ = std::make_unique<DecalDataItem>(*this);
    cameraItem_ = std::make_unique<XboxMeshVSDataItem>();
    return 1;
}

int DynamicProjectedTexture::move(const Vec3& where) {
    moved = 1;
    position = where;
    position.w = 1.0f;
    Vec3 d;
    engine::sub3(d, position, lastPosition);
    if (!forceRebuild && engine::lengthSquared3(d) < moveThresholdSquared) return 0;
    lastPosition = position;
    engine::BasicScene* world = engine::BasicScene::current;
    if (!collisionOff && sphere_ && query_) {
        // The query searches around the sphere's world position and zone, not its centre.
        sphere_->moveSphere(&position, &radius);
        if (sphere_->registration()) {
            sphere_->setTransformAndUpdateSearch(nullptr);
        } else {
            sphere_->setTransform(nullptr);
            if (world)
                sphere_->addToSearchNode(world->getCollisionSearchNode(0), engine::SearchDynamic, true);
        }
        query_->gatherNearby(sphere_, engine::SearchBothMethods);
    }
    const Vec3 half{radius, radius, radius, 1};
    moveInSearch(&position, &half, radius);
    triangleSet_->resetCount();
    engine::VelmiranTerrainCollisionGrid* grid = world ? world->terrainCollisionGrid() : nullptr;
    if (grid) grid->gatherTrianglesNearSphere(position, searchRadius, *triangleSet_);
    if (!collisionOff && query_) triangleSet_->gather(position, radius, *query_, fading);
    forceRebuild = 0;
    rebuildPending = 1;
    return 1;
}

int DynamicProjectedTexture::rebuild() {
    staging_.clear();
    const std::uint32_t byte = 0xFF;
    const std::uint32_t colour =
        (std::uint32_t(decalColour[3]) & byte) << 24 | (std::uint32_t(decalColour[2]) & byte) << 16 |
        (std::uint32_t(decalColour[1]) & byte) << 8 | (std::uint32_t(decalColour[0]) & byte);
    for (int t = 0; t < triangleSet_->count() && int(staging_.size()) + 3 <= MaxVertices; ++t) {
        const engine::SphereContactSet::Triangle& tri = triangleSet_->triangle(t);
        for (int k = 0; k < 3; ++k) {
            DynamicMeshVertex v{};
            v.position[0] = tri.corners[k].x;
            v.position[1] = tri.corners[k].y;
            v.position[2] = tri.corners[k].z;
            v.vector[0] = tri.normals[k].x;
            v.vector[1] = tri.normals[k].y;
            v.vector[2] = tri.normals[k].z;
            v.colour = colour;
            staging_.push_back(v);
        }
    }
    restart();
    resetBlocks();
    addVertices(staging_.data(), int(staging_.size()),
                ComponentTexCoords | ComponentColour | ComponentVector);
    rebuildPending = 0;
    return 1;
}

int DynamicProjectedTexture::render3D() {
    furtherVector[0] = 1.0f;
    furtherVector[1] = furtherVector[2] = furtherVector[3] = 0.0f;
    const engine::RenderTarget* target = engine::RenderTarget::current();
    if (distanceScaling && target && target->camera) {
        Vec3 d;
        engine::sub3(d, target->camera->position, position);
        const float g = std::clamp(1.0f - engine::length3(d) / FarDistance, 0.0f, 1.0f);
        tuning[3] = nearValue + g * (farValue - nearValue);
    }
    return 1;
}

void DynamicProjectedTexture::queue() {
    const engine::RenderTarget* target = engine::RenderTarget::current();
    if (!target || !target->camera || !drawGeometry() || staging_.empty()) return;
    cameraItem_->update(*target->camera);
    drawGeometry()->queueForRender(drawItem_.get(), this, -1, 1.0f);
}

DynamicShadowReceiver::~DynamicShadowReceiver() {
    if (decal) decal->release();
}

DynamicShadowReceiver* DynamicShadowReceiver::setup(engine::ProjectedShadow* shadowIn,
                                                    const char* materialName) {
    if (decal) decal->release();
    decal = new DynamicProjectedTexture;
    decal->setup(materialName, 1, 12.0f, 12.0f, 60, 0, nullptr, nullptr, nullptr);
    decal->decalColour[3] = 60;
    decal->decalColour[2] = decal->decalColour[1] = decal->decalColour[0] = 10;
    if (!shadowIn) return nullptr;
    shadow = shadowIn;
    shadow->addReceiver(this);
    return this;
}

int DynamicShadowReceiver::prepareGeometry() {
    if (shadow && decal && shadow->usable())
        if (decal->move(shadow->centre) || decal->isDirty()) decal->rebuild();
    return GameObject::prepareGeometry();
}

int DynamicShadowReceiver::render3D() {
    if (!shadow || !decal || !shadow->usable() || !shadow->camera) return 1;
    Vec3 d, p, f;
    engine::negate3(d, shadow->camera->forward);
    const Vec3& c = shadow->centre;
    const float r = shadow->scaledRadius;
    engine::scale3(p, d, 100.0f);
    engine::add3(p, p, c);
    engine::scale3(f, d, -0.5f * r);
    engine::add3(f, f, c);
    decal->projectionDirection[0] = d.x;
    decal->projectionDirection[1] = d.y;
    decal->projectionDirection[2] = d.z;
    decal->projectionDirection[3] = -shadow->camera->forward.w;
    decal->projectorPoint[0] = p.x;
    decal->projectorPoint[1] = p.y;
    decal->projectorPoint[2] = p.z;
    decal->projectorPoint[3] = std::fabs(p.y - f.y);
    decal->matrices[1] = shadow->worldToTexture;
    decal->render3D();
    decal->queue();
    return 1;
}

} // namespace pc
