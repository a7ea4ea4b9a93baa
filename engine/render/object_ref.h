// Holds one reference to a BaseObject of the render model: the same holder as the device's
// resources, which count their references the same way.
#pragma once

#include "platform/gfx/resource.h"

namespace engine {

template <class T> using ObjectRef = platform::RefPtr<T>;

} // namespace engine
