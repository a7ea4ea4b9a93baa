// One drawable piece of a model: the platform's surface data (the draw item that issues its
// primitives), the vertices and index strips it was read with, the material it is drawn with
// and optional morph data. Geometries queue themselves into the shader pass list through
// their material.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/math/vec3.h"
#include "engine/render/object_ref.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class GraphicsDataItem;
class RenderStringTables;
struct ShaderPassParams;

// The vertices and triangle strips of one geometry record, as read. Vertices are
// interleaved: position (3 floats), then, as the flags say, a normal (3 floats), a packed
// A8R8G8B8 colour and one texture coordinate pair (2 floats).
struct StripSurfaceData {
    enum : std::uint32_t {
        Positions = 0x1,
        Normals = 0x2,
        TexCoords = 0x4,
        Colours = 0x8,
        MorphBlock = 0x100,   // a morph block follows the vertices
        MorphNormals = 0x800, // the morph block carries normals
        KnownFlags = Positions | Normals | TexCoords | Colours | MorphBlock | MorphNormals,
    };
    static constexpr std::uint32_t MaxVertices = 65536; // indices are 16-bit

    std::uint32_t flags = Positions;
    std::uint32_t vertexCount = 0;
    Vec3 centre{0, 0, 0, 1};
    Vec3 halfExtent{0, 0, 0, 1};
    float radius = 0.0f;
    std::vector<std::uint32_t> stripLengths; // indices per strip
    std::vector<std::uint16_t> indices;      // every strip's indices, one after the other
    std::vector<std::uint8_t> vertices;      // vertexCount x stride()

    static std::uint32_t strideFor(std::uint32_t flags);
    std::uint32_t stride() const { return strideFor(flags); }
    // Byte offsets in a vertex; -1 when the vertices have no such part.
    int normalOffset() const;
    int colourOffset() const;
    int texCoordOffset() const;
    std::size_t bufferBytes() const { return vertices.size() + indices.size() * 2; }
};

// The base of a geometry's data blocks.
class SurfaceGeometryData : public BaseObject {};

// A geometry's morph targets: vertices that move from the base positions.
class MorphSurfaceGeometryData : public SurfaceGeometryData {
public:
    struct Target {
        std::vector<Vec3> positions;
        std::vector<std::uint32_t> vertexIndices;
    };
    std::string name;
    std::uint32_t vertexCount = 0;
    std::uint32_t keptValue = 0;
    std::uint8_t flagByte = 0; // bit 0: every model instance draws its own copy
    std::vector<Target> targets;
    std::vector<Vec3> basePositions;
    std::vector<Vec3> baseNormals; // empty without normals
};

class SurfaceGeometry : public BaseObject {
public:
    enum : std::uint8_t {
        OwnsSurfaceData = 0x01,
        Morphing = 0x02, // every model instance draws its own copy
    };

    SurfaceGeometry();
    // Gives back its use of the material row and deletes the surface data it owns.
    ~SurfaceGeometry() override;

    // The row of the name under the folder (or the icon or global texture folder) with one
    // use and the template's defaults; a name not in the table gives the fall-back row.
    virtual int setMaterialByName(const char* name, ShaderPassParams* passTemplate, const char* folder);
    // The other geometry's material (with a use of its own when the other holds one), flags,
    // strips and morph data; the platform gives the copy its own surface data.
    virtual void copyFrom(const SurfaceGeometry& other);
    // Called by the detail selection with the projected size; no effect on this platform.
    virtual void prepare(float projectedSize, float scale, int materialRow) {
        (void)projectedSize;
        (void)scale;
        (void)materialRow;
    }
    // The new row when the geometry was drawn with the old one (the use moves), else its row.
    virtual int replaceMaterial(int oldRow, int newRow);
    // The strips read from a file; the platform makes its surface data from them.
    virtual void setStrips(std::shared_ptr<const StripSurfaceData> data);

    // The item that draws the primitives; owned items are deleted with the geometry.
    void setSurfaceData(GraphicsDataItem* item, bool owned);
    // Queues the geometry's passes with the data item: through the row's material, or the
    // geometry's own material for -1. 0 when there is no material to draw with.
    int queueForRender(GraphicsDataItem* dataItem, const void* instanceKey, int row, float detailValue);
    // Bytes of the vertices and indices it draws.
    std::size_t bufferBytes() const { return strips ? strips->bufferBytes() : 0; }
    bool holdsMaterialUse() const { return holdsUse_; }

    // In a model file record the slot of the model's material list, which the model maps.
    std::int32_t materialRow = -1;
    GraphicsDataItem* surfaceData = nullptr;
    ObjectRef<MorphSurfaceGeometryData> morph;
    std::uint8_t flags = 0;
    std::shared_ptr<const StripSurfaceData> strips;

protected:
    // One use of a row with a template (none for -1).
    void takeMaterialUse(int row, ShaderPassParams* passTemplate);
    void releaseMaterialUse();

private:
    void deleteSurfaceData();

    RenderStringTables* tables_;
    bool holdsUse_ = false;
};

// Reads one geometry record of a model file (material slot, surface data, optional morph
// block) from the front of bytes. Returns the bytes it took, 0 when the record is damaged
// or runs past the end; error (when given) says why.
std::size_t readSurfaceGeometryRecord(std::span<const std::uint8_t> bytes, SurfaceGeometry& out,
                                      std::string* error = nullptr);

// The folders that material names resolve against: the global texture folder that loaders
// set around their loads (empty: none) and the folder of the icon template ("UI\Tex\").
std::string& textureFolderPrefix();
std::string& iconTextureFolder();

// The geometry the engine creates for models; the platform installs its form. Returns the
// previous maker.
using SurfaceGeometryMaker = SurfaceGeometry* (*)();
SurfaceGeometryMaker setSurfaceGeometryMaker(SurfaceGeometryMaker maker);
SurfaceGeometry* createSurfaceGeometry();

// Appends the geometry as such a record (material slot 0 when it has no row). A morph block
// is written without normals, which the reader does not keep.
void appendSurfaceGeometryRecord(const SurfaceGeometry& geometry, std::vector<std::uint8_t>& out);

} // namespace engine
