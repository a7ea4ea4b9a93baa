#include "engine/core/math/box_tree.h"

#include "engine/core/math/matrix_builders.h"

#include <bit>
#include <cmath>

namespace engine {

void boundsOfPoints(const Vec3* points, int count, Vec3& minOut, Vec3& maxOut) {
    minOut = Vec3{FltMax, FltMax, FltMax, 1.0f};
    maxOut = Vec3{-FltMax, -FltMax, -FltMax, 1.0f};
    for (int i = 0; i < count; ++i) {
        const Vec3& p = points[i];
        minOut = Vec3{minFloat(minOut.x, p.x), minFloat(minOut.y, p.y), minFloat(minOut.z, p.z), 1.0f};
        maxOut = Vec3{maxFloat(maxOut.x, p.x), maxFloat(maxOut.y, p.y), maxFloat(maxOut.z, p.z), 1.0f};
    }
}

namespace {

// Centre and half size whose float tests (|p - c| <= h, c - h <= p <= c + h) hold for both
// ends, and so for every point between: rounding of (lo + hi) / 2 and (hi - lo) / 2 alone
// can leave an end a step outside, and a query aimed at it would be pruned.
void containingInterval(float lo, float hi, float& centre, float& half) {
    centre = (lo + hi) * 0.5f;
    half = (hi - lo) * 0.5f;
    if (!std::isfinite(centre) || !std::isfinite(half)) return;
    auto holds = [&] {
        return std::fabs(lo - centre) <= half && std::fabs(hi - centre) <= half && centre - half <= lo &&
               centre + half >= hi;
    };
    // Ends a step apart give a half far below a step of the centre: start from the ends'
    // own distances, or the steps below would take millions of turns.
    half = std::fmax(half, std::fmax(std::fabs(lo - centre), std::fabs(hi - centre)));
    while (!holds())
        half = std::nextafter(half, FltMax);
}

// Running bounds of a point set.
struct Bounds {
    Vec3 lo{FltMax, FltMax, FltMax, 1.0f};
    Vec3 hi{-FltMax, -FltMax, -FltMax, 1.0f};

