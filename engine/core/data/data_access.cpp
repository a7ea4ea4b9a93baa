#include "engine/core/data/data_access.h"

#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/host_path.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <zlib.h>

namespace engine {

namespace {

DataAccess* gDataAccess = nullptr;

constexpr std::uint32_t SlotFree = 0x01;
constexpr std::uint32_t SlotMounted = 0x02;
constexpr std::uint32_t SlotLoose = 0x04;
constexpr std::uint32_t SlotWritable = 0x10;
constexpr std::uint32_t SlotUnmounted = 0x20;
constexpr std::uint32_t SlotStates = 0x3F;

constexpr std::uint32_t ItemOpen = 0x04;
constexpr std::uint32_t ItemRetained = 0x08;

constexpr std::int64_t BufferEmpty = -std::int64_t(BundleBlockSize);
constexpr std::size_t MaxName = 255;
constexpr std::uint32_t MinCacheBytes = BundleBlockSize + 1;

std::uint32_t readU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void warn(std::string_view path, const char* why) {
    platform::trace(platform::TraceLevel::Warning, "DataAccess", "bundle %.*s: %s", int(path.size()),
                    path.data(), why);
}

} // namespace

struct DataAccess::Slot {
    std::uint32_t state = SlotFree;
    std::uint32_t bundleFlags = 0;
    std::string path;
    std::uint64_t position = 0;
    std::unique_ptr<PakFile> handle;
    std::uint32_t fileSize = 0;
    std::uint32_t dataStart = 0;
    std::uint32_t tablePos = 0;
    std::uint32_t tableBytes = 0;
    std::uint8_t key = 0;
    // Blocked bundles: stored start of every block relative to the data start (one
    // more than the block count, the last being the end of the stored data), and the
    // stored sizes from the block table (empty without one).
    std::vector<std::uint64_t> blockStart;
    std::vector<std::uint16_t> storedSize;

    bool blocked() const { return bundleFlags & BundleBlocked; }
    std::uint32_t blockCount() const { return blockStart.empty() ? 0 : std::uint32_t(blockStart.size() - 1); }
};

struct DataAccess::Item {
    int slot = -1;
    int buffer = -1;
    int index = -1;
    std::uint32_t offset = 0;
    std::uint32_t position = 0;
    std::string name;
    std::uint32_t size = 0;
    std::uint32_t flags = 0;
    const void* cachedData = nullptr;
};

struct DataAccess::StreamBuffer {
    std::unique_ptr<std::uint8_t[]> data;
    int owner = -2; // -1 free, -2 no buffer
    std::int64_t start = BufferEmpty;
    std::uint32_t length = 0;

    bool holds(std::uint64_t pos) const {
        return start >= 0 && pos >= std::uint64_t(start) && pos < std::uint64_t(start) + length;
    }
};

// Bounded reading of a bundle's header and directory from a memory image or a file.
class DataAccess::Source {
public:
    Source(const std::uint8_t* image, std::uint32_t length) : image_(image), limit_(length) {}
    Source(PakFile* file) : file_(file), limit_(sizeDataFile(file)) {}

