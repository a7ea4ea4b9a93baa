#include "engine/physics/collision_mesh.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/data_file.h"
#include "engine/core/math/intersection.h"
#include "engine/core/math/tree_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/world/streaming_manager.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

constexpr std::size_t FileNodeSize = 32;
constexpr std::size_t FileFaceSize = 22;

bool refused(const char* what) {
    platform::trace(platform::TraceLevel::Warning, "Collision", "collision file refused: %s", what);
    return false;
}

bool readNode(CollisionFileReader& file, BoxTreeNode& node) {
    float v[7];
    std::uint16_t left = 0, right = 0;
    if (!file.readF32s(v, 7) || !file.readU16(left) || !file.readU16(right)) {
        return false;
    }
    node.volume = v[0];
    node.centre = Vec3{v[1], v[2], v[3], 1};
    node.half = Vec3{v[4], v[5], v[6], 1};
    node.radius = length3(node.half);
    node.left = left;
    node.right = right;
    return true;
}

} // namespace

TriangleTreeView CollisionMeshData::treeView() const {
    return TriangleTreeView{nodes.data(), static_cast<int>(nodes.size()), faces.data(),
                            static_cast<int>(faces.size())};
}

VertexArray CollisionMeshData::vertexArray() const {
    VertexArray array;
    array.packed = packed ? 1 : 0;
    array.positions = packed ? static_cast<const void*>(packedPositions.data()) : positions.data();
    if (hasNormals) {
        array.normals = packed ? static_cast<const void*>(packedNormals.data()) : normals.data();
    }
    return array;
}

Vec3 CollisionMeshData::vertex(int i) const {
    const auto at = static_cast<std::size_t>(i) * 3;
    if (packed) {
        return Vec3{unpackCollisionPosition(packedPositions[at]),
                    unpackCollisionPosition(packedPositions[at + 1]),
                    unpackCollisionPosition(packedPositions[at + 2]), 1};
    }
    return Vec3{positions[at], positions[at + 1], positions[at + 2], 1};
}

int readCollisionMeshBody(CollisionFileReader& file, bool streamed, CollisionMeshData& out) {
    CollisionMeshData mesh;
    float transform[12];
    std::uint32_t reserved, vertexCount, nodeCount, faceCount, packed, hasNormals = 0;
    if (!file.readF32s(transform, 12) || !file.readU32(reserved) || !file.readU32(vertexCount) ||
        !file.readU32(nodeCount) || !file.readU32(faceCount) || !file.readU32(packed)) {
        return refused("short mesh header");
    }
    // The counts are 16-bit in memory; larger ones would silently wrap.
    if (vertexCount > 0xFFFF || faceCount > 0xFFFF || nodeCount > 0x8000) {
        return refused("mesh counts beyond the format");
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            mesh.fileTransform.m[r][c] = transform[r * 3 + c];
        }
        mesh.fileTransform.m[r][3] = r == 3 ? 1.0f : 0.0f;
    }
    mesh.packed = packed != 0;
    mesh.vertexCount = static_cast<std::uint16_t>(vertexCount);
    const std::size_t vertexSize = mesh.packed ? 6 : 12;
    auto readStream = [&](std::vector<float>& floats, std::vector<std::int16_t>& shorts) {
        if (!file.canRead(vertexCount, vertexSize)) {
            return false;
        }
        if (mesh.packed) {
            shorts.resize(static_cast<std::size_t>(vertexCount) * 3);
            for (std::int16_t& s : shorts) {
                file.readS16(s);
            }
        } else {
            floats.resize(static_cast<std::size_t>(vertexCount) * 3);
            file.readF32s(floats.data(), static_cast<int>(floats.size()));
        }
        return file.ok();
    };
    if (!streamed && !readStream(mesh.positions, mesh.packedPositions)) {
        return refused("short positions");
    }
    if (!file.readU32(hasNormals)) {
        return refused("short mesh");
    }
    mesh.hasNormals = hasNormals != 0;
    if (!streamed && mesh.hasNormals && !readStream(mesh.normals, mesh.packedNormals)) {
        return refused("short normals");
    }
    if (streamed) {
        BoxTreeNode rootNode;
        if (!readNode(file, rootNode)) {
            return refused("short root node");
        }
        if (nodeCount == 0) {
            return refused("streamed mesh without a tree");
        }
        mesh.nodes.push_back(rootNode);
        mesh.streamedNodeCount = nodeCount;
        mesh.streamedFaceCount = faceCount;
        out = std::move(mesh);
        return 1;
    }
    // One face needs no node: the root is the leaf itself.
    if (faceCount > 1 && nodeCount == 0) {
        return refused("faces without a tree");
    }
    if (!file.canRead(nodeCount, FileNodeSize)) {
        return refused("short nodes");
    }
    mesh.nodes.resize(nodeCount);
    for (BoxTreeNode& node : mesh.nodes) {
        readNode(file, node);
    }
    if (!file.canRead(faceCount, FileFaceSize)) {
        return refused("short faces");
    }
    mesh.faces.resize(faceCount);
    for (MeshTriangle& face : mesh.faces) {
        float normal[3];
        file.readU32(face.face);
        file.readF32s(normal, 3);
        for (int i = 0; i < 3; ++i) {
            file.readU16(face.v[i]);
            if (face.v[i] >= vertexCount) {
                return refused("face vertex out of range");
            }
            // 2.14, truncated toward zero; a value that is not a number counts as 0.
            const float fixed = normal[i] * 16384.0f;
            face.normal[i] =
                fixed == fixed ? static_cast<std::int16_t>(std::clamp(fixed, -32768.0f, 32767.0f)) : 0;
        }
    }
    if (!file.ok()) {
        return refused("short mesh");
    }
    mesh.root = nodeCount == 0 ? LeafReference : 0;
    // Nodes are checked even without faces: a walk would follow them.
    if ((faceCount > 0 || nodeCount > 0) && !checkBoxTree(mesh.nodes.data(), static_cast<int>(nodeCount),
                                                          static_cast<int>(faceCount), mesh.root)) {
        return refused("tree references out of order or range");
    }
    out = std::move(mesh);
    return 1;
}

