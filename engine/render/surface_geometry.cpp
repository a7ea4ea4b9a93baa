#include "engine/render/surface_geometry.h"

#include "engine/core/data/byte_reader.h"
#include "engine/render/graphics_data_item.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_material.h"
#include "engine/render/surface_shader_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

SurfaceGeometry* makePlainGeometry() {
    return new SurfaceGeometry;
}
SurfaceGeometryMaker gGeometryMaker = &makePlainGeometry;

constexpr std::size_t MorphNameBytes = 64;

// A folder, a backslash unless it ends in one, then the name.
std::string inFolder(const std::string& folder, const char* name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + (name ? name : "");
}

bool readVec4(ByteReader& in, Vec3& out) {
    return in.readF32(out.x) && in.readF32(out.y) && in.readF32(out.z) && in.readF32(out.w);
}

bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

bool readMorphBlock(ByteReader& in, std::uint32_t surfaceFlags, std::uint32_t vertexCount,
                    MorphSurfaceGeometryData& out, std::string* error) {
    std::uint32_t targetCount = 0, unused = 0;
    char name[MorphNameBytes];
    if (!in.readU32(targetCount) || !in.readBytes(name, sizeof name) || !in.readU32(out.vertexCount) ||
        !in.readU32(out.keptValue) || !in.readU8(out.flagByte) || !in.readU32(unused) || !in.readU32(unused))
        return fail(error, "short morph block");
    out.name.assign(name, strnlen(name, sizeof name));
    if (out.vertexCount != vertexCount) return fail(error, "morph vertex count differs from the vertices'");
    const bool normals = (surfaceFlags & StripSurfaceData::MorphNormals) != 0;
    // A target takes at least its count word.
    if (!in.canRead(targetCount, 4)) return fail(error, "morph target count past the end");
    out.targets.resize(targetCount);
    for (MorphSurfaceGeometryData::Target& t : out.targets) {
        std::uint32_t n = 0;
        if (!in.readU32(n) || !in.canRead(n, normals ? 36 : 20))
            return fail(error, "morph target past the end");
        t.positions.resize(n);
        for (Vec3& p : t.positions)
            readVec4(in, p);
        if (normals) in.skip(std::size_t(n) * 16);
        t.vertexIndices.resize(n);
        for (std::uint32_t& index : t.vertexIndices) {
            in.readU32(index);
            if (index >= vertexCount) return fail(error, "morph target moves a vertex the geometry lacks");
        }
    }
    if (!in.canRead(vertexCount, normals ? 32 : 16)) return fail(error, "morph base vertices past the end");
    out.basePositions.resize(vertexCount);
    for (Vec3& p : out.basePositions)
        readVec4(in, p);
    if (normals) {
        out.baseNormals.resize(vertexCount);
        for (Vec3& n : out.baseNormals)
            readVec4(in, n);
    }
    return in.ok() || fail(error, "short morph block");
}

} // namespace

std::uint32_t StripSurfaceData::strideFor(std::uint32_t f) {
    return 12 + ((f & Normals) ? 12 : 0) + ((f & Colours) ? 4 : 0) + ((f & TexCoords) ? 8 : 0);
}

int StripSurfaceData::normalOffset() const {
    return (flags & Normals) ? 12 : -1;
}

int StripSurfaceData::colourOffset() const {
    return (flags & Colours) ? 12 + ((flags & Normals) ? 12 : 0) : -1;
}

int StripSurfaceData::texCoordOffset() const {
    return (flags & TexCoords) ? int(stride()) - 8 : -1;
}

std::string& textureFolderPrefix() {
    static std::string prefix;
    return prefix;
}

std::string& iconTextureFolder() {
    static std::string folder = "UI\\Tex\\";
    return folder;
}

SurfaceGeometryMaker setSurfaceGeometryMaker(SurfaceGeometryMaker maker) {
    const SurfaceGeometryMaker previous = gGeometryMaker;
    gGeometryMaker = maker ? maker : &makePlainGeometry;
    return previous;
}

SurfaceGeometry* createSurfaceGeometry() {
    return gGeometryMaker();
}

SurfaceGeometry::SurfaceGeometry() : tables_(RenderStringTables::current()) {}

SurfaceGeometry::~SurfaceGeometry() {
    if (SurfaceShaderList* list = SurfaceShaderList::global()) list->forgetGeometry(*this);
    releaseMaterialUse();
    deleteSurfaceData();
}