    bool read(void* out, std::uint32_t n) {
        if (n > limit_ - pos_) return false;
        if (image_)
            std::memcpy(out, image_ + pos_, n);
        else if (readDataFile(out, n, file_) != n)
            return false;
        pos_ += n;
        return true;
    }
    bool readU32(std::uint32_t& v) {
        std::uint8_t b[4];
        if (!read(b, 4)) return false;
        v = engine::readU32(b);
        return true;
    }
    bool skip(std::uint32_t n) {
        if (n > limit_ - pos_) return false;
        pos_ += n;
        if (file_) seekDataFile(file_, pos_, 0);
        return true;
    }
    std::uint32_t pos() const { return pos_; }
    std::uint32_t left() const { return limit_ - pos_; }

private:
    const std::uint8_t* image_ = nullptr;
    PakFile* file_ = nullptr;
    std::uint32_t limit_ = 0;
    std::uint32_t pos_ = 0;
};

DataAccess::DataAccess() : previous_(gDataAccess) {
    configure(8, 192, 0x100000, 8, -1, 4096, 2048);
    gDataAccess = this;
}

DataAccess::~DataAccess() {
    unmountAll(true);
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (!(slots_[i].state & SlotFree)) releaseSlot(int(i));
    if (gDataAccess == this) gDataAccess = previous_;
}

DataAccess* DataAccess::current() {
    return gDataAccess;
}

int DataAccess::setFlag(std::uint32_t bit, bool on) {
    const int old = (flags_ & bit) ? 1 : 0;
    flags_ = on ? (flags_ | bit) : (flags_ & ~bit);
    return old;
}

void DataAccess::settleAsync() {
    if (asyncInFlight_ || asyncPending_) {
        if (completionHook_) completionHook_(1);
        asyncInFlight_ = asyncPending_ = false;
    }
}

int DataAccess::pollAsync() {
    asyncInFlight_ = false;
    return 1;
}

int DataAccess::cancelAsync() {
    asyncInFlight_ = false;
    return 0;
}

void DataAccess::clearCompletionHook(CompletionHook hook) {
    if (completionHook_ == hook) completionHook_ = nullptr;
}

int DataAccess::configure(int bundleSlots, int itemSlots, int cacheBytes, int streamBuffers, int flags,
                          int /*poolFirstBlock*/, int /*poolLaterBlock*/) {
    if (streamBuffers > 8) return 0;
    if (flags >= 0) flags_ = std::uint32_t(flags);
    asyncInFlight_ = asyncPending_ = false;

    unmountAll(true);
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (!(slots_[i].state & SlotFree)) releaseSlot(int(i));
    unregisterAll();
    names_.clear();
    items_.clear();
    cache_.reset();
    cacheBytes_ = 0;
    buffers_.clear();

    slots_.clear();
    slots_.resize(std::size_t(std::max(bundleSlots, 0)));
    freeSlotHint_ = slots_.empty() ? -1 : 0;
    items_.resize(std::size_t(std::max(itemSlots, 0)));
    lastOpened_ = -1;
    const int result = setCacheSize(cacheBytes);
    buffers_.resize(8);
    freeBufferHint_ = -1;
    for (int i = 0; i < std::max(streamBuffers, 0); ++i) {
        buffers_[i].data.reset(new (std::nothrow) std::uint8_t[BundleBlockSize]);
        if (!buffers_[i].data) break;
        buffers_[i].owner = -1;
        freeBufferHint_ = i;
    }
    std::fill(std::begin(openSlots_), std::end(openSlots_), -1);
    return result;
}

// --- Cache ---------------------------------------------------------------------------

void DataAccess::emptyCache() {
    cacheFirst_ = cacheLast_ = -1;
}

void DataAccess::setCachePieces(int pieces) {
    if (pieces <= 0 || pieces == cachePieces_) return;
    emptyCache();
    cacheOwner_ = -1;
    std::fill(std::begin(openSlots_), std::end(openSlots_), -1);
    for (std::size_t i = 0; i < slots_.size(); ++i)
        slots_[i].handle.reset();
    cachePieces_ = pieces;
    const std::uint32_t total = cacheBytes_;
    cacheBytes_ = 0;
    setCacheSize(int(total));
}

int DataAccess::setCacheSize(int bytes) {
    if (bytes < 0) return cache_ ? 1 : 0;
    if (cache_ && std::uint32_t(bytes) >= cacheBytes_ && std::uint32_t(bytes) <= cacheBytes_ + cachePieces_)
        return 1;
    emptyCache();
    cacheOwner_ = -1;
    cache_.reset();
    cacheBytes_ = 0;
    // A cache must hold at least one whole stored block or no read could progress.
    const std::uint32_t wanted = std::max<std::uint32_t>(std::uint32_t(bytes), MinCacheBytes);
    const std::uint32_t piece = (wanted + cachePieces_ - 1) / cachePieces_;
    const std::uint32_t total = piece * std::uint32_t(cachePieces_);
    cache_.reset(new (std::nothrow) std::uint8_t[total]);
    if (!cache_) return 0;
    cacheBytes_ = total;
    return 1;
}

bool DataAccess::fillCache(int slotIndex, std::uint32_t first, const std::uint8_t* image,
                           std::uint32_t imageLength) {
    settleAsync();
    Slot& slot = slots_[slotIndex];
    if (cacheOwner_ != slotIndex) cacheOwner_ = slotIndex;
    emptyCache();
    if (!cache_ || first >= slot.blockCount()) return false;
    const std::uint64_t stored = std::uint64_t(slot.dataStart) + slot.blockStart[first];
    std::uint64_t bytes = cacheBytes_;
    bytes = std::min<std::uint64_t>(bytes, slot.fileSize > stored ? slot.fileSize - stored : 0);
    if (image) bytes = std::min<std::uint64_t>(bytes, imageLength > stored ? imageLength - stored : 0);
    if (bytes == 0) return false;
    if (image) {
        std::memcpy(cache_.get(), image + stored, std::size_t(bytes));
    } else {
        if (!slot.handle) slot.handle.reset(openDataFile(slot.path, "rb"));
        if (!slot.handle) return false;
        seekDataFile(slot.handle.get(), std::int64_t(stored), 0);
        if (readDataFile(cache_.get(), std::size_t(bytes), slot.handle.get()) != bytes) return false;
    }
    std::uint32_t last = first;
    while (last < slot.blockCount() && slot.blockStart[last + 1] - slot.blockStart[first] <= bytes)
        ++last;
    if (last == first) return false;
    cacheFirst_ = first;
    cacheLast_ = std::int64_t(last) - 1;
    return true;
}

bool DataAccess::decodeBlock(const Slot& slot, std::uint32_t block, std::uint8_t* out) {
    const std::uint8_t* src =
        cache_.get() + (slot.blockStart[block] - slot.blockStart[std::uint32_t(cacheFirst_)]);
    const std::uint32_t storedSize = slot.storedSize.empty() ? BundleBlockSize : slot.storedSize[block];
    if (storedSize == BundleBlockSize) {
        std::memcpy(out, src, BundleBlockSize);
        return true;
    }
    uLongf produced = BundleBlockSize;
    if (uncompress(out, &produced, src, storedSize) != Z_OK || produced != BundleBlockSize) {
        platform::trace(platform::TraceLevel::Warning, "DataAccess", "bundle %s: damaged block %u",
                        slot.path.c_str(), block);
        return false;
    }
    return true;
}

// --- Slots ---------------------------------------------------------------------------

int DataAccess::allocateSlot() {
    if (freeSlotHint_ < 0) {
        const std::size_t old = slots_.size();
        slots_.resize(old + 4);
        freeSlotHint_ = int(old);
    }
    const int taken = freeSlotHint_;
    slots_[taken] = Slot();
    slots_[taken].state = 0;
    freeSlotHint_ = -1;
    for (std::size_t k = 1; k < slots_.size(); ++k) {
        const std::size_t i = (std::size_t(taken) + k) % slots_.size();
        if (slots_[i].state & SlotFree) {
            freeSlotHint_ = int(i);
            break;
        }
    }
    return taken;
}

void DataAccess::releaseSlot(int slot) {
    for (int i = 0; i < 4; ++i) {
        if (openSlots_[i] != slot) continue;
        // The last listed slot fills its place.
        int last = 3;
        while (openSlots_[last] < 0)
            --last;
        openSlots_[i] = openSlots_[last];
        openSlots_[last] = -1;
        if (last == i) openSlots_[i] = -1;
        break;
    }
    if (cacheOwner_ == slot) {
        emptyCache();
        cacheOwner_ = -1;
    }
    slots_[slot] = Slot();
    freeSlotHint_ = slot;
}

int DataAccess::findBundleSlot(std::string_view path) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if ((slots_[i].state & (SlotMounted | SlotUnmounted)) && equalsNoCase(slots_[i].path, path))
            return int(i);
    return -1;
}

