#include "engine/core/containers/ptr_list.h"

#include "platform/os/trace.h"

#include <new>

namespace engine {

PtrList::Node* PtrList::newNode(void* item, const char* file, int line) {
    Node* node = new (std::nothrow) Node{item, nullptr, nullptr};
    if (!node)
        platform::trace(platform::TraceLevel::Warning, "Memory", "%s:%d: no memory for a list node", file,
                        line);
    return node;
}

int PtrList::append(void* item, const char* file, int line) {
    Node* node = newNode(item, file, line);
    if (!node) return 0;
    node->prev = tail_;
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
    return 1;
}

int PtrList::appendUnique(void* item, const char* file, int line) {
    for (const Node* n = head_; n; n = n->next)
        if (n->item == item) return 0;
    return append(item, file, line);
}

int PtrList::prepend(void* item, const char* file, int line) {
    Node* node = newNode(item, file, line);
    if (!node) return 0;
    node->next = head_;
    if (head_)
        head_->prev = node;
    else
        tail_ = node;
    head_ = node;
    ++count_;
    return 1;
}

int PtrList::insertBefore(Node* node, void* item, const char* file, int line) {
    if (!node) return append(item, file, line);
    Node* fresh = newNode(item, file, line);
    if (!fresh) return 0;
    fresh->next = node;
    fresh->prev = node->prev;
    if (node->prev)
        node->prev->next = fresh;
    else
        head_ = fresh;
    node->prev = fresh;
    ++count_;
    return 1;
}

PtrList::Node* PtrList::nodeAt(std::int32_t index) const {
    if (index < 0) return nullptr;
    Node* n = head_;
    for (; n && index > 0; --index)
        n = n->next;
    return n;
}

void* PtrList::itemAt(std::int32_t index) const {
    const Node* n = nodeAt(index);
    return n ? n->item : nullptr;
}

void PtrList::removeNode(Node* node) {
    if (!node) return;
    if (node->prev)
        node->prev->next = node->next;
    else
        head_ = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail_ = node->prev;
    delete node;
    --count_;
}

void* PtrList::remove(void* item) {
    for (Node* n = head_; n; n = n->next) {
        if (n->item == item) {
            removeNode(n);
            return item;
        }
    }
    return nullptr;
}

void* PtrList::removeAt(std::int32_t index) {
    Node* n = nodeAt(index);
    if (!n) return nullptr;
    void* item = n->item;
    removeNode(n);
    return item;
}

void PtrList::clear() {
    for (Node* n = head_; n;) {
        Node* next = n->next;
        delete n;
        n = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
}

} // namespace engine
