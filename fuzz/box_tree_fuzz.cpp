// Trees and triangles as a damaged collision mesh might hold them: whatever passes the
// checks must be safe to query.
#include "engine/core/math/box_tree.h"
#include "engine/core/math/intersection.h"
#include "engine/core/math/tree_query.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    template <typename T> T take() {
        T value{};
        if (offset_ + sizeof(T) <= size_) std::memcpy(&value, data_ + offset_, sizeof(T));
        offset_ += sizeof(T);
        return value;
    }
    engine::Vec3 point() {
        const float x = take<float>(), y = take<float>(), z = take<float>();
        return engine::Vec3{x, y, z, 1.0f};
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    const std::uint16_t root = in.take<std::uint16_t>();
    const int nodeCount = in.take<std::uint8_t>() % 32;
    const int triangleCount = in.take<std::uint8_t>() % 32;
    const int vertexCount = in.take<std::uint8_t>() % 32;
    std::vector<engine::BoxTreeNode> nodes(static_cast<std::size_t>(nodeCount));
    for (engine::BoxTreeNode& n : nodes) {
        n.left = in.take<std::uint16_t>();
        n.right = in.take<std::uint16_t>();
        n.volume = in.take<float>();
        n.centre = in.point();
        n.half = in.point();
    }
    std::vector<engine::MeshTriangle> triangles(static_cast<std::size_t>(triangleCount));
    for (engine::MeshTriangle& t : triangles) {
        for (std::uint16_t& v : t.v)
            v = in.take<std::uint16_t>();
        for (std::int16_t& c : t.normal)
            c = in.take<std::int16_t>();
    }
    std::vector<float> positions(static_cast<std::size_t>(vertexCount) * 3);
    for (float& p : positions)
        p = in.take<float>();
    if (!engine::checkBoxTree(nodes.data(), nodeCount, triangleCount, root)) return 0;
    if (!engine::checkTriangleIndices(triangles.data(), triangleCount, vertexCount)) return 0;

    const engine::TriangleTreeView tree{nodes.data(), nodeCount, triangles.data(), triangleCount};
    const engine::VertexArray mesh{positions.data(), nullptr, 0};
    engine::SphereContactRecord contacts;
    engine::SegmentHitRecord hits;
    engine::queryContext() = engine::GeometryQueryContext{};
    engine::queryContext().sphereContacts = &contacts;
    engine::queryContext().segmentHits = &hits;
    const engine::Vec3 centre = in.point();
    const float r = in.take<float>();
    engine::sphereVsTriangleTree(centre, r, r * r, root, tree, engine::IdentityMatrix4, mesh, 1);
    engine::sphereVsTriangleTree(centre, r, r * r, root, tree, engine::IdentityMatrix4, mesh, 0);
    const engine::Vec3 segment[2] = {in.point(), in.point()};
    engine::segmentVsTriangleTree(segment, root, tree, engine::IdentityMatrix4, mesh);
    engine::boxVsTriangleTree(centre, in.point(), engine::IdentityMatrix4, root, tree,
                              engine::IdentityMatrix4, mesh);
    engine::Vec3 dir = in.point();
    engine::normalize3(dir, dir);
    const float length = in.take<float>();
    const engine::RaySet rays{&segment[0], &dir, &length, 1, centre, in.point()};
    engine::Vec3 point, normal;
    float fraction = -1.0f;
    std::int32_t hitWord = 0, flag = 0;
    engine::RaySetHitRecord result;
    result.points = &point;
    result.normals = &normal;
    result.fractions = &fraction;
    result.hitWords = &hitWord;
    result.flags = &flag;
    engine::raysVsTriangleTree(rays, root, tree, mesh, result);
    engine::queryContext() = engine::GeometryQueryContext{};
    return 0;
}