// Mesh.

VelmiranCollisionObject::VelmiranCollisionObject(bool active) : CollisionObject(active) {
    shapeKind = ShapeMesh;
}

VelmiranCollisionObject::~VelmiranCollisionObject() = default;

const BoxTreeNode& VelmiranCollisionObject::rootNode() const {
    if (streamedOut() || !data_ || data_->nodes.empty() || (root & LeafReference) != 0) {
        return rootCopy_;
    }
    return data_->nodes[root];
}

int VelmiranCollisionObject::loadCollisionFile(VelmiranObject* ownerIn, const char* fileName) {
    const std::string path = collisionFilePath(fileName, ".col");
    std::unique_ptr<CollisionObject> object(loadCollisionObject(ownerIn, fileName, collisionFlags));
    // A file of another kind would be misread as a mesh.
    if (!object || object->shapeKind != ShapeMesh || object->streamingRegistered != 0) {
        if (object) {
            platform::trace(platform::TraceLevel::Warning, "Collision", "%s is not a mesh", path.c_str());
        }
        return 0;
    }
    takeSharedData(ownerIn, static_cast<VelmiranCollisionObject&>(*object).sharedData());
    setName(path.c_str());
    return 1;
}

int VelmiranCollisionObject::readBody(CollisionFileReader& file) {
    freeResult();
    auto mesh = std::make_shared<CollisionMeshData>();
    const bool streamed = streamingRegistered != 0;
    if (!readCollisionMeshBody(file, streamed, *mesh)) {
        return 0;
    }
    mesh->materialIndex = materialIndex;
    mesh->materialClass = materialClass;
    if (streamed) {
        rootCopy_ = mesh->nodes.empty() ? BoxTreeNode{} : mesh->nodes[0];
        streamed_ = mesh;
        data_ = mesh;
        streamingState = StreamingOut;
        root = 0;
        rootRadius = rootNode().radius;
    } else {
        takeSharedData(ownerObject, std::move(mesh));
    }
    return 1;
}

namespace {

// The box of a tree: its root node, or for a one-triangle tree the triangle's own box.
BoxTreeNode rootBoxOf(const CollisionMeshData& mesh) {
    if ((mesh.root & LeafReference) == 0 && !mesh.nodes.empty()) {
        return mesh.nodes[mesh.root];
    }
    BoxTreeNode node;
    if (mesh.faces.empty()) {
        return node;
    }
    const Vec3 corners[3] = {mesh.vertex(mesh.faces[0].v[0]), mesh.vertex(mesh.faces[0].v[1]),
                             mesh.vertex(mesh.faces[0].v[2])};
    const FittedBox box = fitBoxToPoints(corners, 3, nullptr);
    node.centre = box.centre;
    node.half = box.half;
    node.radius = box.radius;
    node.volume = box.volume;
    return node;
}

} // namespace

void VelmiranCollisionObject::takeSharedData(VelmiranObject* ownerIn,
                                             std::shared_ptr<const CollisionMeshData> data) {
    ownerObject = ownerIn;
    data_ = std::move(data);
    root = 0;
    if (data_) {
        materialIndex = data_->materialIndex;
        materialClass = data_->materialClass;
        root = data_->root;
        rootCopy_ = rootBoxOf(*data_);
    }
    rootRadius = rootNode().radius;
}

int VelmiranCollisionObject::buildFromTriangles(const Vec3* vertices, const std::uint16_t* triangles,
                                                int faceCount, int vertexCount) {
    freeResult();
    if (vertices == nullptr || triangles == nullptr || vertexCount <= 0 || vertexCount > 0xFFFF) {
        return 0;
    }
    auto mesh = std::make_shared<CollisionMeshData>();
    Matrix4 frame;
    if (!buildTriangleTree(mesh->nodes, mesh->faces, mesh->root, frame, vertices, triangles, faceCount,
                           vertexCount)) {
        return 0;
    }
    mesh->vertexCount = static_cast<std::uint16_t>(vertexCount);
    mesh->positions.reserve(static_cast<std::size_t>(vertexCount) * 3);
    for (int i = 0; i < vertexCount; ++i) {
        mesh->positions.insert(mesh->positions.end(), {vertices[i].x, vertices[i].y, vertices[i].z});
    }
    meshMatrix = worldMatrix = previousWorldMatrix = IdentityMatrix4;
    takeSharedData(ownerObject, std::move(mesh));
    setTransform(nullptr);
    return 1;
}