bool DataAccess::isBundleSlot(int slot) const {
    return slot >= 0 && std::size_t(slot) < slots_.size() &&
           (slots_[slot].state & (SlotMounted | SlotUnmounted));
}

void DataAccess::closeSlotFile(int slot) {
    Slot& s = slots_[slot];
    if (!(s.state & SlotWritable)) s.handle.reset();
}

bool DataAccess::useSlot(int slot) {
    settleAsync();
    int* found = std::find(std::begin(openSlots_), std::end(openSlots_), slot);
    if (found == std::end(openSlots_)) {
        if (openSlots_[3] >= 0) closeSlotFile(openSlots_[3]);
        std::move_backward(openSlots_, openSlots_ + 3, openSlots_ + 4);
    } else {
        std::move_backward(openSlots_, found, found + 1);
    }
    openSlots_[0] = slot;
    Slot& s = slots_[slot];
    if (s.blocked() && cacheOwner_ != slot) {
        cacheOwner_ = slot;
        emptyCache();
    }
    if (!s.handle) s.handle.reset(openDataFile(s.path, "rb"));
    return s.handle != nullptr;
}

int DataAccess::openSlotFiles() const {
    int n = 0;
    for (const Slot& s : slots_)
        n += s.handle ? 1 : 0;
    return n;
}

// --- Items ---------------------------------------------------------------------------

DataAccess::Item* DataAccess::item(int index) {
    return index >= 0 && std::size_t(index) < items_.size() ? items_[index].get() : nullptr;
}

const DataAccess::Item* DataAccess::item(int index) const {
    return index >= 0 && std::size_t(index) < items_.size() ? items_[index].get() : nullptr;
}

int DataAccess::registerItem(std::string_view name, int slot, std::uint32_t offset, std::uint32_t size,
                             int* outIndex) {
    if (name.empty() || name.size() > MaxName) return 0;
    const std::string key = lowerAscii(name);
    auto it = names_.find(key);
    if (it != names_.end()) {
        Item& existing = *items_[it->second];
        const int oldSlot = existing.slot;
        if (oldSlot != slot) {
            if (StreamBuffer* b = bufferOf(existing)) {
                b->owner = -1;
                b->start = BufferEmpty;
            }
            existing.buffer = -1;
        }
        existing.slot = slot;
        existing.offset = offset;
        existing.size = size;
        existing.flags = 0;
        existing.position = 0;
        // A loose file taken over by a bundle entry no longer needs its slot.
        if (oldSlot != slot && oldSlot >= 0 && (slots_[oldSlot].state & SlotLoose) && !isBundleSlot(oldSlot))
            releaseSlot(oldSlot);
        if (outIndex) *outIndex = it->second;
        return 1;
    }
    std::size_t index = 0;
    while (index < items_.size() && items_[index])
        ++index;
    if (index == items_.size()) items_.resize(items_.size() + 16);
    auto record = std::make_unique<Item>();
    record->slot = slot;
    record->index = int(index);
    record->offset = offset;
    record->size = size;
    record->name = key;
    items_[index] = std::move(record);
    names_.emplace(key, int(index));
    if (outIndex) *outIndex = int(index);
    return 1;
}

