// The engine's file system: every loader opens its data by a name relative to the data
// folder and reads it through an item index, whether a mounted resource bundle or a
// file of the PAK archives (a loose file) holds the bytes.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/data/pak_file_system.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// How DataAccess::mount reads a bundle.
struct MountOptions {
    // Fill the block cache from the bundle's first blocks at once.
    bool loadNow = true;
    // A copy of the bundle in memory, read instead of its file.
    const void* image = nullptr;
    int imageLength = 0;
    // Refuse bundles that are not scrambled, and descramble with the path's key.
    bool scrambledOnly = false;
    // Up to callerCapacity bytes of the header's caller part are copied out here.
    void* callerHeader = nullptr;
    int callerCapacity = 0;
    int* callerBytes = nullptr;
    // Read the bundle again even when the path is mounted already.
    bool force = false;
};

class DataAccess : public BaseObject {
public:
    // File-system flags.
    static constexpr std::uint32_t Override = 0x800;       // loose files win over bundle entries
    static constexpr std::uint32_t BundlesOnly = 0x1000;   // names no bundle holds are not opened
    static constexpr std::uint32_t RetainEntries = 0x2000; // closed loose-file items stay registered

    using CompletionHook = void (*)(int);

    // The newest living instance is the process-wide one; destroying it hands the role
    // back to the one it replaced.
    DataAccess();
    ~DataAccess() override;

    static DataAccess* current();

    // Rebuilds everything; the cache allocation result, or 0 for more than 8 stream buffers.
    int configure(int bundleSlots, int itemSlots, int cacheBytes, int streamBuffers, int flags,
                  int poolFirstBlock, int poolLaterBlock);

    // Bundles.
    int mount(std::string_view path, const MountOptions& options = {});
    // force unregisters every item at once, even open ones.
    int unmount(std::string_view path, bool force);
    void unmountAll(bool force);
    void setCachePieces(int pieces);
    int setCacheSize(int bytes);
    int trimStreamBuffers(int keep);

    // Items.
    int registerItem(std::string_view name, int slot, std::uint32_t offset, std::uint32_t size,
                     int* outIndex);
    void unregisterItem(int index);
    void unregisterAll();
    int lookup(std::string_view name) const;
    int exists(std::string_view name);
    int open(std::string_view name, const char* mode = "rb");
    int openCached(std::string_view name, const char* mode, int* outIndex, const void** outData, int stream);
    int close(int index);
    int read(int index, void* buffer, int bytes);
    int readItems(int index, void* buffer, int itemSize, int count);
    char* readLine(int index, char* buffer, int capacity);
    int seek(int index, std::int64_t offset, int origin);
    std::uint32_t tell(int index) const;
    int isEof(int index) const;
    std::uint32_t size(int index) const;
    std::uint32_t sizeOf(std::string_view name);
    int getSize64(int index, std::uint32_t* high, std::uint32_t* low) const;
    int setCachedData(int index, const void* data);
    void forgetCachedData(const void* data);
    const void* cachedData(int index) const;
    void flush(int index);

    int setRetainEntries(bool on) { return setFlag(RetainEntries, on); }
    int setOverride(bool on) { return setFlag(Override, on); }
    int setBundlesOnly(bool on) { return setFlag(BundlesOnly, on); }
    std::uint32_t flags() const { return flags_; }

    // Background reads never happen here; these keep the asynchronous loader's contract.
    int pollAsync();
    int cancelAsync();
    void setCompletionHook(CompletionHook hook) { completionHook_ = hook; }
    CompletionHook completionHook() const { return completionHook_; }
    void clearCompletionHook(CompletionHook hook);

    // How many archive handles are open (at most four slot files at a time).
    int openSlotFiles() const;

private:
    struct Slot;
    struct Item;
    struct StreamBuffer;
    class Source;

    int setFlag(std::uint32_t bit, bool on);
    void settleAsync();

    int allocateSlot();
    void releaseSlot(int slot);
    int findBundleSlot(std::string_view path) const;
    bool parseBundle(Slot& slot, int slotIndex, Source& source, int scrambledOnly, void* callerHeader,
                     int callerCapacity, int* callerBytes);
    int resolveForOpen(std::string_view name, const char* mode);
    int openLoose(std::string_view name, const char* mode);
    void startReading(int index);
    bool useSlot(int slot);
    void closeSlotFile(int slot);
    bool isBundleSlot(int slot) const;

    int plainRead(Slot& slot, StreamBuffer* buffer, std::uint8_t* dest, std::uint32_t length);
    int blockRead(int slotIndex, StreamBuffer* buffer, std::uint8_t* dest, std::uint32_t length);
    bool fillCache(int slotIndex, std::uint32_t firstBlock, const std::uint8_t* image,
                   std::uint32_t imageLength);
    bool decodeBlock(const Slot& slot, std::uint32_t block, std::uint8_t* out);
    void emptyCache();
    StreamBuffer* bufferOf(const Item& item);
    void takeStreamBuffer(Item& item);

    Item* item(int index);
    const Item* item(int index) const;

    std::uint32_t flags_ = 0;
    int freeSlotHint_ = -1;
    std::vector<Slot> slots_;
    int openSlots_[4] = {-1, -1, -1, -1};

    // Block cache: a run of consecutive stored blocks of one blocked bundle.
    std::unique_ptr<std::uint8_t[]> cache_;
    std::uint32_t cacheBytes_ = 0;
    int cachePieces_ = 8;
    int cacheOwner_ = -1;
    std::int64_t cacheFirst_ = -1;
    std::int64_t cacheLast_ = -1;

    std::vector<StreamBuffer> buffers_;
    int freeBufferHint_ = -1;

    std::unordered_map<std::string, int> names_;
    std::vector<std::unique_ptr<Item>> items_;
    mutable int lastOpened_ = -1;

    bool asyncInFlight_ = false;
    bool asyncPending_ = false;
    CompletionHook completionHook_ = nullptr;

    DataAccess* previous_ = nullptr;
};

// How the game mounts a bundle through the process-wide file system.
struct BundleMount {
    // Above 0: the cache is first resized to this many bytes in cachePieces pieces.
    int cacheBytes = -1;
    int cachePieces = 8;
    // After the mount, open nothing that no bundle holds.
    bool bundlesOnly = false;
    bool loadNow = true;
    const void* image = nullptr;
    int imageLength = 0;
    bool force = false;
};
int mountBundle(std::string_view path, const BundleMount& how = {});
int unmountBundle(std::string_view path, bool force);

// The bytes of an open item from its read position to its end (fewer when a read fails).
std::vector<std::uint8_t> readItemBytes(DataAccess& files, int item);

} // namespace engine