std::size_t VelmiranCollisionObject::streamedBlockSize() const {
    if (!streamed_) {
        return 0;
    }
    const CollisionMeshData& mesh = *streamed_;
    const std::size_t vertexBytes = static_cast<std::size_t>(mesh.vertexCount) * (mesh.packed ? 6 : 12);
    return vertexBytes * (mesh.hasNormals ? 2 : 1) + mesh.streamedNodeCount * StreamedNodeSize +
           mesh.streamedFaceCount * sizeof(MeshTriangle);
}

std::size_t VelmiranCollisionObject::streamIn(const std::uint8_t* block, std::size_t size) {
    if (!streamed_ || block == nullptr || size < streamedBlockSize()) {
        return 0;
    }
    CollisionMeshData& mesh = *streamed_;
    std::size_t at = 0;
    auto take = [&](auto& vec, std::size_t count) {
        vec.resize(count);
        if (count != 0) {
            std::memcpy(vec.data(), block + at, count * sizeof(vec[0]));
        }
        at += count * sizeof(vec[0]);
    };
    const std::size_t components = static_cast<std::size_t>(mesh.vertexCount) * 3;
    std::vector<float> positions, normals;
    std::vector<std::int16_t> packedPositions, packedNormals;
    if (mesh.packed) {
        take(packedPositions, components);
        take(packedNormals, mesh.hasNormals ? components : 0);
    } else {
        take(positions, components);
        take(normals, mesh.hasNormals ? components : 0);
    }
    std::vector<BoxTreeNode> nodes(mesh.streamedNodeCount);
    for (BoxTreeNode& node : nodes) {
        float v[8];
        std::memcpy(v, block + at, 8);
        std::memcpy(&node.left, block + at + 8, 2);
        std::memcpy(&node.right, block + at + 10, 2);
        std::memcpy(v + 2, block + at + 12, 24);
        node.volume = v[0];
        node.radius = v[1];
        node.centre = Vec3{v[2], v[3], v[4], 1};
        node.half = Vec3{v[5], v[6], v[7], 1};
        at += StreamedNodeSize;
    }
    std::vector<MeshTriangle> faces;
    take(faces, mesh.streamedFaceCount);
    // A block is outside data too: its references are checked like a file's.
    for (const MeshTriangle& f : faces) {
        for (std::uint16_t v : f.v) {
            if (v >= mesh.vertexCount) {
                return 0;
            }
        }
    }
    if (!checkBoxTree(nodes.data(), static_cast<int>(nodes.size()), static_cast<int>(faces.size()), 0)) {
        return 0;
    }
    nodes[0] = rootCopy_;
    mesh.positions = std::move(positions);
    mesh.normals = std::move(normals);
    mesh.packedPositions = std::move(packedPositions);
    mesh.packedNormals = std::move(packedNormals);
    mesh.nodes = std::move(nodes);
    mesh.faces = std::move(faces);
    streamingState = StreamingIn;
    return at;
}

void VelmiranCollisionObject::streamOut() {
    streamingState = StreamingOut;
    if (streamed_) {
        streamed_->positions.clear();
        streamed_->packedPositions.clear();
        streamed_->normals.clear();
        streamed_->packedNormals.clear();
        streamed_->nodes.assign(1, rootCopy_);
        streamed_->faces.clear();
    }
}

void VelmiranCollisionObject::freeResult() {
    data_.reset();
    streamed_.reset();
    result_.reset();
}

void VelmiranCollisionObject::beginStep() {
    // The touched bit is left as it is.
}

int VelmiranCollisionObject::collide(CollisionObject* other) {
    if (other == nullptr || other->shapeKind != ShapeBox || streamedOut()) {
        return 0;
    }
    return collideWithMesh(*static_cast<BoxCollisionObject*>(other), this);
}

void VelmiranCollisionObject::resetTransform() {
    Matrix4 m = IdentityMatrix4;
    if (ownerObject != nullptr) {
        ownerObject->getMatrixRelativeTo(nullptr, m);
    }
    setTransform(&m);
    previousWorldMatrix = worldMatrix;
}

void VelmiranCollisionObject::getBounds(Vec3* outCentre, Vec3* outHalfExtents) const {
    const BoxTreeNode& node = rootNode();
    computeOrientedBoxAabb(node.centre, node.half, meshMatrix, outCentre, outHalfExtents);
}

