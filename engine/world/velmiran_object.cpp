#include "engine/world/velmiran_object.h"

#include "engine/core/data/data_access.h"
#include "engine/core/math/trig_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <vector>

namespace engine {

VelmiranObject::VelmiranObject(bool active) : SearchableGameObject(active) {
    searchFlags &= static_cast<std::uint8_t>(~SearchFlagHidden);
    priority = 1;
    kind = SearchKindGameObject;
}

VelmiranObject::~VelmiranObject() {
    if (parent_ != nullptr) {
        parent_->removeChild(this);
    }
    // The second child onward first, the first child last.
    while (firstChild_ != nullptr) {
        VelmiranObject* child =
            firstChild_->nextSibling_ != nullptr ? firstChild_->nextSibling_ : firstChild_;
        if (child->getRefCount() > 1) {
            removeChild(child); // it lives on elsewhere
            child->release();
        } else {
            child->release(); // its destructor unlinks it
        }
    }
}

VelmiranObject* VelmiranObject::createNode(VelmiranObject** out) {
    auto* node = new VelmiranObject(true);
    if (out != nullptr) {
        *out = node;
    }
    return node;
}

void VelmiranObject::setHidden(bool on) {
    if (on) {
        searchFlags |= SearchFlagHidden;
    } else {
        searchFlags &= static_cast<std::uint8_t>(~SearchFlagHidden);
    }
}

void VelmiranObject::deactivate() {
    if (isActive()) {
        nodeFlags =
            static_cast<std::uint8_t>((nodeFlags & ~NodeSavedHidden) | (hidden() ? NodeSavedHidden : 0));
        setHidden(true);
    }
    GameObject::deactivate();
}

void VelmiranObject::activate() {
    if (!isActive()) {
        setHidden((nodeFlags & NodeSavedHidden) != 0);
    }
    GameObject::activate();
}

void VelmiranObject::addChild(VelmiranObject* child) {
    if (child == nullptr || child == this) {
        return;
    }
    // A node never becomes its own ancestor.
    for (VelmiranObject* up = this; up != nullptr; up = up->parent_) {
        if (up == child) {
            return;
        }
    }
    if (child->parent_ != nullptr) {
        child->parent_->removeChild(child);
    }
    child->parent_ = this;
    child->nextSibling_ = nullptr;
    if (firstChild_ == nullptr) {
        firstChild_ = child;
        child->prevSibling_ = nullptr;
        return;
    }
    VelmiranObject* last = firstChild_;
    while (last->nextSibling_ != nullptr) {
        last = last->nextSibling_;
    }
    last->nextSibling_ = child;
    child->prevSibling_ = last;
}

void VelmiranObject::removeChild(VelmiranObject* child) {
    if (child == nullptr || child->parent_ != this) {
        return;
    }
    child->invalidate();
    if (firstChild_ == child) {
        firstChild_ = child->nextSibling_;
    }
    if (child->prevSibling_ != nullptr) {
        child->prevSibling_->nextSibling_ = child->nextSibling_;
    }
    if (child->nextSibling_ != nullptr) {
        child->nextSibling_->prevSibling_ = child->prevSibling_;
    }
    child->parent_ = nullptr;
    child->nextSibling_ = nullptr;
    child->prevSibling_ = nullptr;
}

VelmiranObject* VelmiranObject::appendSibling(VelmiranObject* node) {
    VelmiranObject* last = this;
    while (last->nextSibling_ != nullptr) {
        last = last->nextSibling_;
    }
    last->nextSibling_ = node;
    node->prevSibling_ = last;
    node->parent_ = parent_;
    return node;
}

int VelmiranObject::countSubtree() const {
    int count = 0;
    for (const VelmiranObject* node = this; node != nullptr; node = node->nextSibling_) {
        ++count;
        if (node->firstChild_ != nullptr) {
            count += node->firstChild_->countSubtree();
        }
    }
    return count;
}

void VelmiranObject::collectDescendants(int* count, VelmiranObject** out) {
    for (VelmiranObject* c = firstChild_; c != nullptr; c = c->nextSibling_) {
        out[(*count)++] = c;
    }
    for (VelmiranObject* c = firstChild_; c != nullptr; c = c->nextSibling_) {
        c->collectDescendants(count, out);
    }
}

VelmiranObject* VelmiranObject::findByName(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    if (name_ && strcasecmp(name_.get(), text) == 0) {
        return this;
    }
    if (nextSibling_ != nullptr) {
        if (VelmiranObject* found = nextSibling_->findByName(text)) {
            return found;
        }
    }
    return firstChild_ != nullptr ? firstChild_->findByName(text) : nullptr;
}

void VelmiranObject::setName(const char* text) {
    if (text == nullptr) {
        name_.reset();
        return;
    }
    const std::size_t length = std::strlen(text);
    name_ = std::make_unique<char[]>(length + 1);
    std::memcpy(name_.get(), text, length + 1);
}

void VelmiranObject::invalidateDescendants(VelmiranObject* node) {
    for (; node != nullptr; node = node->nextSibling_) {
        if ((node->nodeFlags & NodeWorldValid) == 0) {
            continue;
        }
        node->nodeFlags &= static_cast<std::uint8_t>(~NodeWorldValid);
        invalidateDescendants(node->firstChild_);
    }
}

void VelmiranObject::invalidate() {
    if ((nodeFlags & NodeWorldValid) == 0) {
        return;
    }
    for (VelmiranObject* up = this; up != nullptr; up = up->parent_) {
        up->nodeFlags |= NodeBoundsDirty;
    }
    nodeFlags &= static_cast<std::uint8_t>(~NodeWorldValid);
    invalidateDescendants(firstChild_);
}

void VelmiranObject::setLocalMatrix(const Matrix4& m) {
    localMatrix_ = m;
    invalidate();
}

void VelmiranObject::setLocalPosition(const Vec3& v) {
    setLocalPosition(v.x, v.y, v.z);
}

void VelmiranObject::setLocalPosition(float x, float y, float z) {
    localMatrix_.m[3][0] = x;
    localMatrix_.m[3][1] = y;
    localMatrix_.m[3][2] = z;
    invalidate();
}

Vec3 VelmiranObject::getLocalPosition() const {
    return Vec3{localMatrix_.m[3][0], localMatrix_.m[3][1], localMatrix_.m[3][2], 1};
}

void VelmiranObject::setLocalRotation(const Quaternion& q, const Vec3* position) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float rows[3][3] = {{1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w},
                              {2 * x * y - 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * x * w},
                              {2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            localMatrix_.m[r][c] = rows[r][c];
        }
        localMatrix_.m[r][3] = 0;
    }
    if (position != nullptr) {
        localMatrix_.m[3][0] = position->x;
        localMatrix_.m[3][1] = position->y;
        localMatrix_.m[3][2] = position->z;
        localMatrix_.m[3][3] = 1;
    }
    invalidate();
}