void DataAccess::unregisterItem(int index) {
    Item* it = item(index);
    if (!it) return;
    names_.erase(it->name);
    if (StreamBuffer* b = bufferOf(*it)) {
        b->owner = -1;
        b->start = BufferEmpty;
        freeBufferHint_ = it->buffer;
    }
    if (lastOpened_ == index) lastOpened_ = -1;
    items_[index].reset();
}

void DataAccess::unregisterAll() {
    for (std::size_t i = 0; i < items_.size(); ++i)
        unregisterItem(int(i));
}

int DataAccess::lookup(std::string_view name) const {
    if (name.empty() || name.size() > MaxName) return -1;
    if (const Item* last = item(lastOpened_); last && equalsNoCase(last->name, name)) return lastOpened_;
    auto it = names_.find(lowerAscii(name));
    return it == names_.end() ? -1 : it->second;
}

int DataAccess::exists(std::string_view name) {
    if (lookup(name) >= 0) return 1;
    if (flags_ & BundlesOnly) return 0;
    if (name.size() > MaxName) return 0;
    PakFile* f = openDataFile(name, "rb");
    if (!f) return 0;
    closeDataFile(f);
    return 1;
}

DataAccess::StreamBuffer* DataAccess::bufferOf(const Item& it) {
    if (it.buffer < 0 || std::size_t(it.buffer) >= buffers_.size()) return nullptr;
    StreamBuffer& b = buffers_[it.buffer];
    return b.owner == it.index ? &b : nullptr;
}

void DataAccess::takeStreamBuffer(Item& it) {
    if (bufferOf(it)) return;
    it.buffer = -1;
    auto usable = [&](int i) {
        if (i < 0 || std::size_t(i) >= buffers_.size() || buffers_[i].owner == -2) return false;
        const Item* owner = item(buffers_[i].owner);
        return buffers_[i].owner == -1 || !owner || !(owner->flags & ItemOpen);
    };
    int chosen = usable(freeBufferHint_) ? freeBufferHint_ : -1;
    for (int i = 0; chosen < 0 && std::size_t(i) < buffers_.size(); ++i)
        if (usable(i)) chosen = i;
    if (chosen < 0) return;
    if (chosen == freeBufferHint_) freeBufferHint_ = -1;
    buffers_[chosen].owner = it.index;
    buffers_[chosen].start = BufferEmpty;
    buffers_[chosen].length = 0;
    it.buffer = chosen;
}

int DataAccess::openLoose(std::string_view name, const char* mode) {
    if ((flags_ & BundlesOnly) || name.size() > MaxName) return -1;
    std::string m = mode ? mode : "";
    if (m.find('t') == std::string::npos && m.find('b') == std::string::npos) m += 'b';
    const int slot = allocateSlot();
    PakFile* handle = openDataFile(name, m.c_str());
    if (!handle) {
        releaseSlot(slot);
        return -1;
    }
    seekDataFile(handle, 0, 2);
    const std::uint32_t size = tellDataFile(handle);
    seekDataFile(handle, 0, 0);
    int index = -1;
    if (!registerItem(name, slot, 0, size, &index)) {
        closeDataFile(handle);
        releaseSlot(slot);
        return -1;
    }
    Slot& s = slots_[slot];
    s.handle.reset(handle);
    s.state = SlotLoose;
    if (m.find_first_of("wa+") != std::string::npos) s.state |= SlotWritable;
    s.position = 0;
    s.fileSize = size;
    s.path = lowerAscii(name);
    return index;
}

int DataAccess::resolveForOpen(std::string_view name, const char* mode) {
    int index = lookup(name);
    if (index < 0) return openLoose(name, mode);
    if ((flags_ & Override) && isBundleSlot(items_[index]->slot) && !(flags_ & BundlesOnly)) {
        // The preloaded copy holds the bundle's bytes, not the loose file's.
        const int loose = openLoose(name, mode);
        if (loose >= 0) {
            items_[loose]->cachedData = nullptr;
            return loose;
        }
    }
    return index;
}

void DataAccess::startReading(int index) {
    Item& it = *items_[index];
    it.flags |= ItemOpen;
    if (flags_ & RetainEntries) it.flags |= ItemRetained;
    it.position = 0;
    takeStreamBuffer(it);
}

int DataAccess::open(std::string_view name, const char* mode) {
    const int index = resolveForOpen(name, mode);
    if (index < 0) return -1;
    lastOpened_ = index;
    startReading(index);
    return index;
}

