// A fixed set of segments in a scene node's frame, held in a tree: a body described by
// rays from inside it to its hull, so a contact is where a ray crosses a surface.
#pragma once

#include "engine/physics/collision_mesh.h"

#include <memory>
#include <vector>

namespace engine {

struct CollisionRaySetData {
    Matrix4 transform = IdentityMatrix4;
    std::int32_t rayCount = 0;
    std::vector<BoxTreeNode> nodes;
    std::vector<SegmentLeaf> leaves; // in the tree's left-to-right leaf order

    SegmentTreeView treeView() const {
        return SegmentTreeView{nodes.data(), static_cast<int>(nodes.size()), leaves.data(),
                               static_cast<int>(leaves.size())};
    }
    std::uint8_t materialIndex = 0;
    std::int8_t materialClass = 0;
};

class RayCollisionObject : public CollisionObject {
public:
    explicit RayCollisionObject(bool active = true);

    // The direct loader: reads "Col\<name>.col" as a ray set.
    int loadCollisionFile(VelmiranObject* ownerIn, const char* fileName, std::int32_t normalModeIn);
    int readBody(VelmiranObject* ownerIn, CollisionFileReader& file);
    // Takes rays and tree from another set made from the same file.
    void takeSharedData(VelmiranObject* ownerIn, std::shared_ptr<const CollisionRaySetData> data);
    std::shared_ptr<const CollisionRaySetData> sharedData() const { return data_; }
    // Builds the set from segments in the owner's frame; 0 when they do not make a tree.
    int buildFromSegments(int count, const SegmentLeaf* segments, std::int32_t normalModeIn,
                          VelmiranObject* ownerIn);

    void freeResult() override;
    void beginStep() override;
    int collide(CollisionObject* other) override;
    void getBounds(Vec3* outCentre, Vec3* outHalfExtents) const override;
    void setTransform(const Matrix4* matrix) override;
    void updateTransform() override;
    int collideWithTerrainGrid(VelmiranTerrainCollisionGrid* grid) override;

    // The root box (or the single ray's box) in the set's own frame, with the world matrix.
    int rootBox(Vec3* outCentre, Vec3* outHalfExtents, Matrix4* outMatrix) const;
    // Records a hit of ray under the one-entry-per-ray rule.
    void recordHit(int ray, const Vec3& point, const Vec3& normal, float fraction, CollisionObject* object,
                   float value);

    int rayCount() const { return data_ ? data_->rayCount : 0; }
    const CollisionRaySetData* data() const { return data_.get(); }
    SegmentSetResult* rayResult() const { return rays_.get(); }

    std::uint16_t root = 0;
    VelmiranObject* ownerObject = nullptr;
    std::int32_t normalMode = 0;
    Matrix4 worldMatrix = IdentityMatrix4;

private:
    void createResult();
    int walkMesh(VelmiranCollisionObject& mesh, CollisionObject* tag);
    int walkTerrainCell(VelmiranTerrainCollisionGrid& grid, int cell, const Vec3& cellCentre,
                        const Vec3& cellHalf, const Vec3& boxCentre, const Vec3& boxHalf, int* visited,
                        int& visitedCount);

    std::shared_ptr<const CollisionRaySetData> data_;
    std::unique_ptr<SegmentSetResult> rays_;
};

// Reads a ray set body; 0 for a damaged one.
int readCollisionRaySetBody(CollisionFileReader& file, CollisionRaySetData& out);

} // namespace engine
