#include "engine/ui/flash/swf_movie.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace ui {

namespace {

// Whether a character reference from the tag at position owner (0: the root timeline)
// names an earlier definition; definitions come before their users, so no timeline can
// hold itself.
bool validCharacter(const std::vector<SWFTag*>& tags, std::uint32_t character, std::uint32_t owner) {
    if (character < 1 || character > tags.size()) return false;
    if (owner != 0 && character >= owner) return false;
    return isDefinitionKind(tags[character - 1]->kind);
}

bool validFont(const std::vector<SWFTag*>& tags, std::uint32_t reference, bool namedOnly) {
    if (reference < 1 || reference > tags.size()) return false;
    const std::uint8_t kind = tags[reference - 1]->kind;
    return kind == SWFKindDefineFont2 || (!namedOnly && kind == SWFKindDefineFont);
}

bool checkFrames(SWFReader& in, const std::vector<SWFTag*>& tags, const std::vector<SWFFrame>& frames,
                 std::uint32_t owner) {
    for (const auto& frame : frames)
        for (const SWFTag* t : frame.tags)
            if (t->kind == SWFKindPlaceObject) {
                const auto* place = static_cast<const SWFTagPlaceObject2*>(t);
                if (place->character != 0 && !validCharacter(tags, place->character, owner))
                    return in.fail(owner ? "sprite places a character that is not defined before it"
                                         : "timeline places a character that is not in the movie");
            }
    return true;
}

// The sprite and button levels below a timeline's frames, from its characters' levels.
int framesNesting(const std::vector<SWFFrame>& frames, const std::vector<int>& nesting) {
    int deepest = 0;
    for (const auto& frame : frames)
        for (const SWFTag* t : frame.tags)
            if (t->kind == SWFKindPlaceObject) {
                const std::uint16_t c = static_cast<const SWFTagPlaceObject2*>(t)->character;
                if (c >= 1 && c <= nesting.size()) deepest = std::max(deepest, nesting[c - 1u]);
            }
    return deepest;
}

} // namespace

bool SWFMovie::checkReferences(SWFReader& in) const {
    // Characters name only earlier ones, so each level is known before its users'.
    std::vector<int> nesting(tags.size(), 0);
    for (std::uint32_t i = 0; i < tags.size(); ++i) {
        const SWFTag* t = tags[i];
        const std::uint32_t position = i + 1;
        switch (t->kind) {
        case SWFKindDefineSprite:
            if (!checkFrames(in, tags, static_cast<const SWFTagDefineSprite*>(t)->frames, position))
                return false;
            nesting[i] = 1 + framesNesting(static_cast<const SWFTagDefineSprite*>(t)->frames, nesting);
            break;
        case SWFKindDefineButton:
            nesting[i] = 1;
            for (const auto& r : static_cast<const SWFTagDefineButton2*>(t)->records) {
                if (!validCharacter(tags, r.character, position))
                    return in.fail("button shows a character that is not defined before it");
                nesting[i] = std::max(nesting[i], 1 + nesting[r.character - 1u]);
            }
            break;
        case SWFKindDefineText:
            for (const auto& r : static_cast<const SWFTagDefineText*>(t)->records)
                if (r.type == SWFTextRecord::StyleChange && (r.flags & SWFTextRecord::HasFont) &&
                    !validFont(tags, r.font, false))
                    return in.fail("text refers to a font that is not in the movie");
            break;
        case SWFKindDefineEditTextGlyph: {
            const auto* field = static_cast<const SWFTagDefineEditTextGlyph*>(t);
            if ((field->flags & SWFTagDefineEditText::HasFont) &&
                !validFont(tags, field->fontReference, true))
                return in.fail("edit text refers to a font that is not in the movie");
            break;
        }
        default:
            break;
        }
    }
    if (!checkFrames(in, tags, root->frames, 0)) return false;
    if (framesNesting(root->frames, nesting) > SWFMaxNesting)
        return in.fail("sprites nest deeper than the player goes");
    return true;
}

