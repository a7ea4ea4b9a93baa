// Championship seasons: whole seasons raced and simulated to their standings, the points and
// tie rules, supercross qualification, the unlock triggers and their file, the season's part
// of the profile's bits, and the results pages' time texts.
#include "engine/core/data/bit_stream.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_options.h"
#include "game/shell/qv_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace game {
namespace {

// Races a round to its end: the player rides and finishes in the given place of each race
// (the others in simulated order); a player out of the main event leaves it simulated.
void raceRound(QvChampionship& c, int playerPlace) {
    c.phase = QvChampionship::Start;
    c.prepareNextRace();
    c.advanceToNextRace();
    while (true) {
        if (c.phase == QvChampionship::Out) {
            c.simulateRace();
            break;
        }
        std::vector<QvChampionshipRider*> seated;
        for (int i = 0; i < c.riderCount(); ++i)
            if (c.rider(i).participantId >= 0) seated.push_back(&c.rider(i));
        std::vector<QvChampionshipRider*> order;
        for (QvChampionshipRider* r : seated)
            if (!r->isPlayer()) order.push_back(r);
        for (QvChampionshipRider* r : seated)
            if (r->isPlayer())
                order.insert(
                    order.begin() + std::min<std::ptrdiff_t>(playerPlace, std::ptrdiff_t(order.size())), r);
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

int roundPointsSum(const QvChampionship& c, int round) {
    int sum = 0;
    for (int i = 0; i < c.riderCount(); ++i)
        sum += c.rider(i).rounds[std::size_t(round)].awardedPoints;
    return sum;
}

TEST(Championship, ANationalSeasonRacedToItsStandings) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    c.startSeason();
    c.startRound();
    for (int w = 1; w <= QvChampionship::Weeks; ++w)
        raceRound(c, 0);
    EXPECT_EQ(c.week, 17);
    EXPECT_EQ(c.playerFinalStanding(), 0);
    const QvChampionshipRider* p = c.player();
    EXPECT_EQ(p->totalPoints, 320) << "every moto won: a total the saved byte cannot hold";
    for (int r = 0; r < QvChampionship::Weeks; ++r) {
        EXPECT_EQ(roundPointsSum(c, r), 80) << r;
        EXPECT_EQ(p->rounds[std::size_t(r)].finalPosition, 0);
    }
    EXPECT_EQ(c.consecutiveWins(), 16);
    EXPECT_EQ(c.countRoundsAtPlace(0), 16);
    EXPECT_FLOAT_EQ(c.completion(), 1.0f);
    EXPECT_FLOAT_EQ(c.stuntScore, 0.0f) << "a round's stunts start again every round";
    for (int i = 1; i < c.riderCount(); ++i)
        EXPECT_GE(c.rider(i - 1).totalPoints, c.rider(i).totalPoints);

    // The saved byte wraps; the total read back is the sum of the awarded rounds.
    std::vector<std::uint8_t> buffer(4096);
    engine::BitStream out(buffer.data(), std::uint32_t(buffer.size()));
    c.serialize(out);
    QvSeasons other;
    engine::BitStream in;
    in.openRead(buffer.data(), std::uint32_t(buffer.size()));
    ASSERT_TRUE(other.nationalMx.read(in));
    EXPECT_EQ(other.nationalMx.player()->totalPoints, 320);
    other.nationalMx.sortRiders(0);
    EXPECT_TRUE(other.nationalMx.rider(0).isPlayer()) << "ranked by the whole total";
}

// Our content: every season goes round its tracks, and the cars' season runs on both.
TEST(Championship, TheCarsSeasonRunsOnOurTracksToItsStandings) {
    engine::test::FileSystemFixture files;
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/Common.pak"), 0)
        << "build the content first";
    QvSettings settings;
    QvSeasons seasons;
    std::string error;
    ASSERT_TRUE(loadSettings(settings, seasons, nullptr, &error)) << error;
    const std::vector<std::string> trackList = {"Valley", "Arena"};
    struct Case {
        QvChampionship* season;
        std::vector<int> tracks;
    };
    const Case cases[] = {{&seasons.nationalMx, {0, 0}},
                          {&seasons.nationalAtv, {0, 0}},
                          {&seasons.supercrossMx, {1, 1}},
                          {&seasons.supercrossAtv, {1, 1}},
                          {&seasons.nationalCar, {0, 1}}};
    for (const Case& c : cases)
        for (int round = 0; round < QvChampionship::Weeks; ++round)
            EXPECT_EQ(c.season->trackOfRound(round, trackList), c.tracks[std::size_t(round) % 2]) << round;

    QvChampionship& car = seasons.nationalCar;
    EXPECT_EQ(car.vehicleType, 2) << "the buggy";
    EXPECT_EQ(car.triggers().size(), 3u);
    car.startSeason();
    car.startRound();
    // The player wins the stadium's rounds and comes third outdoors.
    for (int w = 1; w <= QvChampionship::Weeks; ++w)
        raceRound(car, trackList[std::size_t(car.trackOfRound(w - 1, trackList))] == "Arena" ? 0 : 2);
    EXPECT_EQ(car.week, 17);
    // The last round enters the standings when the season's end is asked for.
    const int standing = car.playerFinalStanding();
    EXPECT_GE(standing, 0);
    EXPECT_LT(standing, car.riderCount());
    for (int r = 0; r < QvChampionship::Weeks; ++r)
        EXPECT_EQ(roundPointsSum(car, r), 80) << r;
    int total = 0;
    for (int r = 0; r < QvChampionship::Weeks; ++r)
        total += car.player()->rounds[std::size_t(r)].awardedPoints;
    EXPECT_EQ(car.player()->totalPoints, total);
    EXPECT_EQ(car.countRoundsAtPlace(0), 8);
    for (int i = 1; i < car.riderCount(); ++i)
        EXPECT_GE(car.rider(i - 1).totalPoints, car.rider(i).totalPoints);
}

// The front end's week: the first moto simulated, the second the race the player rides, the
// week booked.
// A place beyond the seats is the last, one below 0 the first; only a national's weeks book.
TEST(Championship, AWeekRacedOnceBooksItsMotosAndMovesTheSeasonOn) {
    QvSeasons seasons;
    QvChampionship& car = seasons.nationalCar;
    EXPECT_FALSE(car.bookWeekRace(0)) << "not started";
    car.startSeason();
    const int places[] = {0, 1, 5, 99, -3, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                          2};
    for (int w = 1; w <= QvChampionship::Weeks; ++w) {
        const int place = places[std::size_t(w - 1) % std::size(places)];
        ASSERT_EQ(car.week, w);
        ASSERT_TRUE(car.bookWeekRace(place)) << w;
        const QvChampionshipRound& round = car.player()->rounds[std::size_t(w - 1)];
        EXPECT_EQ(round.moto2Position, std::clamp(place, 0, QvChampionship::Seats - 1)) << w;
        int points = 0;
        for (int i = 0; i < car.riderCount(); ++i)
            points += car.rider(i).rounds[std::size_t(w - 1)].roundPoints;
        EXPECT_EQ(points, 80) << "both motos booked for every rider, week " << w;
        EXPECT_GE(round.finalPosition, 0) << w;
    }
    EXPECT_EQ(car.week, QvChampionship::Weeks + 1);
    EXPECT_FALSE(car.bookWeekRace(0)) << "the season is over";
    const int standing = car.playerFinalStanding();
    EXPECT_GE(standing, 0);
    EXPECT_LT(standing, car.riderCount());
    int placed = 0;
    for (int place = 0; place < QvChampionship::Seats; ++place)
        placed += car.countRoundsAtPlace(place);
    EXPECT_EQ(placed, QvChampionship::Weeks) << "every week has the player's place";

    QvChampionship& sx = seasons.supercrossMx;
    sx.startSeason();
    EXPECT_FALSE(sx.bookWeekRace(0)) << "supercross weeks are heats, a qualifier and a main";
    EXPECT_EQ(sx.week, 1);
}

// The week's pages come between its race and the next week: collected, the season still
// stands at the week raced with its points and places counted; it is collected once, and a
// week closed once moves the season on once. A week collected but never closed (the game ended
// on its pages) reads back as the week to race, never as booked.
TEST(Championship, AWeekCollectedStaysOnItsWeekUntilClosedAndIsBookedOnce) {
    QvSeasons seasons;
    QvChampionship& car = seasons.nationalCar;
    EXPECT_FALSE(car.closeRacedWeek()) << "nothing collected";
    car.startSeason();
    for (int w = 1; w <= QvChampionship::Weeks; ++w) {
        SCOPED_TRACE(w);
        const int place = w % QvChampionship::Seats;
        ASSERT_TRUE(car.collectWeekRace(place, {}));
        EXPECT_EQ(car.week, w) << "the pages show the week raced";
        EXPECT_EQ(car.phase, QvChampionship::Race2) << "the week's last race ran";
        EXPECT_TRUE(car.weekCollected());
        const QvChampionshipRound& round = car.player()->rounds[std::size_t(w - 1)];
        EXPECT_EQ(round.moto2Position, place);
        EXPECT_GE(round.finalPosition, 0) << "the week's place is counted for its pages";
        const int points = round.roundPoints;
        // Its race again, or any other, books nothing more.
        EXPECT_FALSE(car.collectWeekRace((place + 1) % QvChampionship::Seats, {}));
        EXPECT_FALSE(car.bookWeekRace(0));
        EXPECT_EQ(car.week, w);
        EXPECT_EQ(round.moto2Position, place);
        EXPECT_EQ(round.roundPoints, points);
        int all = 0;
        for (int i = 0; i < car.riderCount(); ++i)
            all += car.rider(i).rounds[std::size_t(w - 1)].roundPoints;
        EXPECT_EQ(all, 80) << "both motos once for every rider";
        ASSERT_TRUE(car.closeRacedWeek());
        EXPECT_EQ(car.week, w + 1);
        EXPECT_FALSE(car.weekCollected());
        EXPECT_FALSE(car.closeRacedWeek()) << "closed once";
        EXPECT_EQ(car.week, w + 1);
    }
    EXPECT_FALSE(car.collectWeekRace(0, {})) << "the season is over";

    // Saved between its race and its close: the week read back is the week to race again.
    QvChampionship& other = seasons.nationalMx;
    other.startSeason();
    ASSERT_TRUE(other.bookWeekRace(2));
    // The race's own times by place; one that is no time is one in order.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(other.collectWeekRace(0, {301.5f, nan, -4.0f, inf, 0.0f, 306.25f}));
    const float expected[] = {301.5f, 2.0f, 3.0f, 4.0f, 5.0f, 306.25f};
    for (int k = 0; k < other.riderCount(); ++k)
        if (const QvChampionshipRider& r = other.rider(k); r.participantId >= 0) {
            EXPECT_FLOAT_EQ(r.lapTime, expected[r.rounds[1].moto2Position]) << k;
        }
    std::vector<std::uint8_t> buffer(4096);
    engine::BitStream out(buffer.data(), std::uint32_t(buffer.size()));
    other.serialize(out);
    QvSeasons loaded;
    engine::BitStream in;
    in.openRead(buffer.data(), std::uint32_t(buffer.size()));
    ASSERT_TRUE(loaded.nationalMx.read(in));
    EXPECT_EQ(loaded.nationalMx.week, 2);
    EXPECT_FALSE(loaded.nationalMx.weekCollected());
    EXPECT_FALSE(loaded.nationalMx.closeRacedWeek());
    EXPECT_TRUE(loaded.nationalMx.bookWeekRace(1)) << "the week is raced again";
    EXPECT_EQ(loaded.nationalMx.week, 3);
    // A season started again drops a week collected.
    other.startSeason();
    EXPECT_FALSE(other.weekCollected());
    EXPECT_FALSE(other.closeRacedWeek());
    EXPECT_EQ(other.week, 1);
}

TEST(Championship, AFailedWeekGivenUpLeavesTheSeasonAsBeforeAndIsRacedAgain) {
    // Every week of the season, the first and the last among them.
    for (const int week : {1, 2, 9, QvChampionship::Weeks}) {
        SCOPED_TRACE(week);
        QvSeasons seasons;
        QvChampionship& car = seasons.nationalCar;
        EXPECT_FALSE(car.dropCollectedWeek()) << "nothing collected";
        car.startSeason();
        for (int w = 1; w < week; ++w)
            ASSERT_TRUE(car.bookWeekRace(w % QvChampionship::Seats));
        ASSERT_TRUE(car.collectWeekRace(5, {}));
        ASSERT_TRUE(car.dropCollectedWeek());
        EXPECT_FALSE(car.dropCollectedWeek()) << "given up once";
        EXPECT_FALSE(car.weekCollected());
        EXPECT_FALSE(car.closeRacedWeek()) << "a week given up is not booked";
        EXPECT_EQ(car.week, week);
        // The points are the weeks booked before it alone; none before the first.
        for (int i = 0; i < car.riderCount(); ++i) {
            int booked = 0;
            for (int w = 0; w < week - 1; ++w)
                booked += car.rider(i).rounds[std::size_t(w)].roundPoints;
            EXPECT_EQ(car.rider(i).totalPoints, week == 1 ? -1 : booked) << i;
            EXPECT_EQ(car.rider(i).rounds[std::size_t(week - 1)].roundPoints, 0) << i;
        }
        // Raced again, won: the week is the win's.
        ASSERT_TRUE(car.collectWeekRace(0, {}));
        EXPECT_EQ(car.player()->rounds[std::size_t(week - 1)].moto2Points, QvChampionship::PointsTable[0]);
        ASSERT_TRUE(car.closeRacedWeek());
        EXPECT_EQ(car.week, week + 1);
    }
}

TEST(Championship, SeasonTracksAndTheCarVehicleAreChecked) {
    struct Case {
        const char* carSection;
        const char* fault;
    };
    const std::string seasons4 =
        "[QV National]\ntrack = Nat1\n[ATV National]\n[QV SuperCross]\n[ATV SuperCross]\n";
    const Case cases[] = {
        {"", nullptr},
        {"[Car National]\nVehicleType = 5\ntrack = A\n", nullptr},
        {"[Car National]\nVehicleType = 1\n", "VehicleType is no car"},
        {"[Car National]\nVehicleType = buggy\n", "VehicleType is no car"},
        {"[Car National]\ntrack = 0123456789012345678901234567890123456789012345678901234567890123\n",
         "empty or longer"},
        {"[Car National]\ntrack=a\ntrack=a\ntrack=a\ntrack=a\ntrack=a\ntrack=a\ntrack=a\ntrack=a\n"
         "track=a\ntrack=a\ntrack=a\ntrack=a\ntrack=a\ntrack=a\ntrack=a\ntrack=a\ntrack=a\n",
         "more than 16 tracks"},
        {"[Car National]\nunlock = \"SandRail Skin 1\"\n", nullptr},
        {"[Car National]\nunlock = 0123456789012345678901234567890123456789012345678901234567\n",
         "empty or longer than 57"},
        {"[Car National]\nunlock=a\nunlock=a\nunlock=a\nunlock=a\nunlock=a\nunlock=a\nunlock=a\nunlock=a\n"
         "unlock=a\n",
         "more than 8 unlocks"},
    };
    for (const Case& c : cases) {
        engine::ParamFile file;
        file.loadText(seasons4 + c.carSection);
        QvSeasons seasons;
        std::string error;
        EXPECT_EQ(readChampionships(file, seasons, &error), c.fault == nullptr) << c.carSection;
        if (c.fault) {
            EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        }
        EXPECT_LE(seasons.nationalCar.tracks().size(), 16u);
        EXPECT_LE(seasons.nationalCar.unlocks().size(), 8u);
        for (const std::string& name : seasons.nationalCar.unlocks())
            EXPECT_LT(name.size(), std::size_t(QvAssetEntry::NameCapacity));
        EXPECT_GE(seasons.nationalCar.vehicleType, 2);
        EXPECT_LE(seasons.nationalCar.vehicleType, 8);
    }
    // Without tracks of its own, a season takes the track list's by kind, round by round.
    QvSeasons seasons;
    const std::vector<std::string> list = {"SX_One", "Nat_Hills", "SX_Two", "Nat_Dunes"};
    EXPECT_EQ(seasons.supercrossMx.trackOfRound(0, list), 0);
    EXPECT_EQ(seasons.supercrossMx.trackOfRound(1, list), 2);
    EXPECT_EQ(seasons.supercrossMx.trackOfRound(2, list), -1);
    EXPECT_EQ(seasons.nationalAtv.trackOfRound(1, list), 3);
    EXPECT_EQ(seasons.nationalAtv.trackOfRound(-1, list), -1);
    seasons.nationalAtv.tracks() = {"nat_hills", "Gone"};
    EXPECT_EQ(seasons.nationalAtv.trackOfRound(2, list), 1) << "names match without regard to case";
    EXPECT_EQ(seasons.nationalAtv.trackOfRound(3, list), -1) << "a track the list lacks";
}

TEST(Championship, TriggerTextsShowWhatWasReached) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    c.startSeason();
    c.startRound();
    for (int w = 1; w <= 3; ++w)
        raceRound(c, 0);
    c.stuntScore = 1234.6f;
    struct Case {
        std::int32_t kind;
        std::int32_t threshold;
        const char* text;
        std::string number;
    };
    ASSERT_EQ(c.playerPoints(), 40) << "the third round enters once the week moves on";
    const std::string wins = std::to_string(c.consecutiveWins());
    const Case cases[] = {{QvChampionshipTrigger::WeekNumber, 9, "STR_TRIGGERED_WEEK_NUM", "4"},
                          {QvChampionshipTrigger::NatPoints, 60, "STR_TRIGGERED_POINTS", "40"},
                          {QvChampionshipTrigger::SXPoints, 60, "STR_TRIGGERED_POINTS", "40"},
                          {QvChampionshipTrigger::ConsecutiveWins, 3, "STR_TRIGGERED_FIRST_PLACE", wins},
                          {QvChampionshipTrigger::StuntScore, 100, "STR_TRIGGERED_STUNTS", "1235"},
                          {QvChampionshipTrigger::HoleShots, 2, "STR_TRIGGERED_HOLESHOT", "2"},
                          {QvChampionshipTrigger::None, 2, "", ""}};
    for (const Case& k : cases) {
        QvChampionshipTrigger t;
        t.kind = k.kind;
        t.threshold = k.threshold;
        std::string written;
        char out[64];
        c.triggerText(
            t, out, sizeof out, [](const char* id) { return std::string("<") + id + ">"; },
            [&written](const char* id, const std::string& text) {
                EXPECT_STREQ(id, "STR_DYN_CHALLENGED_NUMBER");
                written = text;
            });
        EXPECT_EQ(std::string(out), *k.text ? std::string("<") + k.text + ">" : "") << k.kind;
        EXPECT_EQ(written, k.number) << k.kind;
    }
    // Cut to the room given, and a score that is no number shows as 0.
    QvChampionshipTrigger stunts;
    stunts.kind = QvChampionshipTrigger::StuntScore;
    c.stuntScore = std::numeric_limits<float>::infinity();
    char small[6];
    std::string written;
    c.triggerText(stunts, small, sizeof small, {},
                  [&written](const char*, const std::string& text) { written = text; });
    EXPECT_STREQ(small, "STR_T");
    EXPECT_EQ(written, "0");
}

TEST(Championship, SupercrossSeasonsQualifyTwoPerHeatAndTheQualifierFillsTheMain) {
    for (int playerPlace : {0, 3, 5}) {
        QvSeasons seasons;
        QvChampionship& c = seasons.supercrossAtv;
        c.seedRandom(1234u + unsigned(playerPlace));
        c.startSeason();
        c.startRound();
        for (int w = 1; w <= QvChampionship::Weeks; ++w) {
            raceRound(c, playerPlace);
            const int r = w - 1;
            int inMain = 0, heat1 = 0, lcq = 0;
            std::set<int> mainPlaces;
            for (int i = 0; i < c.riderCount(); ++i) {
                const QvChampionshipRound& rr = c.rider(i).rounds[std::size_t(r)];
                heat1 += rr.heat1;
                lcq += rr.inLcq;
                if (rr.inMain) {
                    ++inMain;
                    mainPlaces.insert(rr.finalPosition);
                } else {
                    EXPECT_EQ(rr.finalPosition, -1);
                }
            }
            EXPECT_EQ(heat1, 6) << w;
            EXPECT_EQ(lcq, 6) << w;
            EXPECT_EQ(inMain, 6) << w;
            EXPECT_EQ(mainPlaces, (std::set<int>{0, 1, 2, 3, 4, 5})) << w;
            const QvChampionshipRound& mine = c.player()->rounds[std::size_t(r)];
            EXPECT_EQ(mine.heatPosition, playerPlace) << w;
            EXPECT_EQ(mine.inMain != 0, playerPlace != 5 && (playerPlace < 2 || mine.lcqPosition < 2)) << w;
        }
        c.finishRound();
        for (int r = 0; r < QvChampionship::Weeks; ++r)
            EXPECT_EQ(roundPointsSum(c, r), 40) << r;
        if (playerPlace == 0) {
            EXPECT_EQ(c.player()->totalPoints, 160);
        } else if (playerPlace == 5) {
            EXPECT_EQ(c.player()->totalPoints, 0) << "out of every main event";
        }
    }
}

TEST(Championship, PointsEnterTheTotalOnlyOnceTheWeekHasMovedOn) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalAtv;
    c.startSeason();
    c.startRound();
    raceRound(c, 0);
    EXPECT_EQ(c.week, 2);
    EXPECT_EQ(c.playerPoints(), 0) << "round 1 is booked at the next week's end";
    raceRound(c, 5);
    EXPECT_EQ(c.playerPoints(), 20);
    c.finishRound();
    EXPECT_EQ(c.playerPoints(), 28) << "a round booked by hand counts once its week is current";
}

