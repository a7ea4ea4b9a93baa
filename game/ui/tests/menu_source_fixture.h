// A menu source of the lists a test gives: the tracks, each track's activities, the vehicles
// and the models on their stand; every choice takes the same number of opponents and, unless
// told otherwise, every vehicle; the races started and the quits are kept.
#pragma once

#include "game/ui/qv_front_end_pages.h"

#include <cstddef>
#include <string>
#include <vector>

namespace game::test {

struct ListMenuSource : QvMenuSource {
    int trackCount() const override { return int(tracks.size()); }
    std::string trackName(int t) const override { return tracks.at(std::size_t(t)); }
    std::string trackFileName(int t) const override { return tracks.at(std::size_t(t)); }
    int activityCount(int t) const override { return int(activities.at(std::size_t(t)).size()); }
    std::string activityName(int t, int a) const override {
        return activities.at(std::size_t(t)).at(std::size_t(a));
    }
    int vehicleCount() const override { return int(vehicles.size()); }
    std::string vehicleName(int v) const override { return vehicles.at(std::size_t(v)); }
    std::string vehicleModel(int v) const override {
        return std::size_t(v) < models.size() ? models[std::size_t(v)] : std::string();
    }
    bool vehicleAllowed(const QvMenuChoice&) const override { return allowed; }
    int maxOpponents(const QvMenuChoice&) const override { return opponents; }
    QvMenuChoice lastChoice() const override { return last; }
    void startRace(const QvMenuChoice& c) override {
        started.push_back(c);
        last = c;
    }
    void quitGame() override { ++quits; }

    // Vehicles named by their number, one a model.
    void vehiclesOf(const std::vector<std::string>& modelNames) {
        models = modelNames;
        vehicles.clear();
        for (std::size_t v = 0; v < models.size(); ++v)
            vehicles.push_back("Vehicle " + std::to_string(v));
    }

    std::vector<std::string> tracks{"Valley", "Arena"};
    std::vector<std::vector<std::string>> activities{{"Lap race"}, {"Lap race"}};
    std::vector<std::string> vehicles{"Buggy"};
    std::vector<std::string> models; // none: an empty stand
    bool allowed = true;
    int opponents = 5;
    QvMenuChoice last;
    std::vector<QvMenuChoice> started;
    int quits = 0;
};

} // namespace game::test
