#include "game/shell/activities/qv_activity_networked.h"

#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "game/shell/world/qv_player.h"
#include "game/vehicles/qv_vehicle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace game {

using engine::PlayerBase;
using engine::RacerRecord;
using engine::RaceStatusClass;

namespace {

constexpr std::uint32_t NetStartFlags = QvNetworkedActivity::NetLoaded | QvNetworkedActivity::NetReady |
                                        QvNetworkedActivity::NetFinished | QvNetworkedActivity::NetHeard;

float readFloat(const std::uint8_t* bytes) {
    float v = 0;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

} // namespace

double QvActivitySession::realSeconds() const {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

QvNetworkedActivity::QvNetworkedActivity(std::string_view name) : QvActivity(name) {
    netRecords_.reserve(QvActivitySettings::MaxParticipants);
}

QvNetworkedActivity::~QvNetworkedActivity() {
    if (session) {
        session->removeCallbacks(this);
        session->setTimingValues(NoTimeOut, NoTimeOut);
        session->resetClock();
    }
    sendNetState();
}

void QvNetworkedActivity::setupNetworked(const QvActivityInfo* definition, engine::TerrainSurface* terrain,
                                         QvActivitySession* s) {
    setup(definition, terrain);
    session = s;
    const std::int32_t mode = networkMode();
    startDelay = mode == 1 || mode == 2 ? 10.0f : 0.0f;
    if (session) {
        session->addCallbacks(this);
        session->setUpClockForRace(isHost());
    }
}

float QvNetworkedActivity::globalTime() const {
    return session ? session->globalTime() : offlineClock_;
}

bool QvNetworkedActivity::isHost() const {
    return !session || session->networkMode() == 0 || session->isHost();
}

std::int32_t QvNetworkedActivity::networkMode() const {
    return session ? session->networkMode() : 0;
}

bool QvNetworkedActivity::computerDrivesThePlayer() const {
    const std::int32_t mode = networkMode();
    return mode == 1 || mode == 2;
}

bool QvNetworkedActivity::isRemote(const PlayerBase* player) const {
    const auto* p = dynamic_cast<const QvPlayer*>(player);
    return p && p->getEffectivePlayerType() == QvPlayer::Remote;
}

bool QvNetworkedActivity::playsFrom(const PlayerBase* player, std::int32_t connection) const {
    return session && connection >= 0 && session->connectionOf(player) == connection;
}

std::uint32_t QvNetworkedActivity::netFlagsOf(const PlayerBase* player) const {
    for (const NetRecord& r : netRecords_)
        if (r.player == player) return r.flags;
    return 0;
}

bool QvNetworkedActivity::everyParticipantHas(std::uint32_t flags) const {
    return std::all_of(netRecords_.begin(), netRecords_.end(),
                       [&](const NetRecord& r) { return (r.flags & flags) == flags; });
}

// Not bounded by the load's time: however long a machine loads, the race waits for it; a
// machine that is gone is lost by its connection.
bool QvNetworkedActivity::everyMachineHeard() const {
    if (!session) return true;
    const std::uint32_t waiting = session->racingMachines() & ~lostMachines_;
    for (std::int32_t c = 0; c < MaxConnections; ++c)
        if ((waiting >> c & 1u) && !connectionReady[static_cast<std::size_t>(c)]) return false;
    return true;
}

bool QvNetworkedActivity::hostGone() const {
    if (!session) return false;
    const std::int32_t host = session->hostConnection();
    return host < 0 || host >= MaxConnections || ((lostMachines_ >> host) & 1u) != 0;
}

void QvNetworkedActivity::setFlagsOfConnection(std::int32_t connection, std::uint32_t flags) {
    for (NetRecord& r : netRecords_)
        if (playsFrom(r.player, connection)) r.flags |= flags;
}

std::int32_t QvNetworkedActivity::addParticipant(PlayerBase* player) {
    lastJoinMs = static_cast<std::int64_t>(offlineClock_ * 1000.0f);
    if (!QvActivity::addParticipant(player)) return 0;
    if (std::none_of(netRecords_.begin(), netRecords_.end(),
                     [&](const NetRecord& r) { return r.player == player; }))
        netRecords_.push_back({player, 0});
    return 1;
}

std::int32_t QvNetworkedActivity::removeParticipant(PlayerBase* player) {
    if (!QvActivity::removeParticipant(player)) return 0;
    netRecords_.erase(std::remove_if(netRecords_.begin(), netRecords_.end(),
                                     [&](const NetRecord& r) { return r.player == player; }),
                      netRecords_.end());
    return 1;
}

void QvNetworkedActivity::start() {
    QvActivity::start();
    for (NetRecord& r : netRecords_) {
        if (isRemote(r.player))
            r.flags &= ~NetStartFlags;
        else
            r.flags |= NetStartFlags;
        r.flags &= ~NetTimedOut;
    }
}

void QvNetworkedActivity::setStartPose(const engine::Vec3& position, const engine::Vec3& direction) {
    QvActivity::setStartPose(position, direction);
    netState = NetLoading;
    hostResults_.clear();
    hostResultsHeard_ = false;
    hostResultsSent_ = false;
}

int QvNetworkedActivity::tick(float dt) {
    offlineClock_ += dt;
    announceTimer -= dt;
    // The waits for the other machines count real seconds: on race steps a time lapse timed a
    // machine still loading out in a few seconds, and it started late. Offline the waits stay on
    // the race's steps, as the race does: the same seed runs the same race.
    float real = dt;
    const std::int32_t netMode = networkMode();
    if (session && (netMode == 1 || netMode == 2)) {
        const double now = session->realSeconds();
        real = lastRealSeconds_ < 0.0 || !std::isfinite(now)
                   ? 0.0f
                   : float(std::clamp(now - lastRealSeconds_, 0.0, 1.0));
        if (std::isfinite(now)) lastRealSeconds_ = now;
    }
    switch (netState) {
    case NetLoading:
        tickLoading(real);
        break;
    case NetWaiting:
        tickWaiting(real);
        break;
    case NetStartTimeFixed:
        tickStartTime(dt);
        break;
    case NetResultsSent:
        tickResults(dt);
        break;
    default:
        break;
    }
    // A machine that missed the start time (it loaded late, or the host gave up waiting for
    // it) hears it again each second until the race is over here.
    const std::int32_t mode = networkMode();
    if ((mode == 1 || mode == 2) && session && session->isHost() && announceTimer <= 0.0f &&
        (netState == NetStartTimeFixed || netState == NetStarted)) {
        sendTime(MsgStartTime, startTime, false);
        announceTimer = 1.0f;
    }
    const int result = QvActivity::tick(dt);
    applyHostResults();
    return result;
}

void QvNetworkedActivity::tickLoading(float seconds) {
    loadTimer -= seconds;
    lobbyTimer -= seconds;
    if (loadTimer <= 0.0f)
        for (NetRecord& r : netRecords_)
            if (!(r.flags & NetLoaded)) r.flags |= NetLoaded | NetTimedOut;
    if (!isHost()) {
        netState = NetWaiting;
        return;
    }
    if (everyParticipantHas(NetLoaded) && everyMachineHeard()) {
        if (!prepared) return;
        netState = NetWaiting;
        loadTimer = 10.0f;
        if (!sendModeData()) sendStartTime();
        return;
    }
    sendPresence();
}

void QvNetworkedActivity::tickWaiting(float seconds) {
    loadTimer -= seconds;
    lobbyTimer -= seconds;
    if (loadTimer <= 0.0f)
        for (NetRecord& r : netRecords_)
            if (!(r.flags & NetReady)) r.flags |= NetReady | NetTimedOut;
    if (isHost()) {
        if (everyParticipantHas(NetReady)) {
            sendStartTime();
            return;
        }
    } else if (hostGone()) {
        // The host left before this machine heard its start (it gave up on a machine that
        // loaded late, raced and went): no start time comes, and the race would never start.
        // It starts here alone, and ends.
        startTime = globalTime() + startDelay;
        netState = NetStartTimeFixed;
        return;
    } else if (lobbyTimer <= 0.0f) {
        announce(MessageStartTimeMissing, this);
    }
    sendPresence();
}

void QvNetworkedActivity::tickStartTime(float) {
    if (globalTime() < startTime) return;
    netState = NetStarted;
    const std::int32_t mode = networkMode();
    if (mode == 1 || mode == 2) race().raceTimeOut = NoTimeOut;
}

void QvNetworkedActivity::tickResults(float dt) {
    resultsTimer -= dt;
    const std::int32_t mode = networkMode();
    const bool networked = (mode == 1 || mode == 2) && session;
    if (networked && !isHost()) {
        // A client shows the host's table: it waits for it while the host is there, which
        // may be long after its own racers came home (the host waits for every machine).
        if (hostResultsHeard_ || hostGone() || resultsTimer <= ResultsTime - HostResultsWait)
            netState = NetResultsComplete;
        return;
    }
    // The host of a network race hands out its table once every machine's racers are home
    // (a machine that leaves takes its racers with it): after its own results' time it handed
    // out racers still running as unfinished, and every machine showed them so.
    const bool timeUp = networked ? resultsTimer <= ResultsTime - HostResultsWait : resultsTimer <= 0.0f;
    if (timeUp || everyParticipantHas(NetFinished)) {
        netState = NetResultsComplete;
        if (networked) sendHostResults();
    }
}

void QvNetworkedActivity::sendHostResults() {
    // One table a race: the race over here after it put this machine back to waiting, and a
    // second table, made later, went to clients that had already shown the first and left.
    if (hostResultsSent_) return;
    std::vector<HostResult> rows;
    // Whether each row's racer finished, for the places below.
    std::vector<bool> finished;
    for (PlayerBase* p : participants()) {
        const auto* player = dynamic_cast<const QvPlayer*>(p);
        QvVehicle* v = vehicleOf(p);
        const engine::RacerRecord* r = v ? v->racer() : nullptr;
        if (!player || !r || player->slot < 0 || player->slot >= int(HostResultsMost) ||
            rows.size() >= HostResultsMost)
            continue;
        HostResult row;
        row.slot = std::uint8_t(player->slot);
        row.place = std::uint8_t(std::clamp(r->position, 0, int(HostResultsMost)));
        row.laps = std::uint8_t(std::clamp(r->laps, 0, 255));
        row.raceTime = r->raceTime;
        row.bestLapTime = r->bestLapTime;
        rows.push_back(row);
        finished.push_back((r->flags & engine::RacerRecord::FlagFinished) != 0);
    }
    // The places follow the times: another machine's racer has the time its own machine gave,
    // while this machine's order of the racers came from its sight of them, a moment behind
    // and through loss, and a table placed a racer behind a slower one. The finished first by
    // their times, then the others as this race ordered them.
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (finished[a] != finished[b]) return bool(finished[a]);
        if (finished[a]) return rows[a].raceTime < rows[b].raceTime;
        const int pa = rows[a].place ? rows[a].place : 255, pb = rows[b].place ? rows[b].place : 255;
        return pa < pb;
    });
    for (std::size_t k = 0; k < order.size(); ++k)
        rows[order[k]].place = std::uint8_t(k + 1);
    std::uint8_t bytes[HostResultsLongest];
    std::size_t length = 0;
    if (!writeHostResults(rows, bytes, length)) return;
    hostResults_ = rows;
    hostResultsSent_ = true;
    sendMessage(MsgHostResults, bytes, length, true);
}

