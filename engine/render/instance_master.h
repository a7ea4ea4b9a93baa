// Instanced geometry: a scene's instance masters, each holding the placed surface-geometry
// instances of one ".dgm" file, and the registry of masters by name. The instances are read
// and kept for the scene's lifetime; nothing draws or ticks them (the masters sit in the
// object tree with event mask 0).
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class DataAccess;

// One placed instance: its byte block and its block of words, kept as read.
class SurfaceGeometryInstance : public GameObject {
public:
    explicit SurfaceGeometryInstance(bool active) : GameObject(active) {}
    // Reads the two size-prefixed blocks at the item's position; 0 when they run past the end
    // (error says why).
    virtual int read(DataAccess& files, int item, std::string* error);

    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> words;
};

class InstanceData {
public:
    virtual ~InstanceData() = default;
    // The count and as many instances; the count, or -1 for a damaged file.
    virtual int read(DataAccess& files, int item, std::string* error);

    std::int32_t count = 0;
    std::vector<std::unique_ptr<SurfaceGeometryInstance>> instances;
};

class InstanceMaster : public GameObject {
public:
    explicit InstanceMaster(bool active) : GameObject(active) {}

    // The geometry folder prefix and the name with ".dgm". 0 when the file is missing or
    // damaged (reported; the master then holds no instance data), else the master.
    InstanceMaster* load(const char* name);
    // A new master with the file read, or null (the master released) when it cannot be.
    static InstanceMaster* loadFile(const char* name);
    // Makes the instance data and reads it.
    virtual int readInstances(DataAccess& files, int item, std::string* error);

    std::unique_ptr<InstanceData> instanceData;
};

// Their PC forms read as these do: the same classes.
using XboxSurfaceGeometryInstance = SurfaceGeometryInstance;
using XboxInstanceData = InstanceData;
using XboxInstanceMaster = InstanceMaster;

// The process-wide registry of masters by name, in insertion order. One at a time.
class InstanceRegistry {
public:
    static constexpr int InitialRows = 10;
    static constexpr std::size_t MaxName = 259;

    InstanceRegistry();
    ~InstanceRegistry();
    InstanceRegistry(const InstanceRegistry&) = delete;
    InstanceRegistry& operator=(const InstanceRegistry&) = delete;
    static InstanceRegistry* current();

    // Grows to twice the rows plus 2 when full; names longer than 259 characters are cut.
    void add(const char* name, InstanceMaster* master);

    struct Row {
        std::string name;
        InstanceMaster* master = nullptr; // not owned
    };
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int capacity() const { return capacity_; }
    const Row& row(int i) const { return rows_[std::size_t(i)]; }

private:
    std::vector<Row> rows_;
    int capacity_ = InitialRows;
};

} // namespace engine