void SurfaceGeometry::deleteSurfaceData() {
    if (flags & OwnsSurfaceData) delete surfaceData;
    surfaceData = nullptr;
    flags &= std::uint8_t(~OwnsSurfaceData);
}

void SurfaceGeometry::setSurfaceData(GraphicsDataItem* item, bool owned) {
    if (item == surfaceData) {
        if (item) flags = std::uint8_t(owned ? flags | OwnsSurfaceData : flags & ~OwnsSurfaceData);
        return;
    }
    deleteSurfaceData();
    surfaceData = item;
    if (item && owned) flags |= OwnsSurfaceData;
}

void SurfaceGeometry::takeMaterialUse(int row, ShaderPassParams* passTemplate) {
    releaseMaterialUse();
    materialRow = row;
    // The tables the geometry was made with are the ones its use goes back to.
    if (row < 0 || !tables_ || tables_ != RenderStringTables::current()) return;
    tables_->materials.setUser(row, passTemplate);
    holdsUse_ = true;
}

void SurfaceGeometry::releaseMaterialUse() {
    if (holdsUse_ && tables_ && tables_ == RenderStringTables::current())
        tables_->materials.releaseObject(materialRow);
    holdsUse_ = false;
}

int SurfaceGeometry::setMaterialByName(const char* name, ShaderPassParams* passTemplate, const char* folder) {
    std::string path;
    if (folder && *folder)
        path = inFolder(folder, name);
    else if (passTemplate == &shaderPassTemplates().icon)
        path = inFolder(iconTextureFolder(), name);
    else
        path = inFolder(textureFolderPrefix(), name);
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos && (path.rfind('\\') == std::string::npos || dot > path.rfind('\\')))
        path.resize(dot);
    const int row = tables_ ? tables_->materials.findMaterial(path.c_str(), 1) : -1;
    takeMaterialUse(row, passTemplate);
    return 1;
}

int SurfaceGeometry::replaceMaterial(int oldRow, int newRow) {
    if (materialRow != oldRow) return materialRow;
    if (!holdsUse_) {
        materialRow = newRow;
        return newRow;
    }
    ShaderPassParams* passTemplate = tables_ ? tables_->materials.getTemplate(oldRow) : nullptr;
    // The new use first: the old row's material may go with its last use.
    const bool ownTables = tables_ && tables_ == RenderStringTables::current();
    if (ownTables && newRow >= 0) tables_->materials.setUser(newRow, passTemplate);
    if (ownTables) tables_->materials.releaseObject(oldRow);
    materialRow = newRow;
    holdsUse_ = ownTables && newRow >= 0;
    return newRow;
}

void SurfaceGeometry::copyFrom(const SurfaceGeometry& other) {
    if (other.holdsUse_ && other.tables_)
        takeMaterialUse(other.materialRow, other.tables_->materials.getTemplate(other.materialRow));
    else {
        releaseMaterialUse();
        materialRow = other.materialRow;
    }
    flags = std::uint8_t((other.flags & ~OwnsSurfaceData) | (flags & OwnsSurfaceData));
    morph = other.morph;
    setStrips(other.strips);
}

void SurfaceGeometry::setStrips(std::shared_ptr<const StripSurfaceData> data) {
    strips = std::move(data);
}

int SurfaceGeometry::queueForRender(GraphicsDataItem* dataItem, const void* instanceKey, int row,
                                    float detailValue) {
    const int drawRow = row < 0 ? materialRow : row;
    SurfaceMaterial* material = tables_ ? tables_->materials.material(drawRow) : nullptr;
    if (!material) return 0;
    material->queueGeometry(*this, dataItem, instanceKey, detailValue);
    return 1;
}