const HostResult* QvNetworkedActivity::hostResultOf(const engine::PlayerBase* player) const {
    const auto* p = dynamic_cast<const QvPlayer*>(player);
    if (!p) return nullptr;
    for (const HostResult& row : hostResults_)
        if (row.slot == p->slot) return &row;
    return nullptr;
}

void QvNetworkedActivity::applyHostResults() {
    if (!hostResultsHeard_) return;
    for (PlayerBase* p : participants()) {
        const auto* player = dynamic_cast<const QvPlayer*>(p);
        QvVehicle* v = vehicleOf(p);
        engine::RacerRecord* r = v ? v->racer() : nullptr;
        if (!player || !r) continue;
        for (const HostResult& row : hostResults_)
            if (row.slot == player->slot) {
                // The places stay the race's own order here: the table gives the shown ones.
                r->raceTime = row.raceTime;
                r->bestLapTime = row.bestLapTime;
            }
    }
}

namespace {

bool soundRow(const HostResult& row) {
    return row.slot < HostResultsMost && row.place <= HostResultsMost && std::isfinite(row.raceTime) &&
           std::isfinite(row.bestLapTime) && row.raceTime >= 0.0f && row.bestLapTime >= 0.0f;
}

void putFloat(std::uint8_t* at, float v) {
    std::uint32_t w = 0;
    std::memcpy(&w, &v, sizeof w);
    for (int i = 0; i < 4; ++i)
        at[i] = std::uint8_t(w >> (8 * i));
}

float getFloat(const std::uint8_t* at) {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
        w |= std::uint32_t(at[i]) << (8 * i);
    float v = 0.0f;
    std::memcpy(&v, &w, sizeof v);
    return v;
}

bool distinctSlots(const std::vector<HostResult>& rows) {
    std::uint32_t seen = 0;
    for (const HostResult& row : rows) {
        if (seen & (1u << row.slot)) return false;
        seen |= 1u << row.slot;
    }
    return true;
}

} // namespace