void VelmiranCollisionObject::setTransform(const Matrix4* matrix) {
    previousWorldMatrix = worldMatrix;
    worldMatrix = matrix != nullptr ? *matrix : IdentityMatrix4;
    multiplyMatrix(meshMatrix, data_ ? data_->fileTransform : IdentityMatrix4, worldMatrix);
    const BoxTreeNode& node = rootNode();
    transformPoint(position, node.centre, meshMatrix);
    position.w = 1;
    radius = rootRadius;
}

void VelmiranCollisionObject::updateTransform() {
    Matrix4 m = IdentityMatrix4;
    if (ownerObject != nullptr) {
        ownerObject->getMatrixRelativeTo(nullptr, m);
    }
    setTransform(&m);
}

// Hierarchy.

VelmiranHierarchyCollisionObject::VelmiranHierarchyCollisionObject(bool active) : CollisionObject(active) {
    shapeKind = ShapeHierarchy;
}

VelmiranHierarchyCollisionObject::~VelmiranHierarchyCollisionObject() = default;

int VelmiranHierarchyCollisionObject::readBody(CollisionFileReader& file, std::uint32_t version,
                                               VelmiranObject* ownerIn) {
    freeResult();
    ownerObject = ownerIn;
    std::vector<VelmiranObject*> nodes;
    if (ownerIn != nullptr) {
        VelmiranObject* top = ownerIn;
        while (top->parent() != nullptr) {
            top = top->parent();
        }
        nodes.resize(static_cast<std::size_t>(top->countSubtree()));
        nodes[0] = top;
        int count = 1;
        top->collectDescendants(&count, nodes.data());
        nodes.resize(static_cast<std::size_t>(count));
    }
    std::uint32_t partCount = 0, reserved = 0;
    if (!file.readU32(partCount) || !file.readU32(reserved)) {
        return refused("short hierarchy");
    }
    // A part holds at least its node index and a mesh header.
    if (!file.canRead(partCount, 4 + 12 * 4 + 6 * 4)) {
        return refused("more parts than the file holds");
    }
    const bool streamed = streamingRegistered != 0;
    std::vector<Part> parts;
    for (std::uint32_t i = 0; i < partCount; ++i) {
        std::uint32_t nodeIndex = 0, materialWord = 0;
        if (!file.readU32(nodeIndex) || (version >= 2 && !file.readU32(materialWord))) {
            return refused("short hierarchy part");
        }
        Part part;
        part.mesh = std::make_unique<VelmiranCollisionObject>(true);
        VelmiranCollisionObject& mesh = *part.mesh;
        VelmiranObject* node = nullptr;
        if (!nodes.empty()) {
            node = nodes[std::min<std::size_t>(nodeIndex, nodes.size() - 1)];
        }
        mesh.ownerObject = node;
        mesh.owner = this;
        mesh.setName(node != nullptr && node->getName() != nullptr ? node->getName() : name);
        decodeMaterialWord(materialWord, &mesh.materialIndex, &mesh.materialClass);
        if (streamed) {
            mesh.markRegisteredForStreaming(2);
        }
        if (!mesh.readBody(file)) {
            return 0;
        }
        part.nodeIndex = nodeIndex;
        // A part with no vertices is dropped; the next one read takes its place.
        if (mesh.data() != nullptr && mesh.data()->vertexCount > 0) {
            parts.push_back(std::move(part));
        }
    }
    parts_ = std::move(parts);
    if (streamed) {
        streamingState = StreamingOut;
    }
    return 1;
}

std::vector<std::unique_ptr<VelmiranCollisionObject>> VelmiranHierarchyCollisionObject::splitIntoObjects() {
    std::vector<std::unique_ptr<VelmiranCollisionObject>> out;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const VelmiranCollisionObject& source = *parts_[i].mesh;
        auto copy = std::make_unique<VelmiranCollisionObject>(true);
        copy->setCollisionFlags(source.collisionFlags);
        copy->meshMatrix = source.meshMatrix;
        copy->worldMatrix = source.worldMatrix;
        copy->previousWorldMatrix = source.previousWorldMatrix;
        copy->materialIndex = source.materialIndex;
        copy->materialClass = source.materialClass;
        char text[192];
        const char* nodeName = source.ownerObject != nullptr && source.ownerObject->getName() != nullptr
                                   ? source.ownerObject->getName()
                                   : source.name;
        std::snprintf(text, sizeof text, "%s_%s_%d", nodeName, name, static_cast<int>(i));
        copy->setName(text);
        if (source.data() != nullptr) {
            // Its own arrays: every node of the part's tree, not one fewer than its faces.
            auto data = std::make_shared<CollisionMeshData>(*source.data());
            if (streamedOut()) {
                data->nodes.assign(1, source.rootNode());
                data->faces.clear();
            }
            copy->takeSharedData(source.ownerObject, std::move(data));
        }
        copy->setTransform(&source.worldMatrix);
        out.push_back(std::move(copy));
    }
    return out;
}

