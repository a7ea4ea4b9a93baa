#include "tools/content_build/model_source.h"

#include "engine/physics/collision_file_writer.h"
#include "tools/content_build/noise_field.h"
#include "tools/content_build/source_values.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace content {
namespace {

using engine::SourceLine;
using engine::Vec3;

Vec3 sub(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

bool readPart(const SourceLine& line, const std::vector<std::string>& words, ModelPart& part,
              std::string* error) {
    StatementOptions o;
    const bool cylinder = part.shape == ModelPart::Shape::Cylinder;
    if (!o.read(line, words, 1,
                cylinder ? std::initializer_list<std::string_view>{"size", "at", "turn", "sides"}
                         : std::initializer_list<std::string_view>{"size", "at", "turn"},
                error) ||
        !o.require("size", error))
        return false;
    float size[3], at[3] = {0, 0, 0};
    if (!o.numbers("size", 3, size, error) || !o.numbers("at", 3, at, error) ||
        !o.numberIn("turn", -360, 360, part.turn, error) || !o.integer("sides", 3, 64, part.sides, error))
        return false;
    for (float s : size)
        if (!(s > 0)) return engine::sourceError(line, "a size is not above 0", error);
    part.size = {size[0], size[1], size[2], 0};
    part.centre = {at[0], at[1], at[2], 1};
    return true;
}

// Adds the triangle to the surface, wound so that its face looks along outward.
void triangle(ModelMesh::Surface& s, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outward) {
    const auto base = static_cast<std::uint16_t>(s.positions.size());
    s.positions.push_back(a);
    const bool flip = engine::dot3(cross(sub(b, a), sub(c, a)), outward) < 0;
    s.positions.push_back(flip ? c : b);
    s.positions.push_back(flip ? b : c);
    s.triangles.insert(s.triangles.end(),
                       {base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
}

void quad(ModelMesh::Surface& s, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
          const Vec3& outward) {
    triangle(s, a, b, c, outward);
    triangle(s, a, c, d, outward);
}

// The part's corners and faces in its own frame (centred, unturned), each face with a
// point inside the part to tell its outside.
void addShape(ModelMesh::Surface& s, const ModelPart& p) {
    const float hx = p.size.x / 2, hy = p.size.y / 2, hz = p.size.z / 2;
    const auto v = [](float x, float y, float z) { return Vec3{x, y, z, 1}; };
    const auto out = [&s](std::initializer_list<Vec3> face, const Vec3& inside) {
        std::vector<Vec3> f(face);
        Vec3 middle{0, 0, 0, 1};
        for (const Vec3& q : f)
            middle += q;
        middle *= 1.0f / static_cast<float>(f.size());
        const Vec3 outward = sub(middle, inside);
        if (f.size() == 3)
            triangle(s, f[0], f[1], f[2], outward);
        else
            quad(s, f[0], f[1], f[2], f[3], outward);
    };
    switch (p.shape) {
    case ModelPart::Shape::Box: {
        const Vec3 c = v(0, 0, 0);
        out({v(-hx, -hy, -hz), v(hx, -hy, -hz), v(hx, hy, -hz), v(-hx, hy, -hz)}, c);
        out({v(-hx, -hy, hz), v(hx, -hy, hz), v(hx, hy, hz), v(-hx, hy, hz)}, c);
        out({v(-hx, -hy, -hz), v(-hx, -hy, hz), v(-hx, hy, hz), v(-hx, hy, -hz)}, c);
        out({v(hx, -hy, -hz), v(hx, -hy, hz), v(hx, hy, hz), v(hx, hy, -hz)}, c);
        out({v(-hx, hy, -hz), v(hx, hy, -hz), v(hx, hy, hz), v(-hx, hy, hz)}, c);
        out({v(-hx, -hy, -hz), v(hx, -hy, -hz), v(hx, -hy, hz), v(-hx, -hy, hz)}, c);
        break;
    }
    case ModelPart::Shape::Wedge: {
        const Vec3 c = v(0, -hy / 2, hz / 2);
        out({v(-hx, -hy, -hz), v(hx, -hy, -hz), v(hx, hy, hz), v(-hx, hy, hz)}, c);
        out({v(-hx, -hy, hz), v(hx, -hy, hz), v(hx, hy, hz), v(-hx, hy, hz)}, c);
        out({v(-hx, -hy, -hz), v(hx, -hy, -hz), v(hx, -hy, hz), v(-hx, -hy, hz)}, c);
        out({v(-hx, -hy, -hz), v(-hx, -hy, hz), v(-hx, hy, hz)}, c);
        out({v(hx, -hy, -hz), v(hx, -hy, hz), v(hx, hy, hz)}, c);
        break;
    }
    case ModelPart::Shape::Roof: {
        const Vec3 c = v(0, -hy / 2, 0);
        out({v(-hx, -hy, -hz), v(hx, -hy, -hz), v(hx, hy, 0), v(-hx, hy, 0)}, c);
        out({v(-hx, -hy, hz), v(hx, -hy, hz), v(hx, hy, 0), v(-hx, hy, 0)}, c);
        out({v(-hx, -hy, -hz), v(hx, -hy, -hz), v(hx, -hy, hz), v(-hx, -hy, hz)}, c);
        out({v(-hx, -hy, -hz), v(-hx, -hy, hz), v(-hx, hy, 0)}, c);
        out({v(hx, -hy, -hz), v(hx, -hy, hz), v(hx, hy, 0)}, c);
        break;
    }
    case ModelPart::Shape::Cylinder: {
        const Vec3 c = v(0, 0, 0);
        for (int i = 0; i < p.sides; ++i) {
            float s0, c0, s1, c1;
            exactSinCos(2 * 3.14159265358979323846 * i / p.sides, s0, c0);
            exactSinCos(2 * 3.14159265358979323846 * (i + 1) / p.sides, s1, c1);
            const Vec3 p0 = v(hx * c0, 0, hz * s0), p1 = v(hx * c1, 0, hz * s1);
            out({v(p0.x, -hy, p0.z), v(p1.x, -hy, p1.z), v(p1.x, hy, p1.z), v(p0.x, hy, p0.z)}, c);
            out({v(0, hy, 0), v(p0.x, hy, p0.z), v(p1.x, hy, p1.z)}, c);
            out({v(0, -hy, 0), v(p0.x, -hy, p0.z), v(p1.x, -hy, p1.z)}, c);
        }
        break;
    }
    }
}

} // namespace

bool parseModelSource(std::string_view text, ModelSource& model, std::string* error) {
    model.materials.clear();
    model.parts.clear();
    model.collisionMaterial = -1;
    bool header = false;
    std::vector<std::string> words;
    for (const SourceLine& line : engine::sourceLines(text)) {
        if (!engine::sourceWords(line, words, error)) return false;
        const std::string& what = words[0];
        if (what == "model") {
            if (header) return engine::sourceError(line, "\"model\" comes once, first", error);
            header = true;
            StatementOptions o;
            if (!o.read(line, words, 1, {"collision"}, error) ||
                !o.integer("collision", 0, 255, model.collisionMaterial, error))
                return false;
            continue;
        }
        if (!header) return engine::sourceError(line, "the source starts with \"model\"", error);
        if (what == "material") {
            if (words.size() != 2) return engine::sourceError(line, "\"material\" takes one name", error);
            const auto known = std::find(model.materials.begin(), model.materials.end(), words[1]);
            if (known == model.materials.end()) model.materials.push_back(words[1]);
            continue;
        }
        ModelPart part;
        if (what == "box")
            part.shape = ModelPart::Shape::Box;
        else if (what == "wedge")
            part.shape = ModelPart::Shape::Wedge;
        else if (what == "roof")
            part.shape = ModelPart::Shape::Roof;
        else if (what == "cylinder")
            part.shape = ModelPart::Shape::Cylinder;
        else
            return engine::sourceError(line, "unknown statement \"" + what + "\"", error);
        if (model.materials.empty())
            return engine::sourceError(line, "a part comes after a \"material\"", error);
        part.material = static_cast<int>(model.materials.size()) - 1;
        if (!readPart(line, words, part, error)) return false;
        model.parts.push_back(part);
    }
    if (model.parts.empty()) {
        if (error) *error = "the model has no parts";
        return false;
    }
    return true;
}

ModelMesh buildModelMesh(const ModelSource& model) {
    ModelMesh mesh;
    for (std::size_t m = 0; m < model.materials.size(); ++m)
        mesh.surfaces.push_back({static_cast<int>(m), {}, {}});
    for (const ModelPart& part : model.parts) {
        ModelMesh::Surface& s = mesh.surfaces[static_cast<std::size_t>(part.material)];
        const std::size_t first = s.positions.size();
        addShape(s, part);
        // Turned clockwise seen from above: +z towards +x.
        float sn, c;
        exactSinCos(part.turn * 3.14159265358979323846 / 180, sn, c);
        for (std::size_t i = first; i < s.positions.size(); ++i) {
            Vec3& p = s.positions[i];
            const float x = p.x * c + p.z * sn, z = -p.x * sn + p.z * c;
            p = {x + part.centre.x, p.y + part.centre.y, z + part.centre.z, 1};
        }
    }
    bool first = true;
    for (const ModelMesh::Surface& s : mesh.surfaces)
        for (const Vec3& p : s.positions) {
            if (first) mesh.low = mesh.high = p;
            first = false;
            mesh.low = {std::min(mesh.low.x, p.x), std::min(mesh.low.y, p.y), std::min(mesh.low.z, p.z), 1};
            mesh.high = {std::max(mesh.high.x, p.x), std::max(mesh.high.y, p.y), std::max(mesh.high.z, p.z),
                         1};
        }
    return mesh;
}

// Triangles share no vertices: each vertex takes its face's normal, and texture coordinates
// projected along the axis the face looks most along, the texture repeating every
// TexturePeriod feet.
constexpr float TexturePeriod = 4.0f;

void surfaceShading(const ModelMesh::Surface& s, engine::GeometrySurfaceSource& g) {
    g.normals.assign(s.positions.size(), Vec3{0, 1, 0, 0});
    g.texCoords.assign(s.positions.size(), {0.0f, 0.0f});
    for (std::size_t t = 0; t + 2 < s.triangles.size(); t += 3) {
        const Vec3& a = s.positions[s.triangles[t]];
        Vec3 n = cross(sub(s.positions[s.triangles[t + 1]], a), sub(s.positions[s.triangles[t + 2]], a));
        const float length = std::sqrt(engine::dot3(n, n));
        if (length > 0) n = {n.x / length, n.y / length, n.z / length, 0};
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        for (std::size_t k = t; k < t + 3; ++k) {
            const Vec3& p = s.positions[s.triangles[k]];
            g.normals[s.triangles[k]] = n;
            const float u = ay >= ax && ay >= az ? p.x : ax >= az ? p.z : p.x;
            const float v = ay >= ax && ay >= az ? p.z : -p.y;
            g.texCoords[s.triangles[k]] = {u / TexturePeriod, v / TexturePeriod};
        }
    }
}

engine::GeometryFileSource modelGeometry(const ModelSource& model, const ModelMesh& mesh) {
    engine::GeometryFileSource file;
    engine::GeometryNodeSource& root = file.nodes[0];
    root.name = model.name;
    root.centre = {(mesh.low.x + mesh.high.x) / 2, (mesh.low.y + mesh.high.y) / 2,
                   (mesh.low.z + mesh.high.z) / 2, 1};
    root.halfExtent = {(mesh.high.x - mesh.low.x) / 2, (mesh.high.y - mesh.low.y) / 2,
                       (mesh.high.z - mesh.low.z) / 2, 1};
    root.radius = std::sqrt(engine::dot3(root.halfExtent, root.halfExtent));
    file.materials = model.materials;
    engine::GeometryLevelSource level;
    for (const ModelMesh::Surface& s : mesh.surfaces) {
        if (s.triangles.empty()) continue;
        engine::GeometrySurfaceSource g;
        g.materialSlot = static_cast<std::uint32_t>(s.material);
        g.positions = s.positions;
        g.strips = {stripFromTriangles(s.triangles)};
        surfaceShading(s, g);
        level.geometries.push_back(std::move(g));
    }
    file.levels = {level};
    return file;
}

std::vector<std::uint8_t> modelCollision(const ModelSource& model, const ModelMesh& mesh) {
    if (model.collisionMaterial < 0) return {};
    std::vector<Vec3> positions;
    std::vector<std::uint16_t> triangles;
    for (const ModelMesh::Surface& s : mesh.surfaces) {
        const auto base = static_cast<std::uint16_t>(positions.size());
        positions.insert(positions.end(), s.positions.begin(), s.positions.end());
        for (std::uint16_t t : s.triangles)
            triangles.push_back(static_cast<std::uint16_t>(base + t));
    }
    engine::CollisionMeshSource source = engine::buildCollisionMeshSource(positions, triangles);
    source.materialWord = static_cast<std::uint32_t>(model.collisionMaterial);
    return engine::writeCollisionMesh(source, 2, false);
}

std::vector<std::uint16_t> stripFromTriangles(const std::vector<std::uint16_t>& triangles) {
    std::vector<std::uint16_t> strip;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::array<std::uint16_t, 3> tri{triangles[t], triangles[t + 1], triangles[t + 2]};
        if (strip.empty()) {
            strip.assign(tri.begin(), tri.end());
            continue;
        }
        // The next triangle of a strip at an even start is (p, q, new), at an odd one (q, p, new).
        const std::size_t n = strip.size();
        const std::uint16_t p = strip[n - 2], q = strip[n - 1];
        const bool even = (n - 2) % 2 == 0;
        bool joined = false;
        for (int r = 0; r < 3 && !joined; ++r) {
            const std::uint16_t a = tri[std::size_t(r)], b = tri[std::size_t((r + 1) % 3)],
                                c = tri[std::size_t((r + 2) % 3)];
            if ((even && a == p && b == q) || (!even && a == q && b == p)) {
                strip.push_back(c);
                joined = true;
            }
        }
        if (joined) continue;
        // Degenerate joins: the last index again, the new first twice, starting at an even place.
        if (n % 2 == 1) strip.push_back(q);
        strip.push_back(q);
        strip.push_back(tri[0]);
        strip.insert(strip.end(), tri.begin(), tri.end());
    }
    return strip;
}

} // namespace content