int DataAccess::openCached(std::string_view name, const char* mode, int* outIndex, const void** outData,
                           int stream) {
    const int index = resolveForOpen(name, mode);
    if (outIndex) *outIndex = index;
    if (outData) *outData = nullptr;
    if (index < 0) return 0;
    lastOpened_ = index;
    Item& it = *items_[index];
    if (outData) *outData = it.cachedData;
    if (!it.cachedData || stream)
        startReading(index);
    else if (flags_ & RetainEntries)
        it.flags |= ItemRetained;
    return 1;
}

int DataAccess::close(int index) {
    Item* it = item(index);
    if (!it || !(it->flags & ItemOpen)) return 0;
    it->flags &= ~ItemOpen;
    it->position = 0;
    if (bufferOf(*it)) freeBufferHint_ = it->buffer;
    const int slot = it->slot;
    if (slot >= 0 && (slots_[slot].state & SlotLoose)) {
        Slot& s = slots_[slot];
        s.handle.reset();
        s.state &= ~(SlotLoose | SlotWritable);
        if (!it->cachedData && !(it->flags & ItemRetained)) {
            releaseSlot(slot);
            unregisterItem(index);
        }
    }
    return 1;
}

void DataAccess::flush(int /*index*/) {
    // Archive handles are read-only: nothing is ever pending.
}

int DataAccess::read(int index, void* buffer, int bytes) {
    Item* it = item(index);
    if (!it || bytes <= 0 || it->slot < 0) return 0;
    if (it->position >= it->size) return 0;
    const std::uint32_t n = std::min<std::uint32_t>(std::uint32_t(bytes), it->size - it->position);
    if (!useSlot(it->slot)) return 0;
    Slot& s = slots_[it->slot];
    s.position = std::uint64_t(it->offset) + it->position;
    StreamBuffer* b = bufferOf(*it);
    const int got = s.blocked() ? blockRead(it->slot, b, static_cast<std::uint8_t*>(buffer), n)
                                : plainRead(s, b, static_cast<std::uint8_t*>(buffer), n);
    it->position += std::uint32_t(got);
    return got;
}

int DataAccess::readItems(int index, void* buffer, int itemSize, int count) {
    if (itemSize <= 0 || count <= 0) return 0;
    const std::int64_t want = std::int64_t(itemSize) * count;
    if (want > 0x7FFFFFFF) return 0;
    return read(index, buffer, int(want)) / itemSize;
}

int DataAccess::plainRead(Slot& s, StreamBuffer* b, std::uint8_t* dest, std::uint32_t length) {
    PakFile* f = s.handle.get();
    const std::uint64_t fileLeftAt = s.dataStart + s.position;
    if (!b || length >= BundleBlockSize) {
        seekDataFile(f, std::int64_t(fileLeftAt), 0);
        const std::size_t got = readDataFile(dest, length, f);
        s.position += got;
        return got == length ? int(length) : 0;
    }
    auto refill = [&](std::uint64_t pos) {
        const std::uint64_t at = s.dataStart + pos;
        const std::uint32_t n =
            std::uint32_t(std::min<std::uint64_t>(BundleBlockSize, s.fileSize > at ? s.fileSize - at : 0));
        seekDataFile(f, std::int64_t(at), 0);
        b->start = BufferEmpty;
        b->length = 0;
        if (n == 0 || readDataFile(b->data.get(), n, f) != n) return false;
        b->start = std::int64_t(pos);
        b->length = n;
        return true;
    };
    if (!b->holds(s.position) && !refill(s.position)) return 0;
    std::uint32_t copied = 0;
    while (copied < length) {
        if (!b->holds(s.position) && !refill(s.position)) break;
        const std::uint32_t from = std::uint32_t(s.position - std::uint64_t(b->start));
        const std::uint32_t n = std::min(b->length - from, length - copied);
        std::memcpy(dest + copied, b->data.get() + from, n);
        copied += n;
        s.position += n;
    }
    return int(copied);
}

int DataAccess::blockRead(int slotIndex, StreamBuffer* b, std::uint8_t* dest, std::uint32_t length) {
    StreamBuffer temp;
    if (!b) {
        temp.data.reset(new (std::nothrow) std::uint8_t[BundleBlockSize]);
        if (!temp.data) return 0;
        b = &temp;
    }
    Slot& s = slots_[slotIndex];
    std::uint32_t copied = 0;
    while (copied < length) {
        if (!b->holds(s.position)) {
            const std::uint64_t block = s.position / BundleBlockSize;
            if (block >= s.blockCount()) break;
            if (cacheOwner_ != slotIndex || cacheFirst_ < 0 || std::int64_t(block) < cacheFirst_ ||
                std::int64_t(block) > cacheLast_) {
                if (!fillCache(slotIndex, std::uint32_t(block), nullptr, 0)) break;
            }
            b->start = BufferEmpty;
            if (!decodeBlock(s, std::uint32_t(block), b->data.get())) break;
            b->start = std::int64_t(block * BundleBlockSize);
            b->length = BundleBlockSize;
        }
        const std::uint32_t from = std::uint32_t(s.position - std::uint64_t(b->start));
        const std::uint32_t n = std::min(b->length - from, length - copied);
        std::memcpy(dest + copied, b->data.get() + from, n);
        copied += n;
        s.position += n;
    }
    return int(copied);
}

