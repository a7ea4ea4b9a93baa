#include "game/shell/profile/qv_championship.h"

#include "engine/core/data/bit_stream.h"
#include "engine/core/data/param_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace game {

namespace {

QvChampionship* g_current = nullptr;

int points(int place) {
    return place >= 0 && place < int(QvChampionship::PointsTable.size())
               ? QvChampionship::PointsTable[std::size_t(place)]
               : 0;
}

bool isSentinel(float t) {
    return t == TimeToSimulate || t == TimeFromFile;
}

int compareNoCase(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

} // namespace

void QvChampionshipRider::reset(bool player) {
    totalPoints = -1;
    standing = riderIndex = assetIndex = 255;
    redrawn = 0;
    gridPosition = -1;
    participantId = -1;
    assetKind = 3;
    const float t = player ? TimeDidNotStart : TimeToSimulate;
    lapTime = t;
    rounds.fill(QvChampionshipRound{});
    for (QvChampionshipRound& r : rounds)
        r.qualifyingTime = r.heatTime = t;
}

QvChampionship::~QvChampionship() {
    if (g_current == this) g_current = nullptr;
}

QvChampionship* QvChampionship::current() {
    return g_current;
}

void QvChampionship::setCurrentChampionship(QvChampionship* season) {
    g_current = season;
}

void QvChampionship::init(int vehicle, int count, int seasonType) {
    vehicleType = vehicle;
    type = seasonType;
    riders_.clear();
    count = std::clamp(count, 1, 255);
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<QvChampionshipRider>();
        r->reset(i == 0);
        riders_.push_back(std::move(r));
    }
    reset();
}

void QvChampionship::reset() {
    weekCollected_ = false;
    week = 0;
    physicsMode = 0;
    difficulty = 0;
    bikeClass = 2;
    holeshots = 0;
    flags = static_cast<std::uint8_t>(flags & ~0x0F);
    phase = lastPhase = bestPhase = expectedPhase = NoRace;
    stuntScore = raceStunts = 0.0f;
    bestTime = 60000.0f;
    bestValue = 60000;
    pendingTrigger_ = nullptr;
    for (std::size_t i = 0; i < riders_.size(); ++i)
        riders_[i]->reset(i == 0);
    for (QvChampionshipTrigger& t : triggers_)
        t.flags = 0;
}

void QvChampionship::startSeason(QvAssetLibrary* library) {
    const int keepPhysics = physicsMode, keepDifficulty = difficulty, keepClass = bikeClass;
    reset();
    physicsMode = keepPhysics;
    difficulty = keepDifficulty;
    bikeClass = keepClass;
    week = 1;
    chooseOpponents(library);
    sortKey = 18;
    expectedPhase = NoRace;
}

void QvChampionship::chooseOpponents(QvAssetLibrary* library) {
    const int n = riderCount();
    std::vector<QvRiderAsset*> picked(static_cast<std::size_t>(n), nullptr);
    if (library && n > 1) {
        const int kind = library->getProRiderKind(vehicleType, bikeClass);
        std::vector<int> kinds(std::size_t(n - 1), kind);
        library->assignOpponentRiders(picked.data() + 1, kinds.data(), n - 1, bikeClass,
                                      difficulty == 0 ? 1 : 101, 1);
    }
    for (int i = 0; i < n; ++i) {
        QvChampionshipRider& r = rider(i);
        r.riderIndex = static_cast<std::uint8_t>(i);
        if (i == 0) continue;
        if (QvRiderAsset* a = picked[std::size_t(i)]) {
            r.assetKind = std::clamp(a->riderKind, 0, 3);
            r.assetIndex = static_cast<std::uint8_t>(a->getListIndex());
        }
    }
}

int QvChampionship::currentRound() const {
    return std::clamp(week - 1, 0, Weeks - 1);
}

int QvChampionship::randomBits15() {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return static_cast<int>((random_ >> 8) & 0x7FFF);
}