bool writeHostResults(const std::vector<HostResult>& rows, std::uint8_t* out, std::size_t& length) {
    if (!out || rows.size() > HostResultsMost) return false;
    for (const HostResult& row : rows)
        if (!soundRow(row)) return false;
    if (!distinctSlots(rows)) return false;
    out[0] = std::uint8_t(rows.size());
    std::uint8_t* at = out + 1;
    for (const HostResult& row : rows) {
        at[0] = row.slot;
        at[1] = row.place;
        at[2] = row.laps;
        putFloat(at + 3, row.raceTime);
        putFloat(at + 7, row.bestLapTime);
        at += HostResultSize;
    }
    length = 1 + rows.size() * HostResultSize;
    return true;
}

bool readHostResults(const std::uint8_t* data, std::size_t length, std::vector<HostResult>& rows) {
    if (!data || length < 1 || data[0] > HostResultsMost || length != 1 + data[0] * HostResultSize)
        return false;
    std::vector<HostResult> read;
    for (std::size_t i = 0; i < data[0]; ++i) {
        const std::uint8_t* at = data + 1 + i * HostResultSize;
        HostResult row;
        row.slot = at[0];
        row.place = at[1];
        row.laps = at[2];
        row.raceTime = getFloat(at + 3);
        row.bestLapTime = getFloat(at + 7);
        if (!soundRow(row)) return false;
        read.push_back(row);
    }
    if (!distinctSlots(read)) return false;
    rows = std::move(read);
    return true;
}

