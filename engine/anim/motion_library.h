// The process-wide library of loaded motions and morphs: each file is read once, and
// characters and cameras find what they play by name, without regard to case. Motions count
// the references their loads and holders take.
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
    // Each load of a motion takes a reference for the caller.
    Motion* loadMotion(const std::string& fileName);
    // folder + file + ".MOT": the files an animated camera's motion list names.
    Motion* loadMotion(const std::string& folder, const std::string& file);
    Morph* loadMorph(const std::string& fileName);
    // One more reference to a motion of the library; 0 for one it does not hold.
    int retainMotion(const Motion* motion);
    // Drops a reference. At none the motion is forgotten, unless the library keeps its
    // motions, as it does unless told otherwise: characters play motions found by name
    // without taking a reference.
    void releaseMotion(const Motion* motion);
    void setKeepMotions(bool keep) { keepMotions_ = keep; }
    // The references a motion holds; 0 for one the library does not hold.
    int motionReferences(const Motion* motion) const;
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
        int references = 0;
    };
    std::vector<Entry<Motion>> motions_;
    std::vector<Entry<Morph>> morphs_;
    bool keepMotions_ = true;
};

MotionLibrary& motionLibrary();

} // namespace engine
