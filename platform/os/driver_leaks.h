// The graphics and sound drivers keep allocations for the life of the process that the
// leak checker of sanitizer builds would report as ours. While one of these guards is
// alive, new allocations are not leak-checked; it is used only around driver set-up.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUN_LEAK_CHECKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KESTRUN_LEAK_CHECKS 1
#endif

#ifdef KESTRUN_LEAK_CHECKS
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

class DriverAllocations {
public:
#ifdef KESTRUN_LEAK_CHECKS
    DriverAllocations() {
        __lsan_disable();
    }
    ~DriverAllocations() {
        __lsan_enable();
    }
#else
    DriverAllocations() {}
#endif
    DriverAllocations(const DriverAllocations&) = delete;
    DriverAllocations& operator=(const DriverAllocations&) = delete;
};

} // namespace platform
