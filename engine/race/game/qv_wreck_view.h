// What the game's camera controller sets on the wreck camera before it shows a wreck: the
// look point it starts from and the filters it eases in with. The wreck camera implements it.
#pragma once

#include "engine/core/math/vec3.h"

namespace engine {

class QvWreckView {
public:
    virtual ~QvWreckView() = default;
    // The framing's height factor, which scales the look filter's vertical time constant.
    virtual float heightParameter() const = 0;
    // The look point to start from (zero when none), the filters' start values and time
    // constants, per axis.
    virtual void startWreckView(const Vec3& lookTarget, const Vec3& position,
                                const Vec3& positionTimeConstants, const Vec3& lookTimeConstants) = 0;
};

} // namespace engine