std::size_t VelmiranHierarchyCollisionObject::streamIn(const std::uint8_t* data, std::size_t size) {
    std::size_t used = 0;
    for (Part& p : parts_) {
        const std::size_t taken = p.mesh->streamIn(data + used, size - used);
        if (taken == 0) {
            return 0;
        }
        used += taken;
    }
    streamingState = StreamingIn;
    return used;
}

void VelmiranHierarchyCollisionObject::streamOut() {
    streamingState = StreamingOut;
    for (Part& p : parts_) {
        p.mesh->streamOut();
    }
}

void VelmiranHierarchyCollisionObject::freeResult() {
    parts_.clear();
    result_.reset();
}

void VelmiranHierarchyCollisionObject::beginStep() {
    collisionFlags &= static_cast<std::uint8_t>(~FlagTouched);
}

void VelmiranHierarchyCollisionObject::getBounds(Vec3* outCentre, Vec3* outHalfExtents) const {
    computeOrientedBoxAabb(boxCentre, boxHalfExtents, worldMatrix, outCentre, outHalfExtents);
}

void VelmiranHierarchyCollisionObject::setTransform(const Matrix4* matrix) {
    previousWorldMatrix = worldMatrix;
    worldMatrix = matrix != nullptr ? *matrix : IdentityMatrix4;
    Matrix4 inverse;
    invertRigid(inverse, worldMatrix);
    bool any = false;
    Vec3 lo{0, 0, 0, 1}, hi{0, 0, 0, 1};
    for (Part& p : parts_) {
        if (p.active == 0) {
            continue;
        }
        Matrix4 partWorld = worldMatrix;
        if (p.mesh->ownerObject != nullptr) {
            p.mesh->ownerObject->getMatrixRelativeTo(nullptr, partWorld);
        }
        p.mesh->setTransform(&partWorld);
        Matrix4 toHierarchy;
        multiplyMatrix(toHierarchy, p.mesh->meshMatrix, inverse);
        const BoxTreeNode& node = p.mesh->rootNode();
        Vec3 c, h;
        computeOrientedBoxAabb(node.centre, node.half, toHierarchy, &c, &h);
        const Vec3 a{c.x - h.x, c.y - h.y, c.z - h.z, 1}, b{c.x + h.x, c.y + h.y, c.z + h.z, 1};
        if (!any) {
            lo = a, hi = b, any = true;
        } else {
            vec4Min(lo, lo, a);
            vec4Max(hi, hi, b);
        }
    }
    boxCentre = Vec3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2, 1};
    boxHalfExtents = Vec3{(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2, 1};
    transformPoint(position, boxCentre, worldMatrix);
    position.w = 1;
    radius = length3(boxHalfExtents);
}

void VelmiranHierarchyCollisionObject::updateTransform() {
    Matrix4 m = IdentityMatrix4;
    if (ownerObject != nullptr) {
        ownerObject->getMatrixRelativeTo(nullptr, m);
    }
    setTransform(&m);
}