    void add(const Vec3& p) {
        lo = Vec3{minFloat(lo.x, p.x), minFloat(lo.y, p.y), minFloat(lo.z, p.z), 1.0f};
        hi = Vec3{maxFloat(hi.x, p.x), maxFloat(hi.y, p.y), maxFloat(hi.z, p.z), 1.0f};
    }
    FittedBox box() const {
        FittedBox b;
        float centre[3], half[3];
        const float low[3] = {lo.x, lo.y, lo.z}, high[3] = {hi.x, hi.y, hi.z};
        for (int a = 0; a < 3; ++a)
            containingInterval(low[a], high[a], centre[a], half[a]);
        b.centre = Vec3{centre[0], centre[1], centre[2], 1.0f};
        b.half = Vec3{half[0], half[1], half[2], 1.0f};
        b.radius = length3(b.half);
        // The floor keeps flat and degenerate boxes at a positive volume.
        b.volume =
            maxFloat(2 * b.half.x, 0.01f) * maxFloat(2 * b.half.y, 0.01f) * maxFloat(2 * b.half.z, 0.01f);
        return b;
    }
};

Vec3 through(const Vec3& p, const Matrix4* M) {
    if (!M) return Vec3{p.x, p.y, p.z, 1.0f};
    Vec3 out;
    transformPoint(out, Vec3{p.x, p.y, p.z, 1.0f}, *M);
    return out;
}

float component(const Vec3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The top-down splitter shared by both trees. Items are ids into the caller's arrays; a
// group is a range of the order array, rewritten in place, first group first.
enum class EmptySplit { CostsHundredfold, CostedByCount };

template <typename AddItemPoints, typename Centre, typename AddAxisPoints> class TreeBuilder {
public:
    TreeBuilder(std::vector<BoxTreeNode>& nodes, int itemCount, AddItemPoints addItemPoints, Centre centre,
                AddAxisPoints addAxisPoints, int startStep, EmptySplit emptySplit)
        : nodes_(nodes), addItemPoints_(addItemPoints), centre_(centre), addAxisPoints_(addAxisPoints),
          startStep_(startStep), emptySplit_(emptySplit), order_(static_cast<std::size_t>(itemCount)),
          scratch_(static_cast<std::size_t>(itemCount)) {
        for (int i = 0; i < itemCount; ++i)
            order_[static_cast<std::size_t>(i)] = i;
    }

    std::uint16_t build(int first, int count) {
        if (count == 1) return static_cast<std::uint16_t>(LeafReference | first);
        const int index = static_cast<int>(nodes_.size());
        nodes_.emplace_back();
        const FittedBox box = fit(&order_[static_cast<std::size_t>(first)], count);
        BoxTreeNode& node = nodes_[static_cast<std::size_t>(index)];
        node.volume = box.volume;
        node.radius = box.radius;
        node.centre = box.centre;
        node.half = box.half;
        const int firstCount = split(first, count);
        const std::uint16_t left = build(first, firstCount);
        const std::uint16_t right = build(first + firstCount, count - firstCount);
        nodes_[static_cast<std::size_t>(index)].left = left;
        nodes_[static_cast<std::size_t>(index)].right = right;
        return static_cast<std::uint16_t>(index);
    }

    const std::vector<int>& order() const { return order_; }

private:
    FittedBox fit(const int* ids, int count) const {
        Bounds b;
        for (int i = 0; i < count; ++i)
            addItemPoints_(ids[i], b);
        return b.box();
    }

    // Writes the partition of the group at (axis, value) into scratch; returns the size of
    // the first group (centres above the value).
    int partition(int first, int count, int axis, float value) {
        int* out = &scratch_[static_cast<std::size_t>(first)];
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const int id = order_[static_cast<std::size_t>(first + i)];
            if (component(centre_(id), axis) > value) out[n++] = id;
        }
        int m = n;
        for (int i = 0; i < count; ++i) {
            const int id = order_[static_cast<std::size_t>(first + i)];
            if (!(component(centre_(id), axis) > value)) out[m++] = id;
        }
        return n;
    }

    // Cost of a partition in scratch; an empty side means the split by count.
    float cost(int first, int count, int firstCount) {
        const int* ids = &order_[static_cast<std::size_t>(first)];
        if (firstCount > 0 && firstCount < count)
            ids = &scratch_[static_cast<std::size_t>(first)];
        else
            firstCount = count / 2;
        return fit(ids, firstCount).volume + fit(ids + firstCount, count - firstCount).volume;
    }

    int split(int first, int count) {
        Bounds axisBox;
        for (int i = 0; i < count; ++i)
            addAxisPoints_(order_[static_cast<std::size_t>(first + i)], axisBox);
        const float extent[3] = {axisBox.hi.x - axisBox.lo.x, axisBox.hi.y - axisBox.lo.y,
                                 axisBox.hi.z - axisBox.lo.z};
        const float low[3] = {axisBox.lo.x, axisBox.lo.y, axisBox.lo.z};
        int defaultAxis = 0;
        for (int a = 1; a < 3; ++a)
            if (extent[a] > extent[defaultAxis]) defaultAxis = a;
        auto splitValue = [&](int axis, int step) { return low[axis] + extent[axis] * 0.05f * step; };

        int bestAxis = defaultAxis, bestStep = startStep_;
        int n = partition(first, count, bestAxis, splitValue(bestAxis, bestStep));
        float best;
        if ((n == 0 || n == count) && emptySplit_ == EmptySplit::CostsHundredfold)
            best = 100.0f * fit(&order_[static_cast<std::size_t>(first)], count).volume;
        else
            best = cost(first, count, n);
        for (int step = 1; step <= 18; ++step) {
            for (int axis = 0; axis < 3; ++axis) {
                n = partition(first, count, axis, splitValue(axis, step));
                const bool empty = n == 0 || n == count;
                if (empty && emptySplit_ == EmptySplit::CostsHundredfold) continue;
                const float c = cost(first, count, n);
                if (c < best) {
                    best = c;
                    bestAxis = axis;
                    bestStep = step;
                }
            }
        }
        n = partition(first, count, bestAxis, splitValue(bestAxis, bestStep));
        if (n == 0 || n == count) return count / 2; // the order stays as it is
        for (int i = 0; i < count; ++i)
            order_[static_cast<std::size_t>(first + i)] = scratch_[static_cast<std::size_t>(first + i)];
        return n;
    }

    std::vector<BoxTreeNode>& nodes_;
    AddItemPoints addItemPoints_;
    Centre centre_;
    AddAxisPoints addAxisPoints_;
    int startStep_;
    EmptySplit emptySplit_;
    std::vector<int> order_;
    std::vector<int> scratch_;
};

} // namespace

FittedBox fitBoxToPoints(const Vec3* points, int count, const Matrix4* M) {
    Bounds b;
    for (int i = 0; i < count; ++i)
        b.add(through(points[i], M));
    return b.box();
}

FittedBox fitBoxToTriangles(const std::uint16_t* triangleIndices, int count, const Vec3* vertices,
                            const Matrix4* M) {
    Bounds b;
    for (int i = 0; i < 3 * count; ++i)
        b.add(through(vertices[triangleIndices[i]], M));
    return b.box();
}

int buildSegmentTree(std::vector<BoxTreeNode>& nodes, std::vector<SegmentLeaf>& leaves, std::uint16_t& root,
                     const Matrix4& matrix, const SegmentLeaf* segments, int count) {
    nodes.clear();
    leaves.clear();
    if (count < 1 || count > MaxTreeLeaves || !segments) return 0;
    Matrix4 toShape;
    if (!invertMatrix(toShape, matrix)) return 0;
    std::vector<SegmentLeaf> local(static_cast<std::size_t>(count));
    std::vector<Vec3> centres(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Centres in the same frame as the boxes they are split against.
        const SegmentLeaf s{through(segments[i].start, &toShape), through(segments[i].end, &toShape)};
        local[static_cast<std::size_t>(i)] = s;
        centres[static_cast<std::size_t>(i)] = Vec3{
            (s.start.x + s.end.x) * 0.5f, (s.start.y + s.end.y) * 0.5f, (s.start.z + s.end.z) * 0.5f, 1.0f};
    }
    auto addPoints = [&local](int id, Bounds& b) {
        b.add(local[static_cast<std::size_t>(id)].start);
        b.add(local[static_cast<std::size_t>(id)].end);
    };
    TreeBuilder builder(
        nodes, count, addPoints, [&centres](int id) { return centres[static_cast<std::size_t>(id)]; },
        addPoints, 10, EmptySplit::CostsHundredfold);
    root = builder.build(0, count);
    leaves.reserve(static_cast<std::size_t>(count));
    for (int id : builder.order()) {
        SegmentLeaf leaf = local[static_cast<std::size_t>(id)];
        leaf.start.w = 1.0f;
        leaf.end.w = 1.0f;
        leaves.push_back(leaf);
    }
    return 1;
}

int buildTriangleTree(std::vector<BoxTreeNode>& nodes, std::vector<MeshTriangle>& triangles,
                      std::uint16_t& root, Matrix4& frame, const Vec3* vertices,
                      const std::uint16_t* triangleIndices, int count, int vertexCount) {
    nodes.clear();
    triangles.clear();
    if (count < 1 || count > MaxTreeLeaves || !vertices || !triangleIndices) return 0;
    for (int i = 0; i < 3 * count; ++i)
        if (triangleIndices[i] >= vertexCount) return 0;
    frame = IdentityMatrix4;

    struct Item {
        Vec3 normal;
        float distance;
        Vec3 centroid;
    };
    std::vector<Item> items(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Vec3& v0 = vertices[triangleIndices[3 * i]];
        const Vec3& v1 = vertices[triangleIndices[3 * i + 1]];
        const Vec3& v2 = vertices[triangleIndices[3 * i + 2]];
        Vec3 e1, e2, n;
        sub3(e1, v1, v0);
        sub3(e2, v2, v0);
        cross3(n, e1, e2);
        const float lengthSq = lengthSquared3(n);
        n = lengthSq == 0.0f
                ? Vec3{0, 0, 0, 1}
                : Vec3{n.x * invSqrt(lengthSq), n.y * invSqrt(lengthSq), n.z * invSqrt(lengthSq), 1};
        items[static_cast<std::size_t>(i)] =
            Item{n, -dot3(n, v0),
                 Vec3{(v0.x + v1.x + v2.x) / 3.0f, (v0.y + v1.y + v2.y) / 3.0f, (v0.z + v1.z + v2.z) / 3.0f,
                      1.0f}};
    }
    auto addVertices = [&](int id, Bounds& b) {
        for (int k = 0; k < 3; ++k)
            b.add(vertices[triangleIndices[3 * id + k]]);
    };
    auto centroid = [&items](int id) { return items[static_cast<std::size_t>(id)].centroid; };
    TreeBuilder builder(
        nodes, count, addVertices, centroid, [&](int id, Bounds& b) { b.add(centroid(id)); }, 4,
        EmptySplit::CostedByCount);
    root = builder.build(0, count);
    triangles.reserve(static_cast<std::size_t>(count));
    for (int id : builder.order()) {
        const Item& item = items[static_cast<std::size_t>(id)];
        MeshTriangle t;
        for (int k = 0; k < 3; ++k)
            t.v[k] = triangleIndices[3 * id + k];
        t.face = std::bit_cast<std::uint32_t>(item.distance);
        t.normal[0] = static_cast<std::int16_t>(item.normal.x * 16384.0f);
        t.normal[1] = static_cast<std::int16_t>(item.normal.y * 16384.0f);
        t.normal[2] = static_cast<std::int16_t>(item.normal.z * 16384.0f);
        triangles.push_back(t);
    }
    return 1;
}

int checkBoxTree(const BoxTreeNode* nodes, int nodeCount, int leafCount, std::uint16_t root) {
    auto valid = [&](std::uint16_t ref, int parent) {
        if (isLeafReference(ref)) return referenceIndex(ref) < leafCount;
        return ref<nodeCount&& static_cast<int>(ref)> parent;
    };
    if (!valid(root, -1)) return 0;
    if (!isLeafReference(root) && !nodes) return 0;
    // Children after their parent means every node reachable from the root is checked by
    // one pass over the array from the root on.
    for (int i = isLeafReference(root) ? nodeCount : root; i < nodeCount; ++i)
        if (!valid(nodes[i].left, i) || !valid(nodes[i].right, i)) return 0;
    return 1;
}

int checkTriangleIndices(const MeshTriangle* triangles, int count, int vertexCount) {
    if (count < 0 || (count > 0 && !triangles)) return 0;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            if (triangles[i].v[k] >= vertexCount) return 0;
    return 1;
}

} // namespace engine