TEST(Championship, ANationalTieOnRoundPointsGoesToTheBetterSecondMoto) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    c.startSeason();
    c.week = 1;
    for (int i = 0; i < c.riderCount(); ++i) {
        QvChampionshipRound& r = c.rider(i).rounds[0];
        r.roundPoints = 10;
        r.moto2Position = static_cast<std::uint8_t>(c.riderCount() - 1 - i);
    }
    c.sortRiders(7);
    for (int i = 0; i < c.riderCount(); ++i)
        EXPECT_EQ(c.rider(i).rounds[0].moto2Position, i);
    // Equal riders keep their order.
    c.sortRiders(1);
    for (int i = 0; i < c.riderCount(); ++i)
        c.rider(i).rounds[0].moto2Position = 0;
    c.sortRiders(7);
    for (int i = 0; i < c.riderCount(); ++i)
        EXPECT_EQ(c.rider(i).riderIndex, i);
}

TEST(Championship, TriggersReachedOnceExceptStuntScoresWhichFollowTheRound) {
    QvSeasons seasons;
    QvChampionship& c = seasons.nationalMx;
    c.triggers() = {{255, 0, QvChampionshipTrigger::WeekNumber, 2},
                    {255, 0, QvChampionshipTrigger::StuntScore, 40},
                    {255, 0, QvChampionshipTrigger::None, 0}};
    c.startSeason();
    c.startRound();
    c.stuntScore = 45.0f;
    c.checkTriggers(nullptr);
    EXPECT_EQ(c.triggers()[0].flags, 0);
    EXPECT_EQ(c.triggers()[1].flags, 3);
    raceRound(c, 0);
    c.checkTriggers(nullptr);
    EXPECT_EQ(c.triggers()[0].flags, 3);
    EXPECT_EQ(c.triggers()[1].flags, 0) << "the next round's stunts are below the threshold";
    EXPECT_EQ(c.triggers()[2].flags, 0) << "a trigger of no kind is never reached";
    c.triggers()[0].flags = QvChampionshipTrigger::Reached;
    c.checkTriggers(nullptr);
    EXPECT_EQ(c.triggers()[0].flags, QvChampionshipTrigger::Reached) << "not offered again";
}