std::size_t readSurfaceGeometryRecord(std::span<const std::uint8_t> bytes, SurfaceGeometry& out,
                                      std::string* error) {
    const auto refuse = [error](const char* why) -> std::size_t {
        if (error) *error = why;
        return 0;
    };
    ByteReader in(bytes);
    auto data = std::make_shared<StripSurfaceData>();
    std::uint32_t slot = 0, stripCount = 0;
    float bounds[7];
    if (!in.readU32(slot) || !in.readU32(data->flags) || !in.readU32(data->vertexCount) ||
        !in.readU32(stripCount) || !in.readF32s(bounds, 7)) {
        return refuse("short geometry record");
    }
    if (slot > 0x7FFFFFFFu) return refuse("material slot out of range");
    if (!(data->flags & StripSurfaceData::Positions)) return refuse("the vertices have no positions");
    if (data->flags & ~StripSurfaceData::KnownFlags) return refuse("unknown surface flags");
    if (data->vertexCount > StripSurfaceData::MaxVertices) return refuse("more than 65536 vertices");
    for (float b : bounds)
        if (!std::isfinite(b)) return refuse("bounds are not numbers");
    data->centre = Vec3{bounds[0], bounds[1], bounds[2], 1};
    data->halfExtent = Vec3{bounds[3], bounds[4], bounds[5], 1};
    data->radius = bounds[6];
    if (!in.canRead(stripCount, 4)) return refuse("strip count past the end");
    data->stripLengths.resize(stripCount);
    std::uint64_t indexCount = 0;
    for (std::uint32_t& length : data->stripLengths) {
        in.readU32(length);
        indexCount += length;
    }
    if (!in.canRead(indexCount, 2)) return refuse("strips past the end");
    data->indices.resize(std::size_t(indexCount));
    for (std::uint16_t& index : data->indices) {
        in.readU16(index);
        if (index >= data->vertexCount) return refuse("a strip names a vertex past the last");
    }
    if (!in.canRead(data->vertexCount, data->stride())) return refuse("vertices past the end");
    data->vertices.resize(std::size_t(data->vertexCount) * data->stride());
    in.readBytes(data->vertices.data(), data->vertices.size());
    ObjectRef<MorphSurfaceGeometryData> morph;
    if (data->flags & StripSurfaceData::MorphBlock) {
        morph = ObjectRef<MorphSurfaceGeometryData>::adopt(new MorphSurfaceGeometryData);
        if (!readMorphBlock(in, data->flags, data->vertexCount, *morph, error)) return 0;
    }
    if (!in.ok()) return refuse("short geometry record");
    out.materialRow = std::int32_t(slot);
    out.flags = std::uint8_t(out.flags & SurfaceGeometry::OwnsSurfaceData);
    if (morph && (morph->flagByte & 1)) out.flags |= SurfaceGeometry::Morphing;
    out.morph = std::move(morph);
    out.setStrips(std::move(data));
    return in.position();
}

void appendSurfaceGeometryRecord(const SurfaceGeometry& geometry, std::vector<std::uint8_t>& out) {
    const auto bytes = [&out](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    };
    const auto u32 = [&bytes](std::uint32_t v) {
        const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                   std::uint8_t(v >> 24)};
        bytes(b, 4);
    };
    const auto f32 = [&u32](float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(v);
    };
    const auto vec4 = [&f32](const Vec3& v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
        f32(v.w);
    };
    static const StripSurfaceData none;
    const StripSurfaceData& s = geometry.strips ? *geometry.strips : none;
    const MorphSurfaceGeometryData* morph = geometry.morph.get();
    std::uint32_t flags = s.flags & ~(StripSurfaceData::MorphBlock | StripSurfaceData::MorphNormals);
    if (morph) flags |= StripSurfaceData::MorphBlock;
    u32(static_cast<std::uint32_t>(geometry.materialRow < 0 ? 0 : geometry.materialRow));
    u32(flags);
    u32(s.vertexCount);
    u32(static_cast<std::uint32_t>(s.stripLengths.size()));
    for (float b :
         {s.centre.x, s.centre.y, s.centre.z, s.halfExtent.x, s.halfExtent.y, s.halfExtent.z, s.radius})
        f32(b);
    for (std::uint32_t length : s.stripLengths)
        u32(length);
    for (std::uint16_t index : s.indices) {
        const std::uint8_t b[2] = {std::uint8_t(index), std::uint8_t(index >> 8)};
        bytes(b, 2);
    }
    bytes(s.vertices.data(), s.vertices.size());
    if (!morph) return;
    char name[MorphNameBytes] = {};
    std::memcpy(name, morph->name.data(), std::min(morph->name.size(), sizeof name - 1));
    u32(static_cast<std::uint32_t>(morph->targets.size()));
    bytes(name, sizeof name);
    u32(morph->vertexCount);
    u32(morph->keptValue);
    out.push_back(morph->flagByte);
    u32(0);
    u32(0);
    for (const MorphSurfaceGeometryData::Target& t : morph->targets) {
        u32(static_cast<std::uint32_t>(t.positions.size()));
        for (const Vec3& p : t.positions)
            vec4(p);
        for (std::uint32_t index : t.vertexIndices)
            u32(index);
    }
    for (const Vec3& p : morph->basePositions)
        vec4(p);
}

} // namespace engine
