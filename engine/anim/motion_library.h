// The process-wide library of loaded motions and morphs: each file is read once, and
// characters find what they play by name, without regard to case.
#pragma once

#include "engine/anim/motion.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class MotionLibrary {
public:
    // Reads the named file of the data folder once; later calls with the same name (any
    // case) give the same motion. Null, with a trace, when the file is missing or damaged.
    Motion* loadMotion(const std::string& fileName);
    Morph* loadMorph(const std::string& fileName);
    // The motion of the file folder + file + ".MOT" with one more reference, read when it is
    // not loaded yet; null when it cannot be read. Each such load is given back with
    // releaseMotion.
    Motion* loadMotion(const char* folder, const char* file);
    // Drops one reference; the last one deletes the motion unless the library keeps its
    // motions. Motions loaded by name alone are held for good.
    void releaseMotion(Motion* motion);
    // The references of a loaded motion, 0 for one the library does not hold.
    int references(const Motion* motion) const;
    // The first loaded motion or morph of the name; exact is the only mode a caller
    // passes besides ignoring case, which is the default.
    Motion* findMotion(const char* name, int ignoreCase = 1) const;
    Morph* findMorph(const char* name) const;
    int motionCount() const { return static_cast<int>(motions_.size()); }
    int morphCount() const { return static_cast<int>(morphs_.size()); }
    // Forgets everything; characters must not hold instances of the motions any more.
    void clear();

    // Set: the last release keeps a motion loaded for the next load.
    bool keepMotions = false;

private:
    template <typename T> struct Entry {
        std::string fileName;
        std::unique_ptr<T> item;
        int references = 0;
        // Loaded by name alone: never deleted by a release.
        bool held = false;
    };
    std::vector<Entry<Motion>> motions_;
    std::vector<Entry<Morph>> morphs_;
};

MotionLibrary& motionLibrary();

} // namespace engine
