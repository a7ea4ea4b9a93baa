#include "tools/content_build/model_source.h"

#include "engine/core/math/box_tree.h"
#include "engine/physics/collision_file_writer.h"
#include "tools/content_build/noise_field.h"
#include "tools/content_build/source_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace content {
namespace {

using engine::SourceLine;
using engine::Vec3;

constexpr double Pi = 3.14159265358979323846;

Vec3 sub(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}
Vec3 add(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, 1};
}
Vec3 scaled(const Vec3& a, float k) {
    return {a.x * k, a.y * k, a.z * k, 0};
}
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
float length(const Vec3& a) {
    return std::sqrt(engine::dot3(a, a));
}
Vec3 unit(const Vec3& a) {
    const float l = length(a);
    return l > 0 ? Vec3{a.x / l, a.y / l, a.z / l, 0} : Vec3{0, 0, 0, 0};
}

// A frame's axes and origin: a point p of the frame lies at origin + p.x x + p.y y + p.z z.
struct Frame {
    Vec3 x{1, 0, 0, 0}, y{0, 1, 0, 0}, z{0, 0, 1, 0};
    Vec3 origin{0, 0, 0, 1};

    Vec3 point(const Vec3& p) const {
        return {origin.x + p.x * x.x + p.y * y.x + p.z * z.x, origin.y + p.x * x.y + p.y * y.y + p.z * z.y,
                origin.z + p.x * x.z + p.y * y.z + p.z * z.z, 1};
    }
    Vec3 direction(const Vec3& d) const {
        return {d.x * x.x + d.y * y.x + d.z * z.x, d.x * x.y + d.y * y.y + d.z * z.y,
                d.x * x.z + d.y * y.z + d.z * z.z, 0};
    }
};

// The part's frame in its node's frame: rolled about z, pitched about x, turned about y,
// then moved to its centre.
Frame partFrame(const ModelPart& p) {
    float sr, cr, sp, cp, st, ct;
    exactSinCos(p.roll * Pi / 180, sr, cr);
    exactSinCos(p.pitch * Pi / 180, sp, cp);
    exactSinCos(p.turn * Pi / 180, st, ct);
    const auto rotate = [&](Vec3 v) {
        // Roll: +y leans towards +x.
        Vec3 a{v.x * cr + v.y * sr, -v.x * sr + v.y * cr, v.z, 0};
        // Pitch: +z rises towards +y.
        Vec3 b{a.x, a.y * cp + a.z * sp, -a.y * sp + a.z * cp, 0};
        // Turn, clockwise seen from above: +z towards +x.
        return Vec3{b.x * ct + b.z * st, b.y, -b.x * st + b.z * ct, 0};
    };
    Frame f;
    f.x = rotate({1, 0, 0, 0});
    f.y = rotate({0, 1, 0, 0});
    f.z = rotate({0, 0, 1, 0});
    f.origin = p.centre;
    return f;
}

Frame nodeFrame(const ModelNode& n) {
    Frame f;
    f.x = n.right;
    f.y = n.up;
    f.z = n.forward;
    f.origin = n.position;
    return f;
}

// Triangles of one part in its own frame before they are placed.
struct PartTriangles {
    std::vector<Vec3> positions; // three a triangle

    // Adds the triangle wound so that its face looks along outward; a triangle without
    // area is left out.
    void triangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outward) {
        const Vec3 n = cross(sub(b, a), sub(c, a));
        if (engine::dot3(n, n) < 1e-12f) return;
        const bool flip = engine::dot3(n, outward) < 0;
        positions.push_back(a);
        positions.push_back(flip ? c : b);
        positions.push_back(flip ? b : c);
    }
    // A face of three or four corners, looking away from inside.
    void face(std::initializer_list<Vec3> corners, const Vec3& inside) {
        const std::vector<Vec3> f(corners);
        Vec3 middle{0, 0, 0, 1};
        for (const Vec3& q : f)
            middle = add(middle, q);
        middle = scaled(middle, 1.0f / static_cast<float>(f.size()));
        const Vec3 outward = sub(middle, inside);
        triangle(f[0], f[1], f[2], outward);
        if (f.size() == 4) triangle(f[0], f[2], f[3], outward);
    }
};

Vec3 v3(float x, float y, float z) {
    return {x, y, z, 1};
}

