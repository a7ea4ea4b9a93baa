#include "engine/render/instance_master.h"

#include "engine/core/data/byte_reader.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/string_helpers.h"
#include "engine/render/renderable_object.h"
#include "platform/os/trace.h"

namespace engine {

namespace {

InstanceRegistry* gRegistry = nullptr;

// A u32 size, then that many bytes, none past the item's end.
bool readCountedBlock(DataAccess& files, int item, std::vector<std::uint8_t>& out) {
    std::uint8_t sizeBytes[4];
    if (files.read(item, sizeBytes, 4) != 4) return false;
    std::uint32_t size = 0;
    ByteReader(sizeBytes).readU32(size);
    if (size > files.size(item) - files.tell(item)) return false;
    out.resize(size);
    return size == 0 || files.read(item, out.data(), int(size)) == int(size);
}

} // namespace

int SurfaceGeometryInstance::read(DataAccess& files, int item, std::string* error) {
    std::vector<std::uint8_t> wordBytes;
    if (!readCountedBlock(files, item, bytes) || !readCountedBlock(files, item, wordBytes)) {
        if (error) *error = "an instance's blocks run past the end";
        return 0;
    }
    if (wordBytes.size() % 4 != 0) {
        if (error) *error = "a word block is not whole words";
        return 0;
    }
    words.resize(wordBytes.size() / 4);
    ByteReader in(wordBytes);
    for (std::uint32_t& w : words)
        in.readU32(w);
    return 1;
}

int InstanceData::read(DataAccess& files, int item, std::string* error) {
    std::uint8_t countBytes[4];
    if (files.read(item, countBytes, 4) != 4) {
        if (error) *error = "short instance count";
        return -1;
    }
    std::uint32_t n = 0;
    ByteReader(countBytes).readU32(n);
    // Every instance holds at least its two size words.
    if (n > (files.size(item) - files.tell(item)) / 8) {
        if (error) *error = "more instances than the file holds";
        return -1;
    }
    instances.clear();
    instances.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        auto instance = std::make_unique<SurfaceGeometryInstance>(true);
        if (!instance->read(files, item, error)) return -1;
        instances.push_back(std::move(instance));
    }
    count = std::int32_t(n);
    return count;
}

int InstanceMaster::readInstances(DataAccess& files, int item, std::string* error) {
    instanceData = std::make_unique<InstanceData>();
    return instanceData->read(files, item, error);
}

InstanceMaster* InstanceMaster::load(const char* name) {
    std::string path = geometryFolderPrefix() + (name ? name : "");
    setFileExtension(path, ".dgm");
    DataAccess* files = DataAccess::current();
    const int item = files ? files->open(path, "rb") : -1;
    if (item < 0) {
        platform::trace(platform::TraceLevel::Warning, "Render", "%s: no such instance file", path.c_str());
        return nullptr;
    }
    std::uint8_t header[8];
    std::string why = "short header";
    const bool read = files->read(item, header, 8) == 8 && readInstances(*files, item, &why) >= 0;
    files->close(item);
    if (!read) {
        instanceData.reset();
        platform::trace(platform::TraceLevel::Warning, "Render", "%s: damaged instance file (%s)",
                        path.c_str(), why.c_str());
        return nullptr;
    }
    return this;
}

InstanceMaster* InstanceMaster::loadFile(const char* name) {
    auto* master = new InstanceMaster(true);
    if (master->load(name)) return master;
    master->release();
    return nullptr;
}

InstanceRegistry::InstanceRegistry() {
    gRegistry = this;
    rows_.reserve(InitialRows);
}

InstanceRegistry::~InstanceRegistry() {
    if (gRegistry == this) gRegistry = nullptr;
}

InstanceRegistry* InstanceRegistry::current() {
    return gRegistry;
}

void InstanceRegistry::add(const char* name, InstanceMaster* master) {
    if (rowCount() == capacity_) {
        capacity_ = rowCount() * 2 + 2;
        rows_.reserve(std::size_t(capacity_));
    }
    std::string text = name ? name : "";
    if (text.size() > MaxName) text.resize(MaxName);
    rows_.push_back(Row{std::move(text), master});
}

} // namespace engine
