#include "platform/os/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

TraceSink& currentSink() {
    static TraceSink sink;
    return sink;
}

TraceLevel thresholdFromEnvironment() {
    const char* value = std::getenv("KESTRUN_TRACE");
    if (!value) return TraceLevel::Warning;
    if (!std::strcmp(value, "debug")) return TraceLevel::Debug;
    if (!std::strcmp(value, "info")) return TraceLevel::Info;
    if (!std::strcmp(value, "error")) return TraceLevel::Error;
    return TraceLevel::Warning;
}

void defaultSink(TraceLevel level, std::string_view component, std::string_view text) {
    static const TraceLevel threshold = thresholdFromEnvironment();
    if (level < threshold) return;
    static const char* const names[] = {"debug", "info", "warning", "error"};
    std::fprintf(stderr, "[%.*s] %s: %.*s\n", static_cast<int>(component.size()), component.data(),
                 names[static_cast<int>(level)], static_cast<int>(text.size()), text.data());
}

} // namespace

TraceSink setTraceSink(TraceSink sink) {
    std::lock_guard lock(sinkMutex());
    TraceSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

void vtrace(TraceLevel level, const char* component, const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    std::lock_guard lock(sinkMutex());
    if (currentSink())
        currentSink()(level, component, text);
    else
        defaultSink(level, component, text);
}

void trace(TraceLevel level, const char* component, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vtrace(level, component, format, args);
    va_end(args);
}

} // namespace platform