void addCylinder(PartTriangles& t, const ModelPart& p) {
    // Along the axis a from -half to +half, the cross-section's two diameters on the other
    // two axes, the +a end scaled by the taper.
    const float size[3] = {p.size.x, p.size.y, p.size.z};
    const int a = p.axis, b = (p.axis + 1) % 3, c = (p.axis + 2) % 3;
    const float half = size[a] / 2, rb = size[b] / 2, rc = size[c] / 2;
    const auto at = [&](float along, float cb, float cc) {
        float q[3];
        q[a] = along;
        q[b] = cb;
        q[c] = cc;
        return v3(q[0], q[1], q[2]);
    };
    for (int i = 0; i < p.sides; ++i) {
        float s0, c0, s1, c1;
        exactSinCos(2 * Pi * i / p.sides, s0, c0);
        exactSinCos(2 * Pi * (i + 1) / p.sides, s1, c1);
        const Vec3 n0 = at(-half, rb * c0, rc * s0), n1 = at(-half, rb * c1, rc * s1);
        const Vec3 f0 = at(half, rb * c0 * p.taper, rc * s0 * p.taper),
                   f1 = at(half, rb * c1 * p.taper, rc * s1 * p.taper);
        // The side looks away from the axis.
        t.face({n0, n1, f1, f0}, at(0, 0, 0));
        t.face({at(-half, 0, 0), n0, n1}, at(half, 0, 0));
        t.face({at(half, 0, 0), f0, f1}, at(-half, 0, 0));
    }
}

void addSphere(PartTriangles& t, const ModelPart& p) {
    const float hx = p.size.x / 2, hy = p.size.y / 2, hz = p.size.z / 2;
    const int rings = std::max(2, p.sides / 2);
    const auto at = [&](int ring, int side) {
        float sl, cl, sa, ca;
        exactSinCos(Pi * ring / rings - Pi / 2, sl, cl);
        exactSinCos(2 * Pi * side / p.sides, sa, ca);
        return v3(hx * cl * ca, hy * sl, hz * cl * sa);
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < p.sides; ++s)
            t.face({at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)}, v3(0, 0, 0));
}

void addPrism(PartTriangles& t, const ModelPart& p) {
    const float hx = p.size.x / 2;
    const std::size_t n = p.outline.size() / 2;
    Vec3 middle{0, 0, 0, 1};
    for (std::size_t i = 0; i < n; ++i)
        middle = add(middle, v3(0, p.outline[2 * i + 1], p.outline[2 * i]));
    middle = scaled(middle, 1.0f / static_cast<float>(n));
    middle.w = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const float z0 = p.outline[2 * i], y0 = p.outline[2 * i + 1], z1 = p.outline[2 * j],
                    y1 = p.outline[2 * j + 1];
        t.face({v3(-hx, y0, z0), v3(hx, y0, z0), v3(hx, y1, z1), v3(-hx, y1, z1)}, middle);
        // The two end caps as fans about the outline's middle.
        t.face({v3(-hx, middle.y, middle.z), v3(-hx, y0, z0), v3(-hx, y1, z1)}, v3(hx, middle.y, middle.z));
        t.face({v3(hx, middle.y, middle.z), v3(hx, y0, z0), v3(hx, y1, z1)}, v3(-hx, middle.y, middle.z));
    }
}

// The part's triangles in its own frame (centred, unturned).
void addShape(PartTriangles& t, const ModelPart& p) {
    const float hx = p.size.x / 2, hy = p.size.y / 2, hz = p.size.z / 2;
    const auto v = v3;
    switch (p.shape) {
    case ModelPart::Shape::Box: {
        const Vec3 c = v(0, 0, 0);
        t.face({v(-hx, -hy, -hz), v(hx, -hy, -hz), v(hx, hy, -hz), v(-hx, hy, -hz)}, c);
        t.face({v(-hx, -hy, hz), v(hx, -hy, hz), v(hx, hy, hz), v(-hx, hy, hz)}, c);
        t.face({v(-hx, -hy, -hz), v(-hx, -hy, hz), v(-hx, hy, hz), v(-hx, hy, -hz)}, c);
        t.face({v(hx, -hy, -hz), v(hx, -hy, hz), v(hx, hy, hz), v(hx, hy, -hz)}, c);
        t.face({v(-hx, hy, -hz), v(hx, hy, -hz), v(hx, hy, hz), v(-hx, hy, hz)}, c);
        t.face({v(-hx, -hy, -hz), v(hx, -hy, -hz), v(hx, -hy, hz), v(-hx, -hy, hz)}, c);
        break;
    }
    case ModelPart::Shape::Wedge: {
        const Vec3 c = v(0, -hy / 2, hz / 2);
        t.face({v(-hx, -hy, -hz), v(hx, -hy, -hz), v(hx, hy, hz), v(-hx, hy, hz)}, c);
        t.face({v(-hx, -hy, hz), v(hx, -hy, hz), v(hx, hy, hz), v(-hx, hy, hz)}, c);
        t.face({v(-hx, -hy, -hz), v(hx, -hy, -hz), v(hx, -hy, hz), v(-hx, -hy, hz)}, c);
        t.face({v(-hx, -hy, -hz), v(-hx, -hy, hz), v(-hx, hy, hz)}, c);
        t.face({v(hx, -hy, -hz), v(hx, -hy, hz), v(hx, hy, hz)}, c);
        break;
    }
    case ModelPart::Shape::Roof: {
        const Vec3 c = v(0, -hy / 2, 0);
        t.face({v(-hx, -hy, -hz), v(hx, -hy, -hz), v(hx, hy, 0), v(-hx, hy, 0)}, c);
        t.face({v(-hx, -hy, hz), v(hx, -hy, hz), v(hx, hy, 0), v(-hx, hy, 0)}, c);
        t.face({v(-hx, -hy, -hz), v(hx, -hy, -hz), v(hx, -hy, hz), v(-hx, -hy, hz)}, c);
        t.face({v(-hx, -hy, -hz), v(-hx, -hy, hz), v(-hx, hy, 0)}, c);
        t.face({v(hx, -hy, -hz), v(hx, -hy, hz), v(hx, hy, 0)}, c);
        break;
    }
    case ModelPart::Shape::Cylinder:
    case ModelPart::Shape::Tube:
        addCylinder(t, p);
        break;
    case ModelPart::Shape::Sphere:
        addSphere(t, p);
        break;
    case ModelPart::Shape::Prism:
        addPrism(t, p);
        break;
    }
}

