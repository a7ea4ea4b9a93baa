#include "engine/core/virtual_network.h"

#include <algorithm>

namespace engine {
namespace {

void removeUnordered(std::vector<VNNode*>& array, const VNNode* node) {
    const auto found = std::find(array.begin(), array.end(), node);
    if (found == array.end()) return;
    *found = array.back();
    array.pop_back();
}

void appendUnique(std::vector<VNNode*>& array, VNNode* node) {
    if (std::find(array.begin(), array.end(), node) == array.end()) array.push_back(node);
}

} // namespace

VirtualNetwork* VirtualNetwork::instance_ = nullptr;

VNObject::VNObject(std::uint32_t groupMask) {
    if (VirtualNetwork* bus = VirtualNetwork::instance()) bus->getNode(this, groupMask);
}

VNObject::~VNObject() {
    // Every node made for this object goes, also one made under an earlier id.
    if (VirtualNetwork* bus = VirtualNetwork::instance()) bus->destroyNodesOf(this);
}

VirtualNetwork::VirtualNetwork(bool active) : GameObject(active) {
    nodes_.reserve(256);
    instance_ = this;
}

VirtualNetwork::~VirtualNetwork() {
    if (instance_ == this) instance_ = nullptr;
}

VNNode* VirtualNetwork::findNode(const VNObject* object) const {
    if (object == nullptr) return nullptr;
    const auto found = lookup_.find({object, object->id});
    return found == lookup_.end() ? nullptr : found->second;
}

VNNode* VirtualNetwork::getNode(VNObject* object, std::uint32_t groupMask) {
    if (object == nullptr) return nullptr;
    if (VNNode* node = findNode(object)) return node;
    auto made = std::make_unique<VNNode>();
    VNNode* node = made.get();
    node->id = object->id;
    node->groupMask = groupMask;
    node->object = object;
    node->receivers.reserve(3);
    if (groupMask != 0) {
        for (const auto& other : nodes_) {
            if (other->listenMask & groupMask) node->receivers.push_back(other.get());
        }
    }
    if (nodes_.size() == nodes_.capacity()) nodes_.reserve(nodes_.size() + 128);
    nodes_.push_back(std::move(made));
    lookup_.emplace(NodeKey{object, object->id}, node);
    return node;
}

std::int32_t VirtualNetwork::send(VNObject* sender, std::int32_t kind, std::int32_t type, void* data,
                                  std::int32_t value) {
    VNNode* node = findNode(sender);
    if (node == nullptr) return 0;
    const VNMessage message{kind, type, value, data};
    if (snapshots_.size() <= depth_) snapshots_.resize(depth_ + 1);
    // Copied into the buffer of this level: receivers may change the arrays.
    snapshots_[depth_].assign(node->receivers.begin(), node->receivers.end());
    const std::size_t level = depth_++;
    for (std::size_t i = 0; i < snapshots_[level].size(); ++i) {
        // A sender destroyed by a receiver can no longer be named to the others.
        if (node->object == nullptr) break;
        VNNode* receiver = snapshots_[level][i];
        if (receiver->object != nullptr) receiver->object->onMessage(sender, message);
    }
    if (--depth_ == 0) freeDeadNodes();
    return 1;
}

std::int32_t VirtualNetwork::connect(VNObject* receiver, VNObject* sender, std::int32_t type) {
    if (receiver == nullptr || sender == nullptr) return 0;
    VNNode* to = getNode(receiver, 0);
    VNNode* from = getNode(sender, 0);
    if (type == VNConnectMessages) appendUnique(from->receivers, to);
    return 1;
}

std::int32_t VirtualNetwork::subscribeMask(VNObject* object, std::uint32_t mask, std::int32_t type) {
    VNNode* node = getNode(object, 0);
    if (node == nullptr) return 0;
    if (type == VNConnectMessages) {
        node->listenMask |= mask;
        for (const auto& other : nodes_) {
            if (other.get() != node && (other->groupMask & mask)) appendUnique(other->receivers, node);
        }
    }
    return 1;
}

std::int32_t VirtualNetwork::unsubscribeMask(VNObject* object, std::uint32_t mask) {
    VNNode* node = getNode(object, 0);
    if (node == nullptr) return 0;
    node->listenMask &= ~mask;
    for (const auto& other : nodes_) {
        if (other.get() == node || !(other->groupMask & mask)) continue;
        removeUnordered(other->receivers, node);
        removeUnordered(node->receivers, other.get());
    }
    return 1;
}

std::int32_t VirtualNetwork::disconnectPair(VNObject* a, VNObject* b) {
    VNNode* first = findNode(a);
    VNNode* second = findNode(b);
    if (first && second) {
        removeUnordered(first->receivers, second);
        removeUnordered(second->receivers, first);
    }
    return 1;
}

std::int32_t VirtualNetwork::disconnect(VNObject* object) {
    if (VNNode* node = findNode(object)) {
        for (const auto& other : nodes_)
            removeUnordered(other->receivers, node);
    }
    return 1;
}

std::int32_t VirtualNetwork::destroyNode(VNNode* node) {
    const auto found = std::find_if(nodes_.begin(), nodes_.end(),
                                    [node](const std::unique_ptr<VNNode>& n) { return n.get() == node; });
    if (found == nodes_.end()) return 0;
    for (const auto& other : nodes_)
        removeUnordered(other->receivers, node);
    if (node->object != nullptr) {
        const auto entry = lookup_.find({node->object, node->id});
        if (entry != lookup_.end() && entry->second == node) lookup_.erase(entry);
    }
    node->object = nullptr;
    node->receivers.clear();
    std::unique_ptr<VNNode> owned = std::move(*found);
    *found = std::move(nodes_.back());
    nodes_.pop_back();
    // A delivery in progress may still hold the node in its snapshot.
    if (depth_ > 0) dead_.push_back(std::move(owned));
    return 1;
}

void VirtualNetwork::destroyNodesOf(const VNObject* object) {
    for (std::size_t i = nodes_.size(); i-- > 0;) {
        if (i < nodes_.size() && nodes_[i]->object == object) destroyNode(nodes_[i].get());
    }
}

void VirtualNetwork::freeDeadNodes() {
    dead_.clear();
}

} // namespace engine
