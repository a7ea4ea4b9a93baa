#include "engine/ui/flash/swf_tag.h"

#include "engine/render/icon.h"
#include "engine/ui/flash/swf_edit_text.h"
#include "engine/ui/flash/swf_font.h"

#include <new>

namespace ui {

bool isDefinitionKind(std::uint8_t kind) {
    switch (kind) {
    case SWFKindDefineShape:
    case SWFKindSetBackgroundColor:
    case SWFKindDefineFont:
    case SWFKindDefineText:
    case SWFKindDefineButton:
    case SWFKindDefineEditTextGlyph:
    case SWFKindDefineEditTextDevice:
    case SWFKindDefineSprite:
    case SWFKindDefineMorphShape:
    case SWFKindDefineFont2:
        return true;
    default:
        return false;
    }
}

bool SWFTag::read(SWFReader&) {
    return true;
}

bool isWellFormedActionCode(const std::string& code) {
    std::size_t at = 0;
    while (at < code.size()) {
        const auto op = static_cast<std::uint8_t>(code[at++]);
        if (op == 0) return true;
        if (op >= 0x80) {
            if (code.size() - at < 2) return false;
            const std::size_t length =
                static_cast<std::uint8_t>(code[at]) | static_cast<std::uint8_t>(code[at + 1]) << 8;
            at += 2;
            if (code.size() - at < length) return false;
            at += length;
        }
    }
    return false;
}

bool SWFTagData::read(SWFReader& in) {
    matrix = nullptr;
    colorTransform = nullptr;
    hasName = false;
    name.clear();
    std::uint8_t flag = 0;
    if (!in.u8(flag)) return false;
    if (flag) {
        SWFMatrix m;
        if (!in.matrix(m)) return false;
        SWFMatrix* block = in.manager ? in.manager->newMatrix() : nullptr;
        if (!block) return in.fail("no memory for a placement matrix");
        *block = m;
        matrix = block;
    }
    if (!in.u8(flag)) return false;
    if (flag) {
        SWFColorTransform cx;
        if (!in.colorTransform(cx)) return false;
        SWFColorTransform* block = in.manager ? in.manager->newColorTransform() : nullptr;
        if (!block) return in.fail("no memory for a placement colour transform");
        *block = cx;
        colorTransform = block;
    }
    if (!in.u8(flag)) return false;
    if (flag) {
        hasName = true;
        return in.shortText(name, "instance name without its terminator");
    }
    return true;
}

void SWFTagData::setName(const char* text) {
    if (!text) return;
    hasName = true;
    name = text;
}

void SWFTagData::copyFrom(const SWFTagData& other) {
    if (other.matrix) matrix = other.matrix;
    if (other.colorTransform) colorTransform = other.colorTransform;
    hasName = other.hasName;
    name = other.name;
}

bool SWFFrame::read(SWFReader& in) {
    if (!in.shortText(label, "frame label without its terminator")) return false;
    hasLabel = !label.empty();
    std::uint32_t n = 0;
    if (!in.count(n, 1, "frame's tag count beyond the file")) return false;
    tags = in.manager->newTagArray(n);
    for (SWFTag*& slot : tags) {
        SWFTag* tag = in.manager->readTag(in);
        if (!tag) return false;
        if (isDefinitionKind(tag->kind) || tag->kind == SWFKindTag)
            return in.fail("definition tag inside a frame");
        slot = tag;
    }
    return true;
}

void SWFFrame::setLabel(const char* text) {
    hasLabel = text != nullptr;
    label = text ? text : "";
}

bool SWFBounds::read(SWFReader& in) {
    return in.s32(xMin) && in.s32(yMin) && in.s32(xMax) && in.s32(yMax);
}

bool SWFTagDefineShape3::read(SWFReader& in) {
    return in.u16(shapeNumber) && bounds.read(in) && shape.read(in);
}

bool SWFTagDoAction::read(SWFReader& in) {
    std::uint32_t n = 0;
    if (!in.count(n, 1, "action code length beyond the file") || !in.bytes(n, code)) return false;
    if (!isWellFormedActionCode(code)) return in.fail("action code without its end");
    return true;
}

bool SWFTagPlaceObject2::read(SWFReader& in) {
    return in.u16(depth) && in.u16(character) && in.u8(move) && placement.read(in);
}

bool SWFTagDefineButton2::read(SWFReader& in) {
    if (!in.u16(buttonNumber) || !in.u8(menu) || !in.u16(actionOffset)) return false;
    std::uint32_t n = 0;
    // A record is at least 5 bytes, a matrix of 20 and a colour transform of 2.
    if (!in.count(n, 27, "button record count beyond the file")) return false;
    records.resize(n);
    for (auto& r : records)
        if (!in.u16(r.character) || !in.u16(r.depth) || !in.u8(r.states) || !in.matrix(r.matrix) ||
            !in.colorTransform(r.colorTransform))
            return false;
    if (!in.count(n, 4, "button action count beyond the file")) return false;
    actions.resize(n);
    for (auto& a : actions) {
        std::uint16_t length = 0;
        if (!in.u16(a.conditions) || !in.u16(length) || !in.bytes(length, a.code)) return false;
        if (length > 0 && !isWellFormedActionCode(a.code))
            return in.fail("button action code without its end");
    }
    return true;
}

bool SWFTagDefineSprite::readTimeline(SWFReader& in) {
    std::uint32_t n = 0;
    // A frame is at least its label length and its tag count.
    if (!in.count(n, 5, "frame count beyond the file")) return false;
    if (n > 0xFFFF) return in.fail("more frames than a timeline holds");
    frameCount = static_cast<std::uint16_t>(n);
    frames.resize(n);
    for (auto& f : frames)
        if (!f.read(in)) return false;
    return true;
}

bool SWFTagDefineSprite::read(SWFReader& in) {
    std::uint16_t n = 0;
    if (!in.u16(spriteNumber) || !in.u16(n)) return false;
    if (static_cast<std::size_t>(n) * 5 > in.remaining()) return in.fail("frame count beyond the file");
    frameCount = n;
    frames.resize(n);
    for (auto& f : frames)
        if (!f.read(in)) return false;
    return true;
}

bool SWFTagDefineMorphShape::read(SWFReader& in) {
    return in.u16(shapeNumber) && startBounds.read(in) && endBounds.read(in) && fillStyles.read(in) &&
           lineStyles.read(in) && startShape.read(in) && endShape.read(in);
}

SWFTagPoolSizes::SWFTagPoolSizes() {
    for (int i = 0; i < 18; ++i)
        sizes[i] = 256;
    sizes[18] = 128;
    sizes[19] = 1024;
    sizes[20] = 1024;
    sizes[21] = 1024;
    sizes[22] = 4096;
    sizes[23] = 4096;
}

SWFTagPoolSizes SWFTagPoolSizes::userInterface() {
    SWFTagPoolSizes s;
    s.sizes[SWFKindDefineShape] = 512;
    s.sizes[SWFKindDoAction] = 2048;
    s.sizes[SWFKindPlaceObject] = 2048;
    s.sizes[SWFKindPlaceObjectMM] = 6144;
    s.sizes[SWFKindPlaceObjectMCX] = 512;
    s.sizes[SWFKindPlaceObjectMMCX] = 1024;
    s.sizes[SWFKindRemoveObject] = 1024;
    s.sizes[21] = 2048;
    s.sizes[22] = 2048;
    return s;
}

namespace {

template <typename T> class SWFTagEntryOf : public SWFTagEntry {
public:
    SWFTag* newTag() override { return pool_.allocate(); }
    void createPool(std::int32_t perBlock) override { pool_.create(perBlock); }
    std::int32_t blockCount() const override { return pool_.blockCount(); }

private:
    SWFTagPool<T> pool_;
};

std::unique_ptr<SWFTagEntry> makeEntry(int kind) {
    switch (kind) {
    case SWFKindTag:
        return std::make_unique<SWFTagEntryOf<SWFTag>>();
    case SWFKindDefineShape:
        return std::make_unique<SWFTagEntryOf<SWFTagDefineShape3>>();
    case SWFKindSetBackgroundColor:
        return std::make_unique<SWFTagEntryOf<SWFTagSetBackgroundColor>>();
    case SWFKindDefineFont:
        return std::make_unique<SWFTagEntryOf<SWFTagDefineFont1>>();
    case SWFKindDefineText:
        return std::make_unique<SWFTagEntryOf<SWFTagDefineText>>();
    case SWFKindDoAction:
        return std::make_unique<SWFTagEntryOf<SWFTagDoAction>>();
    case SWFKindPlaceObject:
        return std::make_unique<SWFTagEntryOf<SWFTagPlaceObject2>>();
    case SWFKindPlaceObjectMM:
        return std::make_unique<SWFTagEntryOf<SWFTagPlaceObject2MM>>();
    case SWFKindPlaceObjectMCX:
        return std::make_unique<SWFTagEntryOf<SWFTagPlaceObject2MCX>>();
    case SWFKindPlaceObjectMMCX:
        return std::make_unique<SWFTagEntryOf<SWFTagPlaceObject2MMCX>>();
    case SWFKindRemoveObject:
        return std::make_unique<SWFTagEntryOf<SWFTagRemoveObject2>>();
    case SWFKindDefineButton:
        return std::make_unique<SWFTagEntryOf<SWFTagDefineButton2>>();
    case SWFKindDefineEditTextGlyph:
        return std::make_unique<SWFTagEntryOf<SWFTagDefineEditTextGlyph>>();
    case SWFKindDefineEditTextDevice:
        return std::make_unique<SWFTagEntryOf<SWFTagDefineEditTextDevice>>();
    case SWFKindDefineSprite:
        return std::make_unique<SWFTagEntryOf<SWFTagDefineSprite>>();
    case SWFKindFrameLabel:
        return std::make_unique<SWFTagEntryOf<SWFTagFrameLabel>>();
    case SWFKindDefineMorphShape:
        return std::make_unique<SWFTagEntryOf<SWFTagDefineMorphShape>>();
    default:
        return std::make_unique<SWFTagEntryOf<SWFTagDefineFont2>>();
    }
}

} // namespace

SWFTagManager::SWFTagManager() = default;
SWFTagManager::~SWFTagManager() {
    release();
}

void SWFTagManager::init(const SWFTagPoolSizes* given) {
    release();
    const SWFTagPoolSizes sizes = given ? *given : SWFTagPoolSizes{};
    const auto positive = [](std::int32_t v) { return v < 1 ? 1 : v; };
    matrices_ = std::make_unique<engine::BlockAllocator>(20, 20 * positive(sizes.sizes[22]));
    colorTransforms_ = std::make_unique<engine::BlockAllocator>(10, 10 * positive(sizes.sizes[23]));
    cachedItems_.reserve(sizes.sizes[19]);
    frameItems_.reserve(sizes.sizes[20]);
    geometryItems_.reserve(sizes.sizes[21]);
    entries_.reserve(SWFKindCount);
    for (int kind = 0; kind < SWFKindCount; ++kind) {
        entries_.push_back(makeEntry(kind));
        entries_.back()->createPool(sizes.sizes[static_cast<std::size_t>(kind)]);
    }
}

SWFTag* SWFTagManager::createTag(std::uint8_t kind) {
    SWFTagEntry* e = entry(kind);
    if (!e) return nullptr;
    ++e->createdCount;
    e->kind = kind;
    return e->newTag();
}

SWFTag* SWFTagManager::readTag(SWFReader& in) {
    std::uint8_t kind = 0;
    if (!in.u8(kind)) return nullptr;
    SWFTag* tag = createTag(kind);
    if (!tag) {
        in.fail("unknown tag kind");
        return nullptr;
    }
    if (!tag->read(in)) return nullptr;
    tag->kind = kind;
    return tag;
}

SWFMatrix* SWFTagManager::newMatrix() {
    static_assert(sizeof(SWFMatrix) == 20 && sizeof(SWFColorTransform) == 10);
    void* block = matrices_ ? matrices_->alloc() : nullptr;
    return block ? new (block) SWFMatrix : nullptr;
}

SWFColorTransform* SWFTagManager::newColorTransform() {
    void* block = colorTransforms_ ? colorTransforms_->alloc() : nullptr;
    return block ? new (block) SWFColorTransform : nullptr;
}

engine::IconVSDataItem* SWFTagManager::newCachedItem() {
    return cachedItems_.next(&engine::createIconVSDataItem);
}
engine::IconVSDataItem* SWFTagManager::newFrameItem() {
    return frameItems_.next(&engine::createIconVSDataItem);
}
engine::IconGeometryDataItem* SWFTagManager::newGeometryItem() {
    return geometryItems_.next(&engine::createIconGeometryDataItem);
}

void SWFTagManager::release() {
    matrices_.reset();
    colorTransforms_.reset();
    cachedItems_.clear();
    frameItems_.clear();
    geometryItems_.clear();
    records_.clear();
    tagArrays_.clear();
    entries_.clear();
}

} // namespace ui
