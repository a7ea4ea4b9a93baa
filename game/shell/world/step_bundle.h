// A resource bundle mounted for one step of a load and unmounted when the step is done, so
// that only the bundle of the group being read is open.
#pragma once

#include <string>

namespace game {

class StepBundle {
public:
    // Mounts the bundle through the process-wide file system.
    explicit StepBundle(std::string path);
    ~StepBundle();
    StepBundle(const StepBundle&) = delete;
    StepBundle& operator=(const StepBundle&) = delete;

    // False when the bundle is missing or damaged.
    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }
    // Ends the step before the bundle goes out of scope.
    void unmount();

private:
    std::string path_;
    bool mounted_ = false;
};

} // namespace game
