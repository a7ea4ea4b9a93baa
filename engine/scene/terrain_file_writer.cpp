#include "engine/scene/terrain_file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

using namespace terrain_file;

class Bytes {
public:
    std::vector<std::uint8_t> out;

    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void s32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void raw(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + size);
    }
    void patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
};

// The quantisation every patch shares, so that a vertex on a patch border has one height.
struct Quantiser {
    float verticalScale = 1.0f;
    float heightUnit = 1.0f;
    std::int32_t base = 0;

    std::uint16_t encode(float g) const {
        const double h = verticalScale == 1.0f ? g / heightUnit : (g / heightUnit + base) / 2.0;
        return static_cast<std::uint16_t>(std::clamp(std::lround(h), 0L, 65535L));
    }
    float decode(std::uint16_t h) const {
        if (verticalScale == 1.0f) {
            return heightUnit * static_cast<float>(h);
        }
        const float b = static_cast<float>(base);
        return heightUnit * ((static_cast<float>(h) - b) * verticalScale + b);
    }
};

struct Node {
    int level = 0;
    int x = 0, z = 0; // in the node's own cells, as the reader derives them
    int childIndex = 0;
    int geometry = 0;
    std::vector<int> children; // indices into the node list, one per slot or -1
    GridNodeGeometryLOD patch;
    float minHeight = 0, maxHeight = 0;
    std::uint16_t detailLimit = 0;
    int textureBase = -1;
};

class TerrainBuilder {
public:
    explicit TerrainBuilder(const TerrainSource& s) : s_(s) {}

    std::string error;

    bool check() {
        const auto fits = [](int n) { return n >= PatchSide && (n - 1) % 16 == 0; };
        if (!fits(s_.columns) || !fits(s_.rows)) {
            return fail("the grid must have 16 k + 1 samples a side");
        }
        const int cells = std::max(s_.columns, s_.rows) - 1;
        for (levels_ = 0; levels_ <= MaxLevels && (16 << (4 * levels_)) < cells; ++levels_) {
        }
        if (levels_ > MaxLevels || cells > 4096) {
            return fail("the grid has more than 4096 cells a side");
        }
        const std::size_t n = static_cast<std::size_t>(s_.columns) * static_cast<std::size_t>(s_.rows);
        if (s_.heights.size() != n || (!s_.materials.empty() && s_.materials.size() != n)) {
            return fail("the height or material grid does not have columns x rows samples");
        }
        if (!(s_.gridScale > 0.0f) || !std::isfinite(s_.gridScale)) {
            return fail("the grid scale is not a positive number");
        }
        if (s_.textures.size() > static_cast<std::size_t>(MaxTextures)) {
            return fail("more than 129 textures");
        }
        float lo = FltMax, hi = -FltMax;
        for (float h : s_.heights) {
            if (!std::isfinite(h)) {
                return fail("a height is not a number");
            }
            lo = std::min(lo, h / s_.gridScale);
            hi = std::max(hi, h / s_.gridScale);
        }
        // Heights all at or above 0 are stored as they stand; below 0 needs a base.
        const double bound = std::max(std::fabs(static_cast<double>(lo)), std::fabs(static_cast<double>(hi)));
        if (lo >= 0.0f) {
            q_.verticalScale = 1.0f;
            q_.heightUnit = static_cast<float>(std::max({hi / 65534.0, bound / 1073741824.0, 1e-6}));
        } else {
            q_.verticalScale = 2.0f;
            q_.heightUnit = static_cast<float>(
                std::max({(static_cast<double>(hi) - lo) / 131068.0, bound / 1073741824.0, 1e-6}));
            q_.base = static_cast<std::int32_t>(std::ceil(-lo / q_.heightUnit));
        }
        return true;
    }