// A tube is a cylinder along y from its middle, its y axis pointing from one end to the other.
Frame tubeFrame(const ModelPart& p) {
    Frame f;
    const Vec3 along = unit(sub(p.to, p.from));
    f.y = along;
    // Any side axis will do for a round tube; one that does not depend on the sign of the
    // tube's direction keeps mirrored copies alike.
    const Vec3 helper = std::fabs(along.y) < 0.9f ? Vec3{0, 1, 0, 0} : Vec3{1, 0, 0, 0};
    f.x = unit(cross(helper, along));
    f.z = cross(f.x, f.y);
    f.origin = {(p.from.x + p.to.x) / 2, (p.from.y + p.to.y) / 2, (p.from.z + p.to.z) / 2, 1};
    return f;
}

bool readVector(const StatementOptions& o, const char* name, Vec3& out, float w, std::string* error) {
    float v[3] = {out.x, out.y, out.z};
    if (!o.numbers(name, 3, v, error)) return false;
    out = {v[0], v[1], v[2], w};
    return true;
}

bool readPart(const SourceLine& line, const std::vector<std::string>& words, ModelPart& part,
              std::string* error) {
    using Shape = ModelPart::Shape;
    StatementOptions o;
    static const std::initializer_list<std::string_view>
        cylinder = {"size", "at", "turn", "pitch", "roll", "mirror", "sides", "axis", "taper"},
        tube = {"from", "to", "diameter", "mirror", "sides"},
        sphere = {"size", "at", "turn", "pitch", "roll", "mirror", "sides"},
        prism = {"outline", "width", "at", "turn", "pitch", "roll", "mirror"},
        solid = {"size", "at", "turn", "pitch", "roll", "mirror"};
    const std::initializer_list<std::string_view>& allowed = part.shape == Shape::Cylinder ? cylinder
                                                             : part.shape == Shape::Tube   ? tube
                                                             : part.shape == Shape::Sphere ? sphere
                                                             : part.shape == Shape::Prism  ? prism
                                                                                           : solid;
    if (!o.read(line, words, 1, allowed, error)) return false;
    int axis = 1;
    if (!o.yesNo("mirror", part.mirror, error) || !o.integer("sides", 3, 64, part.sides, error) ||
        !o.choice("axis", {"x", "y", "z"}, axis, error) || !o.numberIn("taper", 0, 1, part.taper, error) ||
        !o.numberIn("turn", -360, 360, part.turn, error) ||
        !o.numberIn("pitch", -360, 360, part.pitch, error) ||
        !o.numberIn("roll", -360, 360, part.roll, error) || !readVector(o, "at", part.centre, 1, error))
        return false;
    part.axis = axis;
    if (part.shape == Shape::Tube) {
        float diameter = 0;
        if (!o.require("from", error) || !o.require("to", error) || !o.require("diameter", error) ||
            !readVector(o, "from", part.from, 1, error) || !readVector(o, "to", part.to, 1, error) ||
            !o.number("diameter", diameter, error))
            return false;
        const float l = length(sub(part.to, part.from));
        if (!(diameter > 0) || !(l > 0))
            return engine::sourceError(line, "a tube needs a diameter above 0 and two distinct ends", error);
        part.size = {diameter, l, diameter, 0};
        part.axis = 1;
        return true;
    }
    if (part.shape == Shape::Prism) {
        float width = 0;
        if (!o.require("outline", error) || !o.require("width", error) ||
            !o.numberList("outline", part.outline, error) || !o.number("width", width, error))
            return false;
        const std::size_t n = part.outline.size() / 2;
        if (part.outline.size() % 2 != 0 || n < 3)
            return engine::sourceError(line, "an outline is at least three z,y pairs", error);
        if (!(width > 0)) return engine::sourceError(line, "a width is not above 0", error);
        // Convex, so that its ends are fans about its middle: every turn the same way.
        int sign = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n, k = (i + 2) % n;
            const float ez = part.outline[2 * j] - part.outline[2 * i],
                        ey = part.outline[2 * j + 1] - part.outline[2 * i + 1],
                        fz = part.outline[2 * k] - part.outline[2 * j],
                        fy = part.outline[2 * k + 1] - part.outline[2 * j + 1];
            const float turn = ez * fy - ey * fz;
            const int s = turn > 0 ? 1 : turn < 0 ? -1 : 0;
            if (s != 0 && sign != 0 && s != sign)
                return engine::sourceError(line, "the outline is not convex", error);
            if (s != 0) sign = s;
        }
        if (sign == 0) return engine::sourceError(line, "the outline has no area", error);
        part.size = {width, 1, 1, 0};
        return true;
    }
    if (!o.require("size", error)) return false;
    float size[3];
    if (!o.numbers("size", 3, size, error)) return false;
    for (float s : size)
        if (!(s > 0)) return engine::sourceError(line, "a size is not above 0", error);
    part.size = {size[0], size[1], size[2], 0};
    return true;
}