TEST(Championship, TheTriggerFileIsReadAndItsFaultsNamed) {
    const std::string good = R"([QV National]
trigger = Week3
trigger = Points50
[ATV National]
[QV SuperCross]
trigger = Stunts
[ATV SuperCross]
trigger = Week3
[Week3]
ChallengeTier = 1
Type = WeekNumber
WeekNum = 3
[Points50]
ChallengeTier = 2
Type = NatPoints
NumNatPoints = 50
[Stunts]
Type = StuntScore
StuntAmount = 5000
)";
    QvSeasons seasons;
    engine::ParamFile file;
    file.loadText(good);
    std::string error;
    ASSERT_TRUE(readChampionships(file, seasons, &error)) << error;
    ASSERT_EQ(seasons.nationalMx.triggers().size(), 2u);
    EXPECT_EQ(seasons.nationalMx.triggers()[1].kind, QvChampionshipTrigger::NatPoints);
    EXPECT_EQ(seasons.nationalMx.triggers()[1].threshold, 50);
    EXPECT_EQ(seasons.supercrossMx.triggers()[0].challengeTier, 255);
    EXPECT_EQ(seasons.supercrossAtv.triggers().size(), 1u);
    EXPECT_TRUE(seasons.nationalAtv.triggers().empty());

    struct Case {
        const char* from;
        const char* to;
        const char* reason;
    };
    const Case cases[] = {
        {"[ATV National]", "[ATV Nationals]", "ATV National"},
        {"trigger = Stunts", "trigger = Nowhere", "Nowhere"},
        {"Type = NatPoints", "Type = Laps", "Laps"},
        {"WeekNum = 3", "WeekNum = many", "WeekNum"},
        {"StuntAmount = 5000", "", "StuntAmount"},
        {"ChallengeTier = 2", "ChallengeTier = 300", "ChallengeTier"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        QvSeasons s;
        engine::ParamFile f;
        f.loadText(text);
        std::string why;
        EXPECT_FALSE(readChampionships(f, s, &why)) << c.from;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(Championship, ASavedSeasonThatDoesNotFitIsRefusedUntouched) {
    QvSeasons seasons;
    seasons.nationalMx.triggers().resize(2);
    seasons.nationalMx.startSeason();
    seasons.nationalMx.week = 5;
    std::vector<std::uint8_t> buffer(4096);
    engine::BitStream out(buffer.data(), std::uint32_t(buffer.size()));
    seasons.nationalMx.serialize(out);
    const std::uint32_t used = out.finish();

    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // Offsets: six head bytes, holeshots, the rider count, then 165 bytes per rider.
    const Case cases[] = {{"a supercross season", 0, 1},
                          {"week 18", 1, 18},
                          {"difficulty 3", 4, 3},
                          {"class 4", 5, 4},
                          {"an ATV season", 3, 1},
                          {"seven riders", 7, 7},
                          {"a moto place of 6", 8 + 5 + 1, 6},
                          {"a rider kind of 4", 8 + 4, 4}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad(buffer.begin(), buffer.begin() + used);
        bad[c.at] = c.value;
        QvSeasons target;
        target.nationalMx.triggers().resize(2);
        engine::BitStream in;
        in.openRead(bad.data(), std::uint32_t(bad.size()));
        EXPECT_FALSE(target.nationalMx.read(in)) << c.what;
        EXPECT_EQ(target.nationalMx.week, 0) << c.what;
    }
    QvSeasons fewer;
    fewer.nationalMx.triggers().resize(1);
    engine::BitStream in;
    in.openRead(buffer.data(), used);
    EXPECT_FALSE(fewer.nationalMx.read(in)) << "more triggers than the season has";
}

TEST(Championship, RaceTimesAsTheResultsPagesShowThem) {
    struct Case {
        float seconds;
        bool hundredths;
        const char* text;
    };
    const Case cases[] = {{75.456f, true, "01:15.45"},
                          {0.0f, true, "--:--.--"},
                          {6000.0f, true, "99:99.99"},
                          {6000.0f, false, "99:99"},
                          {-6000.0f, true, "-99:99.99"},
                          {-61.5f, true, "-01:01.50"},
                          {5999.99f, true, "99:59.99"},
                          {std::numeric_limits<float>::infinity(), true, "99:99.99"},
                          {std::numeric_limits<float>::quiet_NaN(), true, "--:--.--"}};
    char out[16];
    for (const Case& c : cases) {
        formatRaceTime(out, sizeof out, c.seconds, c.hundredths);
        EXPECT_STREQ(out, c.text) << c.seconds;
    }
    const std::pair<float, const char*> rounds[] = {{TimeToSimulate, "STR_TIME_SIMULATE"},
                                                    {TimeFromFile, "STR_TIME_FILE_READ"},
                                                    {TimeDidNotStart, "STR_DNS"},
                                                    {1.0f, "STR_PRESEED"},
                                                    {-0.5f, "STR_TIME_BAD"},
                                                    {75.456f, "01:15.45"}};
    char round[32];
    for (const auto& [value, text] : rounds) {
        formatRoundTime(round, sizeof round, value);
        EXPECT_STREQ(round, text) << value;
    }
    formatRaceTime(out, 4, 75.456f, true);
    EXPECT_STREQ(out, "01:") << "cut to the buffer";
}

} // namespace
} // namespace game