bool SWFMovie::loadFromBytes(std::span<const std::uint8_t> bytes, SWFTagManager& manager,
                             std::string* error) {
    release();
    SWFReader in(bytes);
    in.manager = &manager;
    const auto refuse = [&](const char* what) {
        if (what) in.fail(what);
        if (error) *error = "FSH movie: " + in.error();
        release();
        return false;
    };
    float version = 0;
    char magic[4] = {};
    std::string magicBytes;
    if (!in.f32(version) || !in.bytes(4, magicBytes)) return refuse(nullptr);
    std::memcpy(magic, magicBytes.data(), 4);
    if (version != Version) return refuse("not a movie of version 1.44");
    if (std::memcmp(magic, "FSH", 4) != 0) return refuse("not an FSH movie");
    std::uint16_t rate = 0;
    if (!stage.read(in) || !in.u16(rate)) return refuse(nullptr);
    frameRate = rate;
    if (!graphics.read(in)) return refuse(nullptr);
    std::uint32_t tagCount = 0;
    if (!in.count(tagCount, 1, "tag count beyond the file")) return refuse(nullptr);
    if (tagCount > 0xFFFF) return refuse("more tags than character references reach");
    tags.reserve(tagCount);
    for (std::uint32_t i = 0; i < tagCount; ++i) {
        SWFTag* tag = manager.readTag(in);
        if (!tag) return refuse(nullptr);
        if (!isDefinitionKind(tag->kind) && tag->kind != SWFKindTag)
            return refuse("control tag among the definitions");
        tags.push_back(tag);
    }
    root = std::make_unique<SWFTagDefineSprite>();
    if (!root->readTimeline(in)) return refuse(nullptr);
    std::uint32_t editTextCount = 0;
    if (!in.u32(editTextCount)) return refuse(nullptr);
    std::uint32_t fields = 0;
    for (const SWFTag* t : tags)
        fields += t->kind == SWFKindDefineEditTextGlyph || t->kind == SWFKindDefineEditTextDevice;
    if (editTextCount != fields) return refuse("edit-text count differs from the edit-text tags");
    if (!materials.read(in)) return refuse(nullptr);
    if (in.remaining() != 0) return refuse("bytes after the material list");
    if (!checkReferences(in)) return refuse(nullptr);
    editTexts.reserve(fields);
    for (SWFTag* t : tags)
        if (t->kind == SWFKindDefineEditTextGlyph || t->kind == SWFKindDefineEditTextDevice)
            editTexts.push_back(static_cast<SWFTagDefineEditText*>(t));
    return true;
}

bool SWFMovie::load(engine::DataAccess& files, std::string_view name, SWFTagManager& manager,
                    std::string* error) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!readDataFile(files, name, bytes, &why)) {
        release();
        if (error) *error = "FSH movie: " + why;
        return false;
    }
    return loadFromBytes(bytes, manager, error);
}

bool SWFMovie::loadHostFile(const std::string& path, SWFTagManager& manager, std::string* error) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!readHostBytes(path, bytes, &why)) {
        release();
        if (error) *error = "FSH movie: " + why;
        return false;
    }
    return loadFromBytes(bytes, manager, error);
}

void SWFMovie::createMaterialGeometry() {
    for (std::int32_t i = 0; i < materials.slotCount(); ++i)
        materials.getAt(i)->createRenderData();
}

void SWFMovie::linkTags(const SWFFontList* fonts, SWFEditTextServices* services) {
    for (SWFTag* t : tags) {
        switch (t->kind) {
        case SWFKindDefineText:
            static_cast<SWFTagDefineText*>(t)->prepare(tags, fonts);
            break;
        case SWFKindDefineEditTextGlyph: {
            auto* field = static_cast<SWFTagDefineEditTextGlyph*>(t);
            field->link(tags, fonts);
            field->prepare();
            break;
        }
        case SWFKindDefineEditTextDevice: {
            auto* field = static_cast<SWFTagDefineEditTextDevice*>(t);
            field->link(services);
            field->prepare();
            break;
        }
        default:
            break;
        }
    }
}

SWFTagDefineEditTextDevice* SWFMovie::findEditText(const char* name) const {
    for (SWFTagDefineEditText* t : editTexts)
        if (t->kind == SWFKindDefineEditTextDevice) {
            auto* field = static_cast<SWFTagDefineEditTextDevice*>(t);
            if (name && strcasecmp(field->instanceName.c_str(), name) == 0) return field;
        }
    return nullptr;
}

void SWFMovie::release() {
    editTexts.clear();
    tags.clear();
    root.reset();
    materials.release();
    graphics = SWFGraphicsBlock{};
    stage = {};
    frameRate = 0;
}

} // namespace ui
