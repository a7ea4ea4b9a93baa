#include "engine/world/visibility_quad_tree.h"

#include "engine/world/portal.h"
#include "engine/world/search_globals.h"

#include <cmath>

namespace engine {

int clipCodes(const Vec3& p, const Matrix4& m, Vec3* clipOut) {
    Vec3 c;
    c.x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    c.y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    c.z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
    c.w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    if (clipOut != nullptr) {
        *clipOut = c;
    }
    // The absolute w keeps boxes behind the eye from vanishing while a corner is in view.
    const float a = std::fabs(c.w);
    int codes = 0;
    codes |= c.x > a ? 1 : 0;
    codes |= c.x < -a ? 2 : 0;
    codes |= c.y > a ? 4 : 0;
    codes |= c.y < -a ? 8 : 0;
    codes |= c.z > a ? 16 : 0;
    codes |= c.z < -a ? 32 : 0;
    return codes;
}

int testBoxAgainstFrustum(const Matrix4* m, const Vec3* centre, const Vec3* halfExtents, int* outBits) {
    if (m == nullptr || centre == nullptr || halfExtents == nullptr) {
        return 0;
    }
    if (outBits == nullptr && clipCodes(*centre, *m, nullptr) == 0) {
        return 1;
    }
    int orCodes = 0, andCodes = 0x3F;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{centre->x + ((i & 1) != 0 ? halfExtents->x : -halfExtents->x),
                          centre->y + ((i & 2) != 0 ? halfExtents->y : -halfExtents->y),
                          centre->z + ((i & 4) != 0 ? halfExtents->z : -halfExtents->z), 1};
        const int codes = clipCodes(corner, *m, nullptr);
        if (outBits == nullptr && codes == 0) {
            return 1;
        }
        orCodes |= codes;
        andCodes &= codes;
    }
    if (outBits != nullptr) {
        *outBits = orCodes;
    }
    return andCodes == 0 ? 1 : 0;
}

int projectPointToScreen(const SearchCamera* camera, const Matrix4* m, const Vec3* point, Vec3* outScreen,
                         int* outBits) {
    if (m == nullptr || point == nullptr) {
        return 0;
    }
    Vec3 c;
    const int codes = clipCodes(*point, *m, &c);
    if (outBits != nullptr) {
        *outBits = codes;
    }
    if (outScreen != nullptr) {
        const float a = std::fabs(c.w) > 0 ? std::fabs(c.w) : 1e-30f;
        const float width = camera != nullptr ? camera->viewportWidth : 0.0f;
        const float height = camera != nullptr ? camera->viewportHeight : 0.0f;
        outScreen->x = width * 0.5f * (c.x / a + 1.0f);
        outScreen->y = height * 0.5f * (c.y / a + 1.0f);
        outScreen->z = c.z / a;
    }
    return codes == 0 ? 1 : 0;
}

void VisibilityQuadTree::setBounds(float minX, float, float minZ, float maxX, float, float maxZ,
                                   float minCellSize) {
    clear();
    initialize(minX, minZ, maxX, maxZ, minCellSize);
}

std::unique_ptr<QuadTreeNode> VisibilityQuadTree::createNode() {
    return std::make_unique<VisibilityQuadTreeNode>();
}

void VisibilityQuadTree::visitVisible(const QuadTreeNode& node, int camX, int camZ, int cellX, int cellZ,
                                      int s, const Matrix4& viewProjection, QuadTreeGather& gather) const {
    const int gx = cellX + s, gz = cellZ + s;
    const float unit = inverseScale();
    const float worldX = static_cast<float>(gx) * unit + minimumX();
    const float worldZ = static_cast<float>(gz) * unit + minimumZ();
    const int h = s / 2;
    const float worldHalf = static_cast<float>(h) * unit;
    collectMarked(node, false, 0, gather);
    const int* order = farToNearOrder(camX < gx, camZ < gz);
    for (int k = 0; k < 4; ++k) {
        const int i = order[k];
        const QuadTreeNode* c = node.child(i);
        if (c == nullptr) {
            continue;
        }
        const bool upperX = (i & 2) != 0, upperZ = (i & 1) != 0;
        const Vec3 centre{worldX + (upperX ? worldHalf : -worldHalf), c->spanCentre(),
                          worldZ + (upperZ ? worldHalf : -worldHalf), 1};
        const Vec3 half{worldHalf, c->spanHalfHeight(), worldHalf, 1};
        int bits = 0;
        if (testBoxAgainstFrustum(&viewProjection, &centre, &half, &bits) == 0) {
            continue;
        }
        const int childX = upperX ? gx : cellX, childZ = upperZ ? gz : cellZ;
        if (bits == 0) {
            c->collectFarToNear(camX, camZ, childX, childZ, h, i, gather);
        } else if (h > 0) {
            visitVisible(*c, camX, camZ, childX, childZ, h, viewProjection, gather);
        }
    }
}

void VisibilityQuadTree::collectForDraw(const SearchCamera& camera) {
    endSearch();
    collected_.clear();
    gatherCount_ = 0;
    const int capacity = maxVisible_ > 0 ? maxVisible_ : storedCount();
    if (static_cast<int>(gathered_.size()) < capacity) {
        gathered_.assign(static_cast<std::size_t>(capacity), nullptr);
    }
    if (root() == nullptr || capacity <= 0) {
        return;
    }
    QuadTreeGather gather{gathered_.data(), 0, capacity, searchGlobals().searchStamp};
    const auto toCell = [&](float offset) {
        const float f = offset * scale();
        return static_cast<int>(std::isfinite(f) ? (f < -65536.0f ? -65536.0f : (f > 98304.0f ? 98304.0f : f))
                                                 : 0.0f);
    };
    const int camX = toCell(camera.position.x - minimumX());
    const int camZ = toCell(camera.position.z - minimumZ());
    visitVisible(*root(), camX, camZ, 0, 0, 16384, camera.viewProjection, gather);
    gatherCount_ = gather.count;
    drawingCamera_ = &camera;
    for (int i = 0; i < gather.count; ++i) {
        SearchableObject* entry = gathered_[static_cast<std::size_t>(i)];
        if (!mayDraw(entry)) {
            continue;
        }
        entry->searchStamp = gather.stamp;
        // 1 tells a drawable that every cell holding it was wholly in view.
        int whole = 0;
        if (entry->kind == SearchKindGameObject) {
            const int marks = entry->searchFlags & SearchFlagQuadrantMask;
            const SearchRegistration* record = static_cast<SearchableGameObject*>(entry)->registration();
            whole = marks != 0 && record != nullptr && record->next == nullptr &&
                            marks == codeMask(static_cast<std::uint32_t>(record->handle))
                        ? 1
                        : 0;
        }
        collectVisited(entry, whole);
    }
    drawingCamera_ = nullptr;
}

} // namespace engine
