#include "engine/anim/motion_library.h"

#include "engine/core/data/data_file.h"
#include "engine/core/data/host_path.h"
#include "platform/os/trace.h"

#include <cstring>

namespace engine {

namespace {

template <typename Item, typename Entry, typename Read>
Item* loadInto(std::vector<Entry>& entries, const std::string& fileName, Read read, const char* what) {
    for (auto& e : entries)
        if (equalsNoCase(e.fileName.c_str(), fileName.c_str())) return e.item.get();
    std::vector<std::uint8_t> bytes;
    if (!readDataFile(fileName, bytes)) {
        platform::trace(platform::TraceLevel::Warning, "Anim", "%s file %s not found", what,
                        fileName.c_str());
        return nullptr;
    }
    auto item = std::make_unique<Item>();
    std::string error;
    if (!read(bytes, *item, &error)) {
        platform::trace(platform::TraceLevel::Warning, "Anim", "%s file %s refused: %s", what,
                        fileName.c_str(), error.c_str());
        return nullptr;
    }
    entries.push_back({fileName, std::move(item)});
    return entries.back().item.get();
}

} // namespace

Motion* MotionLibrary::loadMotion(const std::string& fileName) {
    Motion* m = loadInto<Motion>(
        motions_, fileName,
        [](std::span<const std::uint8_t> b, Motion& m, std::string* e) { return readMotionFile(b, m, e); },
        "motion");
    if (m) {
        for (auto& e : motions_)
            if (e.item.get() == m) e.held = true;
    }
    return m;
}

Motion* MotionLibrary::loadMotion(const char* folder, const char* file) {
    if (!file || !file[0]) return nullptr;
    const std::string path = std::string(folder ? folder : "") + file + ".MOT";
    Motion* m = loadInto<Motion>(
        motions_, path,
        [](std::span<const std::uint8_t> b, Motion& m, std::string* e) { return readMotionFile(b, m, e); },
        "motion");
    if (m) {
        for (auto& e : motions_)
            if (e.item.get() == m) ++e.references;
    }
    return m;
}

void MotionLibrary::releaseMotion(Motion* motion) {
    for (auto it = motions_.begin(); it != motions_.end(); ++it) {
        if (it->item.get() != motion) continue;
        if (it->references > 0) --it->references;
        if (it->references == 0 && !it->held && !keepMotions) motions_.erase(it);
        return;
    }
}

int MotionLibrary::references(const Motion* motion) const {
    for (const auto& e : motions_)
        if (e.item.get() == motion) return e.references;
    return 0;
}

Morph* MotionLibrary::loadMorph(const std::string& fileName) {
    return loadInto<Morph>(
        morphs_, fileName,
        [](std::span<const std::uint8_t> b, Morph& m, std::string* e) { return readMorphFile(b, m, e); },
        "morph");
}

Motion* MotionLibrary::findMotion(const char* name, int ignoreCase) const {
    if (!name) return nullptr;
    for (const auto& e : motions_) {
        const char* own = e.item->name.c_str();
        if (ignoreCase ? equalsNoCase(own, name) : std::strcmp(own, name) == 0) return e.item.get();
    }
    return nullptr;
}

Morph* MotionLibrary::findMorph(const char* name) const {
    if (!name) return nullptr;
    for (const auto& e : morphs_)
        if (equalsNoCase(e.item->name.c_str(), name)) return e.item.get();
    return nullptr;
}

void MotionLibrary::clear() {
    motions_.clear();
    morphs_.clear();
}

MotionLibrary& motionLibrary() {
    static MotionLibrary library;
    return library;
}

} // namespace engine