namespace {

// The sphere against one mesh; a contact nearer than the record's replaces it, in world space.
int sphereAgainstMesh(SphereCollisionObject& sphere, VelmiranCollisionObject& mesh, CollisionObject* tag) {
    const CollisionMeshData* data = mesh.data();
    CollisionResult* result = sphere.result();
    if (data == nullptr || data->faces.empty() || mesh.streamedOut()) {
        return 0;
    }
    SphereContactRecord record;
    record.capacity = CollisionResult::MaxContacts;
    record.count = result != nullptr ? result->count : 0;
    record.distance = result != nullptr ? result->depth : 0;
    GeometryQueryContext& context = queryContext();
    SphereContactRecord* saved = context.sphereContacts;
    context.sphereContacts = &record;
    const int touched =
        sphereVsTriangleTree(sphere.position, sphere.sphereRadius, sphere.sphereRadiusSquared, mesh.root,
                             data->treeView(), mesh.meshMatrix, data->vertexArray(), 1);
    context.sphereContacts = saved;
    if (touched == 0) {
        return 0;
    }
    if (result != nullptr && record.count > 0) {
        result->origin = sphere.position;
        for (float& value : result->values) {
            value = 0;
        }
        transformVector3(result->normals[0], record.normal, mesh.meshMatrix);
        transformPoint(result->points[0], record.point, mesh.meshMatrix);
        result->points[0].w = 1;
        result->objects[0] = tag;
        result->valid[0] = 1;
        result->depth = record.distance;
        result->count = 1;
    }
    return 1;
}

void toWorld(Vec3& v, const Matrix4& m, bool point) {
    if (point) {
        transformPoint(v, v, m);
        v.w = 1;
    } else {
        transformVector3(v, v, m);
    }
}

// The rays (already in world space) against one mesh, taken into its frame.
int raysAgainstMesh(DynamicRayCollisionObject& rays, VelmiranCollisionObject& mesh,
                    SegmentSetResult& result) {
    const CollisionMeshData* data = mesh.data();
    if (data == nullptr || data->faces.empty() || mesh.streamedOut()) {
        return 0;
    }
    Matrix4 toMesh;
    invertRigid(toMesh, mesh.meshMatrix);
    const int count = rays.rayCount();
    int any = 0;
    for (int first = 0; first < count; first += MaxRaysPerSet) {
        const int n = std::min(MaxRaysPerSet, count - first);
        Vec3 origins[MaxRaysPerSet], directions[MaxRaysPerSet];
        float lengths[MaxRaysPerSet];
        Vec3 lo{0, 0, 0, 1}, hi{0, 0, 0, 1};
        for (int i = 0; i < n; ++i) {
            transformPoint(origins[i], rays.worldStart(first + i), toMesh);
            transformVector3(directions[i], rays.worldDirection(first + i), toMesh);
            lengths[i] = rays.rayLength(first + i);
            const Vec3 end{origins[i].x + directions[i].x * lengths[i],
                           origins[i].y + directions[i].y * lengths[i],
                           origins[i].z + directions[i].z * lengths[i], 1};
            if (i == 0) {
                lo = hi = origins[i];
            }
            vec4Min(lo, lo, origins[i]);
            vec4Min(lo, lo, end);
            vec4Max(hi, hi, origins[i]);
            vec4Max(hi, hi, end);
        }
        RaySet set;
        set.origins = origins;
        set.directions = directions;
        set.lengths = lengths;
        set.count = n;
        set.centre = Vec3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2, 1};
        set.half = Vec3{(hi.x - lo.x) / 2, (hi.y - lo.y) / 2, (hi.z - lo.z) / 2, 1};
        const auto at = static_cast<std::size_t>(first);
        RaySetHitRecord record;
        record.points = &result.points[at];
        record.normals = &result.normals[at];
        record.fractions = &result.fractions[at];
        record.hitWords = &result.hitFlags[at];
        record.flags = &result.transformed[at];
        record.bestFraction = result.bestFraction;
        float before[MaxRaysPerSet];
        std::copy(result.fractions.begin() + first, result.fractions.begin() + first + n, before);
        raysVsTriangleTree(set, mesh.root, data->treeView(), data->vertexArray(), record);
        bool hit = false;
        for (int i = 0; i < n; ++i) {
            const auto k = at + static_cast<std::size_t>(i);
            // A ray whose fraction changed hit this mesh nearer: back into world space.
            if (result.fractions[k] != before[i]) {
                toWorld(result.points[k], mesh.meshMatrix, true);
                toWorld(result.normals[k], mesh.meshMatrix, false);
                result.objects[k] = &mesh;
                result.transformed[k] = 1;
                result.hitFlags[k] = 1;
                result.count = std::max(result.count, first + i + 1);
                hit = true;
            }
        }
        if (record.bestFraction < result.bestFraction) {
            result.bestFraction = record.bestFraction;
            result.bestPoint = record.bestPoint;
            result.bestNormal = record.bestNormal;
            result.penetration = record.penetration;
            toWorld(result.bestPoint, mesh.meshMatrix, true);
            toWorld(result.bestNormal, mesh.meshMatrix, false);
            toWorld(result.penetration, mesh.meshMatrix, false);
        }
        any = any || hit;
    }
    return any ? 1 : 0;
}

} // namespace

int collideWithMesh(SphereCollisionObject& sphere, CollisionObject* other) {
    if (other == nullptr) {
        return 0;
    }
    if (other->shapeKind == ShapeMesh) {
        return sphereAgainstMesh(sphere, *static_cast<VelmiranCollisionObject*>(other), other);
    }
    if (other->shapeKind != ShapeHierarchy) {
        return 0;
    }
    auto& hierarchy = *static_cast<VelmiranHierarchyCollisionObject*>(other);
    if (!sphereOverlapsBox(hierarchy.boxCentre, hierarchy.boxHalfExtents, sphere.position,
                           sphere.sphereRadius, sphere.sphereRadiusSquared, hierarchy.worldMatrix)) {
        return 0;
    }
    for (int i = 0; i < hierarchy.partCount(); ++i) {
        VelmiranHierarchyCollisionObject::Part& part = hierarchy.part(i);
        if (part.active != 0 && sphereAgainstMesh(sphere, *part.mesh, other)) {
            return 1;
        }
    }
    return 0;
}

int collideWithMesh(BoxCollisionObject& box, CollisionObject* other) {
    if (other == nullptr || other->shapeKind != ShapeMesh) {
        return 0;
    }
    auto& mesh = *static_cast<VelmiranCollisionObject*>(other);
    const CollisionMeshData* data = mesh.data();
    if (data == nullptr || data->faces.empty() || mesh.streamedOut()) {
        return 0;
    }
    GeometryQueryContext& context = queryContext();
    std::uint16_t* savedList = context.boxHitList;
    context.boxHitList = nullptr; // the first overlapping triangle answers
    const int hit = boxVsTriangleTree(box.localCentre, box.halfExtents, box.worldMatrix, mesh.root,
                                      data->treeView(), mesh.meshMatrix, data->vertexArray());
    context.boxHitList = savedList;
    return hit != 0 ? 1 : 0;
}

