#include "engine/render/renderable_object_container.h"

#include "engine/render/camera.h"
#include "engine/render/render_target.h"
#include "engine/render/renderable_object.h"

namespace engine {

namespace {

// Draw flags an item takes over from the owner.
constexpr std::uint8_t FollowedRenderFlags = 0x01 | 0x04 | 0x08 | 0x10;

} // namespace

RenderableObjectContainer::RenderableObjectContainer() : SearchableGameObject(true) {}

void RenderableObjectContainer::addRenderable(RenderableObject* renderable) {
    if (renderable == nullptr) return;
    items.push_back(renderable);
    if (owner) return;
    owner = renderable;
    owner->refreshBounds();
    Vec3 centre, extent;
    owner->getHierarchyLocalBounds(&centre, &extent);
    setBounds(centre, extent);
}

void RenderableObjectContainer::setBounds(const Vec3& centre, const Vec3& extent) {
    boxCentre = centre;
    boxExtent = extent;
    boxRadius = length3(extent);
    boundsPending = 1;
}

void RenderableObjectContainer::worldBox(Vec3& centre, Vec3& extent) {
    computeOrientedBoxAabb(boxCentre, boxExtent, owner ? owner->worldMatrix() : IdentityMatrix4, &centre,
                           &extent);
}

void RenderableObjectContainer::insertIntoSearchTree(SearchNode* node, SearchMethodBits methods,
                                                     bool spanPortals) {
    Vec3 centre, extent;
    worldBox(centre, extent);
    boxRadius = length3(extent);
    addToSearch(node, methods, &centre, &extent, boxRadius, spanPortals, false, nullptr);
}

int RenderableObjectContainer::updateSearchPosition() {
    if (!registration()) return 0;
    Vec3 centre, extent;
    worldBox(centre, extent);
    moveInSearch(&centre, &extent, boxRadius);
    return 1;
}

void RenderableObjectContainer::drawItem(RenderableObject& item) {
    const RenderTarget* target = RenderTarget::current();
    if (target && target->camera) item.selectDetail(*target->camera);
    item.nodeFlags2 |= VelmiranObject::Node2Drawn;
}

int RenderableObjectContainer::searchVisit(int flag) {
    if (flag) {
        visible = 1;
        for (RenderableObject* item : items) {
            if (!item->isActive()) continue;
            item->renderFlags &= std::uint8_t(~0x05);
            drawItem(*item);
        }
    } else if (owner) {
        if (boundsPending) {
            owner->nodeFlags = std::uint8_t((owner->nodeFlags & ~VelmiranObject::NodeAlwaysRecomputeBounds) |
                                            VelmiranObject::NodeBoundsComputed);
            owner->getHierarchyLocalBounds(&boxCentre, &boxExtent);
            boundsPending = 0;
        }
        visible = owner->isVisible();
        for (RenderableObject* item : items) {
            if (!item->isActive()) continue;
            if (!visible) {
                // Last frame's mark would draw it.
                item->nodeFlags2 &= std::uint8_t(~VelmiranObject::Node2Drawn);
                continue;
            }
            if (item != owner)
                item->renderFlags = std::uint8_t((item->renderFlags & ~FollowedRenderFlags) |
                                                 (owner->renderFlags & FollowedRenderFlags));
        }
        if (visible)
            for (RenderableObject* item : items)
                if (item->isActive()) drawItem(*item);
    }
    preparedObjectCount() += itemCount();
    return visible;
}

int RenderableObjectContainer::render3D() {
    for (RenderableObject* item : items)
        item->render3D();
    return SearchableGameObject::render3D();
}

} // namespace engine
