// Flash tags: the 18 kinds of definition and timeline tags a movie holds, their bodies,
// the placement data and frames they share, and the manager that makes tags, placement
// blocks and render items from pools sized per kind.
#pragma once

#include "engine/core/containers/block_allocator.h"
#include "engine/ui/flash/swf_defs.h"
#include "engine/ui/flash/swf_shape.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {
class IconGeometryDataItem;
class IconVSDataItem;
} // namespace engine

namespace ui {

class SWFDLDepthNodeSprite;
struct SWFPlayerContext;

// Frees a key-frame snapshot node, a type the tags know only by name.
struct SWFSnapshotDeleter {
    void operator()(SWFDLDepthNodeSprite* node) const;
};

enum SWFTagKind : std::uint8_t {
    SWFKindTag = 0,
    SWFKindDefineShape = 1,
    SWFKindSetBackgroundColor = 2,
    SWFKindDefineFont = 3,
    SWFKindDefineText = 4,
    SWFKindDoAction = 5,
    SWFKindPlaceObject = 6,
    SWFKindPlaceObjectMM = 7,
    SWFKindPlaceObjectMCX = 8,
    SWFKindPlaceObjectMMCX = 9,
    SWFKindRemoveObject = 10,
    SWFKindDefineButton = 11,
    SWFKindDefineEditTextGlyph = 12,
    SWFKindDefineEditTextDevice = 13,
    SWFKindDefineSprite = 14,
    SWFKindFrameLabel = 15,
    SWFKindDefineMorphShape = 16,
    SWFKindDefineFont2 = 17,
    SWFKindCount = 18,
};

// Definitions stand in the movie's tag list and are referred to by position; the others
// stand in frames.
bool isDefinitionKind(std::uint8_t kind);

class SWFTag {
public:
    virtual ~SWFTag() = default;
    // The body; false with the reader's error set when it is damaged.
    virtual bool read(SWFReader& in);

    std::uint8_t kind = 0;
};

// Whether bytes are an action stream the interpreter can walk: every payload inside the
// bytes and a zero code before their end.
bool isWellFormedActionCode(const std::string& code);

// Placement data: links to a matrix and a colour transform (not owned) and a name.
struct SWFTagData {
    const SWFMatrix* matrix = nullptr;
    const SWFColorTransform* colorTransform = nullptr;
    bool hasName = false;
    std::string name;

    bool read(SWFReader& in);
    void setName(const char* text);
    void copyFrom(const SWFTagData& other);
};

struct SWFFrame {
    bool hasLabel = false;
    std::string label;
    std::span<SWFTag*> tags; // from the manager's arena

