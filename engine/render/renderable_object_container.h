// Several renderables behind one search entry and one visibility test: the first one added
// is the owner, whose box stands for all and whose visibility and draw flags the others
// follow (a vehicle's models).
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/world/searchable_object.h"

#include <vector>

namespace engine {

class RenderableObject;

class RenderableObjectContainer : public SearchableGameObject {
public:
    RenderableObjectContainer();

    // Not owned. The first becomes the owner; its hierarchy box becomes the container's.
    void addRenderable(RenderableObject* renderable);
    void setBounds(const Vec3& centre, const Vec3& extent);
    // The box through the owner's world matrix, entered in the node.
    void insertIntoSearchTree(SearchNode* node, SearchMethodBits methods, bool spanPortals);
    // 0 while not registered.
    int updateSearchPosition();
    // The owner's test decides for every item; the items seen select their detail.
    int searchVisit(int flag) override;
    int render3D() override;

    int itemCount() const { return static_cast<int>(items.size()); }

    std::vector<RenderableObject*> items;
    RenderableObject* owner = nullptr;
    int visible = 0;
    Vec3 boxCentre{0, 0, 0, 1};
    Vec3 boxExtent{0, 0, 0, 1};
    float boxRadius = 0.0f;
    int boundsPending = 0;

private:
    void worldBox(Vec3& centre, Vec3& extent);
    void drawItem(RenderableObject& item);
};

} // namespace engine