void QvNetworkedActivity::sendMessage(std::uint8_t type, const void* payload, std::size_t length,
                                      bool reliable) {
    if (!session || length > 255) return;
    std::uint8_t buffer[2 + 255];
    buffer[0] = type;
    buffer[1] = static_cast<std::uint8_t>(length);
    if (length) std::memcpy(buffer + 2, payload, length);
    session->send(buffer, 2 + length, reliable);
}

void QvNetworkedActivity::sendTime(std::uint8_t type, float time, bool reliable) {
    sendMessage(type, &time, sizeof time, reliable);
}

void QvNetworkedActivity::sendStartTime() {
    startTime = globalTime() + startDelay;
    sendTime(MsgStartTime, startTime, true);
    netState = NetStartTimeFixed;
}

void QvNetworkedActivity::sendPresence() {
    if (!session || !session->clockSynchronised() || announceTimer > 0.0f) return;
    // Every machine heard: another's "loaded" is its own all-heard, so waiting for that as
    // well made each machine wait for the others' and only the host's time-out broke it.
    const bool all = everyParticipantHas(NetHeard);
    sendTime(all ? MsgPresenceAllHeard : MsgPresence, globalTime(), false);
    announceTimer = 1.0f;
    session->setSecondTimingValue(0.0f);
    announced = 1;
}

