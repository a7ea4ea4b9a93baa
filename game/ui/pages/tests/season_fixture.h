// A season raced round by round as the championship's own tests do: the player finishes each
// race of a round in the given place, the others in simulated order.
#pragma once

#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"
#include "game/shell/profile/qv_championship.h"
#include "game/ui/pages/qv_pages_race_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace game::test {

inline void raceRound(QvChampionship& c, int playerPlace) {
    c.phase = QvChampionship::Start;
    c.prepareNextRace();
    c.advanceToNextRace();
    while (true) {
        if (c.phase == QvChampionship::Out) {
            c.simulateRace();
            break;
        }
        std::vector<QvChampionshipRider*> order;
        QvChampionshipRider* player = nullptr;
        for (int i = 0; i < c.riderCount(); ++i)
            if (c.rider(i).participantId >= 0)
                (c.rider(i).isPlayer() ? player : order.emplace_back()) = &c.rider(i);
        if (player)
            order.insert(order.begin() + std::min<std::ptrdiff_t>(playerPlace, std::ptrdiff_t(order.size())),
                         player);
        std::vector<QvRaceFinish> finishers;
        for (QvChampionshipRider* r : order) {
            const float t = 100.0f + float(finishers.size());
            finishers.push_back({r->participantId, t, t, 0, r->isPlayer() ? 25.0f : 0.0f});
        }
        c.collectRaceResults(finishers);
        if (c.isFinalRace()) break;
        c.prepareNextRace();
        c.advanceToNextRace();
    }
    c.nextWeek();
}

// The season's first round under way, each rider's round as the test sets it.
inline void startFirstRound(QvChampionship& c,
                            const std::function<void(int rider, QvChampionshipRound& r)>& set) {
    c.startSeason();
    c.startRound();
    for (int i = 0; i < c.riderCount(); ++i)
        set(i, c.rider(i).rounds[0]);
}

// A nationals total: the first six rows by the third figure, highest first, the player's lit.
inline void expectTotalSortedWithThePlayerLit(const QvResultsTable& t, QvChampionship& c) {
    for (int i = 1; i < 6; ++i)
        EXPECT_GE(t.rows[std::size_t(i - 1)].stat[2], t.rows[std::size_t(i)].stat[2]) << i;
    ASSERT_GE(t.highlighted, 0);
    EXPECT_EQ(t.rows[std::size_t(t.highlighted)].name, c.displayName(*c.player()));
}

// The built content's seasons, read from its settings bundle ("UI\Championships.dat"); the
// content's archive is added by the caller.
inline void readContentSeasons(QvSeasons& seasons) {
    engine::ParamFile file;
    engine::DataAccess* data = engine::DataAccess::current();
    ASSERT_NE(data, nullptr);
    data->mount("Settings.res");
    const bool loaded = file.load("UI\\Championships.dat");
    data->unmount("Settings.res", false);
    ASSERT_TRUE(loaded);
    std::string error;
    ASSERT_TRUE(readChampionships(file, seasons, &error)) << error;
}

} // namespace game::test
