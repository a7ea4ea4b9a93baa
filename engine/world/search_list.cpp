#include "engine/world/search_list.h"

#include "engine/world/search_globals.h"

namespace engine {

// Handles are word numbers + 1, so that 0 stays "no handle".
SearchList::SearchList(int blockSize)
    : blockSize_(blockSize > 0 ? blockSize : 1), usedInLastBlock_(blockSize_) {}

SearchList::Word* SearchList::word(SearchHandle handle) {
    if (handle == 0) {
        return nullptr;
    }
    const SearchHandle index = handle - 1;
    const SearchHandle block = index / static_cast<SearchHandle>(blockSize_);
    if (block >= blocks_.size()) {
        return nullptr;
    }
    return &blocks_[block][index % static_cast<SearchHandle>(blockSize_)];
}

SearchHandle SearchList::locate(SearchHandle previous) {
    if (previous != 0) {
        return previous;
    }
    if (freeHead_ != 0) {
        return freeHead_;
    }
    if (usedInLastBlock_ >= blockSize_) {
        blocks_.push_back(std::make_unique<Word[]>(static_cast<std::size_t>(blockSize_)));
        usedInLastBlock_ = 0;
    }
    return (blocks_.size() - 1) * static_cast<SearchHandle>(blockSize_) +
           static_cast<SearchHandle>(usedInLastBlock_) + 1;
}

SearchHandle SearchList::locatePoint(float, float, float, SearchHandle previous) {
    return locate(previous);
}
SearchHandle SearchList::locatePosition(const Vec3*, SearchHandle previous) {
    return locate(previous);
}
SearchHandle SearchList::locateBox(const Vec3*, const Vec3*, SearchHandle previous) {
    return locate(previous);
}

void SearchList::insert(SearchableObject* entry, SearchHandle handle, const Vec3*, const Vec3*) {
    Word* target = word(handle);
    if (target == nullptr) {
        return;
    }
    if (handle == freeHead_ && target->free) {
        freeHead_ = target->nextFree;
    } else {
        ++usedInLastBlock_;
    }
    target->entry = entry;
    target->free = false;
    target->nextFree = 0;
}

void SearchList::remove(SearchableObject*, SearchHandle handle) {
    Word* target = word(handle);
    if (target == nullptr || target->free) {
        return;
    }
    target->entry = nullptr;
    target->free = true;
    target->nextFree = freeHead_;
    freeHead_ = handle;
}

int SearchList::collectInBox(const Vec3*, const Vec3*, int*, SearchableObject***, SearchableObject**) {
    restartSearch();
    return 1;
}

int SearchList::beginBoxSearch(const Vec3*, const Vec3*, Vec3*, Vec3*) {
    restartSearch();
    return 1;
}

int SearchList::restartSearch() {
    cursorBlock_ = 0;
    cursorIndex_ = 0;
    flags |= FlagSearchOpen;
    return 0;
}

void SearchList::endSearch() {
    cursorBlock_ = 0;
    cursorIndex_ = 0;
    flags &= ~FlagSearchOpen;
}

SearchableObject* SearchList::nextResult() {
    const std::uint64_t stamp = searchGlobals().searchStamp;
    const int lastBlock = static_cast<int>(blocks_.size()) - 1;
    while (cursorBlock_ <= lastBlock) {
        const bool isLast = cursorBlock_ == lastBlock;
        const int used = isLast ? usedInLastBlock_ : blockSize_;
        while (cursorIndex_ < used) {
            Word& w = blocks_[cursorBlock_][cursorIndex_++];
            if (w.free || w.entry == nullptr || (w.entry->searchFlags & SearchFlagDormant) != 0) {
                continue;
            }
            if (isLast) {
                return w.entry;
            }
            if (w.entry->searchStamp != stamp) {
                w.entry->searchStamp = stamp;
                return w.entry;
            }
        }
        ++cursorBlock_;
        cursorIndex_ = 0;
    }
    return nullptr;
}

int SearchList::nextResults(SearchableObject** out, int capacity) {
    int count = 0;
    while (count < capacity) {
        SearchableObject* entry = SearchList::nextResult();
        if (entry == nullptr) break;
        out[count++] = entry;
    }
    return count;
}

void SearchList::collectForDraw(const SearchCamera&) {
    collected_.clear();
    const int lastBlock = static_cast<int>(blocks_.size()) - 1;
    for (int b = 0; b <= lastBlock; ++b) {
        const int used = b == lastBlock ? usedInLastBlock_ : blockSize_;
        for (int i = 0; i < used; ++i) {
            Word& w = blocks_[b][i];
            if (!w.free && w.entry != nullptr) {
                collectEntryForDraw(w.entry);
            }
        }
    }
}

} // namespace engine
