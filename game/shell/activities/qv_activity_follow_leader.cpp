#include "game/shell/activities/qv_activity_follow_leader.h"

#include "engine/core/data/param_file.h"
#include "engine/race/racer_record.h"
#include "game/shell/catalogues/qv_stunt_table.h"
#include "game/shell/world/qv_player.h"
#include "game/vehicles/qv_vehicle.h"
#include "platform/os/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace game {

using engine::PlayerBase;
using engine::RacerRecord;
using engine::RaceStatusClass;

FollowTheLeaderPlayerData::FollowTheLeaderPlayerData() : VNObject(MessageGroup) {}

QvActivityFollowTheLeader::QvActivityFollowTheLeader() : QvNetworkedActivity("FollowTheLeader") {
    RaceStatusClass& r = race();
    r.racerTimeLimit = DefaultDuration;
    r.startDelay = 0.0f;
    r.raceMode = RaceStatusClass::ModeFreeRoam;
    r.minTimeOnGround = 0.5f;
    settings.duration = DefaultDuration;
    for (auto& p : players)
        p = std::make_unique<FollowTheLeaderPlayerData>();
}

QvActivityFollowTheLeader::~QvActivityFollowTheLeader() = default;

std::int32_t QvActivityFollowTheLeader::stuntCode(std::string_view value) {
    const auto has = [&](char c) { return value.find(c) != std::string_view::npos; };
    if (has('B')) return CodeBackflip;
    if (has('W')) return CodeWheelie;
    if (has('S')) return CodeStoppie;
    if (has('3')) return CodeLeft360;
    if (has('4')) return CodeRight360;
    return std::atoi(std::string(value).c_str()) & 0xFF;
}

void QvActivityFollowTheLeader::setup(const QvActivityInfo* definition, engine::TerrainSurface* terrain) {
    QvNetworkedActivity::setup(definition, terrain);
    if (settings.duration <= 0.0f) settings.duration = DefaultDuration;
}

bool QvActivityFollowTheLeader::readParameters(engine::ParamFile& file, std::string* reason) {
    readCombos(file);
    return QvNetworkedActivity::readParameters(file, reason);
}

void QvActivityFollowTheLeader::readCombos(engine::ParamFile& file) {
    difficultyLevel = (static_cast<float>(settings.difficulty) - 80.0f) * 0.022222223f;
    if (!file.selectSection("Combos")) return;
    char text[engine::ParamFile::MaxLine + 2] = {};
    if (!file.getString("NumTiers", text, sizeof text)) return;
    const int tiers = std::clamp(std::atoi(text), 0, MaxTiers);
    if (tiers <= 0) return;
    // Each tier's drawn combos; a tier drawn out starts over, so that every draw ends.
    std::vector<std::vector<bool>> drawn(static_cast<std::size_t>(tiers));
    comboCount = 0;
    for (int n = 0; n < MaxCombos; ++n) {
        int tier = 0;
        if (!splitScreen) {
            const float mean = std::min(difficultyLevel, 1.0f) * static_cast<float>(tiers + 1) - 1.0f;
            const float sd = static_cast<float>(tiers) * 0.15f;
            float u = 0, v = 0, s = 0;
            do {
                u = platform::random15() * (2.0f / 32768.0f) - 1.0f;
                v = platform::random15() * (2.0f / 32768.0f) - 1.0f;
                s = u * u + v * v;
            } while (s >= 1.0f || s <= 0.0f);
            const float factor = std::max(0.0f, -2.0f * std::log(s) / s);
            const float value = mean + sd * v * std::sqrt(factor);
            tier = std::clamp(static_cast<int>(value), 0, tiers - 1);
        }
        char section[32];
        std::snprintf(section, sizeof section, "Tier%d", tier + 1);
        if (!file.selectSection(section) || !file.getString("NumCombos", text, sizeof text)) continue;
        const int count = std::clamp(std::atoi(text), 0, MaxCombosInTier);
        if (count <= 0) continue; // a tier without combos gives none
        std::vector<bool>& marks = drawn[static_cast<std::size_t>(tier)];
        if (marks.size() != static_cast<std::size_t>(count))
            marks.assign(static_cast<std::size_t>(count), false);
        if (std::all_of(marks.begin(), marks.end(), [](bool b) { return b; }))
            marks.assign(marks.size(), false);
        int c = platform::random15() * count / 32768;
        while (marks[static_cast<std::size_t>(c)])
            c = (c + 1) % count;
        marks[static_cast<std::size_t>(c)] = true;
        std::snprintf(section, sizeof section, "T%d_C%d", tier + 1, c + 1);
        FollowTheLeaderCombo combo;
        combo.tier = static_cast<std::uint8_t>(tier);
        if (file.selectSection(section))
            for (int k = 1; k <= FollowTheLeaderCombo::MaxStunts; ++k) {
                char key[16], value[17] = {};
                std::snprintf(key, sizeof key, "Stunt%d", k);
                if (!file.getString(key, value, sizeof value)) break;
                combo.codes[combo.stuntCount++] = stuntCode(value);
            }
        combos[static_cast<std::size_t>(comboCount++)] = combo;
    }
}