void VelmiranObject::rotateLocal(const Vec3& axis, float angle) {
    if (angle == 0.0f) {
        return;
    }
    rotateMatrix(localMatrix_, axis.x, axis.y, axis.z, coarseCos(angle), coarseSin(angle), 0);
    invalidate();
}

void localFromWorld(Matrix4& out, VelmiranObject* node, const Matrix4& worldM) {
    VelmiranObject* parent = node != nullptr ? node->parent() : nullptr;
    if (parent == nullptr) {
        out = worldM;
        return;
    }
    Matrix4 inverse;
    invertRigid(inverse, parent->worldMatrix());
    multiplyMatrix(out, worldM, inverse);
}

void VelmiranObject::setMatrixRelativeTo(VelmiranObject* frame, const Matrix4& m) {
    if (frame == this) {
        setLocalMatrix(m);
        return;
    }
    Matrix4 world = m;
    if (frame != nullptr) {
        multiplyMatrix(world, m, frame->worldMatrix());
    }
    Matrix4 local;
    localFromWorld(local, this, world);
    setLocalMatrix(local);
}

void VelmiranObject::updateWorldTransform() {
    if ((nodeFlags & NodeWorldValid) != 0) {
        return;
    }
    VelmiranObject* stack[MaxDepth];
    int depth = 0;
    VelmiranObject* node = this;
    while (node != nullptr && (node->nodeFlags & NodeWorldValid) == 0 && depth < MaxDepth) {
        stack[depth++] = node;
        node = node->parent_;
    }
    // Deeper stale chains than the stack holds bring the rest up to date first.
    if (node != nullptr && (node->nodeFlags & NodeWorldValid) == 0) {
        node->updateWorldTransform();
    }
    while (depth > 0) {
        VelmiranObject* n = stack[--depth];
        if (n->parent_ != nullptr) {
            multiplyMatrix(n->worldMatrix_, n->localMatrix_, n->parent_->worldMatrix_);
        } else {
            n->worldMatrix_ = n->localMatrix_;
        }
        n->nodeFlags |= NodeWorldValid;
    }
}

