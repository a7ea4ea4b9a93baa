// Root of the engine's class tree: an intrusive reference count that starts at 1;
// the last release destroys the object.
#pragma once

#include <cstdint>
#include <utility>

namespace engine {

class BaseObject {
public:
    BaseObject() = default;
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;
    virtual ~BaseObject() = default;

    // Returns the new count.
    virtual std::int32_t addRef() { return ++refCount_; }
    // Returns the new count; at 0 the object is deleted and 0 returned.
    virtual std::int32_t release();
    virtual std::int32_t getRefCount() const { return refCount_; }

private:
    std::int32_t refCount_ = 1;
};

// Holds one reference to a BaseObject (or null) and gives it back when it goes.
template <class T> class ObjectRef {
public:
    ObjectRef() = default;
    // Takes over a reference the caller already holds (a new object's first one).
    static ObjectRef adopt(T* p) {
        ObjectRef r;
        r.p_ = p;
        return r;
    }
    // Adds a reference of its own.
    static ObjectRef share(T* p) {
        if (p) p->addRef();
        return adopt(p);
    }
    ObjectRef(const ObjectRef& o) : p_(o.p_) {
        if (p_) p_->addRef();
    }
    ObjectRef(ObjectRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ObjectRef& operator=(ObjectRef o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ObjectRef() { reset(); }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

} // namespace engine
