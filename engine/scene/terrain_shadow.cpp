#include "engine/scene/terrain_shadow.h"

#include "engine/render/render_string_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/renderable_object.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"
#include "engine/scene/grid_node.h"
#include "engine/scene/terrain.h"
#include "engine/world/portal.h"
#include "engine/world/visibility_quad_tree.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool TerrainShadow::terrainShadowSwitch = true;
bool TerrainShadow::shadowSwitch = true;

TerrainShadow::TerrainShadow(bool active) : ShadowReceiver(active) {}

TerrainShadow::~TerrainShadow() {
    RenderStringTables* tables = RenderStringTables::current();
    if (materialRow >= 0 && tables != nullptr) {
        tables->materials.releaseObject(materialRow);
    }
}

namespace {
LODTerrainShadowItemMaker gShadowItemMaker = nullptr;
} // namespace

LODTerrainShadowItemMaker setLODTerrainShadowItemMaker(LODTerrainShadowItemMaker maker) {
    const LODTerrainShadowItemMaker previous = gShadowItemMaker;
    gShadowItemMaker = maker;
    return previous;
}

TerrainShadow* TerrainShadow::setup(Terrain* terrainIn, const ShadowProjection* shadowIn,
                                    const char* materialNameIn) {
    if (shadowIn == nullptr) {
        return nullptr;
    }
    auto* receiver = new TerrainShadow(true);
    receiver->terrain = terrainIn;
    receiver->shadow = shadowIn;
    if (terrainIn != nullptr && terrainIn->isLod()) {
        receiver->materialName = std::string(materialNameIn != nullptr ? materialNameIn : "") + "LOD";
        if (RenderStringTables* tables = RenderStringTables::current()) {
            receiver->materialRow = tables->materials.findMaterial(
                folderJoined(materialFolderPrefix(), receiver->materialName.c_str()).c_str(), 1);
            if (receiver->materialRow >= 0) {
                tables->materials.setUser(receiver->materialRow, &shaderPassTemplates().standard);
            }
        }
        SurfaceGeometry* g = createSurfaceGeometry();
        if (g == nullptr) {
            g = new SurfaceGeometry;
        }
        g->materialRow = receiver->materialRow;
        g->setSurfaceData(gShadowItemMaker != nullptr ? gShadowItemMaker(*receiver)
                                                      : new LODTerrainShadowItem(*receiver),
                          true);
        receiver->geometry = ObjectRef<SurfaceGeometry>::adopt(g);
    }
    return receiver;
}

TerrainShadow* TerrainShadow::setupFor(Terrain* terrainIn, ProjectedShadow* shadowIn,
                                       const char* materialNameIn) {
    if (shadowIn == nullptr) {
        return nullptr;
    }
    TerrainShadow* receiver = setup(terrainIn, &shadowIn->projection(), materialNameIn);
    shadowIn->addReceiver(receiver);
    return receiver;
}

int TerrainShadow::update() {
    SearchCamera view;
    return targetSearchCamera(view) != nullptr ? update(view) : 0;
}

void TerrainShadow::growGrid(const GridNode& patch) {
    const std::int32_t x = patch.x << patch.shift, z = patch.z << patch.shift;
    gridRect[0] = std::min(gridRect[0], x);
    gridRect[1] = std::max(gridRect[1], x);
    gridRect[2] = std::min(gridRect[2], z);
    gridRect[3] = std::max(gridRect[3], z);
}