    std::vector<std::uint8_t> build() {
        buildNode(levels_, 0, 0, 0);
        std::vector<int> order;
        std::vector<int> levelOneOrder;
        collectOrder(0, order);
        for (int n : order) {
            if (nodes_[static_cast<std::size_t>(n)].level == 1) {
                nodes_[static_cast<std::size_t>(n)].textureBase = static_cast<int>(levelOneOrder.size()) * 16;
                levelOneOrder.push_back(n);
            }
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            nodes_[static_cast<std::size_t>(order[i])].geometry = static_cast<int>(i);
        }
        if (s_.lod) {
            for (int n : order) {
                computeErrors(nodes_[static_cast<std::size_t>(n)]);
            }
        }
        finishBounds(0);

        Bytes b;
        b.raw(s_.lod ? MagicLod : MagicPlain, 4);
        b.u8(Version);
        for (int i = 0; i < 36; ++i) {
            b.u8(0);
        }
        b.s32(0); // no palette
        b.f32(s_.gridScale);
        b.s32(levels_);
        b.s32(0);
        const auto count = static_cast<std::int32_t>(order.size());
        b.s32(count);
        b.s32(count);
        const std::size_t geometryTable = b.out.size();
        for (int i = 0; i < count; ++i) {
            b.u32(0);
        }
        const auto textures = static_cast<std::int32_t>(s_.textures.size());
        b.s32(textures);
        b.s32(textures);
        const std::size_t textureTable = b.out.size();
        for (int i = 0; i < textures; ++i) {
            b.u32(0);
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            b.patch32(geometryTable + 4 * i, static_cast<std::uint32_t>(b.out.size()));
            writePatch(b, nodes_[static_cast<std::size_t>(order[i])].patch);
        }
        for (std::size_t i = 0; i < s_.textures.size(); ++i) {
            b.patch32(textureTable + 4 * i, static_cast<std::uint32_t>(b.out.size()));
            writeTexture(b, s_.textures[i]);
        }
        writeNode(b, 0);
        return std::move(b.out);
    }

private:
    bool fail(const char* what) {
        error = what;
        return false;
    }

