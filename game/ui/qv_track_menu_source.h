// What the stand-in main menu offers, from the game's own lists: the tracks of the track
// lists (the stock list, then the user tracks' list when there is one) with each track's
// activities from its activity list, and the vehicles the game names. The game object hands
// the start and the quit on to its frame states.
#pragma once

#include "game/shell/profile/qv_profile_records.h"
#include "game/ui/qv_front_end_pages.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game {

class QvTrackList;
struct RaceSetup;
struct QvActivityInfo;
struct QvTrackInfo;

struct QvMenuVehicle {
    std::string name;
    // The race setup's name of it ("buggy"); the shown name when empty.
    std::string key;
    // Aircraft take the track alone.
    bool alone = false;
    // The model its stand shows; none when empty.
    std::string model;
};

class QvTrackMenuSource : public QvMenuSource {
public:
    static constexpr int MaxOpponents = 5;

    // The lists are not owned; userTracks may be null.
    QvTrackMenuSource(const QvTrackList& stock, const QvTrackList* userTracks,
                      std::vector<QvMenuVehicle> vehicles);

    int trackCount() const override;
    std::string trackName(int track) const override;
    std::string trackFileName(int track) const override;
    int activityCount(int track) const override;
    std::string activityName(int track, int activity) const override;
    int vehicleCount() const override { return int(vehicles_.size()); }
    std::string vehicleName(int vehicle) const override;
    std::string vehicleModel(int vehicle) const override;
    // What the activity's list bars (by the vehicle's type) it does not take.
    bool vehicleAllowed(const QvMenuChoice& choice) const override;
    int activityEvent(int track, int activity) const override;
    int vehicleType(int vehicle) const override;
    bool userTrack(int track) const override;
    int activityLaps(int track, int activity) const override;
    // None for an aircraft, a free ride or a track without activities.
    int maxOpponents(const QvMenuChoice& choice) const override;
    QvMenuChoice lastChoice() const override { return last_; }
    void setLastChoice(const QvMenuChoice& choice) { last_ = choice; }
    // Remembers the choice, then hands it on.
    void startRace(const QvMenuChoice& choice) override;
    void quitGame() override;

    const QvTrackInfo* track(int track) const;
    const QvActivityInfo* activity(int track, int activity) const;
    const QvMenuVehicle* vehicle(int vehicle) const;

    std::function<void(const QvMenuChoice&)> onStart;
    std::function<void()> onQuit;

private:
    const QvTrackList& stock_;
    const QvTrackList* user_;
    std::vector<QvMenuVehicle> vehicles_;
    QvMenuChoice last_;
};

// The race the choice asks for, written into the race setup the game starts: the track and
// the activity by their list names, the vehicle by its key, the opponents; false, with the
// setup left as it was, for a choice the lists do not hold.
bool applyMenuChoice(const QvTrackMenuSource& source, const QvMenuChoice& choice, RaceSetup& race);

// A choice by the names of what it chose, as the profile keeps it, and back: a name the
// lists no longer hold falls back to the first of its list (an activity to the first of the
// track's), the opponents fitted to what the choice takes. Nothing for a choice outside the
// lists.
std::optional<QvLastChoice> menuChoiceNames(const QvTrackMenuSource& source, const QvMenuChoice& choice);
QvMenuChoice menuChoiceOfNames(const QvTrackMenuSource& source, const QvLastChoice& names);

} // namespace game
