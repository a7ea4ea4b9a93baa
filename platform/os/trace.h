// The one trace sink: every component writes its diagnostics here, tagged and levelled.
#pragma once

#include <cstdarg>
#include <functional>
#include <string_view>

namespace platform {

enum class TraceLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

using TraceSink = std::function<void(TraceLevel, std::string_view component, std::string_view text)>;

// Replaces the sink (an empty one restores the default, which writes to standard
// error the lines at or above the level named by KESTRUN_TRACE: debug, info, warning
// (the default) or error). Returns the sink it replaced.
TraceSink setTraceSink(TraceSink sink);

void trace(TraceLevel level, const char* component, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void vtrace(TraceLevel level, const char* component, const char* format, va_list args);

} // namespace platform
