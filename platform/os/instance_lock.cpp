#include "platform/os/instance_lock.h"

#include "platform/os/trace.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

InstanceLock::~InstanceLock() {
    release();
}

namespace {

std::string lockFileName(std::string_view name) {
    std::string file(name);
    for (char& c : file)
        if (c == '/') c = '_';
    return file;
}

} // namespace

std::filesystem::path InstanceLock::lockPath(std::string_view name, const std::filesystem::path& folder) {
    return folder / (lockFileName(name) + ".lock");
}

InstanceLock::Result InstanceLock::acquire(std::string_view name, const std::filesystem::path& folder) {
    release();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::filesystem::path path = lockPath(name, folder);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        trace(TraceLevel::Error, "Instance", "cannot open %s: %s", path.c_str(), std::strerror(errno));
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return Result::AlreadyHeld;
        trace(TraceLevel::Error, "Instance", "cannot lock %s: %s", path.c_str(), std::strerror(error));
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Acquired;
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

} // namespace platform