std::vector<int> QvChampionship::draw(int n) {
    std::vector<int> v(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = i;
    for (int i = n - 1; i > 0; --i)
        std::swap(v[std::size_t(i)], v[std::size_t(randomBits15() % (i + 1))]);
    return v;
}

void QvChampionship::startRound() {
    if (week < 1 || week > Weeks) return;
    sortRiders(1);
    if (QvRaceSetup* setup = QvSettings::currentRaceSetup()) {
        setup->numRiders = Seats;
        setup->raceStage = 0;
        setup->numLocalPlayers = 1;
        setup->physicsMode = physicsMode;
        setup->bikeClass = bikeClass;
    }
    phase = NoRace;
    prepareNextRace();
    assignParticipants();
    resetRoundResults();
}

void QvChampionship::nextWeek() {
    resetRoundResults();
    finishRound();
    ++week;
    sortRiders(0);
    if (week <= Weeks) startRound();
}

int QvChampionship::nextPhase() const {
    if (type == National) {
        if (phase == Practice || phase == Start) return Race1;
        if (phase == Race1) return Race2;
        return phase;
    }
    switch (phase) {
    case Practice:
    case Start:
        return playerInHeat1() ? Race1 : Race2;
    case Race1:
    case Race2:
        return shownPlace_ <= 1 ? Main : shownPlace_ <= 4 ? Lcq : Out;
    case Lcq:
        return shownPlace_ < 2 ? Main : Out;
    default:
        return phase;
    }
}

void QvChampionship::advanceToNextRace() {
    phase = nextPhase();
    assignParticipants();
    if (QvRaceSetup* setup = QvSettings::currentRaceSetup()) {
        if (phase == Practice || phase == NoRace)
            setup->raceStage = 0;
        else if (phase == Race1 || phase == Race2)
            setup->raceStage = 1;
        else if (phase == Main)
            setup->raceStage = 2;
    }
}

bool QvChampionship::playerInHeat1() const {
    const QvChampionshipRider* p = player();
    return p && p->rounds[std::size_t(currentRound())].heat1;
}

QvChampionshipRider* QvChampionship::player() const {
    for (const auto& r : riders_)
        if (r->riderIndex == 0) return r.get();
    return riders_.empty() ? nullptr : riders_.front().get();
}

QvChampionshipRider* QvChampionship::findRider(int participantId) const {
    if (participantId < 0) return nullptr;
    for (const auto& r : riders_)
        if (r->participantId == participantId) return r.get();
    return nullptr;
}

std::string QvChampionship::displayName(const QvChampionshipRider& r) const {
    if (names_) return names_(r);
    return r.isPlayer() ? std::string("PLAYER") : "Rider " + std::to_string(r.riderIndex);
}

bool QvChampionship::laterMovesAhead(const QvChampionshipRider& e, const QvChampionshipRider& l, int key,
                                     int round) const {
    const QvChampionshipRound& a = e.rounds[std::size_t(round)];
    const QvChampionshipRound& b = l.rounds[std::size_t(round)];
    switch (key) {
    case 0:
        return l.totalPoints > e.totalPoints;
    case 1:
        return l.riderIndex < e.riderIndex;
    case 2:
        return compareNoCase(displayName(l), displayName(e)) < 0;
    case 3:
        return b.moto1Position < a.moto1Position;
    case 4:
        return b.moto2Position < a.moto2Position;
    case 5:
        return b.moto1Points > a.moto1Points;
    case 6:
        return b.moto2Points > a.moto2Points;
    case 7:
        return b.roundPoints > a.roundPoints ||
               (b.roundPoints == a.roundPoints && b.moto2Position < a.moto2Position);
    case 8:
        if (b.heat1 != a.heat1) return b.heat1 != 0;
        return b.qualifyingTime < a.qualifyingTime;
    case 9:
        if (b.heat1 != a.heat1) return b.heat1 == 0;
        return b.qualifyingTime < a.qualifyingTime;
    case 10:
        if (b.heat1 != a.heat1) return b.heat1 != 0;
        return b.heatTime < a.heatTime;
    case 11:
        if (b.heat1 != a.heat1) return b.heat1 != 0;
        return b.heatPosition < a.heatPosition;
    case 12:
        if (l.isPlayer() != e.isPlayer()) return l.isPlayer();
        if (b.inLcq != a.inLcq) return b.inLcq != 0;
        return b.heatTime < a.heatTime;
    case 13:
        if (b.inLcq != a.inLcq) return b.inLcq != 0;
        return b.inLcq && b.lcqPosition < a.lcqPosition;
    case 14:
        if (b.inMain != a.inMain) return b.inMain != 0;
        if (b.inLcq != a.inLcq) return b.inLcq == 0;
        if (b.inLcq) return b.lcqPosition < a.lcqPosition;
        return b.heatTime < a.heatTime;
    case 15:
        if (b.inMain != a.inMain) return b.inMain != 0;
        return b.finalPosition < a.finalPosition;
    case 16:
        return b.qualifyingTime < a.qualifyingTime;
    case 17:
        return l.lapTime < e.lapTime;
    default:
        return false;
    }
}

void QvChampionship::sortRiders(int key, int round) {
    if (round < 0) round = currentRound();
    round = std::clamp(round, 0, Weeks - 1);
    sortKey = key;
    const std::size_t n = riders_.size();
    for (std::size_t pass = 0; pass + 1 < n; ++pass) {
        bool swapped = false;
        for (std::size_t i = 0; i + 1 < n - pass; ++i)
            if (laterMovesAhead(*riders_[i], *riders_[i + 1], key, round)) {
                std::swap(riders_[i], riders_[i + 1]);
                swapped = true;
            }
        if (!swapped) break;
    }
}

void QvChampionship::assignParticipants() {
    flags = static_cast<std::uint8_t>(flags & ~8);
    for (auto& r : riders_) {
        r->participantId = -1;
        r->lapTime = r->isPlayer() ? TimeDidNotStart : TimeToSimulate;
    }
    const std::size_t seats = std::min<std::size_t>(Seats, riders_.size());
    for (std::size_t i = 0; i < seats; ++i)
        riders_[i]->participantId = static_cast<std::int32_t>(i);
}

void QvChampionship::resetRoundResults() {
    if (week == Weeks + 1) return;
    phase = expectedPhase = NoRace;
    pendingTrigger_ = nullptr;
    if (QvRaceSetup* setup = QvSettings::currentRaceSetup()) setup->raceStage = 0;
    lastPhase = bestPhase = NoRace;
    stuntScore = raceStunts = 0.0f;
    bestTime = 60000.0f;
    bestValue = 60000;
    const std::size_t round = std::size_t(currentRound());
    for (auto& r : riders_) {
        const float t = r->isPlayer() ? TimeDidNotStart : TimeToSimulate;
        r->lapTime = t;
        r->rounds[round].qualifyingTime = r->rounds[round].heatTime = t;
    }
}

void QvChampionship::simulateTimes() {
    const std::size_t round = std::size_t(currentRound());
    float lapRef = 0.0f, qualRef = 0.0f, heatRef = 0.0f;
    bool haveLap = false, haveQual = false;
    for (const auto& r : riders_) {
        if (r->isPlayer() || isSentinel(r->lapTime) || r->lapTime == TimeDidNotStart) continue;
        lapRef = r->lapTime;
        haveLap = true;
        const QvChampionshipRound& rr = r->rounds[round];
        if (!isSentinel(rr.qualifyingTime) && rr.qualifyingTime != TimeDidNotStart) {
            qualRef = rr.qualifyingTime;
            haveQual = true;
        }
        heatRef = rr.heatTime == TimeToSimulate ? r->lapTime : rr.heatTime;
        break;
    }
    if (!haveLap && !haveQual) {
        const float r = float(randomBits15()) / 32768.0f;
        const float base = (type == SuperCross ? 60.0f : 120.0f) + 30.0f * r;
        qualRef = base;
        lapRef = heatRef = base * float(lapsOfRace());
        for (auto& rider : riders_) {
            if (rider->isPlayer()) continue;
            if (rider->lapTime == TimeFromFile) rider->lapTime = TimeToSimulate;
            QvChampionshipRound& rr = rider->rounds[round];
            if (rr.qualifyingTime == TimeFromFile) rr.qualifyingTime = TimeToSimulate;
            if (rr.heatTime == TimeFromFile) rr.heatTime = TimeToSimulate;
        }
    } else if (!haveQual) {
        qualRef = lapRef;
    }
    auto jitter = [this]() { return float((randomBits15() % 5) - 2) + float(randomBits15()) / 32768.0f; };
    for (auto& r : riders_) {
        QvChampionshipRound& rr = r->rounds[round];
        if (r->lapTime == TimeToSimulate) r->lapTime = lapRef + jitter();
        if (rr.qualifyingTime == TimeToSimulate) rr.qualifyingTime = qualRef + jitter();
        if ((phase == Race1 || phase == Race2) && rr.heatTime == TimeToSimulate)
            rr.heatTime = heatRef + jitter();
    }
}

void QvChampionship::prepareNextRace() {
    const int round = currentRound();
    for (auto& r : riders_) {
        r->redrawn = 0;
        r->gridPosition = -1;
    }
    if (phase == NoRace) {
        sortRiders(1);
        const std::vector<int> grid = draw(Seats);
        for (std::size_t i = 0; i < riders_.size() && i < grid.size(); ++i)
            riders_[i]->gridPosition = static_cast<std::int8_t>(grid[i]);
        return;
    }
    if (type == National) {
        if (phase == Start) {
            sortRiders(1);
            const int n = riderCount();
            for (int j = 0; j < n; ++j) {
                QvChampionshipRound& rr = rider(j).rounds[std::size_t(round)];
                rr.qualifyingTime = float(100 + (n - j));
                if (week >= 2) {
                    const int prev = rider(j).rounds[std::size_t(round - 1)].finalPosition;
                    if (prev >= 0 && prev <= 2) rr.qualifyingTime = float(prev);
                }
            }
            sortRiders(16);
        } else if (phase == Practice) {
            sortRiders(16);
        } else if (phase == Race1) {
            sortRiders(3);
        }
        for (auto& r : riders_)
            r->redrawn = 1;
    } else if (phase == Race1 || phase == Race2) {
        sortRiders(nextPhase() == Lcq ? 12 : 14);
    } else if (phase == Lcq) {
        sortRiders(14);
    } else if (phase == Practice || phase == Start) {
        if (nextPhase() != expectedPhase || expectedPhase == NoRace) {
            sortRiders(1);
            const std::vector<int> d = draw(riderCount());
            // Draw k names the rider that races heat 1 (k < 6) or heat 2, at place k % 6.
            for (std::size_t k = 0; k < d.size(); ++k) {
                QvChampionshipRound& rr = riders_[std::size_t(d[k])]->rounds[std::size_t(round)];
                rr.heat1 = k < Seats ? 1 : 0;
                rr.heatPosition = static_cast<std::uint8_t>(k % Seats);
                rr.inLcq = rr.inMain = 0;
                rr.finalPosition = -1;
            }
            if (week >= 2)
                for (auto& r : riders_) {
                    const QvChampionshipRound& prev = r->rounds[std::size_t(round - 1)];
                    if (prev.inMain && prev.finalPosition >= 0 && prev.finalPosition <= 2)
                        r->rounds[std::size_t(round)].qualifyingTime = float(prev.finalPosition);
                }
            simulateTimes();
            expectedPhase = nextPhase();
        }
        sortRiders(playerInHeat1() ? 8 : 9);
    }
}

void QvChampionship::collectRaceResults(const std::vector<QvRaceFinish>& finishers) {
    const std::size_t round = std::size_t(currentRound());
    int a = 0;
    for (const QvRaceFinish& f : finishers) {
        QvChampionshipRider* r = findRider(f.participantId);
        if (!r) continue;
        QvChampionshipRound& rr = r->rounds[round];
        if (r->isPlayer()) {
            raceTime = f.totalTime;
            raceValue = f.value;
            if (phase != Practice && (type == National || phase != Lcq))
                raceStunts = std::isfinite(f.stuntScore) ? f.stuntScore : 0.0f;
        }
        r->lapTime = std::isfinite(f.timeValue) ? f.timeValue : TimeToSimulate;
        switch (phase) {
        case Practice:
            rr.qualifyingTime = std::isfinite(f.totalTime) ? f.totalTime : TimeToSimulate;
            if (week >= 2) {
                const int prev = r->rounds[round - 1].finalPosition;
                if (prev >= 0 && prev <= 2) rr.qualifyingTime = float(prev);
            }
            break;
        case Race1:
            // A national's first moto keeps its time: the week's winning times name both.
            if (type == National) rr.moto1Position = static_cast<std::uint8_t>(a);
            rr.heatTime = r->lapTime;
            break;
        case Race2:
            if (type == National)
                rr.moto2Position = static_cast<std::uint8_t>(a);
            else
                rr.heatTime = r->lapTime;
            break;
        case Lcq:
            rr.lcqPosition = static_cast<std::uint8_t>(a);
            rr.inLcq = 1;
            rr.inMain = a < 2 ? 1 : 0;
            if (r->isPlayer()) shownPlace_ = a;
            break;
        case Main:
            rr.inMain = 1;
            rr.finalPosition = static_cast<std::int8_t>(a);
            break;
        default:
            break;
        }
        if (type == National && (phase == Race1 || phase == Race2)) {
            rr.moto1Points = static_cast<std::uint8_t>(points(rr.moto1Position));
            rr.moto2Points = static_cast<std::uint8_t>(phase == Race2 ? points(rr.moto2Position) : 0);
            rr.roundPoints = static_cast<std::uint8_t>(rr.moto1Points + rr.moto2Points);
        }
        ++a;
    }
    if (type == SuperCross && (phase == Race1 || phase == Race2)) {
        simulateTimes();
        sortRiders(10);
        int place[2] = {0, 0};
        for (auto& r : riders_) {
            QvChampionshipRound& rr = r->rounds[round];
            const int p = place[rr.heat1 ? 0 : 1]++;
            rr.heatPosition = static_cast<std::uint8_t>(std::min(p, 7));
            rr.inMain = p <= 1 ? 1 : 0;
            rr.inLcq = p >= 2 && p <= 4 ? 1 : 0;
        }
        if (const QvChampionshipRider* p = player()) {
            shownPlace_ = p->rounds[round].heatPosition;
            if (shownPlace_ < 2) {
                // The qualifier is not ridden: its places are drawn.
                const std::vector<int> d = draw(Seats);
                std::size_t k = 0;
                for (auto& r : riders_) {
                    QvChampionshipRound& rr = r->rounds[round];
                    if (!rr.inLcq || k >= d.size()) continue;
                    rr.lcqPosition = static_cast<std::uint8_t>(d[k++]);
                    if (rr.lcqPosition < 2) rr.inMain = 1;
                }
            }
        }
    }
    bookRace();
    if (type == National && phase == Race2) {
        sortRiders(7);
        for (int i = 0; i < riderCount(); ++i)
            rider(i).rounds[round].finalPosition = static_cast<std::int8_t>(i);
    }
}

void QvChampionship::bookRace() {
    if (phase == lastPhase) return;
    if (raceTime < bestTime) {
        bestTime = raceTime;
        bestValue = raceValue;
        bestPhase = phase;
    }
    stuntScore += raceStunts;
    if (isFinalRace()) holeshots = static_cast<std::uint8_t>(std::min(255, holeshots + ((flags >> 3) & 1)));
    lastPhase = phase;
}

void QvChampionship::simulateRace() {
    if (phase == Out) {
        // The player is out: the qualifier, when nobody rode it, and the main event are raced
        // by the riders who reached them.
        const std::size_t round = std::size_t(currentRound());
        int inMain = 0;
        for (const auto& r : riders_)
            inMain += r->rounds[round].inMain;
        if (inMain < Seats) {
            sortRiders(13);
            phase = Lcq;
            assignParticipants();
            simulateRace();
        }
        sortRiders(14);
        phase = Main;
        assignParticipants();
    }
    for (auto& r : riders_)
        if (r->participantId >= 0) r->lapTime = TimeToSimulate;
    simulateTimes();
    std::vector<QvChampionshipRider*> seated;
    for (auto& r : riders_)
        if (r->participantId >= 0) seated.push_back(r.get());
    std::stable_sort(
        seated.begin(), seated.end(),
        [](const QvChampionshipRider* x, const QvChampionshipRider* y) { return x->lapTime < y->lapTime; });
    std::vector<QvRaceFinish> finishers;
    for (QvChampionshipRider* r : seated)
        finishers.push_back({r->participantId, r->lapTime, r->lapTime, 0, 0.0f});
    collectRaceResults(finishers);
}

bool QvChampionship::bookWeekRace(int place) {
    return collectWeekRace(place, {}) && closeRacedWeek();
}

bool QvChampionship::closeRacedWeek() {
    if (!std::exchange(weekCollected_, false)) return false;
    nextWeek();
    return true;
}

bool QvChampionship::dropCollectedWeek() {
    if (!std::exchange(weekCollected_, false)) return false;
    for (auto& r : riders_)
        r->rounds[std::size_t(std::clamp(week, 1, Weeks) - 1)] = QvChampionshipRound{};
    resetRoundResults();
    finishRound();
    // Before the first booked week a season has no points yet.
    if (week <= 1)
        for (auto& r : riders_)
            r->totalPoints = -1;
    return true;
}

bool QvChampionship::collectWeekRace(int place, const std::vector<float>& times) {
    if (weekCollected_ || type != National || week < 1 || week > Weeks || !player()) return false;
    startRound();
    phase = Start;
    // The first moto is simulated; the race ridden is the week's last, whose results come first.
    prepareNextRace();
    advanceToNextRace();
    const QvChampionshipRider* me = player();
    if (me->participantId < 0) return false;
    simulateRace();
    // The simulated moto keeps its order but runs at the pace of the race ridden: its times
    // moved by the difference of the two races' means (else a made-up pace shows as a winning
    // time minutes away from the race's).
    const auto sound = [](float t) { return std::isfinite(t) && t > 0.0f && t < 60000.0f; };
    float raced = 0.0f, simulated = 0.0f;
    int racedCount = 0, simulatedCount = 0;
    for (const float t : times)
        if (sound(t)) raced += t, ++racedCount;
    const std::size_t round = std::size_t(currentRound());
    for (const auto& r : riders_)
        if (r->participantId >= 0 && sound(r->rounds[round].heatTime))
            simulated += r->rounds[round].heatTime, ++simulatedCount;
    if (racedCount > 0 && simulatedCount > 0) {
        const float shift = raced / float(racedCount) - simulated / float(simulatedCount);
        for (auto& r : riders_)
            if (float& t = r->rounds[round].heatTime; r->participantId >= 0 && sound(t))
                t = std::max(t + shift, 3.0f);
    }
    prepareNextRace();
    advanceToNextRace();
    std::vector<QvChampionshipRider*> seated;
    for (auto& r : riders_)
        if (r->participantId >= 0 && !r->isPlayer()) seated.push_back(r.get());
    const std::size_t at = std::size_t(std::clamp(place, 0, int(seated.size())));
    std::vector<QvRaceFinish> finishers;
    for (std::size_t i = 0; i <= seated.size(); ++i) {
        const QvChampionshipRider* r = i == at ? me : seated[i < at ? i : i - 1];
        // The race's own time of the place when it has one, else one in order.
        float time = float(i + 1);
        if (i < times.size() && std::isfinite(times[i]) && times[i] > 0.0f && times[i] < 60000.0f)
            time = times[i];
        finishers.push_back({r->participantId, time, time, 0, 0.0f});
    }
    collectRaceResults(finishers);
    // The week's points and places for its pages; the counter moves on when it is closed.
    finishRound();
    weekCollected_ = true;
    return true;
}

void QvChampionship::finishRound() {
    const int completed = std::clamp(week - 1, 0, Weeks);
    for (auto& r : riders_) {
        int sum = 0;
        for (int i = 0; i < completed; ++i) {
            QvChampionshipRound& rr = r->rounds[std::size_t(i)];
            const int p = type == National ? rr.roundPoints : points(rr.finalPosition);
            rr.awardedPoints = static_cast<std::uint8_t>(p);
            sum += p;
        }
        r->totalPoints = sum;
    }
    if (type == National && week >= 1 && week <= Weeks) {
        sortRiders(7);
        for (int i = 0; i < riderCount(); ++i)
            rider(i).rounds[std::size_t(week - 1)].finalPosition = static_cast<std::int8_t>(i);
    }
    sortRiders(0);
    for (int i = 0; i < riderCount(); ++i)
        rider(i).standing = static_cast<std::uint8_t>(i);
}

int QvChampionship::playerPoints() const {
    const QvChampionshipRider* p = player();
    return p ? std::max(p->totalPoints, 0) : 0;
}

int QvChampionship::consecutiveWins() const {
    const QvChampionshipRider* p = player();
    if (!p) return 0;
    int wins = 0;
    for (int i = std::min(week, Weeks) - 1; i >= 0; --i) {
        if (p->rounds[std::size_t(i)].finalPosition != 0) break;
        ++wins;
    }
    return wins;
}

int QvChampionship::countRoundsAtPlace(int place) const {
    const QvChampionshipRider* p = player();
    if (!p) return 0;
    int n = 0;
    for (int i = 0; i < std::min(week, Weeks); ++i)
        if (p->rounds[std::size_t(i)].finalPosition == place) ++n;
    return n;
}

int QvChampionship::playerFinalStanding() {
    if (week != Weeks + 1) return 17;
    finishRound();
    const QvChampionshipRider* p = player();
    return p ? p->standing : 17;
}

bool QvChampionship::placedInBoth(const QvChampionship& partner, int place) const {
    if (partner.week < week + 1 || week < 1) return false;
    const std::size_t round = std::size_t(currentRound());
    auto result = [round](const QvChampionship& s) {
        const QvChampionshipRider* p = s.player();
        if (!p) return 99;
        const QvChampionshipRound& rr = p->rounds[round];
        return s.type == SuperCross ? int(rr.finalPosition) : int(rr.moto1Position);
    };
    const int mine = result(*this), theirs = result(partner);
    return mine >= 0 && theirs >= 0 && mine <= place && theirs <= place;
}

int QvChampionship::checkTriggers(QvAssetLibrary* library) {
    const QvChampionshipRider* p = player();
    const int total = p ? p->totalPoints : -1;
    for (QvChampionshipTrigger& t : triggers_) {
        bool holds = false;
        switch (t.kind) {
        case QvChampionshipTrigger::WeekNumber:
            holds = week >= t.threshold;
            break;
        case QvChampionshipTrigger::NatPoints:
        case QvChampionshipTrigger::SXPoints:
            holds = total >= t.threshold;
            break;
        case QvChampionshipTrigger::ConsecutiveWins:
            holds = consecutiveWins() >= t.threshold;
            break;
        case QvChampionshipTrigger::StuntScore:
            holds = stuntScore >= float(t.threshold);
            break;
        case QvChampionshipTrigger::HoleShots:
            holds = holeshots >= t.threshold;
            break;
        default:
            break;
        }
        if (t.kind == QvChampionshipTrigger::StuntScore)
            t.flags = holds ? QvChampionshipTrigger::Reached | QvChampionshipTrigger::Pending : 0;
        else if (holds && !(t.flags & QvChampionshipTrigger::Reached))
            t.flags = QvChampionshipTrigger::Reached | QvChampionshipTrigger::Pending;
    }
    pendingTrigger_ = nullptr;
    if (!library) return 0;
    for (QvChampionshipTrigger& t : triggers_) {
        if (!(t.flags & QvChampionshipTrigger::Pending) || t.challengeTier == 255) continue;
        if (library->pickChallenge(t.challengeTier, bikeClass, vehicleType)) {
            pendingTrigger_ = &t;
            return t.challengeTier;
        }
    }
    return 0;
}

void QvChampionship::serialize(engine::BitStream& s) {
    sortRiders(1);
    for (std::int32_t v : {type, week, physicsMode, vehicleType, difficulty, bikeClass})
        s.writeByte(static_cast<std::uint8_t>(v));
    s.writeByte(holeshots);
    s.writeByte(static_cast<std::uint8_t>(riders_.size()));
    for (const auto& r : riders_) {
        s.writeByte(static_cast<std::uint8_t>(r->totalPoints));
        s.writeByte(r->standing);
        s.writeByte(r->riderIndex);
        s.writeByte(r->assetIndex);
        s.writeByte(static_cast<std::uint8_t>(r->assetKind));
        for (const QvChampionshipRound& rr : r->rounds) {
            if (type == SuperCross)
                for (std::uint8_t b : {rr.heat1, rr.inLcq, rr.inMain, rr.heatPosition, rr.lcqPosition})
                    s.writeByte(b);
            else
                for (std::uint8_t b :
                     {rr.roundPoints, rr.moto1Position, rr.moto2Position, rr.moto1Points, rr.moto2Points})
                    s.writeByte(b);
            s.write32(static_cast<std::uint32_t>(std::int32_t(rr.finalPosition)));
            s.writeByte(rr.awardedPoints);
        }
    }
    s.writeByte(static_cast<std::uint8_t>(std::min<std::size_t>(triggers_.size(), MaxTriggers)));
    for (std::size_t i = 0; i < triggers_.size() && i < MaxTriggers; ++i) {
        s.writeBit(triggers_[i].flags & QvChampionshipTrigger::Reached);
        s.writeBit((triggers_[i].flags & QvChampionshipTrigger::Pending) ? 1 : 0);
    }
    for (int b = 0; b < 3; ++b)
        s.writeBit((flags >> b) & 1);
}

bool QvChampionship::read(engine::BitStream& s) {
    std::int32_t head[6];
    for (std::int32_t& v : head)
        v = static_cast<std::int32_t>(s.readByte() & 0xFFu);
    const std::uint8_t readHoleshots = static_cast<std::uint8_t>(s.readByte() & 0xFFu);
    const int count = static_cast<int>(s.readByte() & 0xFFu);
    const int readType = head[0];
    // The counts from the file are bounded by this season's own riders and triggers.
    bool ok = readType == type && head[3] == vehicleType && head[1] <= Weeks + 1 && head[2] <= 1 &&
              head[4] <= 2 && head[5] <= 3 && count <= riderCount();
    if (!ok) return false;
    const int places = riderCount();
    std::vector<QvChampionshipRider> loaded(static_cast<std::size_t>(count));
    for (QvChampionshipRider& r : loaded) {
        const int total = static_cast<int>(s.readByte() & 0xFFu);
        r.standing = static_cast<std::uint8_t>(s.readByte() & 0xFFu);
        r.riderIndex = static_cast<std::uint8_t>(s.readByte() & 0xFFu);
        r.assetIndex = static_cast<std::uint8_t>(s.readByte() & 0xFFu);
        r.assetKind = static_cast<std::int32_t>(s.readByte() & 0xFFu);
        ok = ok && (r.standing < places || r.standing == 255) &&
             (r.riderIndex < places || r.riderIndex == 255) && r.assetKind <= 3;
        int sum = 0;
        for (QvChampionshipRound& rr : r.rounds) {
            std::uint8_t b[5];
            for (std::uint8_t& x : b)
                x = static_cast<std::uint8_t>(s.readByte() & 0xFFu);
            const std::int32_t fp = static_cast<std::int32_t>(s.read32());
            rr.awardedPoints = static_cast<std::uint8_t>(s.readByte() & 0xFFu);
            if (readType == SuperCross) {
                rr.heat1 = b[0], rr.inLcq = b[1], rr.inMain = b[2], rr.heatPosition = b[3],
                rr.lcqPosition = b[4];
                ok = ok && b[0] <= 1 && b[1] <= 1 && b[2] <= 1 && b[3] < Seats && b[4] < Seats &&
                     rr.awardedPoints <= 10;
            } else {
                rr.roundPoints = b[0], rr.moto1Position = b[1], rr.moto2Position = b[2],
                rr.moto1Points = b[3], rr.moto2Points = b[4];
                ok = ok && b[0] <= 20 && b[1] < places && b[2] < places && b[3] <= 10 && b[4] <= 10 &&
                     rr.awardedPoints <= 20;
            }
            ok = ok && fp >= -1 && fp < places;
            rr.finalPosition = static_cast<std::int8_t>(fp);
            sum += rr.awardedPoints;
        }
        // The file keeps the total's low byte, which wraps above 255: the total is the sum of
        // the awarded rounds whenever that agrees with the byte.
        if (total == 255 && sum == 0)
            r.totalPoints = -1;
        else
            r.totalPoints = (sum & 0xFF) == total ? sum : total;
    }
    const int triggerCount = static_cast<int>(s.readByte() & 0xFFu);
    ok = ok && triggerCount <= static_cast<int>(triggers_.size());
    if (!ok) return false;
    std::vector<std::uint8_t> triggerFlags(static_cast<std::size_t>(triggerCount));
    for (std::uint8_t& f : triggerFlags) {
        f = s.readBit() ? QvChampionshipTrigger::Reached : 0;
        if (s.readBit()) f |= QvChampionshipTrigger::Pending;
    }
    std::uint8_t done = 0;
    for (int b = 0; b < 3; ++b)
        if (s.readBit()) done |= static_cast<std::uint8_t>(1 << b);

    weekCollected_ = false;
    week = head[1], physicsMode = head[2], difficulty = head[4], bikeClass = head[5];
    holeshots = readHoleshots;
    sortRiders(1);
    for (int i = 0; i < count; ++i) {
        QvChampionshipRider& r = rider(i);
        const float t = i == 0 ? TimeDidNotStart : TimeToSimulate;
        loaded[std::size_t(i)].lapTime = t;
        for (QvChampionshipRound& rr : loaded[std::size_t(i)].rounds)
            rr.qualifyingTime = rr.heatTime = t;
        r = loaded[std::size_t(i)];
    }
    for (int i = 0; i < triggerCount; ++i)
        triggers_[std::size_t(i)].flags = triggerFlags[std::size_t(i)];
    flags = static_cast<std::uint8_t>((flags & ~7) | done);
    return true;
}

QvSeasons::QvSeasons() {
    supercrossMx.init(0, 12, QvChampionship::SuperCross);
    supercrossAtv.init(1, 12, QvChampionship::SuperCross);
    nationalMx.init(0, 6, QvChampionship::National);
    nationalAtv.init(1, 6, QvChampionship::National);
    nationalCar.init(DefaultCarType, 6, QvChampionship::National);
}

int QvChampionship::trackOfRound(int round, const std::vector<std::string>& trackNames) const {
    if (round < 0) return -1;
    if (!tracks_.empty()) {
        const std::string& wanted = tracks_[std::size_t(round) % tracks_.size()];
        for (std::size_t i = 0; i < trackNames.size(); ++i)
            if (compareNoCase(trackNames[i], wanted) == 0) return int(i);
        return -1;
    }
    const char* kind = type == SuperCross ? "SX" : "Nat";
    int n = round;
    for (std::size_t i = 0; i < trackNames.size(); ++i)
        if (trackNames[i].find(kind) != std::string::npos && n-- == 0) return int(i);
    return -1;
}

bool readChampionships(engine::ParamFile& file, QvSeasons& seasons, std::string* error) {
    static const char* const Sections[5] = {"QV National", "ATV National", "QV SuperCross", "ATV SuperCross",
                                            "Car National"};
    static const char* const Types[6] = {"WeekNumber",      "NatPoints",  "SXPoints",
                                         "ConsecutiveWins", "StuntScore", "HoleShots"};
    static const char* const Keys[6] = {"WeekNum", "NumNatPoints", "NumSXPoints",
                                        "NumWins", "StuntAmount",  "NumHoleshots"};
    QvChampionship* targets[5] = {&seasons.nationalMx, &seasons.nationalAtv, &seasons.supercrossMx,
                                  &seasons.supercrossAtv, &seasons.nationalCar};
    bool ok = true;
    auto fail = [&](const std::string& reason) {
        if (ok && error) *error = reason;
        ok = false;
    };
    for (int s = 0; s < 5; ++s) {
        std::vector<QvChampionshipTrigger>& out = targets[s]->triggers();
        out.clear();
        targets[s]->tracks().clear();
        targets[s]->unlocks().clear();
        const bool car = targets[s] == &seasons.nationalCar;
        if (!file.selectSection(Sections[s])) {
            // The cars' season is ours: a file without it leaves the cars without a season.
            if (!car) fail(std::string("no section [") + Sections[s] + "]");
            continue;
        }
        auto readAll = [&file](const char* key, int room) {
            std::vector<std::string> values;
            const int count = file.countKey(key);
            file.section().setRestart(false);
            for (int i = 0; i < count; ++i)
                values.push_back(engine::readParamText(file, key, "", room));
            file.section().setRestart(true);
            return values;
        };
        if (car) {
            const std::string typeText = engine::readParamText(file, "VehicleType", "", 15);
            char* end = nullptr;
            const long vehicle = std::strtol(typeText.c_str(), &end, 10);
            if (typeText.empty()) {
                targets[s]->vehicleType = QvSeasons::DefaultCarType;
            } else if (end == typeText.c_str() || *end != 0 || vehicle < 2 || vehicle > 8) {
                fail("[Car National] VehicleType is no car (2 to 8)");
            } else {
                targets[s]->vehicleType = static_cast<std::int32_t>(vehicle);
            }
            constexpr std::size_t MaxUnlocks = 8;
            for (std::string& name : readAll("unlock", 256)) {
                if (name.empty() || name.size() >= std::size_t(QvAssetEntry::NameCapacity)) {
                    fail("[Car National] names an unlock that is empty or longer than 57 characters");
                    continue;
                }
                if (targets[s]->unlocks().size() >= MaxUnlocks) {
                    fail("[Car National] names more than 8 unlocks");
                    break;
                }
                targets[s]->unlocks().push_back(std::move(name));
            }
        }
        // Read with room to spare, so that a name too long shows as such.
        constexpr std::size_t MaxTrackName = 63;
        for (std::string& track : readAll("track", 256)) {
            if (track.empty() || track.size() > MaxTrackName) {
                fail(std::string("[") + Sections[s] +
                     "] names a track that is empty or longer than 63 characters");
                continue;
            }
            if (targets[s]->tracks().size() >= std::size_t(QvChampionship::Weeks)) {
                fail(std::string("[") + Sections[s] + "] names more than 16 tracks");
                break;
            }
            targets[s]->tracks().push_back(std::move(track));
        }
        if (!file.selectSection(Sections[s])) continue;
        const std::vector<std::string> names = readAll("trigger", 80);
        for (const std::string& name : names) {
            if (int(out.size()) >= QvChampionship::MaxTriggers) {
                fail(std::string("[") + Sections[s] + "] names more than 255 triggers");
                break;
            }
            if (name.empty() || !file.selectSection(name)) {
                fail(std::string("[") + Sections[s] + "] names the trigger \"" + name +
                     "\", which has no section");
                continue;
            }
            QvChampionshipTrigger t;
            std::uint32_t tier = 255;
            file.readUInt("ChallengeTier", 255, &tier);
            const std::string typeName = engine::readParamText(file, "Type", "NONE", 31);
            for (int k = 0; k < 6; ++k)
                if (compareNoCase(typeName, Types[k]) == 0) t.kind = k;
            if (t.kind == QvChampionshipTrigger::None || tier > 255) {
                fail("trigger [" + name +
                     "]: " + (tier > 255 ? "ChallengeTier above 255" : "unknown Type \"" + typeName + "\""));
                continue;
            }
            const std::string value = engine::readParamText(file, Keys[t.kind], "", 31);
            char* end = nullptr;
            const long v = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || end == value.c_str() || v < -1 || v > 1000000) {
                fail("trigger [" + name + "]: " + Keys[t.kind] + " is missing or out of range");
                continue;
            }
            t.challengeTier = static_cast<std::uint8_t>(tier);
            t.threshold = static_cast<std::int32_t>(v);
            out.push_back(t);
        }
    }
    return ok;
}

