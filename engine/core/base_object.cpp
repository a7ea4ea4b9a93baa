#include "engine/core/base_object.h"

namespace engine {

std::int32_t BaseObject::release() {
    const std::int32_t count = --refCount_;
    if (count == 0) delete this;
    return count;
}

} // namespace engine
