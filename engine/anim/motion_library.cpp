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
        if (equalsNoCase(e.fileName.c_str(), fileName.c_str())) {
            ++e.references;
            return e.item.get();
        }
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
    entries.push_back({fileName, std::move(item), 1});
    return entries.back().item.get();
}

} // namespace

Motion* MotionLibrary::loadMotion(const std::string& fileName) {
    return loadInto<Motion>(
        motions_, fileName,
        [](std::span<const std::uint8_t> b, Motion& m, std::string* e) { return readMotionFile(b, m, e); },
        "motion");
}

Motion* MotionLibrary::loadMotion(const std::string& folder, const std::string& file) {
    return loadMotion(folder + file + ".MOT");
}

int MotionLibrary::retainMotion(const Motion* motion) {
    for (auto& e : motions_)
        if (motion && e.item.get() == motion) {
            ++e.references;
            return 1;
        }
    return 0;
}

void MotionLibrary::releaseMotion(const Motion* motion) {
    for (auto e = motions_.begin(); e != motions_.end(); ++e) {
        if (!motion || e->item.get() != motion) continue;
        if (e->references > 0) --e->references;
        if (e->references == 0 && !keepMotions_) motions_.erase(e);
        return;
    }
}

int MotionLibrary::motionReferences(const Motion* motion) const {
    for (const auto& e : motions_)
        if (motion && e.item.get() == motion) return e.references;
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