bool readNode(const SourceLine& line, const std::vector<std::string>& words, ModelSource& model,
              std::string* error) {
    if (words.size() < 2) return engine::sourceError(line, "\"node\" takes a name and its options", error);
    if (model.findNode(words[1]) >= 0)
        return engine::sourceError(line, "node " + words[1] + " comes twice", error);
    if (words[1].size() > 127)
        return engine::sourceError(line, "a node's name is at most 127 characters", error);
    StatementOptions o;
    if (!o.read(line, words, 2, {"at", "parent", "up", "forward"}, error)) return false;
    ModelNode node;
    node.name = words[1];
    node.parent = 0;
    std::string parent;
    if (o.text("parent", parent)) {
        node.parent = model.findNode(parent);
        if (node.parent < 0) return engine::sourceError(line, "there is no node " + parent + " yet", error);
    }
    node.position = model.nodes[static_cast<std::size_t>(node.parent)].position;
    Vec3 up{0, 1, 0, 0}, forward{0, 0, 1, 0};
    if (!readVector(o, "at", node.position, 1, error) || !readVector(o, "up", up, 0, error) ||
        !readVector(o, "forward", forward, 0, error))
        return false;
    // The axis given is kept; the other is made square to it.
    const bool keepUp = o.has("up") && !o.has("forward");
    up = unit(up);
    forward = unit(forward);
    if (keepUp) {
        Vec3 right = cross(up, forward);
        if (length(right) < 1e-3f) right = cross(up, Vec3{0, -1, 0, 0});
        node.right = unit(right);
        node.up = up;
        node.forward = cross(node.right, node.up);
    } else {
        Vec3 right = cross(up, forward);
        if (length(right) < 1e-3f) right = cross(Vec3{0, 0, -1, 0}, forward);
        node.right = unit(right);
        node.forward = forward;
        node.up = cross(node.forward, node.right);
    }
    if (length(node.up) < 0.5f || length(node.forward) < 0.5f)
        return engine::sourceError(line, "the node's axes are not directions", error);
    model.nodes.push_back(node);
    return true;
}

} // namespace

int ModelSource::findNode(std::string_view node) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == node) return static_cast<int>(i);
    return -1;
}