const Matrix4& VelmiranObject::worldMatrix() {
    updateWorldTransform();
    return worldMatrix_;
}

void VelmiranObject::localPointToWorld(Vec3& out, const Vec3& p) {
    transformPoint(out, p, worldMatrix());
}
void VelmiranObject::worldPointToLocal(Vec3& out, const Vec3& p) {
    inverseTransformPoint(out, p, worldMatrix());
}
void VelmiranObject::localDirectionToWorld(Vec3& out, const Vec3& v) {
    transformVector3(out, v, worldMatrix());
}
void VelmiranObject::worldDirectionToLocal(Vec3& out, const Vec3& v) {
    inverseTransformVector3(out, v, worldMatrix());
}

void VelmiranObject::getPositionRelativeTo(VelmiranObject* frame, Vec3& out) {
    if (frame == this) {
        out = getLocalPosition();
        return;
    }
    const Matrix4& w = worldMatrix();
    out = Vec3{w.m[3][0], w.m[3][1], w.m[3][2], 1};
    if (frame != nullptr) {
        frame->worldPointToLocal(out, out);
    }
}

void VelmiranObject::getMatrixRelativeTo(VelmiranObject* frame, Matrix4& out) {
    if (frame == this) {
        out = IdentityMatrix4;
        return;
    }
    if (frame == nullptr) {
        out = worldMatrix();
        return;
    }
    Matrix4 inverse;
    invertRigid(inverse, frame->worldMatrix());
    multiplyMatrix(out, worldMatrix(), inverse);
}

void VelmiranObject::setOwnBounds(const Vec3& centre, const Vec3& halfExtents, float radius) {
    boundsCentre_ = Vec3{centre.x, centre.y, centre.z, 1};
    boundsExtent_ = Vec3{halfExtents.x, halfExtents.y, halfExtents.z, 1};
    boundsRadius_ = radius;
    nodeFlags |= NodeHasBounds | NodeBoundsDirty;
}

template <typename Visit> void VelmiranObject::forEachDescendantWithBounds(Visit&& visit) {
    // A stack on the frame for a model's usual depth of pending nodes, the heap past it: the
    // vehicles' bounds are made every step. The order is that of one stack either way.
    constexpr std::size_t Near = 64;
    VelmiranObject* near[Near];
    std::size_t nearCount = 0;
    std::vector<VelmiranObject*> beyond;
    const auto push = [&](VelmiranObject* node) {
        if (nearCount < Near) {
            near[nearCount++] = node;
        } else {
            beyond.push_back(node);
        }
    };
    for (VelmiranObject* c = firstChild_; c != nullptr; c = c->nextSibling_) {
        push(c);
    }
    while (nearCount > 0 || !beyond.empty()) {
        VelmiranObject* node = nullptr;
        if (!beyond.empty()) {
            node = beyond.back();
            beyond.pop_back();
        } else {
            node = near[--nearCount];
        }
        for (VelmiranObject* c = node->firstChild_; c != nullptr; c = c->nextSibling_) {
            push(c);
        }
        if ((node->nodeFlags & NodeHasBounds) != 0) {
            visit(node);
        }
    }
}