int castRaysAtMesh(DynamicRayCollisionObject& rays, CollisionObject* other, SegmentSetResult& result,
                   int normalMode) {
    if (other == nullptr) {
        return 0;
    }
    GeometryQueryContext& context = queryContext();
    const int savedMode = context.normalMode;
    context.normalMode = normalMode;
    int hit = 0;
    if (other->shapeKind == ShapeMesh) {
        hit = raysAgainstMesh(rays, *static_cast<VelmiranCollisionObject*>(other), result);
    } else if (other->shapeKind == ShapeHierarchy) {
        auto& hierarchy = *static_cast<VelmiranHierarchyCollisionObject*>(other);
        for (int i = 0; i < hierarchy.partCount(); ++i) {
            if (hierarchy.part(i).active != 0) {
                hit |= raysAgainstMesh(rays, *hierarchy.part(i).mesh, result);
            }
        }
    }
    context.normalMode = savedMode;
    return hit;
}

int triggerBoxOf(CollisionObject& other, Vec3* outCentre, Vec3* outHalfExtents, Matrix4* outMatrix) {
    switch (other.shapeKind) {
    case ShapeMesh: {
        auto& mesh = static_cast<VelmiranCollisionObject&>(other);
        const BoxTreeNode& node = mesh.rootNode();
        *outCentre = node.centre;
        *outHalfExtents = node.half;
        *outMatrix = mesh.meshMatrix;
        return 1;
    }
    case ShapeHierarchy: {
        auto& hierarchy = static_cast<VelmiranHierarchyCollisionObject&>(other);
        *outCentre = hierarchy.boxCentre;
        *outHalfExtents = hierarchy.boxHalfExtents;
        *outMatrix = hierarchy.worldMatrix;
        return 1;
    }
    case ShapeRaySet:
        return static_cast<RayCollisionObject&>(other).rootBox(outCentre, outHalfExtents, outMatrix);
    default:
        return 0;
    }
}

std::string& collisionFolderPrefix() {
    static std::string prefix = "Col\\";
    return prefix;
}

std::string collisionFilePath(const char* fileName, const char* extension) {
    std::string path = collisionFolderPrefix();
    path += fileName != nullptr ? fileName : "";
    const std::size_t slash = path.find_last_of("\\/");
    const std::size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        path.erase(dot);
    }
    return path + extension;
}

bool readCollisionFileBytes(const std::string& path, std::vector<std::uint8_t>& out) {
    return readDataFile(path, out);
}

CollisionObject* createCollisionObjectFromMemory(std::span<const std::uint8_t> bytes, void* ownerIn,
                                                 const char* fileName, std::uint32_t flags) {
    CollisionFileReader file(bytes);
    std::uint32_t version = 0, kind = 0;
    if (!readCollisionHeader(file, &version)) {
        refused("bad header");
        return nullptr;
    }
    if (!readCollisionKind(file, &kind)) {
        refused("no shape kind");
        return nullptr;
    }
    auto readMaterial = [&](CollisionObject& object) {
        std::uint32_t word = 0;
        if (version >= 2 && !file.readU32(word)) {
            return false;
        }
        decodeMaterialWord(word, &object.materialIndex, &object.materialClass);
        return true;
    };
    auto* owner = static_cast<VelmiranObject*>(ownerIn);
    switch (kind) {
    case ShapeMesh:
    case ShapeStreamedMesh: {
        auto mesh = std::make_unique<VelmiranCollisionObject>(true);
        mesh->setCollisionFlags(flags);
        if (kind == ShapeStreamedMesh) {
            registerForStreaming(fileName, StreamingManager::KindCollisionMesh, mesh.get());
        }
        mesh->setName(fileName);
        mesh->ownerObject = owner;
        if (!readMaterial(*mesh) || !mesh->readBody(file)) {
            return nullptr;
        }
        return mesh.release();
    }
    case ShapeHierarchy:
    case ShapeStreamedHierarchy: {
        auto hierarchy = std::make_unique<VelmiranHierarchyCollisionObject>(true);
        hierarchy->setCollisionFlags(flags);
        if (kind == ShapeStreamedHierarchy) {
            registerForStreaming(fileName, StreamingManager::KindCollisionMesh, hierarchy.get());
        }
        hierarchy->setName(fileName);
        if (!hierarchy->readBody(file, version, owner)) {
            return nullptr;
        }
        return hierarchy.release();
    }
    case ShapeRaySet: {
        auto rays = std::make_unique<RayCollisionObject>(true);
        rays->setCollisionFlags(flags);
        if (!readMaterial(*rays) || !rays->readBody(owner, file)) {
            return nullptr;
        }
        return rays.release();
    }
    case ShapeFinitePlane:
    case ShapeStreamedFinitePlane: {
        auto planes = std::make_unique<CollisionFinitePlane>(true);
        planes->setCollisionFlags(flags);
        if (kind == ShapeStreamedFinitePlane) {
            registerForStreaming(fileName, StreamingManager::KindCollisionMesh, planes.get());
        }
        if (!planes->load(file)) {
            refused("bad plane body");
            return nullptr;
        }
        planes->ownerObject = owner;
        planes->setName(fileName);
        return planes.release();
    }
    default:
        refused("unknown shape kind");
        return nullptr;
    }
}

