// The free ride: the riders roam the track with no laps, no time limit and no countdown,
// through the track's start zones, each of which offers another activity of the track.
#pragma once

#include "game/shell/activities/qv_activity_networked.h"

namespace game {

class QvActivityFreeRide : public QvNetworkedActivity {
public:
    QvActivityFreeRide();
    // The start zones go out with the ride.
    ~QvActivityFreeRide() override;

    void applySettings() override;
    void onPrepared() override;
};

} // namespace game