void QvNetworkedActivity::sendResults() {
    netState = NetResultsSent;
}

void QvNetworkedActivity::sendReady() {
    sendTime(MsgReady, globalTime(), true);
}

void QvNetworkedActivity::sendPause() {
    sendTime(MsgPause, globalTime(), true);
}

void QvNetworkedActivity::sendResume() {
    sendTime(MsgResume, globalTime(), true);
}

void QvNetworkedActivity::sendNetState() {
    const std::int32_t s = netState;
    sendMessage(MsgNetState, &s, sizeof s, true);
}

bool QvNetworkedActivity::canEnterState(std::int32_t next) const {
    if (!QvActivity::canEnterState(next)) return false;
    if (next == StateCountdown)
        return netState == NetResultsSent || netState == NetResultsComplete || netState == NetStarted;
    if (next == StateFinished) return netState == NetResultsComplete;
    return true;
}

void QvNetworkedActivity::onPrepared() {
    QvActivity::onPrepared();
    prepared = 1;
}

void QvNetworkedActivity::onCountdown() {
    QvActivity::onCountdown();
    if (session) session->setTimingValues(NoTimeOut, NoTimeOut);
    const std::int32_t mode = networkMode();
    // The host settles when a network race is over: the offline time-out after the first
    // finish is off however the countdown came (the start time reached, or a late machine's
    // results first), or it cut a slow machine's racers short.
    if (mode == 1 || mode == 2) race().raceTimeOut = NoTimeOut;
    if (mode == 1 || mode == 2)
        for (std::int32_t c = 0; c < MaxConnections; ++c)
            if (!connectionReady[static_cast<std::size_t>(c)]) onConnectionLost(session, c);
}

void QvNetworkedActivity::onEnded() {
    releaseHeld();
    QvActivity::onEnded();
    if (session) {
        session->setTimingValues(NoTimeOut, NoTimeOut);
        session->resetClock();
    }
}

std::int32_t QvNetworkedActivity::onRacerFinished(RaceStatusClass* r, RacerRecord* racer) {
    // Only a racer of this machine's own participants: one with none (another machine's, let
    // go here) told the host this machine's racers were home while they still ran.
    const QvPlayer* player = findPlayerOfRacer(racer);
    if (player && !isRemote(player)) sendResults();
    return QvActivity::onRacerFinished(r, racer);
}

std::int32_t QvNetworkedActivity::onRaceOver() {
    sendResults();
    return QvActivity::onRaceOver();
}

void QvNetworkedActivity::pause() {
    sendPause();
    const std::int32_t mode = networkMode();
    if (mode != 1 && mode != 2) {
        QvActivity::pause();
        return;
    }
    // The other machines race on: only this machine's own racers stand still, and their race
    // clock runs while they do.
    for (PlayerBase* p : participants()) {
        QvVehicle* v = vehicleOf(p);
        const engine::RacerRecord* r = v ? v->racer() : nullptr;
        if (isRemote(p) || !r || !(r->flags & engine::RacerRecord::FlagLocalPlayer) || !v->isActive())
            continue;
        if (std::find(held_.begin(), held_.end(), v) != held_.end()) continue;
        v->deactivateTree();
        held_.push_back(v);
    }
}

void QvNetworkedActivity::resume() {
    sendResume();
    const std::int32_t mode = networkMode();
    if (mode != 1 && mode != 2) QvActivity::resume();
    releaseHeld();
}