    // Control tags only: a definition inside a frame is a damaged file.
    bool read(SWFReader& in);
    void setLabel(const char* text);
};

struct SWFBounds {
    std::int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool read(SWFReader& in);
    bool operator==(const SWFBounds&) const = default;
};

class SWFTagSetBackgroundColor : public SWFTag {
public:
    bool read(SWFReader& in) override { return in.rgba(colour); }
    SWFRgba colour;
};

class SWFTagDefineShape3 : public SWFTag {
public:
    bool read(SWFReader& in) override;
    std::uint16_t shapeNumber = 0;
    SWFBounds bounds;
    SWFShape shape;
};

class SWFTagDoAction : public SWFTag {
public:
    bool read(SWFReader& in) override;
    std::string code;
};

class SWFTagPlaceObject2 : public SWFTag {
public:
    bool read(SWFReader& in) override;
    SWFTagData placement;
    std::uint16_t character = 0;
    std::uint16_t depth = 0;
    std::uint8_t move = 0;
};

class SWFTagPlaceObject2MM : public SWFTag {
public:
    bool read(SWFReader& in) override { return in.u16(depth) && in.matrix(matrix); }
    std::uint16_t depth = 0;
    SWFMatrix matrix;
};

class SWFTagPlaceObject2MCX : public SWFTag {
public:
    bool read(SWFReader& in) override { return in.u16(depth) && in.colorTransform(colorTransform); }
    std::uint16_t depth = 0;
    SWFColorTransform colorTransform;
};

class SWFTagPlaceObject2MMCX : public SWFTag {
public:
    bool read(SWFReader& in) override {
        return in.u16(depth) && in.matrix(matrix) && in.colorTransform(colorTransform);
    }
    std::uint16_t depth = 0;
    SWFColorTransform colorTransform;
    SWFMatrix matrix;
};

class SWFTagRemoveObject2 : public SWFTag {
public:
    bool read(SWFReader& in) override { return in.u16(depth); }
    std::uint16_t depth = 0;
};

struct SWFButtonRecord {
    std::uint16_t character = 0;
    std::uint16_t depth = 0;
    std::uint8_t states = 0;
    SWFColorTransform colorTransform;
    SWFMatrix matrix;
};

struct SWFButtonAction {
    std::uint16_t conditions = 0;
    std::string code;
};

class SWFTagDefineButton2 : public SWFTag {
public:
    enum : std::uint8_t { StateUp = 1, StateOver = 2, StateDown = 4, StateHitTest = 8 };
    bool read(SWFReader& in) override;
    std::uint16_t buttonNumber = 0;
    std::uint16_t actionOffset = 0;
    std::vector<SWFButtonAction> actions;
    std::vector<SWFButtonRecord> records;
    std::uint8_t menu = 0;
};

// How deep sprites and buttons may nest in a movie: the reader refuses a deeper movie, and
// every walk of a display list (drawing and its hit test, the frame steps, snapshot copies)
// goes no deeper below where it starts.
inline constexpr int SWFMaxNesting = 64;

class SWFTagDefineSprite : public SWFTag {
public:
    SWFTagDefineSprite() { kind = SWFKindDefineSprite; }
    bool read(SWFReader& in) override;
    // u32 frame count, then the frames (the root timeline's layout).
    bool readTimeline(SWFReader& in);
    // Applies the frame's control tags to the node's list, queues its actions when asked,
    // and sweeps the list.
    void executeFrame(std::int32_t frame, bool runActions, SWFDLDepthNodeSprite& node);
    // One snapshot of the list per frame whose label holds "mjfr" (any case); replaces
    // those of an earlier player.
    void buildSnapshots(SWFPlayerContext* context);
    std::vector<SWFFrame> frames;
    std::vector<std::unique_ptr<SWFDLDepthNodeSprite, SWFSnapshotDeleter>> snapshots;
    std::uint16_t spriteNumber = 0;
    std::uint16_t frameCount = 0;
};

class SWFTagFrameLabel : public SWFTag {
public:
    bool read(SWFReader& in) override { return in.shortText(label, "frame label without its terminator"); }
    std::string label;
};

class SWFTagDefineMorphShape : public SWFTag {
public:
    bool read(SWFReader& in) override;
    SWFStyleList fillStyles, lineStyles;
    SWFShape startShape;
    SWFBounds startBounds, endBounds;
    SWFShape endShape;
    std::uint16_t shapeNumber = 0xFFFF;
};

// The objects-per-block of the 18 tag pools (0-17), then the pool nothing takes from (18),
// the cached and per-frame render items (19, 20), geometry items (21), and the chunk
// sizes of the matrix (22) and colour-transform (23) block allocators.
struct SWFTagPoolSizes {
    std::array<std::int32_t, 24> sizes{};
    SWFTagPoolSizes();
    // The sizes the UI manager passes.
    static SWFTagPoolSizes userInterface();
};

// Objects made a block at a time and kept until the pool is cleared.
template <typename T> class SWFTagPool {
public:
    void create(std::int32_t perBlock) {
        clear();
        perBlock_ = perBlock < 1 ? 1 : perBlock;
        next_ = perBlock_;
    }
    T* allocate() {
        if (next_ >= perBlock_) {
            ++current_;
            if (static_cast<std::size_t>(current_) == blocks_.size())
                blocks_.push_back(std::make_unique<T[]>(static_cast<std::size_t>(perBlock_)));
            next_ = 0;
        }
        return &blocks_[static_cast<std::size_t>(current_)][static_cast<std::size_t>(next_++)];
    }
    void clear() {
        blocks_.clear();
        current_ = -1;
        next_ = perBlock_;
    }
    std::int32_t blockCount() const { return static_cast<std::int32_t>(blocks_.size()); }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::int32_t perBlock_ = 1;
    std::int32_t current_ = -1;
    std::int32_t next_ = 1;
};

// Runs of objects carved from large blocks, so that a movie's many small arrays cost a few
// allocations; kept until cleared.
template <typename T> class SWFArena {
public:
    explicit SWFArena(std::size_t chunk) : chunk_(chunk) {}
    std::span<T> take(std::size_t n) {
        if (n == 0) return {};
        if (blocks_.empty() || size_ - used_ < n) {
            size_ = n > chunk_ ? n : chunk_;
            blocks_.push_back(std::make_unique<T[]>(size_));
            used_ = 0;
        }
        T* first = blocks_.back().get() + used_;
        used_ += n;
        return {first, n};
    }
    void clear() {
        blocks_.clear();
        used_ = size_ = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t chunk_;
    std::size_t used_ = 0, size_ = 0;
};

class SWFTagEntry {
public:
    virtual ~SWFTagEntry() = default;
    virtual SWFTag* newTag() = 0;
    virtual void createPool(std::int32_t perBlock) = 0;
    virtual std::int32_t blockCount() const = 0;
    std::int32_t getCreatedCount() const { return createdCount; }
    std::int32_t getKind() const { return kind; }

    std::int32_t createdCount = 0;
    std::int32_t kind = -1;
};

// Render and geometry items made one at a time by the platform's makers, handed out in
// order; a rewind lets the next frame reuse them.
template <typename T> class SWFItemPool {
public:
    T* next(T* (*make)()) {
        if (used_ == items_.size()) items_.emplace_back(make());
        return items_[used_++].get();
    }
    void rewind() { used_ = 0; }
    void clear() {
        items_.clear();
        used_ = 0;
    }
    void reserve(std::int32_t n) { items_.reserve(static_cast<std::size_t>(n < 0 ? 0 : n)); }
    std::size_t size() const { return items_.size(); }

private:
    std::vector<std::unique_ptr<T>> items_;
    std::size_t used_ = 0;
};

class SWFTagManager {
public:
    SWFTagManager();
    ~SWFTagManager();
    SWFTagManager(const SWFTagManager&) = delete;
    SWFTagManager& operator=(const SWFTagManager&) = delete;

    void init(const SWFTagPoolSizes* sizes = nullptr);
    // Null for a kind without an entry.
    SWFTag* createTag(std::uint8_t kind);
    // Kind byte and body; null with the reader's error set.
    SWFTag* readTag(SWFReader& in);

    SWFMatrix* newMatrix();
    SWFColorTransform* newColorTransform();
    engine::IconVSDataItem* newCachedItem();
    engine::IconVSDataItem* newFrameItem();
    engine::IconGeometryDataItem* newGeometryItem();
    void resetFrameItems() { frameItems_.rewind(); }
    // How many per-frame render items have been made (each is reused after a rewind).
    std::size_t frameItemCount() const { return frameItems_.size(); }
    // The shape records of one shape, the control-tag array of one frame.
    std::span<SWFShapeRecord> newRecords(std::size_t n) { return records_.take(n); }
    std::span<SWFTag*> newTagArray(std::size_t n) { return tagArrays_.take(n); }
    void release();

    SWFTagEntry* entry(std::uint8_t kind) const {
        return kind < entries_.size() ? entries_[kind].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<SWFTagEntry>> entries_;
    std::unique_ptr<engine::BlockAllocator> matrices_;
    std::unique_ptr<engine::BlockAllocator> colorTransforms_;
    SWFItemPool<engine::IconVSDataItem> cachedItems_;
    SWFItemPool<engine::IconVSDataItem> frameItems_;
    SWFItemPool<engine::IconGeometryDataItem> geometryItems_;
    SWFArena<SWFShapeRecord> records_{1024};
    SWFArena<SWFTag*> tagArrays_{4096};
};

} // namespace ui
