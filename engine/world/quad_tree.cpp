#include "engine/world/quad_tree.h"

#include "engine/world/search_globals.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

namespace {

constexpr int RootSide = 32768;
constexpr int BlocksPerChunk = 4096 / static_cast<int>(sizeof(QuadTreeNode::EntryBlock));
constexpr float NoBottom = 3.4028235e38f;
constexpr float NoTop = -3.4028235e38f;

int childIndexToward(int cx, int cz, int h) {
    return ((cz & h) != 0 ? 1 : 0) + ((cx & h) != 0 ? 2 : 0);
}

} // namespace

bool QuadTreeNode::hasChildren() const {
    if (!children_) {
        return false;
    }
    for (const auto& c : *children_) {
        if (c) {
            return true;
        }
    }
    return false;
}

QuadTree::QuadTree() {
    flags |= FlagReportsRegion;
    lastRegion_ = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
}

QuadTree::QuadTree(const Vec3& minCorner, const Vec3& maxCorner, float requestedSmallestCell) : QuadTree() {
    initialize(minCorner.x, minCorner.z, maxCorner.x, maxCorner.z, requestedSmallestCell);
}

QuadTree::~QuadTree() = default;

std::unique_ptr<QuadTreeNode> QuadTree::createNode() {
    return std::make_unique<QuadTreeNode>();
}

void QuadTree::clear() {
    endSearch();
    root_.reset();
    blockChunks_.clear();
    freeBlocks_.clear();
    ownResults_.clear();
    storedCount_ = 0;
    minX_ = maxX_ = minZ_ = maxZ_ = width_ = depth_ = 0;
}

const int* QuadTree::farToNearOrder(bool belowX, bool belowZ) {
    static const int orders[4][4] = {{3, 2, 1, 0}, {2, 3, 0, 1}, {1, 0, 3, 2}, {0, 1, 2, 3}};
    if (belowX) {
        return belowZ ? orders[0] : orders[1];
    }
    return belowZ ? orders[2] : orders[3];
}

void QuadTree::collectMarked(const QuadTreeNode& node, bool whole, int quadrant, QuadTreeGather& gather) {
    const std::uint8_t mark = whole ? static_cast<std::uint8_t>(1 << (quadrant & 3)) : 0;
    for (const EntryBlock* block = node.entries(); block != nullptr; block = block->next) {
        for (SearchableObject* entry : block->slots) {
            if (gather.count >= gather.limit) {
                return;
            }
            if (entry == nullptr) {
                continue;
            }
            const std::uint8_t others =
                entry->searchFlags & static_cast<std::uint8_t>(~SearchFlagQuadrantMask);
            if (entry->searchStamp != gather.stamp) {
                entry->searchStamp = gather.stamp;
                entry->searchFlags = static_cast<std::uint8_t>(others | mark);
                gather.out[gather.count++] = entry;
            } else {
                entry->searchFlags = whole ? static_cast<std::uint8_t>(entry->searchFlags | mark) : others;
            }
        }
    }
}

void QuadTreeNode::collectFarToNear(int px, int pz, int x, int z, int g, int quadrant,
                                    QuadTreeGather& gather) const {
    if (children_) {
        const int* order = QuadTree::farToNearOrder(px < x + g, pz < z + g);
        for (int k = 0; k < 4; ++k) {
            const int i = order[k];
            if (const QuadTreeNode* c = child(i)) {
                c->collectFarToNear(px, pz, x + ((i & 2) != 0 ? g : 0), z + ((i & 1) != 0 ? g : 0), g / 2, i,
                                    gather);
            }
        }
    }
    QuadTree::collectMarked(*this, true, quadrant, gather);
}

void QuadTree::initialize(float minX, float minZ, float maxX, float maxZ, float requestedSmallestCell) {
    root_ = createNode();
    minX_ = minX;
    maxX_ = maxX;
    minZ_ = minZ;
    maxZ_ = maxZ;
    width_ = maxX - minX;
    depth_ = maxZ - minZ;
    const float larger = std::max(width_, depth_);
    scale_ = larger > 0 ? 32768.0f / larger : 1.0f;
    inverseScale_ = 1.0f / scale_;
    requestedSmallestCell_ = requestedSmallestCell;
    const float requestedFixed = std::clamp(requestedSmallestCell * scale_, 0.0f, 32768.0f);
    const int requested = static_cast<int>(requestedFixed);
    for (int i = 0; i < MaxLevels; ++i) {
        levelSize_[i] = 16384 >> i;
        maxLevel_ = i;
        if (levelSize_[i] <= requested) {
            break;
        }
    }
    smallestCell_ = levelSize_[maxLevel_];
    flags &= ~FlagSearchOpen;
    nodeList_.clear();
    listPosition_ = -1;
    currentBlock_ = nullptr;
    slotIndex_ = 0;
    lastRegion_ = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
}