void QvActivityFollowTheLeader::resolve(FollowTheLeaderCombo& combo, const QvStuntTable* table) const {
    combo.points = 0.0f;
    static const struct {
        std::int32_t code;
        const char* name;
    } named[] = {{CodeBackflip, "backflip"},
                 {CodeWheelie, "wheelie"},
                 {CodeStoppie, "stoppie"},
                 {CodeLeft360, "threesixtyL"},
                 {CodeRight360, "threesixtyR"}};
    for (int k = 0; k < combo.stuntCount && k < FollowTheLeaderCombo::MaxStunts; ++k) {
        const std::int32_t code = combo.codes[static_cast<std::size_t>(k)];
        int index = -1;
        if (code < 256) {
            index = code;
        } else {
            for (const auto& n : named)
                if (n.code == code && table) table->findStunt(n.name, &index);
        }
        // Only what the use table holds can be counted.
        if (index >= StuntUseSize) index = -1;
        combo.indices[static_cast<std::size_t>(k)] = index;
        if (const QvStuntEntry* e = table && index >= 0 ? table->getStunt(index) : nullptr)
            if (e->info) combo.points += e->info->pointValue;
    }
}

FollowTheLeaderPlayerData* QvActivityFollowTheLeader::dataOf(const PlayerBase* player) const {
    if (!player) return nullptr;
    for (const auto& p : players)
        if (p->player == player) return p.get();
    return nullptr;
}

void QvActivityFollowTheLeader::setCombos(FollowTheLeaderPlayerData& d) {
    const QvStuntTable* table = stuntTableOf && d.player ? stuntTableOf(d.player) : nullptr;
    d.combos = combos;
    d.comboCount = comboCount;
    d.remaining = comboCount;
    d.score = 0.0f;
    d.lastComboTime = 3.4028235e38f;
    for (int i = 0; i < comboCount; ++i) {
        d.combos[static_cast<std::size_t>(i)].done = 0;
        resolve(d.combos[static_cast<std::size_t>(i)], table);
    }
    engine::VirtualNetwork* bus = engine::VirtualNetwork::instance();
    if (bus) bus->send(&d, LeaderMessageKind, LeaderDataChanged, nullptr, 0);
}

std::int32_t QvActivityFollowTheLeader::addParticipant(PlayerBase* player) {
    if (!QvNetworkedActivity::addParticipant(player)) return 0;
    if (!dataOf(player))
        for (auto& p : players)
            if (!p->player) {
                p->player = player;
                setCombos(*p);
                break;
            }
    return 1;
}

std::int32_t QvActivityFollowTheLeader::removeParticipant(PlayerBase* player) {
    if (!QvNetworkedActivity::removeParticipant(player)) return 0;
    if (FollowTheLeaderPlayerData* d = dataOf(player)) {
        setCombos(*d);
        d->player = nullptr;
    }
    return 1;
}

void QvActivityFollowTheLeader::reset() {
    elapsed = 0.0f;
    for (auto& p : players)
        if (p->player) setCombos(*p);
    QvNetworkedActivity::reset();
}

void QvActivityFollowTheLeader::setStartPose(const engine::Vec3& position, const engine::Vec3& direction) {
    reset();
    QvNetworkedActivity::setStartPose(position, direction);
}

void QvActivityFollowTheLeader::rank() {
    const auto before = [](const FollowTheLeaderPlayerData& a, const FollowTheLeaderPlayerData& b) {
        if ((a.player != nullptr) != (b.player != nullptr)) return a.player != nullptr;
        if (a.remaining != b.remaining) return a.remaining < b.remaining;
        if (a.score != b.score) return a.score > b.score;
        return a.lastComboTime < b.lastComboTime;
    };
    bool exchanged = false;
    for (std::size_t pass = 0; pass + 1 < players.size(); ++pass)
        for (std::size_t i = 0; i + 1 < players.size(); ++i)
            if (before(*players[i + 1], *players[i])) {
                std::swap(players[i], players[i + 1]);
                exchanged = true;
            }
    if (exchanged) {
        std::int32_t one = 1;
        announceKind(LeaderMessageKind, LeaderRankingChanged, &one);
    }
}