char* DataAccess::readLine(int index, char* buffer, int capacity) {
    Item* it = item(index);
    if (capacity > 0) buffer[0] = 0;
    if (!it || it->position >= it->size || capacity < 3) return nullptr;
    const std::uint32_t start = it->position;
    const std::uint32_t left = it->size - start;
    std::uint32_t n = std::min<std::uint32_t>(left, std::uint32_t(capacity - 2));
    n = std::min<std::uint32_t>(n, BundleBlockSize - start % BundleBlockSize);
    std::uint32_t got = std::uint32_t(std::max(read(index, buffer, int(n)), 0));
    buffer[got] = 0;
    if (!std::memchr(buffer, '\n', got) && got == n && left > n) {
        const std::uint32_t more = std::min<std::uint32_t>(left - n, std::uint32_t(capacity - 2) - n);
        got += std::uint32_t(std::max(read(index, buffer + got, int(more)), 0));
        buffer[got] = 0;
    }
    if (got == 0) return nullptr;
    if (char* lf = static_cast<char*>(std::memchr(buffer, '\n', got))) {
        const std::uint32_t at = std::uint32_t(lf - buffer);
        if (at > 0 && buffer[at - 1] == '\r') {
            buffer[at - 1] = '\n';
            buffer[at] = 0;
        } else {
            buffer[at + 1] = 0;
        }
        it->position = start + at + 1;
    } else {
        it->position = start + got;
    }
    return buffer;
}

int DataAccess::seek(int index, std::int64_t offset, int origin) {
    Item* it = item(index);
    if (!it) return 0;
    std::int64_t target = offset;
    if (origin == 1)
        target = std::int64_t(it->position) + offset;
    else if (origin == 2)
        target = std::int64_t(it->size) + offset;
    it->position = std::uint32_t(std::clamp<std::int64_t>(target, 0, it->size));
    return 0;
}

std::uint32_t DataAccess::tell(int index) const {
    const Item* it = item(index);
    return it ? it->position : 0;
}

int DataAccess::isEof(int index) const {
    const Item* it = item(index);
    return !it || it->position >= it->size ? -1 : 0;
}

std::uint32_t DataAccess::size(int index) const {
    const Item* it = item(index);
    return it ? it->size : 0;
}

std::uint32_t DataAccess::sizeOf(std::string_view name) {
    const int index = open(name);
    if (index < 0) return 0;
    const std::uint32_t n = size(index);
    close(index);
    return n;
}

int DataAccess::getSize64(int index, std::uint32_t* high, std::uint32_t* low) const {
    if (!high && !low) return -1;
    if (high) *high = 0;
    if (low) *low = size(index);
    return 0;
}

int DataAccess::setCachedData(int index, const void* data) {
    if (Item* it = item(index)) it->cachedData = data;
    return 1;
}

void DataAccess::forgetCachedData(const void* data) {
    for (auto& it : items_)
        if (it && it->cachedData == data) it->cachedData = nullptr;
}

const void* DataAccess::cachedData(int index) const {
    const Item* it = item(index);
    return it ? it->cachedData : nullptr;
}

// --- Mounting ------------------------------------------------------------------------