std::uint32_t QuadTree::packCode(int x, int z, int level, int mask) {
    const auto ux = static_cast<std::uint32_t>(std::clamp(x, 0, 32767));
    const auto uz = static_cast<std::uint32_t>(std::clamp(z, 0, 32767));
    return static_cast<std::uint32_t>(level) | (static_cast<std::uint32_t>(mask) << 4) | (uz << 5) |
           (ux << 17);
}

int QuadTree::toFixed(float offset) const {
    // Far-off or invalid coordinates are held just outside the tree, where they still
    // compare the same way.
    float f = offset * scale_;
    if (!(f >= -65536.0f)) {
        f = -65536.0f;
    }
    if (f > 98304.0f) {
        f = 98304.0f;
    }
    return static_cast<int>(f);
}

SearchHandle QuadTree::locatePoint(float x, float, float z, SearchHandle) {
    if (!root_) {
        return 0;
    }
    const float dx = x - minX_, dz = z - minZ_;
    if (!(dx >= 0 && dx <= width_ && dz >= 0 && dz <= depth_)) {
        return 0;
    }
    const int s = smallestCell_;
    const int fx = toFixed(dx), fz = toFixed(dz);
    const int cell = ((fz & s) != 0 ? 1 : 0) + ((fx & s) != 0 ? 2 : 0);
    return packCode(fx & -(2 * s), fz & -(2 * s), maxLevel_, 1 << cell);
}

bool QuadTree::boxOffsets(const Vec3* centre, const Vec3* halfExtents, float& loX, float& hiX, float& loZ,
                          float& hiZ) const {
    if (centre == nullptr || halfExtents == nullptr) {
        return false;
    }
    loX = centre->x - halfExtents->x - minX_;
    hiX = centre->x + halfExtents->x - minX_;
    loZ = centre->z - halfExtents->z - minZ_;
    hiZ = centre->z + halfExtents->z - minZ_;
    return true;
}

SearchHandle QuadTree::locateBox(const Vec3* centre, const Vec3* halfExtents, SearchHandle) {
    float loX, hiX, loZ, hiZ;
    if (!root_ || !boxOffsets(centre, halfExtents, loX, hiX, loZ, hiZ)) {
        return 0;
    }
    if (!(loX >= 0 && hiX <= width_ && loZ >= 0 && hiZ <= depth_)) {
        return 0;
    }
    int x0 = toFixed(loX), z0 = toFixed(loZ);
    int x1 = toFixed(hiX) + 1, z1 = toFixed(hiZ) + 1;
    int level = maxLevel_;
    for (int i = 0; i <= maxLevel_; ++i) {
        if (x1 - x0 >= levelSize_[i] || z1 - z0 >= levelSize_[i]) {
            level = i;
            break;
        }
    }
    int s = levelSize_[level];
    int ax0 = x0 & -s, ax1 = x1 & -s, az0 = z0 & -s, az1 = z1 & -s;
    if ((ax1 - ax0 > s || az1 - az0 > s) && level > 0) {
        --level;
        s = levelSize_[level];
        ax0 = x0 & -s, ax1 = x1 & -s, az0 = z0 & -s, az1 = z1 & -s;
    }
    // A box ending on the far edge reaches no cell beyond it, but keeps the last one: a box
    // as wide as the tree lies in both halves.
    if (ax1 >= RootSide) {
        ax1 = std::max(ax0, RootSide - s);
    }
    if (az1 >= RootSide) {
        az1 = std::max(az0, RootSide - s);
    }
    int mask = 1;
    if (az1 != az0) {
        mask |= 2;
    }
    if (ax1 != ax0) {
        mask |= 4;
    }
    if (az1 != az0 && ax1 != ax0) {
        mask |= 8;
    }
    return packCode(ax0, az0, level, mask);
}

void QuadTree::widen(QuadTreeNode& node, float bottom, float top) {
    const float oldBottom = node.spanCentre_ - node.spanHalf_;
    const float oldTop = node.spanCentre_ + node.spanHalf_;
    const float newBottom = std::min(oldBottom, bottom);
    const float newTop = std::max(oldTop, top);
    node.spanCentre_ = (newTop + newBottom) / 2;
    node.spanHalf_ = (newTop - newBottom) / 2;
}