    float gridHeight(int x, int z) const {
        x = std::clamp(x, 0, s_.columns - 1);
        z = std::clamp(z, 0, s_.rows - 1);
        return s_.heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(s_.columns) +
                          static_cast<std::size_t>(x)] /
               s_.gridScale;
    }
    std::uint8_t material(int x, int z) const {
        if (s_.materials.empty()) {
            return 0;
        }
        x = std::clamp(x, 0, s_.columns - 1);
        z = std::clamp(z, 0, s_.rows - 1);
        return s_.materials[static_cast<std::size_t>(z) * static_cast<std::size_t>(s_.columns) +
                            static_cast<std::size_t>(x)] &
               0x7F;
    }
    // The unit normal of the grid at a sample, from the slopes to its neighbours.
    Vec3 normal(int x, int z) const {
        const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, s_.columns - 1);
        const int z0 = std::max(z - 1, 0), z1 = std::min(z + 1, s_.rows - 1);
        const float dx = (gridHeight(x1, z) - gridHeight(x0, z)) / static_cast<float>(std::max(x1 - x0, 1));
        const float dz = (gridHeight(x, z1) - gridHeight(x, z0)) / static_cast<float>(std::max(z1 - z0, 1));
        Vec3 n{-dx, 1.0f, -dz, 1.0f};
        normalize3(n, n);
        return n;
    }
    bool leafPresent(int lx, int lz) const {
        if (lx * 16 + 16 > s_.columns - 1 || lz * 16 + 16 > s_.rows - 1) {
            return false;
        }
        return std::find(s_.holes.begin(), s_.holes.end(), std::make_pair(lx, lz)) == s_.holes.end();
    }

    // Builds the node at (x, z) of the level and its subtree; -1 when nothing of it exists.
    int buildNode(int level, int x, int z, int childIndex) {
        const int shift = 4 * level;
        const int cornerX = x << shift, cornerZ = z << shift;
        if (cornerX >= s_.columns - 1 || cornerZ >= s_.rows - 1) {
            return -1;
        }
        if (level == 0 && !leafPresent(cornerX / 16, cornerZ / 16)) {
            return -1;
        }
        const int index = static_cast<int>(nodes_.size());
        nodes_.emplace_back();
        {
            Node& n = nodes_.back();
            n.level = level;
            n.x = x;
            n.z = z;
            n.childIndex = childIndex;
        }
        fillPatch(index, cornerX, cornerZ, 1 << shift);
        if (level > 0) {
            std::vector<int> children(ChildSlots, -1);
            bool any = false;
            for (int j = 0; j < ChildSlots; ++j) {
                children[static_cast<std::size_t>(j)] =
                    buildNode(level - 1, (x + (j & 15)) << 4, (z + (j >> 4)) << 4, j);
                any = any || children[static_cast<std::size_t>(j)] >= 0;
            }
            if (!any) {
                nodes_.pop_back();
                return -1;
            }
            nodes_[static_cast<std::size_t>(index)].children = std::move(children);
        }
        return index;
    }

    void fillPatch(int index, int cornerX, int cornerZ, int step) {
        Node& n = nodes_[static_cast<std::size_t>(index)];
        n.patch.base = q_.base;
        n.minHeight = FltMax;
        n.maxHeight = -FltMax;
        for (int r = 0; r < PatchSide; ++r) {
            for (int c = 0; c < PatchSide; ++c) {
                const int v = r * PatchSide + c;
                const int gx = cornerX + c * step, gz = cornerZ + r * step;
                n.patch.heights[v] = q_.encode(gridHeight(gx, gz));
                const float stored = q_.decode(n.patch.heights[v]);
                n.minHeight = std::min(n.minHeight, stored);
                n.maxHeight = std::max(n.maxHeight, stored);
                // The reader stretches x and z by the vertical scale.
                const Vec3 u = normal(gx, gz);
                const float k = 1.0f / q_.verticalScale;
                const float comps[3] = {u.x * k, u.y, u.z * k};
                for (int i = 0; i < 3; ++i) {
                    n.patch.normals[v][i] =
                        static_cast<std::int8_t>(std::clamp(std::lround(comps[i] * 127.0f), -127L, 127L));
                }
                n.patch.normalIndices[v] = 0;
                n.patch.materials[v] = material(gx, gz);
            }
        }
    }

    void collectOrder(int index, std::vector<int>& order) const {
        order.push_back(index);
        for (int c : nodes_[static_cast<std::size_t>(index)].children) {
            if (c >= 0) {
                collectOrder(c, order);
            }
        }
    }

    void finishBounds(int index) {
        Node& n = nodes_[static_cast<std::size_t>(index)];
        for (int c : n.children) {
            if (c < 0) {
                continue;
            }
            finishBounds(c);
            const Node& child = nodes_[static_cast<std::size_t>(c)];
            n.minHeight = std::min(n.minHeight, child.minHeight);
            n.maxHeight = std::max(n.maxHeight, child.maxHeight);
            n.detailLimit = std::max(n.detailLimit, child.detailLimit);
        }
    }

    // The level-of-detail errors: the leaves' cell-diagonal disagreement, then, in every
    // patch, how far each bisection midpoint lies from the line between its two ends.
    void computeErrors(Node& n) {
        GridNodeGeometryLOD& p = n.patch;
        std::uint8_t* level = p.errors;
        std::fill_n(level, PatchVertices, 0);
        const auto h = [&](int c, int r) { return static_cast<int>(p.heights[r * PatchSide + c]); };
        if (n.level == 0) {
            const int ox = n.x, oz = n.z;
            const auto raw = [&](int gx, int gz) { return static_cast<int>(q_.encode(gridHeight(gx, gz))); };
            for (int r = 0; r < PatchSide; ++r) {
                for (int c = 0; c < PatchSide; ++c) {
                    const int gx = ox + c, gz = oz + r;
                    if (gx < 1 || gz < 1 || gx > s_.columns - 2 || gz > s_.rows - 2) {
                        continue;
                    }
                    int worst = 0;
                    for (int dz = -1; dz <= 0; ++dz) {
                        for (int dx = -1; dx <= 0; ++dx) {
                            const int a = raw(gx + dx, gz + dz), b = raw(gx + dx + 1, gz + dz);
                            const int cc = raw(gx + dx, gz + dz + 1), d = raw(gx + dx + 1, gz + dz + 1);
                            worst = std::max(worst, std::abs((a + d) / 2 - (b + cc) / 2));
                        }
                    }
                    level[r * PatchSide + c] =
                        errorEncode(static_cast<std::uint16_t>(std::min(worst, 65535)));
                }
            }
        }
        struct P {
            int c, r;
        };
        const auto refine = [&](P apex, P a, P b, int depth, auto&& self) -> void {
            if (depth == 0) {
                return;
            }
            const P m{(a.c + b.c) / 2, (a.r + b.r) / 2};
            self(m, a, apex, depth - 1, self);
            self(m, apex, b, depth - 1, self);
            const int e = std::abs(h(m.c, m.r) - (h(a.c, a.r) + h(b.c, b.r)) / 2);
            std::uint8_t& slot = level[m.r * PatchSide + m.c];
            slot = std::max(slot, errorEncode(static_cast<std::uint16_t>(std::min(e, 65535))));
        };
        const int j = n.childIndex;
        if (((j & 0x01) != 0) != ((j & 0x10) != 0)) {
            refine(P{0, 0}, P{0, 16}, P{16, 0}, 8, refine);
            refine(P{16, 16}, P{16, 0}, P{0, 16}, 8, refine);
        } else {
            refine(P{16, 0}, P{0, 0}, P{16, 16}, 8, refine);
            refine(P{0, 16}, P{16, 16}, P{0, 0}, 8, refine);
        }
        int order[PatchVertices];
        for (int i = 0; i < PatchVertices; ++i) {
            order[i] = i;
        }
        std::stable_sort(order, order + PatchVertices, [&](int a, int b) { return level[a] < level[b]; });
        for (int i = 0; i < PatchVertices; ++i) {
            p.sortedVertices[i] = static_cast<std::int16_t>(order[i]);
        }
        p.sortedVertices[PatchVertices] = 0;
        for (int e = 0; e < ErrorBuckets; ++e) {
            p.errorBuckets[e] = static_cast<std::int16_t>(
                std::count_if(level, level + PatchVertices, [e](std::uint8_t l) { return l < e; }));
        }
        for (int i = 0; i < PatchVertices; ++i) {
            n.detailLimit = std::max(n.detailLimit, errorDecode(level[i]));
        }
    }

    void writePatch(Bytes& b, const GridNodeGeometryLOD& p) const {
        b.s32(p.base);
        for (std::uint16_t h : p.heights) {
            b.u16(h);
        }
        b.raw(p.normals, sizeof p.normals);
        b.raw(p.normalIndices, sizeof p.normalIndices);
        b.raw(p.materials, sizeof p.materials);
        if (s_.lod) {
            b.raw(p.errors, sizeof p.errors);
            for (std::int16_t v : p.errorBuckets) {
                b.u16(static_cast<std::uint16_t>(v));
            }
            for (std::int16_t v : p.sortedVertices) {
                b.u16(static_cast<std::uint16_t>(v));
            }
        }
    }

    static void writeTexture(Bytes& b, const TerrainTexture& t) {
        b.u32(t.format);
        b.u32(static_cast<std::uint32_t>(t.levels.size()));
        b.u32(t.width);
        b.u32(t.height);
        for (const TerrainTexture::Level& l : t.levels) {
            b.u32(l.width);
            b.u32(l.height);
            b.u32(static_cast<std::uint32_t>(l.bytes.size()));
            b.raw(l.bytes.data(), l.bytes.size());
        }
    }

    void writeNode(Bytes& b, int index) const {
        const Node& n = nodes_[static_cast<std::size_t>(index)];
        b.f32(q_.verticalScale);
        b.f32(q_.heightUnit);
        b.f32(n.minHeight);
        b.f32(n.maxHeight);
        b.u16(n.detailLimit);
        b.u16(static_cast<std::uint16_t>(n.geometry));
        b.u32(NoTexture);
        for (int k = 0; k < 16; ++k) {
            const int t = n.textureBase >= 0 ? n.textureBase + k : -1;
            b.u32(t >= 0 && t < static_cast<int>(s_.textures.size()) ? static_cast<std::uint32_t>(t) << 1
                                                                     : NoTexture);
        }
        b.u32(0);
        b.u8(0);
        if (n.children.empty()) {
            b.u32(0);
            return;
        }
        const std::size_t table = b.out.size() + 4;
        b.u32(static_cast<std::uint32_t>(table));
        for (int j = 0; j < ChildSlots; ++j) {
            b.u32(0);
        }
        for (int j = 0; j < ChildSlots; ++j) {
            const int c = n.children[static_cast<std::size_t>(j)];
            if (c < 0) {
                continue;
            }
            b.patch32(table + 4 * static_cast<std::size_t>(j), static_cast<std::uint32_t>(b.out.size()));
            writeNode(b, c);
        }
    }

    const TerrainSource& s_;
    int levels_ = 0;
    Quantiser q_;
    std::vector<Node> nodes_;
};

} // namespace

std::vector<std::uint8_t> writeTerrainFile(const TerrainSource& source, std::string* error) {
    TerrainBuilder builder(source);
    if (!builder.check()) {
        if (error != nullptr) {
            *error = builder.error;
        }
        return {};
    }
    return builder.build();
}

bool writeTerrainFile(const char* path, const TerrainSource& source, std::string* error) {
    const std::vector<std::uint8_t> bytes = writeTerrainFile(source, error);
    if (bytes.empty()) {
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        if (error != nullptr) {
            *error = "the file cannot be written";
        }
        return false;
    }
    return true;
}

} // namespace engine