bool DataAccess::parseBundle(Slot& slot, int slotIndex, Source& src, int scrambledOnly, void* callerHeader,
                             int callerCapacity, int* callerBytes) {
    const std::string& path = slot.path;
    std::uint32_t version = 0, headerSize = 0;
    if (!src.readU32(version) || !src.readU32(headerSize)) return warn(path, "short header"), false;
    if (version != 2 && version != 3) return warn(path, "unknown version"), false;
    if (headerSize > src.left()) return warn(path, "header runs past the end"), false;
    std::uint32_t flags = 0;
    if (version == 3) {
        std::uint32_t reserved = 0;
        if (headerSize < 8 || !src.readU32(flags) || !src.readU32(reserved))
            return warn(path, "short header"), false;
        headerSize -= 8;
    }
    if (flags & SlotStates) return warn(path, "reserved flag bits set"), false;
    const bool scrambled = (flags & BundleScrambledBlocks) && (flags & BundleScrambledNames);
    // The scrambling key derivation is not part of this engine: only the unscrambled forms
    // (and names scrambled with key byte 0) can be read.
    if (scrambledOnly) return warn(path, "scrambled bundles cannot be read"), false;
    if (scrambled && (flags & BundleBlocked)) return warn(path, "scrambled blocks cannot be read"), false;

    if (flags & BundleHasBlockTable) {
        std::uint32_t tableBytes = 0;
        if (headerSize < 4 || !src.readU32(tableBytes)) return warn(path, "short block table"), false;
        headerSize -= 4;
        if (tableBytes > headerSize || tableBytes % 2) return warn(path, "bad block table size"), false;
        slot.tablePos = src.pos();
        slot.tableBytes = tableBytes;
        slot.storedSize.resize(tableBytes / 2);
        std::vector<std::uint8_t> raw(tableBytes);
        if (tableBytes && !src.read(raw.data(), tableBytes)) return warn(path, "short block table"), false;
        for (std::size_t i = 0; i < slot.storedSize.size(); ++i) {
            const std::uint16_t v = std::uint16_t(raw[2 * i] | raw[2 * i + 1] << 8);
            if (v == 0 || v > BundleBlockSize) return warn(path, "bad stored block size"), false;
            slot.storedSize[i] = v;
        }
        headerSize -= tableBytes;
    }
    std::uint32_t copied = 0;
    if (callerHeader && callerCapacity > 0) {
        copied = std::min<std::uint32_t>(std::uint32_t(callerCapacity), headerSize);
        if (!src.read(callerHeader, copied)) return warn(path, "short header"), false;
    }
    if (callerBytes) *callerBytes = int(copied);
    if (!src.skip(headerSize - copied)) return warn(path, "short header"), false;

    std::uint32_t count = 0, directoryBytes = 0;
    if (!src.readU32(count) || !src.readU32(directoryBytes)) return warn(path, "short directory"), false;
    if (directoryBytes > src.left() || std::uint64_t(count) * 13 > directoryBytes)
        return warn(path, "directory does not fit the file"), false;
    const std::uint32_t dataStart = src.pos() + directoryBytes;
    std::vector<std::uint8_t> directory(directoryBytes);
    if (directoryBytes && !src.read(directory.data(), directoryBytes))
        return warn(path, "short directory"), false;
    slot.bundleFlags = flags;
    slot.dataStart = dataStart;

    // Where the logical data ends, to check every entry against it.
    const std::uint64_t storedBytes = slot.fileSize > dataStart ? slot.fileSize - dataStart : 0;
    std::uint64_t logicalBytes = storedBytes;
    if (flags & BundleBlocked) {
        const std::uint32_t extra = (flags & BundleBlockExtraByte) ? 1 : 0;
        const std::uint32_t blocks = slot.storedSize.empty()
                                         ? std::uint32_t(storedBytes / (BundleBlockSize + extra))
                                         : std::uint32_t(slot.storedSize.size());
        slot.blockStart.resize(blocks + 1);
        slot.blockStart[0] = 0;
        for (std::uint32_t i = 0; i < blocks; ++i)
            slot.blockStart[i + 1] =
                slot.blockStart[i] + (slot.storedSize.empty() ? BundleBlockSize : slot.storedSize[i]) + extra;
        if (slot.blockStart[blocks] > storedBytes)
            return warn(path, "blocks run past the end of the file"), false;
        logicalBytes = std::uint64_t(blocks) * BundleBlockSize;
    }

    // Every entry is checked before any is registered: a refused bundle must not take
    // over (and then drop) the entries of earlier bundles or loose files.
    struct Entry {
        std::string name;
        std::uint32_t offset, size;
    };
    std::vector<Entry> entries;
    entries.reserve(count);
    bool ok = true;
    std::size_t at = 0;
    for (std::uint32_t e = 0; e < count && ok; ++e) {
        if (directoryBytes - at < 4) {
            ok = false;
            break;
        }
        const std::uint32_t nameLength = readU32(&directory[at]);
        at += 4;
        if (nameLength == 0 || nameLength > MaxName || directoryBytes - at < std::uint64_t(nameLength) + 8) {
            ok = false;
            break;
        }
        std::string name(reinterpret_cast<const char*>(&directory[at]), nameLength);
        at += nameLength;
        if (flags & BundleScrambledNames) {
            std::uint8_t k = slot.key;
            for (char& c : name) {
                const std::uint8_t stored = std::uint8_t(c);
                c = char(stored ^ k);
                k = std::uint8_t(k + stored);
            }
        }
        std::uint32_t offset = readU32(&directory[at]);
        const std::uint32_t size = readU32(&directory[at + 4]);
        at += 8;
        if (version == 2) {
            if (offset < dataStart) {
                ok = false;
                break;
            }
            offset -= dataStart;
        }
        if (std::uint64_t(offset) + size > logicalBytes || name.find('\0') != std::string::npos) {
            ok = false;
            break;
        }
        entries.push_back({std::move(name), offset, size});
    }
    for (std::size_t e = 0; e < entries.size() && ok; ++e)
        ok = registerItem(entries[e].name, slotIndex, entries[e].offset, entries[e].size, nullptr) != 0;
    if (!ok) {
        warn(path, "damaged directory entry");
        for (auto& it : items_)
            if (it && it->slot == slotIndex) unregisterItem(it->index);
        return false;
    }
    return true;
}