void VelmiranObject::updateBounds() {
    updateWorldTransform();
    if ((nodeFlags & NodeSphereBounds) == 0) {
        bool any = false;
        Vec3 lo{0, 0, 0, 1}, hi{0, 0, 0, 1};
        auto merge = [&](const Vec3& c, const Vec3& h) {
            const Vec3 a{c.x - h.x, c.y - h.y, c.z - h.z, 1}, b{c.x + h.x, c.y + h.y, c.z + h.z, 1};
            if (!any) {
                lo = a, hi = b, any = true;
                return;
            }
            lo = Vec3{std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z), 1};
            hi = Vec3{std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z), 1};
        };
        if ((nodeFlags & NodeHasBounds) != 0) {
            merge(boundsCentre_, boundsExtent_);
        }
        Matrix4 inverse;
        invertRigid(inverse, worldMatrix_);
        forEachDescendantWithBounds([&](VelmiranObject* node) {
            Matrix4 relative;
            multiplyMatrix(relative, node->worldMatrix(), inverse);
            Vec3 c, h;
            Vec3 centre = node->boundsCentre_;
            const float half[3] = {node->boundsExtent_.x, node->boundsExtent_.y, node->boundsExtent_.z};
            transformPoint(c, centre, relative);
            h = Vec3{0, 0, 0, 1};
            for (int i = 0; i < 3; ++i) {
                h.x += std::fabs(half[i] * relative.m[i][0]);
                h.y += std::fabs(half[i] * relative.m[i][1]);
                h.z += std::fabs(half[i] * relative.m[i][2]);
            }
            merge(c, h);
        });
        if (any) {
            hierarchyCentre_ = Vec3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2, 1};
            hierarchyExtent_ = Vec3{(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2, 1};
        } else {
            hierarchyCentre_ = Vec3{0, 0, 0, 1};
            hierarchyExtent_ = Vec3{0, 0, 0, 1};
        }
        hierarchyRadius_ = length3(hierarchyExtent_);
    } else {
        float r = 0;
        Vec3 c{0, 0, 0, 1};
        if ((nodeFlags & NodeHasBounds) != 0) {
            localPointToWorld(c, boundsCentre_);
            r = boundsRadius_;
        }
        forEachDescendantWithBounds([&](VelmiranObject* node) {
            Vec3 wc;
            node->localPointToWorld(wc, node->boundsCentre_);
            if (r <= 0) {
                c = wc;
                r = node->boundsRadius_;
            } else {
                const float d =
                    std::max({std::fabs(wc.x - c.x), std::fabs(wc.y - c.y), std::fabs(wc.z - c.z)});
                r = std::max(r, d + node->boundsRadius_);
            }
        });
        worldPointToLocal(hierarchyCentre_, c);
        hierarchyCentre_.w = 1;
        hierarchyExtent_ = Vec3{r, r, r, 1};
        hierarchyRadius_ = r;
    }
    if (hierarchyRadius_ > 0) {
        nodeFlags |= NodeBoundsComputed;
    }
}

void VelmiranObject::resetTransforms() {
    nodeFlags &= static_cast<std::uint8_t>(~NodeWorldValid);
    localMatrix_ = IdentityMatrix4;
    if (nextSibling_ != nullptr) {
        nextSibling_->resetTransforms();
    }
    if (firstChild_ != nullptr) {
        firstChild_->resetTransforms();
    }
}

void VelmiranObject::copyHierarchyFrom(const VelmiranObject* source) {
    parent_ = nullptr;
    copyNodeFrom(source, this);
}

void VelmiranObject::copyNodeFrom(const VelmiranObject* source, VelmiranObject* target) {
    if (source == nullptr || target == nullptr) {
        return;
    }
    target->setName(source->getName());
    target->localMatrix_ = source->localMatrix_;
    target->nodeFlags &= static_cast<std::uint8_t>(~NodeWorldValid);
    target->setHidden(source->hidden());
    constexpr std::uint8_t copied = NodeHasBounds | NodeFromFile | NodeBoundsComputed;
    target->nodeFlags =
        static_cast<std::uint8_t>((target->nodeFlags & ~copied) | (source->nodeFlags & copied));
    target->boundsCentre_ = source->boundsCentre_;
    target->boundsExtent_ = source->boundsExtent_;
    target->boundsRadius_ = source->boundsRadius_;
    target->hierarchyCentre_ = source->hierarchyCentre_;
    target->hierarchyExtent_ = source->hierarchyExtent_;
    target->hierarchyRadius_ = source->hierarchyRadius_;
    target->nextSibling_ = nullptr;
    if (source->nextSibling_ != nullptr) {
        VelmiranObject* sibling = createNode(nullptr);
        sibling->parent_ = target->parent_;
        sibling->prevSibling_ = target;
        target->nextSibling_ = sibling;
        copyNodeFrom(source->nextSibling_, sibling);
    }
    target->firstChild_ = nullptr;
    if (source->firstChild_ != nullptr) {
        VelmiranObject* child = createNode(nullptr);
        child->parent_ = target;
        target->firstChild_ = child;
        copyNodeFrom(source->firstChild_, child);
    }
}

void VelmiranObject::refreshBounds() {
    if ((nodeFlags & NodeBoundsDirty) != 0 &&
        ((nodeFlags & NodeAlwaysRecomputeBounds) != 0 || (nodeFlags & NodeBoundsComputed) == 0)) {
        updateBounds();
        nodeFlags &= static_cast<std::uint8_t>(~NodeBoundsDirty);
    }
}

void VelmiranObject::getHierarchyLocalBounds(Vec3* centreOut, Vec3* extentOut) {
    refreshBounds();
    if (centreOut != nullptr) {
        *centreOut = hierarchyCentre_;
    }
    if (extentOut != nullptr) {
        *extentOut = hierarchyExtent_;
    }
}

