// The spatial search method: entries indexed by their horizontal box in a fixed-point
// quad tree. An entry sits at one level in up to four cells of a 2 by 2 square, so a
// query meets it at most four times; the search stamp returns it once.
#pragma once

#include "engine/world/search_method.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class QuadTree;

// The array a far-to-near collection fills: entries go in until count reaches limit; an
// entry already stamped with stamp only has its wholly-inside marks updated.
struct QuadTreeGather {
    SearchableObject** out = nullptr;
    int count = 0;
    int limit = 0;
    std::uint64_t stamp = 0;
};

class QuadTreeNode {
public:
    struct EntryBlock {
        EntryBlock* next = nullptr;
        SearchableObject* slots[4] = {};
    };

    QuadTreeNode() = default;
    QuadTreeNode(const QuadTreeNode&) = delete;
    QuadTreeNode& operator=(const QuadTreeNode&) = delete;
    virtual ~QuadTreeNode() = default;

    QuadTreeNode* child(int i) const { return children_ ? (*children_)[i].get() : nullptr; }
    bool hasChildren() const;
    const EntryBlock* entries() const { return entries_; }
    float spanCentre() const { return spanCentre_; }
    float spanHalfHeight() const { return spanHalf_; }

    // Gathers the whole subtree, children far to near from the fixed point (px, pz) and
    // before the node's own entries; each entry is marked with the quadrant (child number)
    // through which it was reached. (x, z) is the node's lower corner, g its children's side.
    void collectFarToNear(int px, int pz, int x, int z, int g, int quadrant, QuadTreeGather& gather) const;

private:
    friend class QuadTree;

    std::unique_ptr<std::array<std::unique_ptr<QuadTreeNode>, 4>> children_;
    EntryBlock* entries_ = nullptr;
    // Vertical range of everything inserted at or below; starts empty.
    float spanCentre_ = 0.0f;
    float spanHalf_ = -3.4028235e38f;
};

class QuadTree : public SearchMethod {
public:
    static constexpr int MaxLevels = 12;

    QuadTree();
    QuadTree(const Vec3& minCorner, const Vec3& maxCorner, float requestedSmallestCell);
    ~QuadTree() override;

    void initialize(float minX, float minZ, float maxX, float maxZ, float requestedSmallestCell);

    SearchHandle locatePoint(float x, float y, float z, SearchHandle previous) override;
    SearchHandle locateBox(const Vec3* centre, const Vec3* halfExtents, SearchHandle previous) override;
    void insert(SearchableObject* entry, SearchHandle code, const Vec3* centre,
                const Vec3* halfExtents) override;
    void update(SearchableObject* entry, SearchHandle code, const Vec3* centre,
                const Vec3* halfExtents) override;
    void remove(SearchableObject* entry, SearchHandle code) override;
    int collectInBox(const Vec3* centre, const Vec3* halfExtents, int* count,
                     SearchableObject*** ownBufferOut, SearchableObject** callerBuffer) override;
    int beginBoxSearch(const Vec3* centre, const Vec3* halfExtents, Vec3* regionMin,
                       Vec3* regionMax) override;
    SearchableObject* nextResult() override;
    int restartSearch() override;
    void endSearch() override;

    virtual std::unique_ptr<QuadTreeNode> createNode();
    // Empties the tree and forgets its bounds; initialize makes it usable again.
    void clear();

    // One node's entries into the gather; whole marks them with 1 << quadrant, otherwise
    // their marks are cleared.
    static void collectMarked(const QuadTreeNode& node, bool whole, int quadrant, QuadTreeGather& gather);
    // Visiting order of the four children from a point relative to the split lines.
    static const int* farToNearOrder(bool belowX, bool belowZ);

    // Cell codes: level in bits 0-3, cell mask in bits 4-7, corner z and x above.
    static std::uint32_t packCode(int x, int z, int level, int mask);
    static int codeLevel(std::uint32_t code) { return static_cast<int>(code & 0xF); }
    static int codeMask(std::uint32_t code) { return static_cast<int>((code >> 4) & 0xF); }
    static int codeX(std::uint32_t code) { return static_cast<int>((code >> 17) & 0x7FF8); }
    static int codeZ(std::uint32_t code) { return static_cast<int>((code >> 5) & 0x7FF8); }

    int maxLevel() const { return maxLevel_; }
    int smallestCell() const { return smallestCell_; }
    int levelSize(int i) const { return levelSize_[i]; }
    float scale() const { return scale_; }
    float inverseScale() const { return inverseScale_; }
    float minimumX() const { return minX_; }
    float minimumZ() const { return minZ_; }
    float maximumX() const { return maxX_; }
    float maximumZ() const { return maxZ_; }
    int storedCount() const { return storedCount_; }
    const QuadTreeNode* root() const { return root_.get(); }

private:
    using EntryBlock = QuadTreeNode::EntryBlock;

    struct FixedBox {
        int x0, z0, x1, z1;
    };

    QuadTreeNode* walkTo(int cx, int cz, int level, bool create, QuadTreeNode** parentOut, int* childOut);
    static void widen(QuadTreeNode& node, float bottom, float top);
    void appendEntry(QuadTreeNode& node, SearchableObject* entry);
    bool removeEntry(QuadTreeNode& node, SearchableObject* entry);
    bool boxOffsets(const Vec3* centre, const Vec3* halfExtents, float& loX, float& hiX, float& loZ,
                    float& hiZ) const;
    template <typename Visit> void walkBox(const FixedBox& box, Visit&& visitNode);
    template <typename Visit> void walkWhole(QuadTreeNode& node, Visit&& visitNode);
    // Calls visitCell (x, z) with the corner of each of the up to four cells a code marks.
    template <typename Visit> void forEachCellOfCode(std::uint32_t code, Visit&& visitCell) const;
    void collectNode(QuadTreeNode& node);
    EntryBlock* takeBlock();
    void giveBlock(EntryBlock* block);
    int toFixed(float offset) const;

    float minX_ = 0, maxX_ = 0, minZ_ = 0, maxZ_ = 0, width_ = 0, depth_ = 0;
    int maxLevel_ = 0;
    int smallestCell_ = 0;
    float scale_ = 0, inverseScale_ = 0;
    int levelSize_[MaxLevels] = {};
    float requestedSmallestCell_ = 0;
    std::unique_ptr<QuadTreeNode> root_;

    std::vector<std::unique_ptr<EntryBlock[]>> blockChunks_;
    std::vector<EntryBlock*> freeBlocks_;

    // The open box search: the nodes holding entries, in reading order reversed.
    std::vector<QuadTreeNode*> nodeList_;
    int listPosition_ = 0;
    const EntryBlock* currentBlock_ = nullptr;
    int slotIndex_ = 0;
    FixedBox lastRegion_;

    int storedCount_ = 0;
    std::vector<SearchableObject*> ownResults_;
    SearchableObject** results_ = nullptr;
    int found_ = 0;
    int limit_ = 0;
};

} // namespace engine