bool parseModelSource(std::string_view text, ModelSource& model, std::string* error) {
    model.materials.clear();
    model.parts.clear();
    model.nodes.assign(1, ModelNode{model.name, -1});
    model.collisionMaterial = -1;
    model.bodyBoxes.clear();
    model.bodyMaterial = 0;
    bool header = false;
    int node = 0, material = -1;
    float period = 4;
    bool readable = false;
    std::vector<std::string> words;
    for (const SourceLine& line : engine::sourceLines(text)) {
        if (!engine::sourceWords(line, words, error)) return false;
        const std::string& what = words[0];
        if (what == "model") {
            if (header) return engine::sourceError(line, "\"model\" comes once, first", error);
            header = true;
            StatementOptions o;
            if (!o.read(line, words, 1, {"collision", "body"}, error) ||
                !o.integer("collision", 0, 255, model.collisionMaterial, error) ||
                !o.integer("body", 0, 255, model.bodyMaterial, error))
                return false;
            continue;
        }
        if (!header) return engine::sourceError(line, "the source starts with \"model\"", error);
        if (what == "material") {
            if (words.size() < 2) return engine::sourceError(line, "\"material\" takes a name", error);
            StatementOptions o;
            period = 4;
            readable = false;
            if (!o.read(line, words, 2, {"period", "readable"}, error) ||
                !o.numberIn("period", 0.05f, 1000, period, error) || !o.yesNo("readable", readable, error))
                return false;
            const auto known = std::find(model.materials.begin(), model.materials.end(), words[1]);
            material = static_cast<int>(known - model.materials.begin());
            if (known == model.materials.end()) model.materials.push_back(words[1]);
            continue;
        }
        if (what == "node") {
            if (!readNode(line, words, model, error)) return false;
            node = static_cast<int>(model.nodes.size()) - 1;
            continue;
        }
        if (what == "on") {
            if (words.size() != 2) return engine::sourceError(line, "\"on\" takes a node's name", error);
            node = model.findNode(words[1]);
            if (node < 0) return engine::sourceError(line, "there is no node " + words[1] + " yet", error);
            continue;
        }
        if (what == "body") {
            StatementOptions o;
            CollisionBox box;
            float size[3];
            if (!o.read(line, words, 1, {"size", "at"}, error) || !o.require("size", error) ||
                !o.numbers("size", 3, size, error) || !readVector(o, "at", box.centre, 1, error))
                return false;
            for (float s : size)
                if (!(s > 0)) return engine::sourceError(line, "a size is not above 0", error);
            box.size = {size[0], size[1], size[2], 0};
            model.bodyBoxes.push_back(box);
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
        else if (what == "tube") {
            part.shape = ModelPart::Shape::Tube;
            part.sides = 8;
        } else if (what == "sphere")
            part.shape = ModelPart::Shape::Sphere;
        else if (what == "prism")
            part.shape = ModelPart::Shape::Prism;
        else
            return engine::sourceError(line, "unknown statement \"" + what + "\"", error);
        if (material < 0) return engine::sourceError(line, "a part comes after a \"material\"", error);
        part.material = material;
        part.node = node;
        part.texturePeriod = period;
        part.readable = readable;
        if (!readPart(line, words, part, error)) return false;
        model.parts.push_back(part);
    }
    if (model.parts.empty()) {
        if (error) *error = "the model has no parts";
        return false;
    }
    if (model.nodes.size() > 255) {
        if (error) *error = "a model has at most 255 nodes";
        return false;
    }
    return true;
}

ModelMesh buildModelMesh(const ModelSource& model) {
    ModelMesh mesh;
    const std::size_t nodes = model.nodes.size();
    mesh.nodeLow.assign(nodes, Vec3{0, 0, 0, 1});
    mesh.nodeHigh.assign(nodes, Vec3{0, 0, 0, 1});
    std::vector<bool> seen(nodes, false);
    // One surface per node and material, in node order, then material order.
    std::vector<int> surfaceOf(nodes * model.materials.size(), -1);
    for (const ModelPart& part : model.parts) {
        const std::size_t key = static_cast<std::size_t>(part.node) * model.materials.size() +
                                static_cast<std::size_t>(part.material);
        if (surfaceOf[key] < 0) surfaceOf[key] = 0;
    }
    for (std::size_t key = 0; key < surfaceOf.size(); ++key) {
        if (surfaceOf[key] < 0) continue;
        surfaceOf[key] = static_cast<int>(mesh.surfaces.size());
        mesh.surfaces.push_back({static_cast<int>(key / model.materials.size()),
                                 static_cast<int>(key % model.materials.size()),
                                 {},
                                 {},
                                 {},
                                 {},
                                 {}});
    }
    for (const ModelPart& part : model.parts) {
        ModelMesh::Surface& s = mesh.surfaces[static_cast<std::size_t>(
            surfaceOf[static_cast<std::size_t>(part.node) * model.materials.size() +
                      static_cast<std::size_t>(part.material)])];
        const Frame place = part.shape == ModelPart::Shape::Tube ? tubeFrame(part) : partFrame(part);
        const Frame at = nodeFrame(model.nodes[static_cast<std::size_t>(part.node)]);
        PartTriangles t;
        addShape(t, part);
        std::vector<Vec3> local;
        local.reserve(t.positions.size() * (part.mirror ? 2 : 1));
        for (const Vec3& p : t.positions)
            local.push_back(place.point(p));
        if (part.mirror) {
            // Mirrored across x = 0 of the node's frame, each triangle wound back.
            for (std::size_t i = 0; i + 2 < t.positions.size(); i += 3)
                for (std::size_t k : {i, i + 2, i + 1}) {
                    const Vec3 p = place.point(t.positions[k]);
                    local.push_back({-p.x, p.y, p.z, 1});
                }
        }
        Vec3& low = mesh.nodeLow[static_cast<std::size_t>(part.node)];
        Vec3& high = mesh.nodeHigh[static_cast<std::size_t>(part.node)];
        for (const Vec3& p : local) {
            if (!seen[static_cast<std::size_t>(part.node)]) low = high = p;
            seen[static_cast<std::size_t>(part.node)] = true;
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 1};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 1};
            s.triangles.push_back(static_cast<std::uint16_t>(s.positions.size()));
            s.positions.push_back(at.point(p));
        }
        s.periods.insert(s.periods.end(), local.size() / 3, part.texturePeriod);
        s.readable.insert(s.readable.end(), local.size() / 3, part.readable);
        // Each half of a mirrored part reads from its own corner.
        const std::size_t half = part.mirror ? local.size() / 2 : local.size();
        for (std::size_t from = 0; from < local.size(); from += half) {
            Vec3 corner = at.point(local[from]);
            for (std::size_t k = from; k < from + half; ++k) {
                const Vec3 p = at.point(local[k]);
                corner = {std::min(corner.x, p.x), std::min(corner.y, p.y), std::min(corner.z, p.z), 1};
            }
            s.origins.insert(s.origins.end(), half / 3, corner);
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

namespace {

// Triangles share no vertices: each vertex takes its face's normal, and texture coordinates
// projected along the axis the face looks most along, the texture repeating over the part's
// period. A readable part's texture starts at the part's low corner, and its faces that look
// along +x or -z take it turned over, so that it reads left to right from outside as the other
// sides do.
void surfaceShading(const ModelMesh::Surface& s, engine::GeometrySurfaceSource& g) {
    g.normals.assign(s.positions.size(), Vec3{0, 1, 0, 0});
    g.texCoords.assign(s.positions.size(), {0.0f, 0.0f});
    for (std::size_t t = 0; t + 2 < s.triangles.size(); t += 3) {
        const Vec3& a = s.positions[s.triangles[t]];
        const Vec3 n =
            unit(cross(sub(s.positions[s.triangles[t + 1]], a), sub(s.positions[s.triangles[t + 2]], a)));
        const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        const float period = t / 3 < s.periods.size() ? s.periods[t / 3] : 4.0f;
        const bool readable = t / 3 < s.readable.size() && s.readable[t / 3] && t / 3 < s.origins.size();
        const bool turned = readable && !(ay >= ax && ay >= az) && (ax >= az ? n.x > 0 : n.z < 0);
        for (std::size_t k = t; k < t + 3; ++k) {
            const Vec3 p =
                readable ? sub(s.positions[s.triangles[k]], s.origins[t / 3]) : s.positions[s.triangles[k]];
            g.normals[s.triangles[k]] = n;
            const float u = ay >= ax && ay >= az ? p.x : ax >= az ? p.z : p.x;
            const float v = ay >= ax && ay >= az ? p.z : -p.y;
            if (readable)
                // From the corner: across 0 to 1 and down from the top.
                g.texCoords[s.triangles[k]] = {turned ? 1.0f - u / period : u / period, 1.0f + v / period};
            else
                g.texCoords[s.triangles[k]] = {u / period, v / period};
        }
    }
}

// The node's matrix relative to its parent, row by row: its axes, then its origin.
engine::Matrix4 nodeLocalMatrix(const ModelSource& model, const ModelNode& n) {
    engine::Matrix4 m = engine::IdentityMatrix4;
    Vec3 axes[3] = {n.right, n.up, n.forward};
    Vec3 origin = n.position;
    if (n.parent >= 0) {
        // Into the parent's frame: its axes are square, so the transpose undoes them.
        const ModelNode& p = model.nodes[static_cast<std::size_t>(n.parent)];
        const auto inParent = [&p](const Vec3& d) {
            return Vec3{engine::dot3(d, p.right), engine::dot3(d, p.up), engine::dot3(d, p.forward), 0};
        };
        for (Vec3& a : axes)
            a = inParent(a);
        origin = inParent(sub(n.position, p.position));
    }
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = axes[r].x;
        m.m[r][1] = axes[r].y;
        m.m[r][2] = axes[r].z;
        m.m[r][3] = 0;
    }
    m.m[3][0] = origin.x;
    m.m[3][1] = origin.y;
    m.m[3][2] = origin.z;
    m.m[3][3] = 1;
    return m;
}

std::vector<std::uint8_t> wordBytes(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

} // namespace

namespace {

// One level of drawable geometry from a mesh: a strip per node and material.
engine::GeometryLevelSource meshLevel(const ModelMesh& mesh, std::vector<std::uint8_t>* blockIndices) {
    engine::GeometryLevelSource level;
    for (const ModelMesh::Surface& s : mesh.surfaces) {
        if (s.triangles.empty()) continue;
        engine::GeometrySurfaceSource shaded;
        shaded.positions = s.positions;
        surfaceShading(s, shaded);
        // Corners alike in position, normal and texture coordinates are one vertex: a flat
        // face's triangles share theirs.
        engine::GeometrySurfaceSource g;
        g.materialSlot = static_cast<std::uint32_t>(s.material);
        g.positions.clear();
        std::map<std::array<float, 8>, std::uint16_t> seen;
        std::vector<std::uint16_t> triangles;
        triangles.reserve(s.triangles.size());
        for (std::uint16_t t : s.triangles) {
            const Vec3& p = shaded.positions[t];
            const Vec3& n = shaded.normals[t];
            const std::array<float, 2>& uv = shaded.texCoords[t];
            const std::array<float, 8> key{p.x, p.y, p.z, n.x, n.y, n.z, uv[0], uv[1]};
            const auto [at, fresh] = seen.emplace(key, static_cast<std::uint16_t>(g.positions.size()));
            if (fresh) {
                g.positions.push_back(p);
                g.normals.push_back(n);
                g.texCoords.push_back(uv);
            }
            triangles.push_back(at->second);
        }
        g.strips = {stripFromTriangles(triangles)};
        level.geometries.push_back(std::move(g));
        if (blockIndices) blockIndices->push_back(static_cast<std::uint8_t>(s.node));
    }
    return level;
}

std::size_t meshTriangles(const ModelMesh& mesh) {
    std::size_t n = 0;
    for (const ModelMesh::Surface& s : mesh.surfaces)
        n += s.triangles.size() / 3;
    return n;
}

float partExtent(const ModelPart& p) {
    return std::max({p.size.x, p.size.y, p.size.z});
}

// The radius of a round part's cross-section; 0 for a part with flat sides only.
float partRadius(const ModelPart& p) {
    const float size[3] = {p.size.x, p.size.y, p.size.z};
    switch (p.shape) {
    case ModelPart::Shape::Cylinder:
    case ModelPart::Shape::Tube:
        return std::max(size[(p.axis + 1) % 3], size[(p.axis + 2) % 3]) / 2;
    case ModelPart::Shape::Sphere:
        return partExtent(p) / 2;
    default:
        return 0;
    }
}

} // namespace

ModelSource coarserModel(const ModelSource& model, float distance) {
    const float pixel = distance / FarLevelFocal;
    // Nothing would be left: the small parts stay, however small they look.
    const bool anyLarge = std::any_of(model.parts.begin(), model.parts.end(),
                                      [&](const ModelPart& p) { return partExtent(p) >= 3 * pixel; });
    ModelSource out = model;
    out.parts.clear();
    for (const ModelPart& p : model.parts) {
        if (anyLarge && partExtent(p) < 3 * pixel) continue;
        ModelPart q = p;
        if (const float r = partRadius(p); r > 0 && pixel > 0) {
            // A side's middle lies r (1 - cos(pi / n)) inside the circle: at most a pixel.
            const float inside = std::min(pixel / r, 1.0f);
            const double needed = std::ceil(Pi / std::acos(1.0 - double(inside)));
            q.sides = static_cast<int>(std::clamp(needed, 3.0, double(p.sides)));
        }
        out.parts.push_back(q);
    }
    return out;
}

std::vector<FarLevel> vehicleFarLevels(const ModelSource& model) {
    std::vector<FarLevel> levels;
    std::size_t previous = meshTriangles(buildModelMesh(model));
    for (const float distance : {35.0f, 90.0f, 200.0f}) {
        ModelMesh mesh = buildModelMesh(coarserModel(model, distance));
        const std::size_t triangles = meshTriangles(mesh);
        if (triangles >= previous) continue;
        previous = triangles;
        levels.push_back({distance, std::move(mesh)});
    }
    return levels;
}

engine::GeometryFileSource modelGeometry(const ModelSource& model, const ModelMesh& mesh,
                                         const std::vector<FarLevel>& far) {
    engine::GeometryFileSource file;
    file.nodes.clear();
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& n = model.nodes[i];
        engine::GeometryNodeSource g;
        g.name = i == 0 ? model.name : n.name;
        g.parent = n.parent;
        g.local = nodeLocalMatrix(model, n);
        const Vec3& low = i == 0 ? mesh.low : mesh.nodeLow[i];
        const Vec3& high = i == 0 ? mesh.high : mesh.nodeHigh[i];
        g.centre = {(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2, 1};
        g.halfExtent = {(high.x - low.x) / 2, (high.y - low.y) / 2, (high.z - low.z) / 2, 1};
        g.radius = std::sqrt(engine::dot3(g.halfExtent, g.halfExtent));
        file.nodes.push_back(g);
    }
    file.materials = model.materials;
    const bool nodeTable = model.nodes.size() > 1;
    std::vector<std::uint8_t>* blocks = nodeTable ? &file.blockIndices : nullptr;
    file.levels = {meshLevel(mesh, blocks)};
    for (const FarLevel& level : far) {
        // Each level is drawn while the projected scale times its threshold reaches 1: up to
        // the next level's distance.
        file.levels.back().threshold = level.distance / FarLevelFocal;
        file.levels.push_back(meshLevel(level.mesh, blocks));
    }
    if (nodeTable) {
        // Node-table mode: block i names node i, and each geometry the block of its node.
        file.flagsA = 3;
        for (std::size_t i = 0; i < model.nodes.size(); ++i)
            file.blocks.push_back(wordBytes(static_cast<std::uint32_t>(i)));
    }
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

namespace {

// The eight corners of a box, index bits 0, 1 and 2 choosing +x, +y and +z.
std::array<Vec3, 8> boxCorners(const CollisionBox& b) {
    std::array<Vec3, 8> out;
    for (int i = 0; i < 8; ++i)
        out[static_cast<std::size_t>(i)] = {b.centre.x + ((i & 1) ? 0.5f : -0.5f) * b.size.x,
                                            b.centre.y + ((i & 2) ? 0.5f : -0.5f) * b.size.y,
                                            b.centre.z + ((i & 4) ? 0.5f : -0.5f) * b.size.z, 1};
    return out;
}

} // namespace

std::vector<std::uint8_t> modelBodyRays(const ModelSource& model) {
    if (model.bodyBoxes.empty()) return {};
    std::vector<engine::SegmentLeaf> rays;
    for (const CollisionBox& b : model.bodyBoxes) {
        for (const Vec3& corner : boxCorners(b))
            rays.push_back({b.centre, corner});
        const float half[3] = {b.size.x / 2, b.size.y / 2, b.size.z / 2};
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.0f, 1.0f}) {
                Vec3 end = b.centre;
                (axis == 0 ? end.x : axis == 1 ? end.y : end.z) += side * half[axis];
                rays.push_back({b.centre, end});
            }
    }
    engine::CollisionRaySetSource source = engine::buildCollisionRaySetSource(rays);
    source.materialWord = static_cast<std::uint32_t>(model.bodyMaterial);
    return engine::writeCollisionRaySet(source, 2);
}

std::vector<std::uint8_t> modelBodyPlanes(const ModelSource& model) {
    if (model.bodyBoxes.empty()) return {};
    engine::CollisionPlaneSource source;
    source.halfExtents = {0, 0, 0, 1};
    // Each face with corners c0, c1, c2, c3 so that (c1 - c0) x (c2 - c0) looks out of the box.
    static const int faces[6][4] = {{0, 4, 2, 6}, {1, 3, 5, 7}, {0, 1, 4, 5},
                                    {2, 6, 3, 7}, {0, 2, 1, 3}, {4, 5, 6, 7}};
    for (const CollisionBox& b : model.bodyBoxes) {
        const std::array<Vec3, 8> c = boxCorners(b);
        for (const auto& f : faces) {
            std::array<Vec3, 4> plane{c[std::size_t(f[0])], c[std::size_t(f[1])], c[std::size_t(f[2])],
                                      c[std::size_t(f[3])]};
            const Vec3 n = cross(sub(plane[1], plane[0]), sub(plane[2], plane[0]));
            const Vec3 middle = scaled(add(add(plane[0], plane[1]), add(plane[2], plane[3])), 0.25f);
            if (engine::dot3(n, sub(middle, b.centre)) < 0) std::swap(plane[1], plane[2]);
            source.planes.push_back(plane);
        }
        // The set's box about the body's origin holds every corner.
        for (const Vec3& p : c)
            source.halfExtents = {std::max(source.halfExtents.x, std::fabs(p.x)),
                                  std::max(source.halfExtents.y, std::fabs(p.y)),
                                  std::max(source.halfExtents.z, std::fabs(p.z)), 1};
    }
    return engine::writeCollisionPlanes(source, 2, false);
}

std::vector<std::uint16_t> stripFromTriangles(const std::vector<std::uint16_t>& triangles) {
    const std::size_t count = triangles.size() / 3;
    const auto corner = [&](std::size_t t, int r) { return triangles[3 * t + std::size_t(r % 3)]; };
    // The triangles by each of their edges, in their winding.
    std::multimap<std::pair<std::uint16_t, std::uint16_t>, std::size_t> byEdge;
    for (std::size_t t = 0; t < count; ++t)
        for (int r = 0; r < 3; ++r)
            byEdge.emplace(std::pair{corner(t, r), corner(t, r + 1)}, t);
    std::vector<bool> used(count, false);
    // An unused triangle with the edge a to b, and the corner it adds; false for none.
    const auto unusedWith = [&](std::uint16_t a, std::uint16_t b, std::size_t& t, std::uint16_t& c) {
        const auto [from, to] = byEdge.equal_range({a, b});
        for (auto it = from; it != to; ++it) {
            if (used[it->second]) continue;
            t = it->second;
            for (int r = 0; r < 3; ++r)
                if (corner(t, r) == a && corner(t, r + 1) == b) c = corner(t, r + 2);
            return true;
        }
        return false;
    };
    std::vector<std::uint16_t> strip;
    for (std::size_t start = 0; start < count; ++start) {
        if (used[start]) continue;
        used[start] = true;
        // Started so that its last edge leads on to a neighbour where one does: the strip's
        // next triangle, at an odd place, runs that edge backwards.
        int turn = 0;
        for (int r = 0; r < 3; ++r) {
            std::size_t t = 0;
            std::uint16_t c = 0;
            if (unusedWith(corner(start, r + 2), corner(start, r + 1), t, c)) {
                turn = r;
                break;
            }
        }
        const std::array<std::uint16_t, 3> tri{corner(start, turn), corner(start, turn + 1),
                                               corner(start, turn + 2)};
        if (!strip.empty()) {
            // Degenerate joins: the last index again, the new first twice, starting at an even place.
            const std::uint16_t q = strip.back();
            if (strip.size() % 2 == 1) strip.push_back(q);
            strip.push_back(q);
            strip.push_back(tri[0]);
        }
        strip.insert(strip.end(), tri.begin(), tri.end());
        // The next triangle at an even place is (p, q, new), at an odd one (q, p, new).
        for (;;) {
            const std::size_t n = strip.size();
            const std::uint16_t p = strip[n - 2], q = strip[n - 1];
            const bool even = (n - 2) % 2 == 0;
            std::size_t t = 0;
            std::uint16_t c = 0;
            if (!unusedWith(even ? p : q, even ? q : p, t, c)) break;
            used[t] = true;
            strip.push_back(c);
        }
    }
    return strip;
}

} // namespace content
