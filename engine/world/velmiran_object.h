// A node of the world's transform hierarchy: a local matrix under its parent, a world matrix
// cached until something changes, its own box and a lazily recomputed box of its subtree,
// a name for lookup, and an entry in a zone's search node by its world box.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/core/math/quaternion.h"
#include "engine/world/searchable_object.h"

#include <cstdint>
#include <memory>

namespace engine {

class DataAccess;

class VelmiranObject : public SearchableGameObject {
public:
    enum : std::uint8_t {
        NodeWorldValid = 0x01,
        NodeSavedHidden = 0x02,
        NodeHasBounds = 0x04,
        NodeAlwaysRecomputeBounds = 0x08,
        NodeSphereBounds = 0x10,
        NodeFromFile = 0x20,
        NodeBoundsComputed = 0x40,
        NodeBoundsDirty = 0x80,
    };
    enum : std::uint8_t {
        Node2Drawn = 0x01,
        Node2WrappedHierarchy = 0x02,
        Node2SearchAtOrigin = 0x04,
    };
    static constexpr int MaxDepth = 64;

    explicit VelmiranObject(bool active = true);
    ~VelmiranObject() override;

    virtual VelmiranObject* createNode(VelmiranObject** out);
    virtual void updateBounds();
    virtual void resetTransforms();
    virtual void copyHierarchyFrom(const VelmiranObject* source);
    virtual void copyNodeFrom(const VelmiranObject* source, VelmiranObject* target);

    void deactivate() override;
    void activate() override;

    // Hierarchy (a tree of its own, apart from the game-object tree).
    void addChild(VelmiranObject* child);
    void removeChild(VelmiranObject* child);
    VelmiranObject* appendSibling(VelmiranObject* node);
    // This node, its following siblings and all their descendants.
    int countSubtree() const;
    void collectDescendants(int* count, VelmiranObject** out);
    VelmiranObject* findByName(const char* text);
    void setName(const char* text);
    const char* getName() const { return name_.get(); }
    VelmiranObject* parent() const { return parent_; }
    VelmiranObject* firstChildNode() const { return firstChild_; }
    VelmiranObject* nextSiblingNode() const { return nextSibling_; }

    // Local transform; each change invalidates the cached world matrices below.
    void setLocalMatrix(const Matrix4& m);
    void getLocalMatrix(Matrix4& out) const { out = localMatrix_; }
    void setLocalPosition(const Vec3& v);
    void setLocalPosition(float x, float y, float z);
    Vec3 getLocalPosition() const;
    void setLocalRotation(const Quaternion& q, const Vec3* position);
    void rotateLocal(const Vec3& axis, float angle);
    void setMatrixRelativeTo(VelmiranObject* frame, const Matrix4& m);

    // World queries, each bringing the world matrix up to date first.
    void updateWorldTransform();
    const Matrix4& worldMatrix();
    void localPointToWorld(Vec3& out, const Vec3& p);
    void worldPointToLocal(Vec3& out, const Vec3& p);
    void localDirectionToWorld(Vec3& out, const Vec3& v);
    void worldDirectionToLocal(Vec3& out, const Vec3& v);
    void getPositionRelativeTo(VelmiranObject* frame, Vec3& out);
    void getMatrixRelativeTo(VelmiranObject* frame, Matrix4& out);

    // Bounds.
    void setOwnBounds(const Vec3& centre, const Vec3& halfExtents, float radius);
    void refreshBounds();
    void getHierarchyLocalBounds(Vec3* centreOut, Vec3* extentOut);
    void getWorldBounds(Vec3* centreOut, Vec3* extentOut);
    float boundsRadius() const { return boundsRadius_; }
    float hierarchyRadius() const { return hierarchyRadius_; }

    // Search.
    void insertIntoSearchTree(SearchNode* searchNode, SearchMethodBits methods, bool spanPortals);
    int updateSearchPosition();

    // Reads a node hierarchy record at the item's current position into this node and new
    // nodes; nodesOut (capacity entries) receives them. Returns the node count, 0 on a
    // damaged record.
    int readHierarchy(DataAccess& file, int item, VelmiranObject** nodesOut, int capacity);

    std::uint8_t nodeFlags = NodeBoundsDirty;
    std::uint8_t nodeFlags2 = Node2Drawn;
    std::int32_t nodeCount = 0;

private:
    // Every node below this one (not this one) that has bounds of its own.
    template <typename Visit> void forEachDescendantWithBounds(Visit&& visit);
    void invalidate();
    static void invalidateDescendants(VelmiranObject* node);
    bool hidden() const { return (searchFlags & SearchFlagHidden) != 0; }
    void setHidden(bool on);

    Matrix4 localMatrix_ = IdentityMatrix4;
    Matrix4 worldMatrix_{};
    Vec3 boundsCentre_{0, 0, 0, 1};
    Vec3 boundsExtent_{0, 0, 0, 1};
    Vec3 hierarchyCentre_{0, 0, 0, 1};
    Vec3 hierarchyExtent_{0, 0, 0, 1};
    VelmiranObject* parent_ = nullptr;
    VelmiranObject* firstChild_ = nullptr;
    VelmiranObject* nextSibling_ = nullptr;
    VelmiranObject* prevSibling_ = nullptr;
    float boundsRadius_ = 0;
    float hierarchyRadius_ = 0;
    std::unique_ptr<char[]> name_;
};

// The local matrix that puts node at worldM.
void localFromWorld(Matrix4& out, VelmiranObject* node, const Matrix4& worldM);

} // namespace engine
