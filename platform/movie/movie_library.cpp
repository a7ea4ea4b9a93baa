#include "platform/movie/movie_library.h"

#include "platform/os/trace.h"

#include <cassert>
#include <dlfcn.h>
#include <utility>

namespace platform {
namespace {

#define KESTRUN_SONAME(library, major) "lib" #library ".so." AV_STRINGIFY(major)
constexpr const char* AvutilName = KESTRUN_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR);
constexpr const char* AvcodecName = KESTRUN_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR);
constexpr const char* AvformatName = KESTRUN_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR);
constexpr const char* SwscaleName = KESTRUN_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR);
constexpr const char* SwresampleName = KESTRUN_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR);
#undef KESTRUN_SONAME

struct Handles {
    void* avutil = nullptr;
    void* avcodec = nullptr;
    void* avformat = nullptr;
    void* swscale = nullptr;
    void* swresample = nullptr;
};

bool load(MovieLibrary& library) {
    // The libraries stay loaded for the process's life: FFmpeg keeps threads and tables
    // that are not safe to unload.
    Handles handles;
    const std::pair<void**, const char*> names[] = {{&handles.avutil, AvutilName},
                                                    {&handles.swresample, SwresampleName},
                                                    {&handles.swscale, SwscaleName},
                                                    {&handles.avcodec, AvcodecName},
                                                    {&handles.avformat, AvformatName}};
    for (const auto& [handle, name] : names) {
        *handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (!*handle) {
            const char* why = dlerror();
            trace(TraceLevel::Warning, "Movie", "no movie plays: %s", why ? why : name);
            return false;
        }
    }
    bool complete = true;
#define KESTRUN_MOVIE_FUNCTION(from, name)                                                                   \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handles.from, #name));                     \
    if (!library.name) {                                                                                     \
        trace(TraceLevel::Warning, "Movie", "no movie plays: %s has no %s", #from, #name);                   \
        complete = false;                                                                                    \
    }
    KESTRUN_MOVIE_FUNCTIONS(KESTRUN_MOVIE_FUNCTION)
#undef KESTRUN_MOVIE_FUNCTION
    return complete;
}

} // namespace

const MovieLibrary* movieLibrary() {
    static const MovieLibrary* const loaded = [] {
        static MovieLibrary library;
        return load(library) ? &library : nullptr;
    }();
    return loaded;
}

const MovieLibrary& av() {
    const MovieLibrary* library = movieLibrary();
    assert(library);
    return *library;
}

} // namespace platform
