// The triangle meshes of the world technology as collision shapes: one mesh in a triangle
// tree, or one mesh per part of a model whose parts sit on different scene nodes; and the
// collision files they, ray sets and finite planes are read from.
#pragma once

#include "engine/core/math/box_tree.h"
#include "engine/physics/collision_file.h"
#include "engine/physics/collision_object.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class BoxCollisionObject;
class DynamicRayCollisionObject;
class SphereCollisionObject;
class VelmiranObject;

// A tree node as streamed blocks carry it: volume, radius, children, centre, half extents.
inline constexpr std::size_t StreamedNodeSize = 36;

// Triangles are kept in the engine's record; streamed blocks carry them as 20 bytes.
static_assert(sizeof(MeshTriangle) == 20);

// The arrays of one mesh, shared by every object made from the same file.
struct CollisionMeshData {
    Matrix4 fileTransform = IdentityMatrix4;
    bool packed = false;
    bool hasNormals = false;
    std::uint16_t vertexCount = 0;
    std::vector<float> positions;              // unpacked: 3 floats a vertex
    std::vector<std::int16_t> packedPositions; // packed: 3 whole feet a vertex
    std::vector<float> normals;
    std::vector<std::int16_t> packedNormals; // 2.14 values
    std::vector<BoxTreeNode> nodes;
    std::vector<MeshTriangle> faces;
    std::uint16_t root = 0; // LeafReference for a tree of one triangle
    std::uint8_t materialIndex = 0;
    std::int8_t materialClass = 0;
    // What a streamed body announces; its block brings the arrays.
    std::uint32_t streamedNodeCount = 0;
    std::uint32_t streamedFaceCount = 0;

    Vec3 vertex(int i) const;
    VertexArray vertexArray() const;
    TriangleTreeView treeView() const;
};

// Reads a mesh body; a streamed body holds only the counts, flags and root node. On
// failure the data is left as it was and 0 returned.
int readCollisionMeshBody(CollisionFileReader& file, bool streamed, CollisionMeshData& out);

class VelmiranCollisionObject : public CollisionObject {
public:
    explicit VelmiranCollisionObject(bool active = true);
    ~VelmiranCollisionObject() override;

    // The direct loader: reads "Col\<name>.col" as a mesh.
    int loadCollisionFile(VelmiranObject* ownerIn, const char* fileName);
    int readBody(CollisionFileReader& file);
    void takeSharedData(VelmiranObject* ownerIn, std::shared_ptr<const CollisionMeshData> data);
    // Builds the mesh from triangles given as three vertex indices each; 0 when they do
    // not make a tree.
    int buildFromTriangles(const Vec3* vertices, const std::uint16_t* triangles, int faceCount,
                           int vertexCount);

    std::size_t streamIn(const std::uint8_t* data, std::size_t size) override;
    void streamOut() override;
    void freeResult() override;
    void beginStep() override;
    int collide(CollisionObject* other) override;
    void resetTransform() override;
    void getBounds(Vec3* outCentre, Vec3* outHalfExtents) const override;
    void setTransform(const Matrix4* matrix) override;
    void updateTransform() override;

    const CollisionMeshData* data() const { return data_.get(); }
    std::shared_ptr<const CollisionMeshData> sharedData() const { return data_; }
    // The bytes a streamed block must hold.
    std::size_t streamedBlockSize() const;
    const BoxTreeNode& rootNode() const;

    Matrix4 meshMatrix = IdentityMatrix4;
    Matrix4 worldMatrix = IdentityMatrix4;
    Matrix4 previousWorldMatrix = IdentityMatrix4;
    std::uint16_t root = 0;
    float rootRadius = 0;
    VelmiranObject* ownerObject = nullptr;
    std::uint8_t meshFlags = 3;

private:
    std::shared_ptr<const CollisionMeshData> data_;
    // The streamed bulk arrives here; the root copy stands in while it is out.
    std::shared_ptr<CollisionMeshData> streamed_;
    BoxTreeNode rootCopy_;
};

class VelmiranHierarchyCollisionObject : public CollisionObject {
public:
    struct Part {
        std::unique_ptr<VelmiranCollisionObject> mesh;
        std::uint32_t nodeIndex = 0;
        int active = 1;
    };

    explicit VelmiranHierarchyCollisionObject(bool active = true);
    ~VelmiranHierarchyCollisionObject() override;

    // Reads the parts; ownerIn's node tree carries them. 0 for a damaged body.
    int readBody(CollisionFileReader& file, std::uint32_t version, VelmiranObject* ownerIn);
    // One independent mesh per part, with its own copies of the arrays.
    std::vector<std::unique_ptr<VelmiranCollisionObject>> splitIntoObjects();

    std::size_t streamIn(const std::uint8_t* data, std::size_t size) override;
    void streamOut() override;
    void freeResult() override;
    void beginStep() override;
    void resetTransform() override { updateTransform(); }
    void getBounds(Vec3* outCentre, Vec3* outHalfExtents) const override;
    void setTransform(const Matrix4* matrix) override;
    void updateTransform() override;

    int partCount() const { return static_cast<int>(parts_.size()); }
    Part& part(int i) { return parts_[static_cast<std::size_t>(i)]; }

    Vec3 boxCentre{0, 0, 0, 1};
    Vec3 boxHalfExtents{0, 0, 0, 1};
    Matrix4 worldMatrix = IdentityMatrix4;
    Matrix4 previousWorldMatrix = IdentityMatrix4;
    VelmiranObject* ownerObject = nullptr;
    VelmiranCollisionObject* lastHitPart = nullptr;

private:
    std::vector<Part> parts_;
};

// Narrow tests against meshes: from a sphere (contacts into its record), a box, a set of
// dynamic rays (per-ray hits into rays). Each returns 1 when anything touched.
int collideWithMesh(SphereCollisionObject& sphere, CollisionObject* mesh);
int collideWithMesh(BoxCollisionObject& box, CollisionObject* mesh);
int castRaysAtMesh(DynamicRayCollisionObject& rays, CollisionObject* mesh, SegmentSetResult& result,
                   int normalMode);

// The box a trigger overlap test uses for kinds 0, 1 and 2: centre and half extents in the
// frame that matrix places. 0 for other kinds.
int triggerBoxOf(CollisionObject& other, Vec3* outCentre, Vec3* outHalfExtents, Matrix4* outMatrix);

// A collision object from a whole collision file in memory, by its shape kind; null for a
// damaged file or a kind that no shape has. flags are the collision flags it gets.
CollisionObject* createCollisionObjectFromMemory(std::span<const std::uint8_t> bytes, void* ownerIn,
                                                 const char* fileName, std::uint32_t flags);
// Opens "Col\<name>.col" (under the collision folder) through the file system.
CollisionObject* loadCollisionObject(void* ownerIn, const char* fileName, std::uint32_t flags);
// The collision folder + name with ".col" as its extension.
std::string collisionFilePath(const char* fileName, const char* extension);
// The folder collision files are read from, "Col\" unless a loader moves it around its load.
std::string& collisionFolderPrefix();
// Reads a whole item of the file system; false when it cannot be opened or read.
bool readCollisionFileBytes(const std::string& path, std::vector<std::uint8_t>& out);

} // namespace engine
