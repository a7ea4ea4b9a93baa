// The sound scape: the node of the object tree under which the game's listeners and
// emitters live. The sound interface owns it; the shell links it under the root.
#pragma once

#include "engine/core/game_object.h"

namespace engine {

class AuralScape : public GameObject {
public:
    AuralScape() : GameObject(true) {}
};

} // namespace engine
