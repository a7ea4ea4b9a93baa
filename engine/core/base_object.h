// Root of the engine's class tree: an intrusive reference count that starts at 1;
// the last release destroys the object.
#pragma once

#include <cstdint>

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

} // namespace engine