void VelmiranObject::getWorldBounds(Vec3* centreOut, Vec3* extentOut) {
    updateWorldTransform();
    refreshBounds();
    computeOrientedBoxAabb(hierarchyCentre_, hierarchyExtent_, worldMatrix_, centreOut, extentOut);
}

void VelmiranObject::insertIntoSearchTree(SearchNode* searchNode, SearchMethodBits methods,
                                          bool spanPortals) {
    Vec3 centre, extent;
    getWorldBounds(&centre, &extent);
    if ((nodeFlags2 & Node2SearchAtOrigin) != 0) {
        const Vec3 origin{worldMatrix_.m[3][0], worldMatrix_.m[3][1], worldMatrix_.m[3][2], 1};
        extent.x += std::fabs(centre.x - origin.x);
        extent.y += std::fabs(centre.y - origin.y);
        extent.z += std::fabs(centre.z - origin.z);
        centre = origin;
    }
    addToSearch(searchNode, methods, &centre, &extent, length3(extent), spanPortals, false, getName());
}

int VelmiranObject::updateSearchPosition() {
    if (registration() == nullptr) {
        return 0;
    }
    Vec3 centre, extent;
    getWorldBounds(&centre, &extent);
    float radius = hierarchyRadius_;
    if ((nodeFlags2 & Node2SearchAtOrigin) != 0) {
        const Vec3 origin{worldMatrix_.m[3][0], worldMatrix_.m[3][1], worldMatrix_.m[3][2], 1};
        extent.x += std::fabs(centre.x - origin.x);
        extent.y += std::fabs(centre.y - origin.y);
        extent.z += std::fabs(centre.z - origin.z);
        centre = origin;
        radius = length3(extent);
    }
    moveInSearch(&centre, &extent, radius);
    return 1;
}

int VelmiranObject::readHierarchy(DataAccess& file, int item, VelmiranObject** nodesOut, int capacity) {
    constexpr int RecordSize = 224;
    std::uint8_t countBytes[4];
    if (file.read(item, countBytes, 4) != 4) {
        return 0;
    }
    const std::uint32_t count =
        static_cast<std::uint32_t>(countBytes[0]) | (static_cast<std::uint32_t>(countBytes[1]) << 8) |
        (static_cast<std::uint32_t>(countBytes[2]) << 16) | (static_cast<std::uint32_t>(countBytes[3]) << 24);
    if (count == 0 || nodesOut == nullptr || count > static_cast<std::uint32_t>(capacity)) {
        return 0;
    }
    std::vector<std::uint8_t> records(static_cast<std::size_t>(count) * RecordSize);
    if (file.read(item, records.data(), static_cast<int>(records.size())) !=
        static_cast<int>(records.size())) {
        return 0;
    }
    auto f32 = [&](std::size_t at) {
        float v;
        std::memcpy(&v, &records[at], 4);
        return v;
    };
    std::vector<std::int32_t> parents(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t base = static_cast<std::size_t>(i) * RecordSize;
        VelmiranObject* node = i == 0 ? this : createNode(nullptr);
        nodesOut[i] = node;
        char text[129];
        std::memcpy(text, &records[base], 128);
        text[128] = '\0';
        node->setName(text);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                node->localMatrix_.m[r][c] = f32(base + 128 + static_cast<std::size_t>(r * 16 + c * 4));
            }
        }
        node->setHidden(false);
        node->nodeFlags |= NodeFromFile | NodeHasBounds;
        node->nodeFlags &= static_cast<std::uint8_t>(~NodeWorldValid);
        node->boundsCentre_ = Vec3{f32(base + 192), f32(base + 196), f32(base + 200), node->boundsCentre_.w};
        node->boundsExtent_ = Vec3{f32(base + 204), f32(base + 208), f32(base + 212), node->boundsExtent_.w};
        node->boundsRadius_ = f32(base + 216);
        std::memcpy(&parents[i], &records[base + 220], 4);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int32_t p = parents[i];
        // A parent index out of range is left unlinked; addChild refuses cycles.
        if (p >= 0 && static_cast<std::uint32_t>(p) < count && static_cast<std::uint32_t>(p) != i) {
            nodesOut[p]->addChild(nodesOut[i]);
        }
    }
    nodeCount = static_cast<std::int32_t>(count);
    return nodeCount;
}

} // namespace engine
