// A doubly linked list of item pointers. It owns its nodes, never the items; callers walk
// it from head() along Node::next.
#pragma once

#include <cstdint>

namespace engine {

class PtrList {
public:
    struct Node {
        void* item;
        Node* prev;
        Node* next;
    };

    PtrList() = default;
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;
    ~PtrList() { clear(); }

    // Insertions return 1, or 0 when no node can be allocated.
    int append(void* item, const char* file = __builtin_FILE(), int line = __builtin_LINE());
    int add(void* item) { return append(item); }
    // 0 without change when the item is already listed.
    int appendUnique(void* item, const char* file = __builtin_FILE(), int line = __builtin_LINE());
    int prepend(void* item, const char* file = __builtin_FILE(), int line = __builtin_LINE());
    int insertBefore(Node* node, void* item, const char* file = __builtin_FILE(),
                     int line = __builtin_LINE());

    // Null when the index is past the end.
    void* itemAt(std::int32_t index) const;
    void removeNode(Node* node);
    // The item removed, or null when it was not listed.
    void* remove(void* item);
    // The item removed, or null when the list is empty or the index is past the end.
    void* removeAt(std::int32_t index);
    void clear();

    std::int32_t count() const { return count_; }
    Node* head() const { return head_; }
    Node* tail() const { return tail_; }

private:
    Node* nodeAt(std::int32_t index) const;
    Node* newNode(void* item, const char* file, int line);

    std::int32_t count_ = 0;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
};

} // namespace engine