QuadTreeNode* QuadTree::walkTo(int cx, int cz, int level, bool create, QuadTreeNode** parentOut,
                               int* childOut) {
    QuadTreeNode* node = root_.get();
    for (int k = 0; k <= level && node != nullptr; ++k) {
        const int i = childIndexToward(cx, cz, 16384 >> k);
        if (!node->children_) {
            if (!create) {
                return nullptr;
            }
            node->children_ = std::make_unique<std::array<std::unique_ptr<QuadTreeNode>, 4>>();
        }
        auto& slot = (*node->children_)[i];
        if (!slot && create) {
            slot = createNode();
        }
        if (parentOut != nullptr) {
            *parentOut = node;
            *childOut = i;
        }
        node = slot.get();
    }
    return node;
}

QuadTree::EntryBlock* QuadTree::takeBlock() {
    if (freeBlocks_.empty()) {
        blockChunks_.push_back(std::make_unique<EntryBlock[]>(BlocksPerChunk));
        for (int i = BlocksPerChunk - 1; i >= 0; --i) {
            freeBlocks_.push_back(&blockChunks_.back()[i]);
        }
    }
    EntryBlock* block = freeBlocks_.back();
    freeBlocks_.pop_back();
    *block = EntryBlock{};
    return block;
}

void QuadTree::giveBlock(EntryBlock* block) {
    freeBlocks_.push_back(block);
}

void QuadTree::appendEntry(QuadTreeNode& node, SearchableObject* entry) {
    EntryBlock* last = nullptr;
    for (EntryBlock* block = node.entries_; block != nullptr; block = block->next) {
        for (SearchableObject*& slot : block->slots) {
            if (slot == nullptr) {
                slot = entry;
                return;
            }
        }
        last = block;
    }
    EntryBlock* block = takeBlock();
    block->slots[0] = entry;
    if (last != nullptr) {
        last->next = block;
    } else {
        node.entries_ = block;
    }
}

bool QuadTree::removeEntry(QuadTreeNode& node, SearchableObject* entry) {
    EntryBlock** link = &node.entries_;
    while (*link != nullptr) {
        EntryBlock* block = *link;
        bool held = false, empty = true;
        for (SearchableObject*& slot : block->slots) {
            if (slot == entry) {
                slot = nullptr;
                held = true;
            }
            empty = empty && slot == nullptr;
        }
        if (empty) {
            *link = block->next;
            giveBlock(block);
        } else {
            link = &block->next;
        }
        if (held) {
            return true;
        }
    }
    return false;
}

template <typename Visit> void QuadTree::forEachCellOfCode(std::uint32_t code, Visit&& visitCell) const {
    const int mask = codeMask(code);
    const int s = levelSize_[codeLevel(code)];
    for (int cell = 0; cell < 4; ++cell) {
        if ((mask & (1 << cell)) != 0) {
            visitCell(codeX(code) + ((cell & 2) != 0 ? s : 0), codeZ(code) + ((cell & 1) != 0 ? s : 0));
        }
    }
}

void QuadTree::insert(SearchableObject* entry, SearchHandle handle, const Vec3* centre,
                      const Vec3* halfExtents) {
    const auto code = static_cast<std::uint32_t>(handle);
    if (code == 0 || !root_ || entry == nullptr) {
        return;
    }
    if ((flags & FlagSearchOpen) != 0) {
        endSearch();
    }
    ++storedCount_;
    entry->searchStamp = 0;
    const bool hasRange = centre != nullptr && halfExtents != nullptr;
    const float bottom = hasRange ? centre->y - halfExtents->y : NoBottom;
    const float top = hasRange ? centre->y + halfExtents->y : NoTop;
    const int level = codeLevel(code);
    forEachCellOfCode(code, [&](int cx, int cz) {
        QuadTreeNode* node = root_.get();
        if (hasRange) {
            widen(*node, bottom, top);
        }
        for (int k = 0; k <= level; ++k) {
            const int i = childIndexToward(cx, cz, 16384 >> k);
            if (!node->children_) {
                node->children_ = std::make_unique<std::array<std::unique_ptr<QuadTreeNode>, 4>>();
            }
            auto& slot = (*node->children_)[i];
            if (!slot) {
                slot = createNode();
            }
            node = slot.get();
            if (hasRange) {
                widen(*node, bottom, top);
            }
        }
        appendEntry(*node, entry);
    });
}

