#include "game/ui/pages/qv_pages_unlocks.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace game {

namespace {

std::string textOf(const TextLookup& lookup, const char* id) {
    return lookup ? lookup(id) : std::string(id);
}

bool containsNoCase(const std::string& text, const char* part) {
    std::string a = text, b = part;
    for (char& c : a)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : b)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

QvUnlockTrack* currentTrack(QvRaceUnlocks& race) {
    if (!race.tracks || race.currentTrack < 0 || race.currentTrack >= int(race.tracks->size()))
        return nullptr;
    return &(*race.tracks)[std::size_t(race.currentTrack)];
}

} // namespace

void checkPodium(QvRaceUnlocks& race, int highlightedRow, const QvTextSink& text, const TextLookup& lookup,
                 QvUnlockAnnouncement& announcement) {
    if (highlightedRow < 0) return;
    const bool run =
        race.championshipRunning ? race.lastRaceOfWeek : highlightedRow < 3 && race.computerRiders > 2;
    if (!run) return;
    const int place = highlightedRow + 1;
    int previous = 0;
    if (QvUnlockTrack* track = currentTrack(race);
        track && race.currentActivity >= 0 && race.currentActivity < int(track->activities.size())) {
        int& best = track->activities[std::size_t(race.currentActivity)].bestPodium;
        previous = best;
        if (place <= 3 && (best == 0 || place < best)) best = place;
    }
    announceGearUnlocks(race, place, previous, text, lookup, announcement);
}

void announceGearUnlocks(QvRaceUnlocks& race, int place, int previousBest, const QvTextSink& text,
                         const TextLookup& lookup, QvUnlockAnnouncement& announcement) {
    if (race.userTrack) return;
    if (previousBest == 0) previousBest = 4;
    std::string lines;
    addTrackUnlocks(race, lines, text, lookup);
    addEventUnlocks(race, lines, text, lookup);
    int items = 0;
    for (int p = place; p < previousBest && items < 3; ++p) {
        if (p >= 3 || !race.pickGear) continue;
        for (const std::string& name : race.pickGear(p)) {
            if (items == 3) break;
            lines += "\n" + name;
            ++items;
        }
    }
    if (text) text("STR_DYN_UNLOCKED_GEAR", textOf(lookup, "STR_UNLOCKED_GEAR") + lines);
    if (!lines.empty()) announcement.popupPending = true;
}

bool addTrackUnlocks(QvRaceUnlocks& race, std::string& lines, const QvTextSink& text,
                     const TextLookup& lookup) {
    if (race.activityType != 13 && race.activityType != 14 && race.activityType != 16) return false;
    QvUnlockTrack* track = currentTrack(race);
    if (!track || !race.tracks) return false;
    QvUnlockTrack* candidate = nullptr;
    int freestyle = 0;
    for (QvUnlockTrack& t : *race.tracks)
        if (containsNoCase(t.name, "FS") && freestyle++ >= 1 && t.locked) {
            candidate = &t;
            break;
        }
    if (!candidate) return false;
    const auto won = std::count_if(track->activities.begin(), track->activities.end(),
                                   [](const QvUnlockActivity& a) { return a.bestPodium == 1; });
    if (won < 3) return false;
    candidate->unlockAll();
    if (text) text("STR_DYN_UNLOCKED_TRACK", candidate->name);
    lines += "\n" + textOf(lookup, "STR_UNLOCKED_TRACK");
    return true;
}

bool addEventUnlocks(QvRaceUnlocks& race, std::string& lines, const QvTextSink& text,
                     const TextLookup& lookup) {
    if (!race.championshipRunning || !race.podiumInBoth) return false;
    QvUnlockTrack* track = currentTrack(race);
    if (!track) return false;
    const auto lockedOf = [track](auto test) {
        return std::any_of(track->activities.begin(), track->activities.end(),
                           [&](const QvUnlockActivity& a) { return a.locked && test(a.type); });
    };
    const char* id = nullptr;
    if (lockedOf([](int type) { return type == 2; }))
        id = "STR_UNLOCKED_SHORT_TRACK";
    else if (lockedOf([](int type) { return type == 5 || type == 6; }))
        id = "STR_UNLOCKED_HILL_CLIMBS";
    if (!id) return false;
    if (text) text("STR_DYN_UNLOCKED_TRACK", track->name);
    lines += "\n" + textOf(lookup, id);
    for (QvUnlockActivity& a : track->activities)
        a.locked = false;
    return true;
}

