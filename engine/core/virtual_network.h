// The in-process publish and subscribe bus: participants mix in a VNObject, register
// under a group mask, and receive the messages of the objects they are connected to or
// whose groups they listen to. Delivery is synchronous, inside send.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class VirtualNetwork;

// What travels on the bus; kinds and types belong to the senders and receivers.
struct VNMessage {
    std::int32_t kind = 0;
    std::int32_t type = 0;
    std::int32_t value = 0;
    void* data = nullptr;
};

// Connection type that connects messages.
inline constexpr std::int32_t VNConnectMessages = 8;

class VNObject {
public:
    // Registers with the bus, when there is one.
    explicit VNObject(std::uint32_t groupMask);
    VNObject(const VNObject&) = delete;
    VNObject& operator=(const VNObject&) = delete;
    // Leaves the bus: no message reaches the object afterwards.
    virtual ~VNObject();

    virtual std::int32_t onMessage(VNObject* /*sender*/, const VNMessage& /*message*/) { return 1; }

    std::int32_t id = 0;
    VNObject* owner = this;
};

// One registered object with the receivers of its messages.
struct VNNode {
    std::int32_t id = 0;
    std::uint32_t groupMask = 0;
    std::uint32_t listenMask = 0;
    VNObject* object = nullptr; // null once destroyed; the node is freed when no delivery runs
    std::vector<VNNode*> receivers;
};

class VirtualNetwork : public GameObject {
public:
    explicit VirtualNetwork(bool active);
    ~VirtualNetwork() override;

    // The one bus, or null.
    static VirtualNetwork* instance() { return instance_; }

    // The object's node, made when new; a new node in some groups is heard at once by
    // every node that listens to one of them.
    VNNode* getNode(VNObject* object, std::uint32_t groupMask);
    VNNode* findNode(const VNObject* object) const;

    // Delivers {kind, type, value, data} to the sender's receivers as they were when
    // the send began: receivers connected meanwhile wait for the next message, receivers
    // destroyed meanwhile are skipped. 0 when the sender has no node.
    std::int32_t send(VNObject* sender, std::int32_t kind, std::int32_t type, void* data, std::int32_t value);
    std::int32_t connect(VNObject* receiver, VNObject* sender, std::int32_t type);
    std::int32_t subscribeMask(VNObject* object, std::uint32_t mask, std::int32_t type);
    std::int32_t unsubscribeMask(VNObject* object, std::uint32_t mask);
    std::int32_t disconnectPair(VNObject* a, VNObject* b);
    // Nobody receives the object's messages any more; it keeps its own receivers.
    std::int32_t disconnect(VNObject* object);
    std::int32_t destroyNode(VNNode* node);

    std::size_t nodeCount() const { return nodes_.size(); }

private:
    friend class VNObject;

    struct NodeKey {
        const VNObject* object;
        std::int32_t id;
        bool operator==(const NodeKey&) const = default;
    };
    struct NodeKeyHash {
        std::size_t operator()(const NodeKey& key) const {
            return std::hash<const void*>()(key.object) ^
                   (static_cast<std::size_t>(key.id) * 0x9E3779B97F4A7C15ull);
        }
    };

    void destroyNodesOf(const VNObject* object);
    void freeDeadNodes();

    static VirtualNetwork* instance_;

    std::vector<std::unique_ptr<VNNode>> nodes_;
    std::unordered_map<NodeKey, VNNode*, NodeKeyHash> lookup_;
    // Nodes destroyed during a delivery, freed when the outermost send returns.
    std::vector<std::unique_ptr<VNNode>> dead_;
    // One receiver snapshot per nesting level of send.
    std::vector<std::vector<VNNode*>> snapshots_;
    std::size_t depth_ = 0;
};

} // namespace engine
