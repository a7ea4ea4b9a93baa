// The flat search method: entries in blocks of words, freed words reused last-freed
// first; every search returns every live entry.
#pragma once

#include "engine/world/search_method.h"

#include <memory>
#include <vector>

namespace engine {

class SearchList : public SearchMethod {
public:
    explicit SearchList(int blockSize);

    SearchHandle locatePoint(float x, float y, float z, SearchHandle previous) override;
    SearchHandle locatePosition(const Vec3* position, SearchHandle previous) override;
    SearchHandle locateBox(const Vec3* centre, const Vec3* halfExtents, SearchHandle previous) override;
    void insert(SearchableObject* entry, SearchHandle handle, const Vec3* centre,
                const Vec3* halfExtents) override;
    void remove(SearchableObject* entry, SearchHandle handle) override;
    int collectInBox(const Vec3* centre, const Vec3* halfExtents, int* count,
                     SearchableObject*** ownBufferOut, SearchableObject** callerBuffer) override;
    int beginBoxSearch(const Vec3* centre, const Vec3* halfExtents, Vec3* regionMin,
                       Vec3* regionMax) override;
    SearchableObject* nextResult() override;
    int nextResults(SearchableObject** out, int capacity) override;
    int restartSearch() override;
    void endSearch() override;
    void collectForDraw(const SearchCamera& camera) override;

    int blockCount() const { return static_cast<int>(blocks_.size()); }

private:
    // A word holds an entry, or, when free, the handle of the previously freed word.
    struct Word {
        SearchableObject* entry = nullptr;
        SearchHandle nextFree = 0;
        bool free = false;
    };

    SearchHandle locate(SearchHandle previous);
    Word* word(SearchHandle handle);

    int blockSize_;
    int usedInLastBlock_;
    std::vector<std::unique_ptr<Word[]>> blocks_;
    SearchHandle freeHead_ = 0;
    int cursorBlock_ = 0;
    int cursorIndex_ = 0;
};

} // namespace engine
