// The registry of everything whose data could stream in and out with world sections,
// and the owner of the streamed worlds. No streamed world is ever created, so the world
// slots stay empty and the per-frame step has nothing to do; the platform form adds the
// reading thread that a streamed world would use.
#pragma once

#include "engine/core/containers/grow_array.h"
#include "engine/core/game_object.h"
#include "engine/world/streaming_component.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// The caller's record of a read request: the reader stores the byte count of its last
// read here (nonzero: done), or Failed when the request could not be read at all (no such
// file, nothing read, or the reader stopped before reaching it), so that no caller waits
// for it forever.
struct StreamingRequestRecord {
    static constexpr std::uint32_t Failed = 0xFFFFFFFFu;
    std::atomic<std::uint32_t> completion{0};
};

// A request to read a pair of blocks from one file: block A at the offset, then block B
// right after it when its size is not 0.
struct StreamingReadRequest {
    static constexpr std::int32_t Kind = 3;
    static constexpr std::uint32_t Tag = 265;
    static constexpr std::size_t NameCapacity = 288;

    std::uint32_t tag = Tag;
    StreamingRequestRecord* record = nullptr;
    void* bufferA = nullptr;
    void* bufferB = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t sizeA = 0;
    std::uint32_t sizeB = 0;
    std::uint32_t unused = 0;
    char fileName[NameCapacity] = {};
};

class StreamingManager : public GameObject {
public:
    static constexpr int WorldSlots = 5;
    // Component kinds as the registering loaders pass them.
    enum : std::int32_t {
        KindGeometry = 0,
        KindTextureMap = 1,
        KindCollisionMesh = 2,
        KindMotionPack = 4,
    };

    StreamingManager();
    ~StreamingManager() override;

    // The published manager (the newest one made), or null once it is gone.
    static StreamingManager* current();

    // Prepares the component list; null when it cannot be had.
    GameObject* initialize() override;

    // Platform operations; the base has no reader.
    virtual void setReadDelay(std::int32_t milliseconds) { (void)milliseconds; }
    // 1 when the request of that kind was taken.
    virtual int submitRequest(std::int32_t kind, const void* request, std::size_t size);
    virtual int allocateBuffer(void** out, std::size_t size);
    virtual void freeBuffer(void* buffer);
    // Destroys every world and empties the component list; the platform form stops its
    // reader first.
    virtual int destroyAll();

    // The name is not kept. Always 1; a list that cannot grow leaves the component out.
    int registerComponent(const char* name, std::int32_t kind, StreamingComponent* component);
    // Puts newComponent in oldComponent's place with the old one's kind and indices;
    // returns the old one's second index, or the list length when it is not listed.
    std::int32_t replaceComponent(StreamingComponent* newComponent, StreamingComponent* oldComponent);
    // 0 static models, 2 collision models: the counts of the first streamed world.
    int streamedModelCount(int which) const;
    // The models of the first streamed world, made under root and appended to models;
    // without a streamed world nothing is made and the result is 0.
    int createStreamedStaticModels(GameObject* scene, std::vector<GameObject*>* models, GameObject* root);
    int createStreamedCollisionModels(GameObject* scene, std::vector<GameObject*>* models, GameObject* root,
                                      std::uint32_t mask);
    // The streamed texture of that name (without case) in any world; null without worlds,
    // so that texture loading reads the texture's own file.
    StreamingComponent* findStreamedTexture(const char* name) const;

    int componentCount() const { return components_.count(); }
    StreamingComponent* component(int index) const { return components_[index]; }
    // Drops every entry of a component; the others keep their order.
    void forget(StreamingComponent* component);

private:
    GrowArray<StreamingComponent*> components_;
    void* worlds_[WorldSlots] = {};
};

// Registers with the current manager; with none, only marks the component as registered
// and not streamed in, so that its data is left alone until something streams it.
int registerForStreaming(const char* name, std::int32_t kind, StreamingComponent* component);

} // namespace engine