std::string appendSeasonUnlocks(std::vector<QvSeasonProgress>& seasons, int current,
                                std::vector<QvUnlockTrack>* tracks,
                                const std::function<void(QvSeasonReward)>& unlock, const TextLookup& lookup) {
    if (current < 0 || current >= int(seasons.size())) return {};
    QvSeasonProgress& season = seasons[std::size_t(current)];
    const int tier = std::clamp(season.tier, 0, 2);
    season.completion = std::uint8_t(season.completion | (tier == 0 ? 1 : tier == 1 ? 3 : 7));
    if (tier == 0) return {};
    const bool atv = season.vehicleType == 1;
    const auto give = [&unlock](QvSeasonReward r) {
        if (unlock) unlock(r);
    };
    std::string physics, supermoto, champs, riders;
    bool sx = false, nat = false, mx = false, atvDone = false;
    for (const QvSeasonProgress& s : seasons) {
        if (!(s.completion & 2)) continue;
        if (s.vehicleType == season.vehicleType) (s.supercross ? sx : nat) = true;
        (s.vehicleType == 1 ? atvDone : mx) = true;
    }
    if (sx && nat) {
        physics = textOf(lookup, atv ? "STR_UNLOCKED_ATV_PRO_PHYSICS" : "STR_UNLOCKED_QV_PRO_PHYSICS") + "\n";
        give(atv ? QvSeasonReward::ProPhysicsAtv : QvSeasonReward::ProPhysicsMx);
    }
    if (mx && atvDone) {
        supermoto = textOf(lookup, "STR_UNLOCKED_SUPERMOTO_EVENT") + "\n";
        give(QvSeasonReward::Supermoto);
        if (tracks)
            for (QvUnlockTrack& t : *tracks) {
                if (containsNoCase(t.name, "SM")) t.unlockAll();
                for (QvUnlockActivity& a : t.activities)
                    if (a.type == 11) a.locked = false;
            }
    }
    if (tier == 1) {
        champs = textOf(lookup, atv ? "STR_UNLOCKED_ATV_PRO_CHAMPS" : "STR_UNLOCKED_QV_PRO_CHAMPS") + "\n";
        give(atv ? QvSeasonReward::ProChampsAtv : QvSeasonReward::ProChampsMx);
    } else {
        riders = textOf(lookup, atv ? "STR_UNLOCKED_ATV_PRO_RIDERS" : "STR_UNLOCKED_QV_PRO_RIDERS") + "\n";
        give(atv ? QvSeasonReward::ProRidersAtv : QvSeasonReward::ProRidersMx);
    }
    return "\n" + textOf(lookup, "STR_YOU_UNLOCKED") + "\n" + physics + supermoto + champs + riders;
}

std::string seasonEndUnlocks(QvSeasons& seasons, QvChampionship& ended, QvAssetLibrary* library,
                             const TextLookup& lookup) {
    const int tier = std::clamp<int>(ended.difficulty, 0, 2);
    const std::uint8_t tierBits = std::uint8_t(tier == 0 ? 1 : tier == 1 ? 3 : 7);
    const auto unlockEntry = [library](const char* name) {
        QvAssetEntry* entry = library ? library->findEntry(name) : nullptr;
        if (entry) entry->setLocked(false);
    };
    if (&ended == &seasons.nationalCar) {
        ended.flags = std::uint8_t(ended.flags | tierBits);
        for (const std::string& name : ended.unlocks()) {
            QvAssetEntry* entry = library ? library->findEntry(name) : nullptr;
            if (!entry || !entry->isLocked()) continue;
            entry->setLocked(false);
            // A machine by the name the menus show it by, anything else as an award reads.
            std::string said;
            if (const auto* vehicle = dynamic_cast<const QvAssetVehicle*>(entry->getAsset()))
                said = vehicle->displayName;
            if (said.empty()) {
                char award[128];
                library->getAwardText(entry, award, sizeof award, lookup);
                said = award;
            }
            return "\n" + textOf(lookup, "STR_YOU_UNLOCKED") + "\n" + said + "\n";
        }
        return {};
    }
    const std::array<QvChampionship*, 4> four = seasons.inSaveOrder();
    std::vector<QvSeasonProgress> progress;
    int current = -1;
    for (QvChampionship* s : four) {
        if (s == &ended) current = int(progress.size());
        progress.push_back({s == &seasons.supercrossAtv || s == &seasons.nationalAtv ? 1 : 0,
                            s->type == QvChampionship::SuperCross, std::clamp<int>(s->difficulty, 0, 2),
                            std::uint8_t(s->flags & 7)});
    }
    if (current < 0) return {};
    const std::string text = appendSeasonUnlocks(
        progress, current, nullptr,
        [&unlockEntry](QvSeasonReward reward) {
            switch (reward) {
            case QvSeasonReward::ProPhysicsMx:
                return unlockEntry("QV Pro Physics");
            case QvSeasonReward::ProPhysicsAtv:
                return unlockEntry("Atv Pro Physics");
            case QvSeasonReward::Supermoto:
                return unlockEntry("SuperMoto");
            case QvSeasonReward::ProChampsMx:
                return unlockEntry("QV Champ Pro");
            case QvSeasonReward::ProChampsAtv:
                return unlockEntry("ATV Champ Pro");
            default:
                // The pro riders' lists stay as they are.
                return;
            }
        },
        lookup);
    for (std::size_t i = 0; i < four.size(); ++i)
        four[i]->flags = std::uint8_t((four[i]->flags & ~7) | (progress[i].completion & 7));
    return text;
}

} // namespace game