int TerrainShadow::update(const SearchCamera& view) {
    gridRect[0] = gridRect[2] = INT_MAX;
    gridRect[1] = gridRect[3] = INT_MIN;
    screenRect[0] = screenRect[2] = FltMax;
    screenRect[1] = screenRect[3] = -FltMax;
    if (terrain == nullptr || shadow == nullptr) {
        return 0;
    }
    const ShadowProjection& s = *shadow;
    const Vec3 f = s.forward, u = s.up;
    const Vec3 base{s.casterCentre.x - 40 * f.x, s.casterCentre.y - 40 * f.y, s.casterCentre.z - 40 * f.z, 1};
    Vec3 r;
    cross3(r, f, u);
    const auto corner = [&](const Vec3& centre, float h, int k) {
        const float sr = (k & 1) != 0 ? h : -h, su = (k & 2) != 0 ? h : -h;
        return Vec3{centre.x + r.x * sr + u.x * su, centre.y + r.y * sr + u.y * su,
                    centre.z + r.z * sr + u.z * su, 1};
    };
    if (s.cameraKind == ShadowProjection::KindPoint) {
        const Vec3 farCentre{base.x + f.x * s.farDistance, base.y + f.y * s.farDistance,
                             base.z + f.z * s.farDistance, 1};
        const float h = s.textureWidth / 2;
        int projected = 0, shared = ~0;
        for (int k = 0; k < 4; ++k) {
            const Vec3 c = corner(farCentre, h, k);
            const GridNode* found[1] = {nullptr};
            int count = 1;
            if (!terrain->collectPatchesAlongSegment(s.position, c, found, &count) || count == 0) {
                continue;
            }
            growGrid(*found[0]);
            Vec3 screen;
            int bits = 0;
            projectPointToScreen(&view, &view.viewProjection, &c, &screen, &bits);
            screenRect[0] = std::min(screenRect[0], screen.x);
            screenRect[1] = std::max(screenRect[1], screen.x);
            screenRect[2] = std::min(screenRect[2], screen.y);
            screenRect[3] = std::max(screenRect[3], screen.y);
            shared &= bits;
            ++projected;
        }
        if (projected > 0 && shared == 0 && screenRect[1] - screenRect[0] > 10 &&
            screenRect[3] - screenRect[2] > 5) {
            bigEnough = true;
            return 1;
        }
        patches_.clear();
        bigEnough = false;
        return 0;
    }
    const float h = s.scaledRadius;
    const Vec3 farCentre{base.x + f.x * 10000, base.y + f.y * 10000, base.z + f.z * 10000, 1};
    for (int k = 0; k < 4; ++k) {
        const GridNode* found[16] = {};
        int count = 16;
        if (terrain->collectPatchesAlongSegment(corner(base, h, k), corner(farCentre, h, k), found, &count)) {
            for (int i = 0; i < count; ++i) {
                growGrid(*found[i]);
            }
        }
    }
    bigEnough = true;
    return 1;
}

bool TerrainShadow::underShadow(const GridNode& patch) const {
    // The rectangle runs the whole way along the light, but the texture is clamped to its
    // clear border: a patch whose box maps wholly outside it would be drawn for nothing.
    const Matrix4& m = shadow->worldToTexture;
    const Vec3& c = patch.boxCentre;
    const Vec3& h = patch.boxHalf;
    const float px = c.x - shadow->casterCentre.x, py = c.y - shadow->casterCentre.y,
                pz = c.z - shadow->casterCentre.z;
    for (int a = 0; a < 2; ++a) {
        const float mid = px * m.m[0][a] + py * m.m[1][a] + pz * m.m[2][a] + 0.5f;
        const float reach =
            std::fabs(h.x * m.m[0][a]) + std::fabs(h.y * m.m[1][a]) + std::fabs(h.z * m.m[2][a]);
        // Written so that a value that is not a number keeps the patch out.
        if (!(mid - reach <= 1.0f && mid + reach >= 0.0f)) {
            return false;
        }
    }
    return true;
}

bool TerrainShadow::footprintOutOfView(const SearchCamera& view) const {
    const ShadowProjection& s = *shadow;
    const GridNode& root = *terrain->root();
    // The texture's square swept along the light through the terrain's heights holds every
    // point the shadow can fall on; wholly outside one plane of the view, nothing of it shows.
    const float lowest = root.boxCentre.y - root.boxHalf.y, highest = root.boxCentre.y + root.boxHalf.y;
    const Vec3 f = s.forward, u = s.up;
    if (s.cameraKind != ShadowProjection::KindDirectional || !(std::fabs(f.y) > 0.05f)) {
        return false;
    }
    Vec3 r;
    cross3(r, f, u);
    const float h = s.scaledRadius;
    int shared = ~0;
    for (int k = 0; k < 8; ++k) {
        const float sr = (k & 1) != 0 ? h : -h, su = (k & 2) != 0 ? h : -h;
        Vec3 p{s.casterCentre.x + r.x * sr + u.x * su, s.casterCentre.y + r.y * sr + u.y * su,
               s.casterCentre.z + r.z * sr + u.z * su, 1};
        const float t = (((k & 4) != 0 ? highest : lowest) - p.y) / f.y;
        p = Vec3{p.x + f.x * t, p.y + f.y * t, p.z + f.z * t, 1};
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            return false;
        }
        int bits = 0;
        projectPointToScreen(&view, &view.viewProjection, &p, nullptr, &bits);
        shared &= bits;
    }
    return shared != 0;
}