void QvNetworkedActivity::releaseHeld() {
    // Only a vehicle still in the race: one whose participant left went with it.
    for (QvVehicle* v : held_)
        for (PlayerBase* p : participants())
            if (vehicleOf(p) == v) {
                v->activateTree();
                break;
            }
    held_.clear();
}

void QvNetworkedActivity::removeParticipantsOf(std::int32_t connection, bool announceEach,
                                               bool keepFinished) {
    std::vector<PlayerBase*> leaving;
    for (const NetRecord& r : netRecords_)
        if (playsFrom(r.player, connection) && !(keepFinished && (r.flags & NetFinished)))
            leaving.push_back(r.player);
    for (PlayerBase* p : leaving) {
        if (announceEach) announce(MessageParticipantDropped, p);
        removeParticipant(p);
    }
    std::int32_t order = 0;
    announce(MessageOrderChanged, &order);
}

std::int32_t QvNetworkedActivity::onConnectionLost(QvActivitySession*, std::int32_t connection) {
    if (connection < 0 || connection >= MaxConnections) return 0;
    lostMachines_ |= 1u << connection;
    // A machine that leaves once its racers' results are in leaves them in the race: they
    // finished, and every machine's table holds them.
    removeParticipantsOf(connection, false, true);
    return 1;
}

void QvNetworkedActivity::onResultsMessage(const std::uint8_t*, std::size_t, std::int32_t connection) {
    setFlagsOfConnection(connection, NetFinished);
}

std::int32_t QvNetworkedActivity::onMessage(QvActivitySession*, const std::uint8_t* message, std::size_t size,
                                            std::int32_t connection) {
    if (networkMode() == 0 || !message || size < 2) return 0;
    // Only what the message holds, from a connection the session has.
    if (connection < 0 || connection >= MaxConnections || !session ||
        connection >= session->connectionCount())
        return 0;
    const std::uint8_t type = message[0];
    const std::size_t length = message[1];
    if (length > size - 2) return 0;
    const std::uint8_t* payload = message + 2;
    const auto ready = [&] { connectionReady[static_cast<std::size_t>(connection)] = 1; };
    switch (type) {
    case MsgAskReady:
        sendReady();
        return 1;
    case MsgReady:
        setFlagsOfConnection(connection, NetReady);
        return 1;
    case MsgStartTime:
        if (length < sizeof(float)) return 0;
        // A repeat once the race started here changes nothing.
        if (announced && netState <= NetStartTimeFixed) {
            startTime = readFloat(payload);
            netState = NetStartTimeFixed;
        }
        ready();
        return 1;
    case MsgPresence:
        if (prepared) setFlagsOfConnection(connection, NetHeard);
        ready();
        return 1;
    case MsgPresenceAllHeard:
        // A presence too: a machine that heard another only after it heard everyone hears
        // this one alone from it.
        if (prepared) setFlagsOfConnection(connection, NetLoaded | NetHeard);
        ready();
        return 1;
    case MsgResults:
        onResultsMessage(payload, length, connection);
        return 1;
    case MsgNetState: {
        if (length < sizeof(std::int32_t)) return 0;
        const std::int64_t now = static_cast<std::int64_t>(offlineClock_ * 1000.0f);
        if (now - lastJoinMs <= RejoinQuietMs) return 1;
        std::int32_t remote = 0;
        std::memcpy(&remote, payload, sizeof remote);
        if (remote == NetStarted) removeParticipantsOf(connection, true);
        return 1;
    }
    case MsgHostResults: {
        // Only the host's, and only what reads whole.
        std::vector<HostResult> rows;
        if (isHost() || connection != session->hostConnection() || !readHostResults(payload, length, rows))
            return 1;
        hostResults_ = std::move(rows);
        hostResultsHeard_ = true;
        applyHostResults();
        return 1;
    }
    case MsgPause:
    case MsgResume:
        return 1;
    default:
        return 0;
    }
}

} // namespace game