void QuadTree::update(SearchableObject*, SearchHandle handle, const Vec3* centre, const Vec3* halfExtents) {
    const auto code = static_cast<std::uint32_t>(handle);
    if (code == 0 || !root_ || centre == nullptr || halfExtents == nullptr) {
        return;
    }
    const float bottom = centre->y - halfExtents->y, top = centre->y + halfExtents->y;
    const int level = codeLevel(code);
    forEachCellOfCode(code, [&](int cx, int cz) {
        QuadTreeNode* node = root_.get();
        widen(*node, bottom, top);
        for (int k = 0; k <= level && node != nullptr; ++k) {
            node = node->child(childIndexToward(cx, cz, 16384 >> k));
            if (node != nullptr) {
                widen(*node, bottom, top);
            }
        }
    });
}

void QuadTree::remove(SearchableObject* entry, SearchHandle handle) {
    const auto code = static_cast<std::uint32_t>(handle);
    if (code == 0 || !root_) {
        return;
    }
    if ((flags & FlagSearchOpen) != 0) {
        endSearch();
    }
    --storedCount_;
    const int level = codeLevel(code);
    forEachCellOfCode(code, [&](int cx, int cz) {
        QuadTreeNode* parent = nullptr;
        int childSlot = 0;
        QuadTreeNode* node = walkTo(cx, cz, level, false, &parent, &childSlot);
        if (node == nullptr) {
            return;
        }
        removeEntry(*node, entry);
        if (node->entries_ == nullptr && !node->hasChildren() && parent != nullptr) {
            (*parent->children_)[childSlot].reset();
        }
    });
}

template <typename Visit> void QuadTree::walkWhole(QuadTreeNode& node, Visit&& visitNode) {
    for (int i = 0; i < 4; ++i) {
        if (QuadTreeNode* c = node.child(i)) {
            walkWhole(*c, visitNode);
        }
    }
    visitNode(node);
}

template <typename Visit> void QuadTree::walkBox(const FixedBox& box, Visit&& visitNode) {
    struct Walker {
        const FixedBox& box;
        Visit& visitNode;
        QuadTree& tree;
        void visit(QuadTreeNode& node, int x, int z, int g) {
            if (g >= tree.smallestCell_) {
                for (int i = 0; i < 4; ++i) {
                    QuadTreeNode* c = node.child(i);
                    if (c == nullptr) {
                        continue;
                    }
                    const int l = x + ((i & 2) != 0 ? g : 0);
                    const int m = z + ((i & 1) != 0 ? g : 0);
                    if (l + g < box.x0 || box.x1 < l || m + g < box.z0 || box.z1 < m) {
                        continue;
                    }
                    if (l >= box.x0 && l + g <= box.x1 && m >= box.z0 && m + g <= box.z1) {
                        tree.walkWhole(*c, visitNode);
                    } else {
                        visit(*c, l, m, g / 2);
                    }
                }
            }
            visitNode(node);
        }
    };
    Walker walker{box, visitNode, *this};
    walker.visit(*root_, 0, 0, 16384);
}

void QuadTree::collectNode(QuadTreeNode& node) {
    const std::uint64_t stamp = searchGlobals().searchStamp;
    for (EntryBlock* block = node.entries_; block != nullptr; block = block->next) {
        for (SearchableObject* entry : block->slots) {
            if (found_ >= limit_) {
                return;
            }
            if (entry != nullptr && entry->searchStamp != stamp &&
                (entry->searchFlags & SearchFlagDormant) == 0) {
                entry->searchStamp = stamp;
                results_[found_++] = entry;
            }
        }
    }
}

int QuadTree::collectInBox(const Vec3* centre, const Vec3* halfExtents, int* count,
                           SearchableObject*** ownBufferOut, SearchableObject** callerBuffer) {
    float loX, hiX, loZ, hiZ;
    if (!root_ || !boxOffsets(centre, halfExtents, loX, hiX, loZ, hiZ)) {
        return 0;
    }
    if (loX > hiX) {
        std::swap(loX, hiX);
    }
    if (loZ > hiZ) {
        std::swap(loZ, hiZ);
    }
    if (hiX < 0 || loX > width_ || hiZ < 0 || loZ > depth_ ||
        (ownBufferOut == nullptr && callerBuffer == nullptr) || count == nullptr) {
        return 0;
    }
    if ((flags & FlagSearchOpen) != 0) {
        endSearch();
    }
    advanceSearchStamp();
    if (ownBufferOut != nullptr) {
        if (ownResults_.size() < static_cast<std::size_t>(storedCount_)) {
            ownResults_.assign(static_cast<std::size_t>(storedCount_), nullptr);
        }
        limit_ = storedCount_;
        results_ = ownResults_.data();
        *ownBufferOut = results_;
        flags |= FlagSearchOpen;
    } else {
        limit_ = *count;
        results_ = callerBuffer;
        flags &= ~FlagSearchOpen;
    }
    found_ = 0;
    const FixedBox box{toFixed(loX), toFixed(loZ), toFixed(hiX), toFixed(hiZ)};
    walkBox(box, [this](QuadTreeNode& node) { collectNode(node); });
    *count = found_;
    if (ownBufferOut == nullptr) {
        results_ = nullptr;
    }
    return 1;
}

