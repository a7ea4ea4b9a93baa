#include "platform/os/memory_use.h"

#include <cstdio>
#include <cstring>
#include <malloc.h>

namespace platform {

namespace {

constexpr double KiBPerMiB = 1024.0;
constexpr double BytesPerMiB = 1024.0 * 1024.0;

} // namespace

MemoryUse memoryUse() {
    MemoryUse use;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            long kib = 0;
            if (std::sscanf(line, "VmRSS: %ld", &kib) == 1)
                use.residentMiB = kib / KiBPerMiB;
            else if (std::sscanf(line, "VmHWM: %ld", &kib) == 1)
                use.peakResidentMiB = kib / KiBPerMiB;
            else if (std::sscanf(line, "RssAnon: %ld", &kib) == 1)
                use.anonymousMiB = kib / KiBPerMiB;
            else if (std::sscanf(line, "RssFile: %ld", &kib) == 1)
                use.fileMiB = kib / KiBPerMiB;
        }
        std::fclose(f);
    }
    const struct mallinfo2 heap = mallinfo2();
    use.heapInUseMiB = static_cast<double>(heap.uordblks + heap.hblkhd) / BytesPerMiB;
    use.heapFreeMiB = static_cast<double>(heap.fordblks) / BytesPerMiB;
    use.heapMappedMiB = static_cast<double>(heap.hblkhd) / BytesPerMiB;
    return use;
}

void returnFreeHeap() {
    malloc_trim(0);
}

void keepHeapCompact() {
    // Either set by hand turns the allocator's own raising of them off.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(OwnMappingBytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(OwnMappingBytes));
}

std::string describe(const MemoryUse& use) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "resident %.1f MiB (anonymous %.1f, files %.1f; peak %.1f), heap in use %.1f MiB "
                  "(%.1f in own mappings), heap free %.1f MiB",
                  use.residentMiB, use.anonymousMiB, use.fileMiB, use.peakResidentMiB, use.heapInUseMiB,
                  use.heapMappedMiB, use.heapFreeMiB);
    return text;
}

} // namespace platform