namespace {

// What a collision file's item carries once it has been read: the arrays that every later
// object made from the file shares, for as long as one of them holds them.
struct SharedCollisionBlock {
    DataAccess* files = nullptr;
    std::weak_ptr<const CollisionMeshData> mesh;
    std::weak_ptr<const CollisionRaySetData> rays;
};

// Items may outlive a block; only blocks listed here are looked into.
std::vector<SharedCollisionBlock*>& liveBlocks() {
    static std::vector<SharedCollisionBlock*> blocks;
    return blocks;
}

void releaseBlock(SharedCollisionBlock* block) {
    if (block->files != nullptr && DataAccess::current() == block->files) {
        block->files->forgetCachedData(block);
    }
    auto& blocks = liveBlocks();
    blocks.erase(std::remove(blocks.begin(), blocks.end(), block), blocks.end());
    delete block;
}

// The shared arrays of a live block for the file, or an empty object with the file's bytes.
CollisionObject* takeFromBlock(SharedCollisionBlock* block, void* ownerIn, const std::string& path,
                               std::uint32_t flags) {
    auto* owner = static_cast<VelmiranObject*>(ownerIn);
    if (auto mesh = block->mesh.lock()) {
        auto object = std::make_unique<VelmiranCollisionObject>(true);
        object->setCollisionFlags(flags);
        object->setName(path.c_str());
        object->takeSharedData(owner, std::move(mesh));
        return object.release();
    }
    if (auto rays = block->rays.lock()) {
        auto object = std::make_unique<RayCollisionObject>(true);
        object->setCollisionFlags(flags);
        object->takeSharedData(owner, std::move(rays));
        return object.release();
    }
    return nullptr;
}

} // namespace

CollisionObject* loadCollisionObject(void* ownerIn, const char* fileName, std::uint32_t flags) {
    const std::string path = collisionFilePath(fileName, ".col");
    DataAccess* files = DataAccess::current();
    if (files == nullptr) {
        return nullptr;
    }
    int item = -1;
    const void* cached = nullptr;
    if (!files->openCached(path, "rb", &item, &cached, 0)) {
        return nullptr;
    }
    auto& blocks = liveBlocks();
    auto* block = static_cast<SharedCollisionBlock*>(const_cast<void*>(cached));
    if (block != nullptr && std::find(blocks.begin(), blocks.end(), block) != blocks.end()) {
        CollisionObject* shared = takeFromBlock(block, ownerIn, path, flags);
        files->close(item);
        if (shared != nullptr) {
            return shared;
        }
        files->forgetCachedData(block);
        if (!files->openCached(path, "rb", &item, &cached, 0)) {
            return nullptr;
        }
    } else if (cached != nullptr) {
        // Data another owner attached: read the file itself.
        files->close(item);
        item = files->open(path, "rb");
        if (item < 0) {
            return nullptr;
        }
    }
    std::vector<std::uint8_t> bytes(files->size(item));
    const int got = bytes.empty() ? 0 : files->read(item, bytes.data(), static_cast<int>(bytes.size()));
    if (got != static_cast<int>(bytes.size())) {
        files->close(item);
        return nullptr;
    }
    CollisionObject* object = createCollisionObjectFromMemory(bytes, ownerIn, path.c_str(), flags);
    // The first reading of a mesh or ray set file leaves its arrays with the file's item.
    auto* fresh = new SharedCollisionBlock{files, {}, {}};
    bool attached = false;
    if (object != nullptr && object->shapeKind == ShapeMesh && object->streamingRegistered == 0) {
        auto& mesh = static_cast<VelmiranCollisionObject&>(*object);
        std::shared_ptr<const CollisionMeshData> held = mesh.sharedData();
        std::shared_ptr<const CollisionMeshData> shared(held.get(),
                                                        [fresh, held](const CollisionMeshData*) mutable {
                                                            releaseBlock(fresh);
                                                            held.reset();
                                                        });
        fresh->mesh = shared;
        mesh.takeSharedData(mesh.ownerObject, std::move(shared));
        attached = true;
    } else if (object != nullptr && object->shapeKind == ShapeRaySet) {
        auto& rays = static_cast<RayCollisionObject&>(*object);
        std::shared_ptr<const CollisionRaySetData> held = rays.sharedData();
        std::shared_ptr<const CollisionRaySetData> shared(held.get(),
                                                          [fresh, held](const CollisionRaySetData*) mutable {
                                                              releaseBlock(fresh);
                                                              held.reset();
                                                          });
        fresh->rays = shared;
        rays.takeSharedData(rays.ownerObject, std::move(shared));
        attached = true;
    }
    if (attached) {
        blocks.push_back(fresh);
        files->setCachedData(item, fresh);
    } else {
        delete fresh;
    }
    files->close(item);
    return object;
}

} // namespace engine
