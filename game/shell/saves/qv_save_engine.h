// The save engine: the one object through which the save flows list, read, write and
// delete save sets, ask whether the save device is there, measure what a set needs and
// fill the save prompts' texts. A set is one folder below the save root with up to 20
// files; the PC engine keeps them on the PC layer's save device.
#pragma once

#include "engine/core/game_object.h"
#include "engine/pc/xbox_memory_card.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct TRCSaveFile {
    static constexpr std::size_t MaxNameLength = 32;

    std::string name;
    std::uint16_t year = 0;
    std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The bytes to write, or the buffer to read into; owned by the flow that set it.
    void* data = nullptr;
    std::uint32_t dataSize = 0;
    // On disk, filled by a listing; -1 for an entry that is not a regular file.
    std::int32_t fileSize = 0;

    // Cut to MaxNameLength characters and at a NUL.
    void setName(std::string_view text);
};

class TRCSaveSet {
public:
    static constexpr int MaxFiles = 20;
    static constexpr std::size_t MaxNameLength = 127;
    static constexpr std::size_t MaxPathLength = 259;

    TRCSaveSet() = default;
    TRCSaveSet(const TRCSaveSet&) = delete;
    TRCSaveSet& operator=(const TRCSaveSet&) = delete;

    // Owned records go, the slots, count, times, flag and texts are cleared.
    void reset();
    // Null for a slot outside 0..19; a record already in the slot is replaced.
    TRCSaveFile* addFile(int slot);
    void putFile(int slot, TRCSaveFile* file);
    TRCSaveFile* getFile(int slot) const;
    void setName(std::string_view text);
    void setPath(std::string_view text);

    std::int32_t fileCount = 0;
    std::uint16_t year = 0;
    std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int32_t deleteWholeFolder = 0;
    std::string name;
    std::string path;
    std::string iconFolder;

private:
    void release(int slot);
    std::array<TRCSaveFile*, MaxFiles> files_{};
    std::array<std::unique_ptr<TRCSaveFile>, MaxFiles> owned_{};
};

// What a prompt field writes into: the flows' text tables stand behind it.
class TRCPromptTextSink {
public:
    virtual ~TRCPromptTextSink() = default;
    virtual void setText(int table, int row, std::string_view text) = 0;
};

class TRCEngine : public engine::GameObject {
public:
    static constexpr int PromptFieldCount = 5;
    static constexpr const char* ProductTitle = "Kestrun Farrowind";

    TRCEngine();
    ~TRCEngine() override;

    int tick(float seconds) override;
    virtual void tickDevice(float) {}

    virtual void init(std::int32_t port);
    virtual int writeSet(TRCSaveSet& set) = 0;
    virtual int deleteSet(TRCSaveSet& set) = 0;
    virtual std::uint32_t getSizeNeededKB(const TRCSaveSet& set) const;
    virtual int getSetTimes(TRCSaveSet& set, TRCSaveFile& file) = 0;
    // 0; -2 when there are more folders than maxSets; -1 when more files than maxFiles.
    virtual int listSets(TRCSaveSet* sets, int maxSets, int& setCount, TRCSaveFile* files, int maxFiles,
                         int& fileCount, std::string_view prefix) = 0;
    // A temporary set for each save folder in turn; stops when the callback answers
    // non-zero. 1.
    using SetVisitor = std::function<int(TRCSaveSet&)>;
    virtual int forEachSet(const SetVisitor& visit) = 0;
    // 1 ready, 0 no device; 2 is never reported on the PC. Safe beside a running write, and
    // returns at once then.
    virtual int getDeviceState() = 0;
    // The KB free on the save device; 0 when unknown.
    virtual std::uint32_t availableKB() = 0;

    // 1 when every slot read; 0 when the folder is absent or a read failed.
    virtual int readSet(TRCSaveSet& set) = 0;
    int anyFileExists(const TRCSaveSet& set);
    int anySetExists();
    int deleteMatching(TRCSaveSet& set);

    void bindPromptField(int index, int table, int row);
    void formatPromptFields();
    void setPromptSink(TRCPromptTextSink* sink) { sink_ = sink; }

    std::int32_t port = 0;
    std::uint32_t neededKB = 0;
    std::uint32_t freeKB = 0;
    std::int32_t freeKnown = 0;

private:
    struct PromptField {
        int table = 0;
        int row = -1;
        bool enabled = false;
    };
    std::array<PromptField, PromptFieldCount> fields_{};
    TRCPromptTextSink* sink_ = nullptr;
};

// The PC engine on the save device of the PC layer.
class XboxTRCEngine : public TRCEngine {
public:
    XboxTRCEngine() = default;

    void init(std::int32_t port) override;
    void tickDevice(float seconds) override;
    int writeSet(TRCSaveSet& set) override;
    int deleteSet(TRCSaveSet& set) override;
    int getSetTimes(TRCSaveSet& set, TRCSaveFile& file) override;
    int listSets(TRCSaveSet* sets, int maxSets, int& setCount, TRCSaveFile* files, int maxFiles,
                 int& fileCount, std::string_view prefix) override;
    int forEachSet(const SetVisitor& visit) override;
    int getDeviceState() override;
    std::uint32_t availableKB() override;
    int readSet(TRCSaveSet& set) override;

    int readFile(std::string_view path, TRCSaveFile& file);
    int writeFile(std::string_view path, const TRCSaveFile& file);
    int deleteFile(std::string_view path, std::string_view name);

    pc::XboxMemoryCard* device() const { return device_.get(); }

protected:
    // Held by every device operation; the main thread's poll and tick only try it.
    std::mutex& deviceLock() const { return lock_; }

private:
    static void fillFrom(TRCSaveSet& set, const pc::SaveSetEntry& entry);
    // The device's state is asked from the main thread while a worker writes: the lock
    // keeps the two apart, and the main thread only tries it.
    mutable std::mutex lock_;
    std::unique_ptr<pc::XboxMemoryCard> device_;
};

// The one engine, made on first call (an XboxTRCEngine, initialised with port 0) and kept
// under the game's root; a later call after it is destroyed makes another.
TRCEngine* getTRCEngine();

} // namespace game
