// Silences the trace sink once per fuzzing process: refusals are expected, not findings.
#pragma once

#include "platform/os/trace.h"

namespace engine::fuzz {

inline void quietTraces() {
    static const bool quiet = [] {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        return true;
    }();
    (void)quiet;
}

} // namespace engine::fuzz
