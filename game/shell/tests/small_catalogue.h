// A small catalogue for the tests of what saves and sends catalogue items by index: two bike
// classes' vehicles, an ATV, a machine with skins, one item of each gear list, a gear set and
// two computer riders.
#pragma once

#include "engine/core/data/param_file.h"
#include "game/shell/catalogues/qv_assets.h"

#include <string>

namespace game::test {

inline constexpr const char* SmallVehicles = R"([Logos]
logo = Hornet
[Hornet]
sub = QV_S_250_250TXZUV2
sub = QV_S_250F_TRF250ZUV1
sub = QV_S_250_250RZUV3
sub = QV_S_125_TR125RZUV1
sub = ATV_R_450F_250QZUV1
[QV_S_250_250TXZUV2]
Locked = F
[QV_S_250_250RZUV3]
Locked = F
[QV_S_250F_TRF250ZUV1]
Locked = F
[QV_S_125_TR125RZUV1]
Locked = F
[ATV_R_450F_250QZUV1]
Locked = F
[Buggy]
numSkins = 3
[Buggy Skin 1]
Locked = F
)";

inline constexpr const char* SmallGear = R"([Jerseys]
jersey = Lynx,8
jersey = Ardenne,1,3
[Helmets]
helmet = K2R,1
[Boots]
boots = Peakstride,1
[Goggles]
goggles = RedHawks,2
[Gear Sets]
sub = ZUV,1,2
[Ardenne_jersey_03]
Locked = F
JerseyNameFont = bold
JerseyNumberFont = boldnum
)";

inline constexpr const char* SmallRiders = R"([Computer Riders]
Rider = "Ana Lucia Vega"
Rider = Tom
[Ana Lucia Vega]
Number = 44
Bike250 = QV_S_250_250TXZUV2
Atv = ATV_R_450F_250QZUV1
Uniform = ZUV1
Locked = F
)";

inline constexpr const char* SmallChallenges = R"([Challenges]
Challenge = "Dust Devil"
[Dust Devil]
Env = Valley
Activity = LapRace
Prize = "Buggy Skin 3"
)";

struct SmallLibrary {
    QvSettings settings;
    QvAssetLibrary library{&settings};
    explicit SmallLibrary(std::string vehicles = SmallVehicles) {
        engine::ParamFile v, g, r, c;
        v.loadText(vehicles);
        g.loadText(SmallGear);
        r.loadText(SmallRiders);
        c.loadText(SmallChallenges);
        library.loadCatalogues(&v, &g, &r, &c);
    }
};

} // namespace game::test
