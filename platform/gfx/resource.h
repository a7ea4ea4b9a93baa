// Reference-counted device resources: textures, surfaces, buffers, declarations and
// vertex programs. A resource lives until its last reference is released.
#pragma once

#include "platform/gfx/device_types.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace platform {

class Device;

class Resource {
public:
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    uint32_t addRef() { return ++refs_; }
    // Drops one reference; the resource is destroyed with the last one. Returns what is left.
    uint32_t release();
    Pool pool() const { return pool_; }

protected:
    Resource(Device* device, Pool pool);
    virtual ~Resource();
    // Frees the GL objects; called with the device held, or not at all once the device is gone.
    virtual void destroyGl() {}

    Device* device_;

private:
    friend class Device;
    std::atomic<uint32_t> refs_{1};
    Pool pool_;
};

// Holds one reference to a resource.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Takes over a reference the caller already holds (what the create calls return).
    static RefPtr adopt(T* p) {
        RefPtr r;
        r.p_ = p;
        return r;
    }
    // Adds a reference of its own.
    static RefPtr share(T* p) {
        if (p) p->addRef();
        return adopt(p);
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->addRef();
    }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U> RefPtr(RefPtr<U>&& o) noexcept : p_(o.detach()) {}
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() { reset(); }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->release();
    }
    T* detach() { return std::exchange(p_, nullptr); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

} // namespace platform
