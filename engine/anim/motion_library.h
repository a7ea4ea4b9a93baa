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
    // The first loaded motion or morph of the name; exact is the only mode a caller
    // passes besides ignoring case, which is the default.
    Motion* findMotion(const char* name, int ignoreCase = 1) const;
    Morph* findMorph(const char* name) const;
    int motionCount() const { return static_cast<int>(motions_.size()); }
    int morphCount() const { return static_cast<int>(morphs_.size()); }
    // Forgets everything; characters must not hold instances of the motions any more.
    void clear();

private:
    template <typename T> struct Entry {
        std::string fileName;
        std::unique_ptr<T> item;
    };
    std::vector<Entry<Motion>> motions_;
    std::vector<Entry<Morph>> morphs_;
};

MotionLibrary& motionLibrary();

} // namespace engine