int DataAccess::mount(std::string_view path, const MountOptions& options) {
    const void* image = options.image;
    const int imageLength = options.imageLength;
    const int scrambledOnly = options.scrambledOnly ? 1 : 0;
    void* callerHeader = options.callerHeader;
    const int callerCapacity = options.callerCapacity;
    int* callerBytes = options.callerBytes;
    const bool loadNow = options.loadNow, force = options.force;
    settleAsync();
    if (path.empty() || path.size() > MaxName) return 0;
    if (const int existing = findBundleSlot(path); existing >= 0) {
        if (!force && !(slots_[existing].state & SlotUnmounted)) return 1;
        unmount(path, true);
    }
    PakFile* file = openDataFile(path, "rb");
    if (!file) return 0;
    const int slotIndex = allocateSlot();
    Slot& slot = slots_[slotIndex];
    slot.path = lowerAscii(path);
    slot.fileSize = sizeDataFile(file);
    const auto* bytes = static_cast<const std::uint8_t*>(image);
    const bool fromImage = bytes && imageLength > 0;
    bool ok;
    if (fromImage) {
        Source src(bytes, std::uint32_t(imageLength));
        ok = parseBundle(slot, slotIndex, src, scrambledOnly, callerHeader, callerCapacity, callerBytes);
    } else {
        Source src(file);
        ok = parseBundle(slot, slotIndex, src, scrambledOnly, callerHeader, callerCapacity, callerBytes);
    }
    closeDataFile(file);
    if (!ok) {
        releaseSlot(slotIndex);
        return 0;
    }
    slot.state = SlotMounted;
    slot.position = 0;
    if ((fromImage || loadNow) && slot.blocked() && slot.blockCount() > 0) {
        if (useSlot(slotIndex))
            fillCache(slotIndex, 0, fromImage ? bytes : nullptr, fromImage ? std::uint32_t(imageLength) : 0);
    }
    return 1;
}

int DataAccess::unmount(std::string_view path, bool force) {
    const int slotIndex = findBundleSlot(path);
    if (slotIndex < 0) return 0;
    Slot& slot = slots_[slotIndex];
    slot.state = (slot.state & ~SlotMounted) | SlotUnmounted;
    bool remaining = false;
    for (auto& it : items_) {
        if (!it || it->slot != slotIndex) continue;
        if (force || (!(it->flags & ItemOpen) && !it->cachedData))
            unregisterItem(it->index);
        else
            remaining = true;
    }
    if (!remaining)
        releaseSlot(slotIndex);
    else
        slot.handle.reset();
    return 1;
}

void DataAccess::unmountAll(bool force) {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].state & (SlotMounted | SlotUnmounted)) unmount(std::string(slots_[i].path), force);
    std::fill(std::begin(openSlots_), std::end(openSlots_), -1);
}

int DataAccess::trimStreamBuffers(int keep) {
    int freeCount = 0;
    for (StreamBuffer& b : buffers_) {
        if (b.owner == -2) continue;
        const Item* owner = item(b.owner);
        if (b.owner == -1 || !owner || !(owner->flags & ItemOpen)) {
            b.owner = -1;
            b.start = BufferEmpty;
            ++freeCount;
        }
    }
    int toRelease = freeCount - std::max(keep, 0);
    const bool exact = toRelease >= 0;
    for (std::size_t i = buffers_.size(); i-- > 0 && toRelease > 0;) {
        if (buffers_[i].owner == -1) {
            buffers_[i].data.reset();
            buffers_[i].owner = -2;
            --toRelease;
        }
    }
    freeBufferHint_ = -1;
    for (std::size_t i = 0; i < buffers_.size(); ++i)
        if (buffers_[i].owner == -1) freeBufferHint_ = int(i);
    return exact ? 1 : 0;
}

int mountBundle(std::string_view path, const BundleMount& how) {
    DataAccess* fs = DataAccess::current();
    if (!fs) return 0;
    if (how.cacheBytes > 0) {
        fs->setCachePieces(how.cachePieces);
        fs->setCacheSize(how.cacheBytes);
    }
    MountOptions options;
    options.loadNow = how.loadNow;
    options.image = how.image;
    options.imageLength = how.imageLength;
    options.force = how.force;
    const int ok = fs->mount(path, options);
    if (ok && how.bundlesOnly) fs->setBundlesOnly(true);
    return ok;
}

int unmountBundle(std::string_view path, bool force) {
    DataAccess* fs = DataAccess::current();
    return fs ? fs->unmount(path, force) : 0;
}

std::vector<std::uint8_t> readItemBytes(DataAccess& files, int item) {
    std::vector<std::uint8_t> bytes(files.size(item) - std::min(files.size(item), files.tell(item)));
    const int got = bytes.empty() ? 0 : files.read(item, bytes.data(), int(bytes.size()));
    bytes.resize(std::size_t(std::max(got, 0)));
    return bytes;
}

} // namespace engine
