// The process's memory as the system and the heap see it, told at the game's state changes
// so that growth between races shows where it lives.
#pragma once

#include <string>

namespace platform {

struct MemoryUse {
    double residentMiB = 0;     // resident set
    double peakResidentMiB = 0; // the resident set's high-water mark since the process began
    double anonymousMiB = 0;    // resident and not backed by a file (heap, driver buffers)
    double fileMiB = 0;         // resident pages of mapped files (libraries, the shader cache)
    double heapInUseMiB = 0;    // handed out by malloc
    double heapFreeMiB = 0;     // held by malloc but free (fragments or not yet given back)
    double heapMappedMiB = 0;   // of the in-use part, in blocks mapped on their own
};

MemoryUse memoryUse();
// Gives the heap's free pages back to the system. After a race's world is gone the heap holds
// tens of MiB it will not hand back by itself: freed blocks between live ones, and blocks that
// were mapped on their own in the first race and come from the heap after (the allocator raises
// its threshold for them once one is freed).
void returnFreeHeap();
// Blocks from this size up always get a mapping of their own, given back to the system when
// freed, and the heap's free top goes back from this size up. The allocator would otherwise
// raise both thresholds as soon as a large block is freed, and the load's transient buffers
// after it would stay resident as free heap between what the load keeps.
constexpr unsigned long OwnMappingBytes = 128 * 1024;
void keepHeapCompact();
// One line of the figures above.
std::string describe(const MemoryUse& use);

} // namespace platform