void formatRaceTime(char* out, std::size_t size, float seconds, bool hundredths) {
    if (!out || size == 0) return;
    if (!std::isfinite(seconds)) seconds = seconds > 0 ? 6000.0f : seconds < 0 ? -6000.0f : 0.0f;
    if (seconds == 0.0f) {
        std::snprintf(out, size, "%s", hundredths ? "--:--.--" : "--:--");
        return;
    }
    if (seconds > 5999.99f) {
        std::snprintf(out, size, "%s", hundredths ? "99:99.99" : "99:99");
        return;
    }
    if (seconds < -5999.99f) {
        std::snprintf(out, size, "%s", hundredths ? "-99:99.99" : "-99:99");
        return;
    }
    const bool negative = seconds < 0;
    const long total = static_cast<long>(std::fabs(double(seconds)) * 100.0 + 1e-6);
    const long minutes = total / 6000, secs = (total / 100) % 60, hund = total % 100;
    if (hundredths)
        std::snprintf(out, size, "%s%02ld:%02ld.%02ld", negative ? "-" : "", minutes, secs, hund);
    else
        std::snprintf(out, size, "%s%02ld:%02ld", negative ? "-" : "", minutes, secs);
}

void QvChampionship::triggerText(const QvChampionshipTrigger& trigger, char* out, std::size_t size,
                                 const TextLookup& lookup, const DynamicText& dynamic) const {
    if (!out || size == 0) return;
    out[0] = 0;
    const char* id = nullptr;
    char number[32] = {};
    switch (trigger.kind) {
    case QvChampionshipTrigger::WeekNumber:
        id = "STR_TRIGGERED_WEEK_NUM";
        std::snprintf(number, sizeof number, "%d", week);
        break;
    case QvChampionshipTrigger::NatPoints:
    case QvChampionshipTrigger::SXPoints:
        id = "STR_TRIGGERED_POINTS";
        std::snprintf(number, sizeof number, "%d", playerPoints());
        break;
    case QvChampionshipTrigger::ConsecutiveWins:
        id = "STR_TRIGGERED_FIRST_PLACE";
        std::snprintf(number, sizeof number, "%d", consecutiveWins());
        break;
    case QvChampionshipTrigger::StuntScore: {
        id = "STR_TRIGGERED_STUNTS";
        // A score that is no number, or past what a text shows, is shown held.
        const float score = std::isfinite(stuntScore) ? std::clamp(stuntScore, -1.0e9f, 1.0e9f) : 0.0f;
        std::snprintf(number, sizeof number, "%.0f", static_cast<double>(score));
        break;
    }
    case QvChampionshipTrigger::HoleShots:
        id = "STR_TRIGGERED_HOLESHOT";
        std::snprintf(number, sizeof number, "%d", trigger.threshold);
        break;
    default:
        return;
    }
    if (dynamic) dynamic("STR_DYN_CHALLENGED_NUMBER", number);
    std::snprintf(out, size, "%s", lookup ? lookup(id).c_str() : id);
}

void formatRoundTime(char* out, std::size_t size, float value, const TextLookup& lookup) {
    if (!out || size == 0) return;
    auto text = [&lookup](const char* id) { return lookup ? lookup(id) : std::string(id); };
    if (value == TimeFromFile)
        std::snprintf(out, size, "%s", text("STR_TIME_FILE_READ").c_str());
    else if (value == TimeToSimulate)
        std::snprintf(out, size, "%s", text("STR_TIME_SIMULATE").c_str());
    else if (value == TimeDidNotStart)
        std::snprintf(out, size, "%s", text("STR_DNS").c_str());
    else if (value < 3.0f)
        std::snprintf(out, size, "%s", text(value < 0 ? "STR_TIME_BAD" : "STR_PRESEED").c_str());
    else
        formatRaceTime(out, size, value, true);
}

} // namespace game
