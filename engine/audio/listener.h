// The sound system's 3D listener: reference counted, made by the sound interface
// when a listener zone is set up, gone when its last reference is released.
#pragma once

#include "engine/core/base_object.h"

namespace engine {

class Listener : public BaseObject {};

} // namespace engine
