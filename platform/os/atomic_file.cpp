#include "platform/os/atomic_file.h"

#include "platform/os/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace platform {

bool writeAllAndSync(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    return written == size && ::fsync(fd) == 0;
}

std::filesystem::path replacementFile(const std::filesystem::path& file) {
    // The process number keeps two programs writing the same file off each other's bytes;
    // the name is cut so that the temporary still fits the folder's name limit.
    const std::string name = file.filename().string().substr(0, 200);
    return file.parent_path() / (name + ".tmp" + std::to_string(getpid()));
}

bool replaceFile(const std::filesystem::path& file, const void* data, std::size_t size,
                 const char* component) {
    const std::filesystem::path temporary = replacementFile(file);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        trace(TraceLevel::Warning, component, "cannot write %s: %s", temporary.c_str(), std::strerror(errno));
        return false;
    }
    const bool complete = writeAllAndSync(fd, data, size);
    const bool closed = ::close(fd) == 0;
    if (!complete || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
        trace(TraceLevel::Warning, component, "cannot replace %s", file.c_str());
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace platform