void QvActivityFollowTheLeader::onCountdown() {
    race().startDelay = CountdownSeconds;
    QvNetworkedActivity::onCountdown();
    rank();
    engine::VirtualNetwork* bus = engine::VirtualNetwork::instance();
    for (auto& p : players)
        if (bus) bus->send(p.get(), LeaderMessageKind, LeaderDataChanged, nullptr, 0);
    std::int32_t zero = 0;
    announceKind(LeaderMessageKind, LeaderRankingChanged, &zero);
}

void QvActivityFollowTheLeader::onFinished() {
    rank();
    QvNetworkedActivity::onFinished();
}

int QvActivityFollowTheLeader::tick(float dt) {
    const int result = QvNetworkedActivity::tick(dt);
    if (state == StateRacing) {
        elapsed += dt;
        rank();
        const bool done = std::any_of(players.begin(), players.end(),
                                      [](const auto& p) { return p->player && p->remaining <= 0; });
        if (done)
            for (RacerRecord* r = race().firstRacer(); r; r = r->next)
                r->flags |= RacerRecord::FlagFinished;
    }
    return result;
}

void QvActivityFollowTheLeader::checkCombos(FollowTheLeaderPlayerData& d, const RacerRecord& racer) {
    int examined = 0;
    for (int i = 0; i < d.comboCount && examined < 3; ++i) {
        FollowTheLeaderCombo& combo = d.combos[static_cast<std::size_t>(i)];
        if (combo.done) continue;
        ++examined;
        for (const engine::TrickRecord* t = racer.tricks; t; t = t->next)
            if (t->id >= 0 && t->id < StuntUseSize && stuntUse[static_cast<std::size_t>(t->id)] < 255)
                ++stuntUse[static_cast<std::size_t>(t->id)];
        bool match = combo.stuntCount > 0;
        for (int k = 0; k < combo.stuntCount && match; ++k) {
            const std::int32_t index = combo.indices[static_cast<std::size_t>(k)];
            if (index < 0 || index >= StuntUseSize || stuntUse[static_cast<std::size_t>(index)] == 0)
                match = false;
            else
                --stuntUse[static_cast<std::size_t>(index)];
        }
        stuntUse.fill(0);
        if (!match) continue;
        combo.done = 1;
        d.lastComboTime = elapsed;
        --d.remaining;
        if (engine::VirtualNetwork* bus = engine::VirtualNetwork::instance()) {
            bus->send(&d, LeaderMessageKind, LeaderComboDone, nullptr, 0);
            bus->send(&d, LeaderMessageKind, LeaderDataChanged, nullptr, 0);
        }
        sendPlayerData(MsgComboState, false);
        if (race().raceKind == RaceStatusClass::KindPractice && d.remaining <= 0) {
            // A fresh list, and the event goes on.
            if (info && !info->activityFile.empty()) {
                engine::ParamFile file;
                if (file.load(info->activityFile)) readCombos(file);
            }
            setCombos(d);
        }
    }
}

std::int32_t QvActivityFollowTheLeader::onTricksCommitted(RacerRecord* racer, std::int32_t landed,
                                                          float multiplier) {
    if (landed && racer)
        if (FollowTheLeaderPlayerData* d = dataOf(findPlayerOfRacer(racer))) {
            checkCombos(*d, *racer);
            d->score = racer->score;
        }
    return QvNetworkedActivity::onTricksCommitted(racer, landed, multiplier);
}

std::int32_t QvActivityFollowTheLeader::onRaceOver() {
    rank();
    announceKind(LeaderMessageKind, LeaderFinalRanking, &players);
    return QvNetworkedActivity::onRaceOver();
}

std::int32_t QvActivityFollowTheLeader::sendModeData() {
    if (!session) return 0;
    std::uint8_t data[ModeDataSize] = {};
    std::size_t at = 0;
    const std::int32_t tag = ModeDataTag;
    std::memcpy(data, &tag, 4);
    at = 4;
    data[at++] = static_cast<std::uint8_t>(kindBit & 0xFF);
    std::memcpy(data + at, &settings.duration, 4);
    at += 4;
    data[at++] = static_cast<std::uint8_t>(comboCount);
    for (int i = 0; i < comboCount; ++i) {
        const FollowTheLeaderCombo& c = combos[static_cast<std::size_t>(i)];
        data[at++] = c.stuntCount;
        for (int k = 0; k < c.stuntCount; ++k) {
            std::memcpy(data + at, &c.codes[static_cast<std::size_t>(k)], 4);
            at += 4;
        }
    }
    session->sendRaw(data, sizeof data, true);
    return 1;
}

