// The free ride: the riders roam the track with no laps, no time limit and no countdown.
#pragma once

#include "game/shell/qv_activity.h"

namespace game {

class QvActivityFreeRide : public QvActivity {
public:
    QvActivityFreeRide();

    void applySettings() override;
    void onPrepared() override;
};

} // namespace game
