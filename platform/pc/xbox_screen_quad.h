// The PC form of an effect's screen quad: a pre-transformed rectangle drawn through the pass
// being drawn, its colour as the texture factor and the vertex colour.
#pragma once

#include "engine/render/screen_transition.h"

namespace pc {

class XboxScreenQuadData : public engine::ScreenQuadData {
public:
    void draw() override;
};

} // namespace pc
