// The quad tree that zones draw from: once per frame and zone it walks from the camera's
// cell, culls the nodes whose boxes lie outside the view volume, gathers up to a fixed
// number of entries far to near and hands the drawable ones to the drawing pass. The
// clip-space box test and point projection serve other drawing code too.
#pragma once

#include "engine/world/quad_tree.h"

#include <memory>
#include <vector>

namespace engine {

struct SearchCamera;

// Clip codes of p (w taken as 1) under m, against the absolute value of the clip w:
// 1 x > |w|, 2 x < -|w|, 4 y > |w|, 8 y < -|w|, 16 z > |w|, 32 z < -|w|. clipOut, when
// given, receives the clip-space point.
int clipCodes(const Vec3& p, const Matrix4& m, Vec3* clipOut);
// 0 when the axis-aligned box lies wholly outside one plane, else 1; outBits, when given,
// receives the OR of the corners' codes (0: wholly inside).
int testBoxAgainstFrustum(const Matrix4* m, const Vec3* centre, const Vec3* halfExtents, int* outBits);
// 1 when the point has no clip code; outScreen, when given, receives the viewport position
// (x, y in pixels, z in -1..1).
int projectPointToScreen(const SearchCamera* camera, const Matrix4* m, const Vec3* point, Vec3* outScreen,
                         int* outBits);

class VisibilityQuadTreeNode : public QuadTreeNode {};

class VisibilityQuadTree : public QuadTree {
public:
    VisibilityQuadTree() = default;

    // Clears the tree, then sizes it over x and z (y is not indexed).
    void setBounds(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float minCellSize);
    // Capacity of one collection; 0 means the number of entries stored.
    void setMaxVisible(int n) { maxVisible_ = n > 0 ? n : 0; }
    int maxVisible() const { return maxVisible_; }

    void collectForDraw(const SearchCamera& camera) override;
    std::unique_ptr<QuadTreeNode> createNode() override;

    // What the last collection gathered, far to near, before the drawing tests.
    const std::vector<SearchableObject*>& gathered() const { return gathered_; }
    int gatheredCount() const { return gatherCount_; }
    // The camera of the collection under way, for the entries it visits; null outside one.
    const SearchCamera* drawingCamera() const { return drawingCamera_; }

private:
    void visitVisible(const QuadTreeNode& node, int camX, int camZ, int cellX, int cellZ, int s,
                      const Matrix4& viewProjection, QuadTreeGather& gather) const;

    int maxVisible_ = 0;
    std::vector<SearchableObject*> gathered_;
    int gatherCount_ = 0;
    const SearchCamera* drawingCamera_ = nullptr;
};

} // namespace engine
