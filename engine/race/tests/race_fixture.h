// A race with a scripted activity as its listener, scripted vehicles, and courses loaded
// through the data folder as the activity loads them.
#pragma once

#include "engine/core/data/pak_writer.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/race/race_status_class.h"
#include "engine/race/tests/race_test_support.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace race_test {

class RaceFixture : public ::testing::Test {
protected:
    void SetUp() override { race.setListener(&activity); }

    ScriptedVehicle& vehicle(const std::string& name) { return vehicles.emplace_back(name, &log); }
    RacerRecord* add(ScriptedVehicle& v, std::uint32_t racerFlags) {
        RacerRecord* r = race.addRacer(&v, racerFlags, RaceStatusClass::FlagsSet, -1);
        v.racer = r;
        return r;
    }
    // Loads the course text as the race's main track (or its second one).
    bool loadCourse(std::string_view text, int main = 1) {
        PakWriter pak;
        const std::string name = "course" + std::to_string(++courses) + ".tdf";
        pak.add("data\\" + name, tdfFromText(text));
        files.addPak(pak, name + ".pak");
        return race.loadTrack(name.c_str(), main) == 1;
    }
    void run(int steps, float dt = 0.1f) {
        for (int i = 0; i < steps; ++i)
            race.tick(dt);
    }
    int count(const std::string& what) const {
        return static_cast<int>(std::count(log.begin(), log.end(), what));
    }

    engine::test::FileSystemFixture files;
    int courses = 0;
    std::vector<std::string> log;
    ScriptedActivity activity{"race", &log};
    std::deque<ScriptedVehicle> vehicles;
    RaceStatusClass race;
};

} // namespace race_test