int TerrainShadow::isReceiving() {
    SearchCamera view;
    return isReceiving(targetSearchCamera(view));
}

int TerrainShadow::isReceiving(const SearchCamera* view) {
    patches_.clear();
    if (terrain == nullptr || terrain->root() == nullptr || shadow == nullptr || gridRect[0] > gridRect[1] ||
        gridRect[2] > gridRect[3] || (view != nullptr && footprintOutOfView(*view))) {
        return 0;
    }
    for (std::int64_t z = gridRect[2]; z <= gridRect[3]; z += 16) {
        for (std::int64_t x = gridRect[0]; x <= gridRect[1]; x += 16) {
            const GridNode* patch = terrain->root()->findNode(static_cast<int>(x), static_cast<int>(z));
            if (patch == nullptr || patch->listedFrame != terrain->frameCounter || !underShadow(*patch) ||
                std::find(patches_.begin(), patches_.end(), patch) != patches_.end()) {
                continue;
            }
            patches_.push_back(patch);
            if (static_cast<int>(patches_.size()) >= MaxPatches) {
                return 1;
            }
        }
    }
    return patches_.empty() ? 0 : 1;
}

void TerrainShadow::fillTweak() {
    const ShadowProjection& s = *shadow;
    tweak_.matrix = s.worldToTexture;
    tweak_.matrix.m[3][0] = 0.5f;
    tweak_.matrix.m[3][1] = 0.5f;
    tweak_.centre = s.casterCentre;
    tweak_.forward = s.forward;
    const float t = std::clamp((s.fade[0] - s.fade[1]) / (s.fade[2] - s.fade[1] + 0.0001f), 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
        tweak_.colour[i] = s.colour[i] / 255.0f;
    }
    tweak_.colour[3] = (1.0f - t) * s.intensity / 255.0f;
}

int TerrainShadow::render3D() {
    queued_ = false;
    if (!terrainShadowSwitch || !shadowSwitch) {
        return 0;
    }
    if (shadow == nullptr || !shadow->active || !shadow->inFadeRange || !shadow->hasCasters) {
        return 1;
    }
    if (terrain != nullptr && terrain->isLod()) {
        fillTweak();
        queued_ = true;
        if (geometry && materialRow >= 0 && !patches_.empty()) {
            geometry->queueForRender(nullptr, this, materialRow, 1.0f);
        }
    }
    return 1;
}

void TerrainShadow::receiverVertices(const DrawableGridNode& patch, std::vector<TerrainVertex>& out) const {
    out.clear();
    if (!patch.lod || patch.lod->indexCount == 0) {
        return;
    }
    const Tweak& k = tweak_;
    const Matrix4& m = k.matrix;
    const auto byte = [](float v) -> std::uint32_t {
        if (v >= 1.0f) {
            return 255;
        }
        return v > 0.0f ? static_cast<std::uint32_t>(std::lround(v * 255.0f)) : 0;
    };
    for (const TerrainVertex& v : patch.lod->buffers.vertices) {
        TerrainVertex w = v;
        const float facing = std::max(0.0f, -(k.forward.x * v.nx + k.forward.y * v.ny + k.forward.z * v.nz));
        w.colour = byte(facing * k.colour[3]) << 24 | byte(k.colour[0]) << 16 | byte(k.colour[1]) << 8 |
                   byte(k.colour[2]);
        const float px = v.x - k.centre.x, py = v.y - k.centre.y, pz = v.z - k.centre.z;
        w.u0 = px * m.m[0][0] + py * m.m[1][0] + pz * m.m[2][0] + m.m[3][0];
        w.v0 = px * m.m[0][1] + py * m.m[1][1] + pz * m.m[2][1] + m.m[3][1];
        w.u1 = w.v1 = 0.0f;
        out.push_back(w);
    }
}

} // namespace engine
