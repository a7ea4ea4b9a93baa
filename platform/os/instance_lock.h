// Marks the one running instance of a program: an exclusive lock on a file in the
// user's runtime folder, held for as long as the object lives (or the process runs).
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

class InstanceLock {
public:
    enum class Result { Acquired, AlreadyHeld, Failed };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // name: the program's instance name ("Kestrun Farrowind").
    Result acquire(std::string_view name);
    void release();

    // In $XDG_RUNTIME_DIR when that is a folder, else a per-user file in /tmp.
    static std::filesystem::path lockPath(std::string_view name);

private:
    int fd_ = -1;
};

} // namespace platform