int QuadTree::beginBoxSearch(const Vec3* centre, const Vec3* halfExtents, Vec3* regionMin, Vec3* regionMax) {
    float loX, hiX, loZ, hiZ;
    if (!root_ || !boxOffsets(centre, halfExtents, loX, hiX, loZ, hiZ)) {
        return 0;
    }
    if (loX > hiX) {
        std::swap(loX, hiX);
    }
    if (loZ > hiZ) {
        std::swap(loZ, hiZ);
    }
    if (hiX < 0 || loX > width_ || hiZ < 0 || loZ > depth_) {
        return 0;
    }
    const int s = smallestCell_;
    const FixedBox region{toFixed(loX) & -s, toFixed(loZ) & -s, (toFixed(hiX) & -s) + s - 1,
                          (toFixed(hiZ) & -s) + s - 1};
    if (regionMin != nullptr) {
        *regionMin = Vec3{minX_ + static_cast<float>(region.x0) * inverseScale_, -3.4028235e38f,
                          minZ_ + static_cast<float>(region.z0) * inverseScale_, regionMin->w};
    }
    if (regionMax != nullptr) {
        *regionMax = Vec3{minX_ + static_cast<float>(region.x1) * inverseScale_, 3.4028235e38f,
                          minZ_ + static_cast<float>(region.z1) * inverseScale_, regionMax->w};
    }
    if ((flags & FlagSearchOpen) != 0) {
        if (results_ == nullptr && region.x0 == lastRegion_.x0 && region.z0 == lastRegion_.z0 &&
            region.x1 == lastRegion_.x1 && region.z1 == lastRegion_.z1) {
            restartSearch();
            return 1;
        }
        endSearch();
    }
    results_ = nullptr;
    flags |= FlagSearchOpen;
    advanceSearchStamp();
    lastRegion_ = region;
    nodeList_.clear();
    walkBox(region, [this](QuadTreeNode& node) {
        if (node.entries_ != nullptr) {
            nodeList_.push_back(&node);
        }
    });
    listPosition_ = static_cast<int>(nodeList_.size()) - 1;
    currentBlock_ = nullptr;
    slotIndex_ = 0;
    return 1;
}

SearchableObject* QuadTree::nextResult() {
    if ((flags & FlagSearchOpen) == 0 || results_ != nullptr) {
        return nullptr;
    }
    const std::uint64_t stamp = searchGlobals().searchStamp;
    while (listPosition_ >= 0) {
        if (currentBlock_ == nullptr) {
            currentBlock_ = nodeList_[listPosition_]->entries_;
            slotIndex_ = 0;
        }
        while (currentBlock_ != nullptr) {
            while (slotIndex_ < 4) {
                SearchableObject* entry = currentBlock_->slots[slotIndex_++];
                if (entry != nullptr && entry->searchStamp != stamp &&
                    (entry->searchFlags & SearchFlagDormant) == 0) {
                    entry->searchStamp = stamp;
                    return entry;
                }
            }
            currentBlock_ = currentBlock_->next;
            slotIndex_ = 0;
        }
        --listPosition_;
    }
    return nullptr;
}

int QuadTree::restartSearch() {
    listPosition_ = static_cast<int>(nodeList_.size()) - 1;
    currentBlock_ = nullptr;
    slotIndex_ = 0;
    advanceSearchStamp();
    return 0;
}

void QuadTree::endSearch() {
    if ((flags & FlagSearchOpen) == 0) {
        return;
    }
    nodeList_.clear();
    listPosition_ = -1;
    currentBlock_ = nullptr;
    slotIndex_ = 0;
    results_ = nullptr;
    lastRegion_ = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    flags &= ~FlagSearchOpen;
}

} // namespace engine