std::int32_t QvActivityFollowTheLeader::onRawData(QvActivitySession*, const void* bytes, std::size_t length,
                                                  std::int32_t connection) {
    if (!bytes || length < 4 || networkMode() == 0) return 0;
    if (connection < 0 || connection >= MaxConnections || !session ||
        connection >= session->connectionCount())
        return 0;
    const auto* data = static_cast<const std::uint8_t*>(bytes);
    std::int32_t tag = 0;
    std::memcpy(&tag, data, 4);
    if (tag != ModeDataTag) return 0;
    sendReady();
    if (length < 10 || data[4] != static_cast<std::uint8_t>(kindBit & 0xFF)) return 1;
    // The list only when it is whole: counts within their bounds and within the datagram.
    std::array<FollowTheLeaderCombo, MaxCombos> list{};
    const int count = data[9];
    if (count > MaxCombos) return 1;
    std::size_t at = 10;
    for (int i = 0; i < count; ++i) {
        if (at >= length) return 1;
        const int stunts = data[at++];
        if (stunts > FollowTheLeaderCombo::MaxStunts || at + 4u * static_cast<std::size_t>(stunts) > length)
            return 1;
        FollowTheLeaderCombo& c = list[static_cast<std::size_t>(i)];
        c.stuntCount = static_cast<std::uint8_t>(stunts);
        for (int k = 0; k < stunts; ++k) {
            std::memcpy(&c.codes[static_cast<std::size_t>(k)], data + at, 4);
            at += 4;
        }
    }
    float duration = 0;
    std::memcpy(&duration, data + 5, 4);
    if (std::isfinite(duration) && duration >= 0.0f) settings.duration = duration;
    combos = list;
    comboCount = count;
    for (auto& p : players)
        if (p->player) setCombos(*p);
    return 1;
}

void QvActivityFollowTheLeader::sendPlayerData(std::uint8_t type, bool reliable) {
    std::uint8_t payload[2 + QvActivitySettings::MaxParticipants * PlayerEntrySize] = {};
    payload[0] = static_cast<std::uint8_t>(kindBit & 0xFF);
    std::size_t n = 0;
    for (const auto& p : players) {
        const auto* player = dynamic_cast<const QvPlayer*>(p->player);
        if (!player || player->getEffectivePlayerType() != QvPlayer::LocalHuman) continue;
        std::uint8_t* e = payload + 2 + n * PlayerEntrySize;
        e[0] = static_cast<std::uint8_t>(session ? session->indexOnMachine(p->player) : player->slot);
        e[1] = static_cast<std::uint8_t>(p->remaining & 0xFF);
        std::memcpy(e + 2, &p->score, 4);
        std::memcpy(e + 6, &p->lastComboTime, 4);
        ++n;
    }
    payload[1] = static_cast<std::uint8_t>(n);
    sendMessage(type, payload, 2 + n * PlayerEntrySize, reliable);
}

void QvActivityFollowTheLeader::sendResults() {
    sendPlayerData(MsgResults, true);
    QvNetworkedActivity::sendResults();
}

void QvActivityFollowTheLeader::applyPlayerData(const std::uint8_t* payload, std::size_t length,
                                                std::int32_t connection) {
    if (length < 2 || payload[0] != static_cast<std::uint8_t>(kindBit & 0xFF) || !session) return;
    const std::size_t n = std::min<std::size_t>(payload[1], (length - 2) / PlayerEntrySize);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* e = payload + 2 + i * PlayerEntrySize;
        for (auto& p : players) {
            if (!p->player || !playsFrom(p->player, connection) || session->indexOnMachine(p->player) != e[0])
                continue;
            float score = 0, last = 0;
            std::memcpy(&score, e + 2, 4);
            std::memcpy(&last, e + 6, 4);
            if (QvVehicle* v = vehicleOf(p->player))
                if (v->racer()) v->racer()->score = score;
            p->score = score;
            p->lastComboTime = last;
            p->remaining = e[1];
            break;
        }
    }
}

void QvActivityFollowTheLeader::onResultsMessage(const std::uint8_t* payload, std::size_t length,
                                                 std::int32_t connection) {
    QvNetworkedActivity::onResultsMessage(payload, length, connection);
    applyPlayerData(payload, length, connection);
}

std::int32_t QvActivityFollowTheLeader::onMessage(QvActivitySession* s, const std::uint8_t* message,
                                                  std::size_t size, std::int32_t connection) {
    if (message && size >= 2 && message[0] == MsgComboState) {
        if (networkMode() == 0 || !session || connection < 0 || connection >= MaxConnections ||
            connection >= session->connectionCount() || message[1] > size - 2)
            return 0;
        applyPlayerData(message + 2, message[1], connection);
        return 1;
    }
    return QvNetworkedActivity::onMessage(s, message, size, connection);
}

} // namespace game
