#include "engine/core/data/localization.h"

#include "engine/core/data/data_access.h"
#include "platform/os/trace.h"

#include <apr_strings.h>
#include <cstring>

namespace engine {
namespace {

const char* const LanguageCodes[] = {"ENG", "FRE", "GER", "ITA", "SPA", "BRI"};
const char* const LocFolder = "Loc\\";

// Bounded reads of a whole item held in memory.
class Reader {
public:
    explicit Reader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    bool u8(std::uint8_t& v) { return take(&v, 1); }
    bool u16(std::uint16_t& v) {
        std::uint8_t b[2];
        if (!take(b, 2)) return false;
        v = std::uint16_t(b[0] | b[1] << 8);
        return true;
    }
    bool u32(std::uint32_t& v) {
        std::uint8_t b[4];
        if (!take(b, 4)) return false;
        v = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
            std::uint32_t(b[3]) << 24;
        return true;
    }
    bool take(void* out, std::size_t n) {
        if (n == 0) return true;
        if (n > bytes_.size() - at_) return false;
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

bool readItem(const char* path, std::vector<std::uint8_t>& out) {
    DataAccess* fs = DataAccess::current();
    if (!fs) return false;
    const int item = fs->open(path);
    if (item < 0) return false;
    out.resize(fs->size(item));
    const int got = fs->read(item, out.data(), int(out.size()));
    fs->close(item);
    return got == int(out.size());
}

void damaged(const char* path, const char* why) {
    platform::trace(platform::TraceLevel::Warning, "Localization", "%s: %s", path, why);
}

} // namespace

Localization::Localization() = default;
Localization::~Localization() = default;

const char* Localization::languageCode(int languageIndex) {
    return languageIndex >= 0 && languageIndex < 6 ? LanguageCodes[languageIndex] : nullptr;
}

int Localization::loadKeys(const char* setName) {
    if (!setName) return 0;
    setName_ = std::string(setName).substr(0, 15);
    char path[300];
    apr_snprintf(path, sizeof path, "%s%s.loc", LocFolder, setName_.c_str());
    std::vector<std::uint8_t> bytes;
    if (!readItem(path, bytes)) return 0;
    Reader in(std::move(bytes));
    std::uint32_t count = 0, namesSize = 0;
    if (!in.u32(count) || !in.u32(namesSize)) return damaged(path, "short header"), 0;
    if (count > 0x7FFFFFFF || namesSize > in.left() || std::uint64_t(count) * 2 > in.left() - namesSize)
        return damaged(path, "counts do not fit the file"), 0;
    std::vector<char> ids(namesSize);
    in.take(ids.data(), namesSize);
    std::vector<Entry> entries(count);
    // Every id must be terminated inside the id block.
    std::vector<std::uint32_t> starts(count);
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const void* end = at < namesSize ? std::memchr(ids.data() + at, 0, namesSize - at) : nullptr;
        if (!end) return damaged(path, "id block too short"), 0;
        starts[i] = at;
        at = std::uint32_t(static_cast<const char*>(end) - ids.data()) + 1;
    }
    for (Entry& e : entries) {
        std::uint16_t v = 0;
        in.u16(v);
        e.value = std::int16_t(v);
    }
    auto table = std::make_unique<HashTable>();
    if (count > 0 && !table->init(std::int32_t(count), 100, hashStringSum, equalStrings)) return 0;
    idBlock_ = std::move(ids);
    entries_ = std::move(entries);
    textBlock_.clear();
    ids_ = std::move(table);
    for (std::uint32_t i = 0; i < count; ++i)
        ids_->insert(idBlock_.data() + starts[i], const_cast<void*>(keyFromValue(std::int32_t(i))));
    return 1;
}

void Localization::loadTexts(int languageIndex, int /*notify*/) {
    const char* code = languageCode(languageIndex);
    if (!code) return;
    char path[300];
    apr_snprintf(path, sizeof path, "%sL_%s_%s.bin", LocFolder, setName_.c_str(), code);
    std::vector<std::uint8_t> bytes;
    if (!readItem(path, bytes)) return;
    Reader in(std::move(bytes));
    std::uint32_t textSize = 0;
    if (!in.u32(textSize) || textSize > in.left()) return damaged(path, "text block does not fit the file");
    std::vector<char> block(textSize);
    in.take(block.data(), textSize);

    const std::uint32_t n = std::uint32_t(entries_.size());
    std::vector<Entry> entries = entries_;
    for (Entry& e : entries) {
        std::uint8_t flags = 0, refs = 0, deps = 0;
        if (!in.u8(flags) || !in.u8(refs)) return damaged(path, "entry records cut short");
        e.refresh = !(flags & 0x01);
        e.flags = std::uint8_t(flags & ~0x01);
        e.references.resize(refs);
        e.positions.resize(refs);
        for (std::uint32_t& r : e.references)
            if (!in.u32(r) || r >= n) return damaged(path, "reference to no entry");
        for (std::uint16_t& p : e.positions)
            if (!in.u16(p)) return damaged(path, "entry records cut short");
        if (!in.u8(deps)) return damaged(path, "entry records cut short");
        e.dependents.resize(deps);
        for (std::uint32_t& d : e.dependents)
            if (!in.u32(d) || d >= n) return damaged(path, "dependent that is no entry");
    }
    // Texts in entry order, each composite followed by its template.
    std::uint32_t at = 0;
    auto nextText = [&](std::int32_t& offset, std::uint32_t& length) {
        const void* end = at < textSize ? std::memchr(block.data() + at, 0, textSize - at) : nullptr;
        if (!end) return false;
        offset = std::int32_t(at);
        length = std::uint32_t(static_cast<const char*>(end) - block.data()) - at;
        at += length + 1;
        return true;
    };
    for (Entry& e : entries) {
        if (!nextText(e.text, e.room)) return damaged(path, "text block too short");
        e.templateText = -1;
        if (e.references.empty()) continue;
        std::uint32_t templateLength = 0;
        if (!nextText(e.templateText, templateLength)) return damaged(path, "text block too short");
        std::uint16_t previous = 0;
        for (std::uint16_t p : e.positions) {
            if (p < previous || p > templateLength)
                return damaged(path, "insert position outside its template");
            previous = p;
        }
    }
    textBlock_ = std::move(block);
    entries_ = std::move(entries);
}

int Localization::indexOf(const char* stringId) const {
    if (!stringId || !ids_) return -1;
    void* value = nullptr;
    return ids_->find(stringId, &value) ? valueFromKey(value) : -1;
}

const char* Localization::text(int index) {
    Entry* e = entry(index);
    if (!e || e->text < 0) return "";
    if (e->flags & NeedsRebuild) rebuildText(index);
    return textBlock_.data() + e->text;
}

const char* Localization::getText(const char* stringId) {
    const int index = indexOf(stringId);
    return text(index < 0 ? 0 : index);
}

Localization::Entry* Localization::setText(int index, const char* newText) {
    Entry* e = entry(index);
    if (!e || !newText) return nullptr;
    if (e->text < 0) return nullptr;
    char* place = textBlock_.data() + e->text;
    const std::size_t length = std::min<std::size_t>(std::strlen(newText), e->room);
    if (std::strlen(place) == length && std::memcmp(place, newText, length) == 0) return nullptr;
    std::memcpy(place, newText, length);
    place[length] = 0;
    e->flags |= Changed;
    e->refresh = true;
    for (std::uint32_t d : e->dependents)
        entries_[d].flags |= Changed | NeedsRebuild;
    return e;
}

void Localization::rebuildText(int index) {
    Entry* e = entry(index);
    if (!e) return;
    e->flags &= std::uint8_t(~NeedsRebuild);
    e->refresh = true;
    if (e->templateText < 0 || e->text < 0) return;
    const char* tmpl = textBlock_.data() + e->templateText;
    std::string result;
    std::size_t from = 0;
    for (std::size_t i = 0; i < e->references.size(); ++i) {
        result.append(tmpl + from, e->positions[i] - from);
        from = e->positions[i];
        const Entry& ref = entries_[e->references[i]];
        if (ref.text >= 0) result += textBlock_.data() + ref.text;
    }
    result += tmpl + from;
    // The rebuilt text stays inside the entry's own place.
    if (result.size() > e->room) result.resize(e->room);
    char* place = textBlock_.data() + e->text;
    std::memcpy(place, result.data(), result.size());
    place[result.size()] = 0;
}

} // namespace engine
