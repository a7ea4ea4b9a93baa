// Marks the one running instance of a program: an exclusive lock on a file in a folder of
// the user's that every copy of the program finds the same way (the program's settings
// folder), held for as long as the object lives (or the process runs).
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

    // name: the program's instance name ("Kestrun Farrowind"); folder: where its lock file
    // lies, made when missing.
    Result acquire(std::string_view name, const std::filesystem::path& folder);
    void release();

    static std::filesystem::path lockPath(std::string_view name, const std::filesystem::path& folder);

private:
    int fd_ = -1;
};

} // namespace platform
