// A save root in a scratch folder, the save engine on it, a flow engine, and stand-ins for
// the profile and the race's ghost recorder.
#pragma once

#include "engine/core/tests/data_test_support.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/saves/qv_save_flows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>

namespace game::test {

// Save.dat: a tag, a generation, a fill from it and a sum; refused otherwise.
class FakeProfile : public QvProfileSaveAccess {
public:
    std::string profileName() const override { return name; }
    void headerBytes(std::span<std::uint8_t, ProfileHeaderSize> out) override {
        std::fill(out.begin(), out.end(), 0);
        std::memcpy(out.data(), name.data(), std::min<std::size_t>(name.size(), 16));
        ++headersMade;
    }
    bool saveBytes(std::span<std::uint8_t, ProfileSaveSize> out) override {
        fill(out, generation);
        return saveable;
    }
    bool applySaveBytes(std::span<const std::uint8_t, ProfileSaveSize> bytes) override {
        const std::optional<std::uint32_t> read = generationOf(bytes);
        if (!read) return false;
        loaded = *read;
        return true;
    }
    std::string headerName(std::span<const std::uint8_t, ProfileHeaderSize> header) const override {
        std::size_t n = 0;
        while (n < 16 && header[n])
            ++n;
        return std::string(reinterpret_cast<const char*>(header.data()), n);
    }

    static void fill(std::span<std::uint8_t> out, std::uint32_t generation) {
        std::memcpy(out.data(), "PRF1", 4);
        std::memcpy(out.data() + 4, &generation, 4);
        std::uint32_t sum = 0;
        for (std::size_t i = 8; i + 4 < out.size(); ++i) {
            out[i] = static_cast<std::uint8_t>(generation * 31 + i);
            sum += out[i];
        }
        std::memcpy(out.data() + out.size() - 4, &sum, 4);
    }
    static std::optional<std::uint32_t> generationOf(std::span<const std::uint8_t> bytes) {
        if (bytes.size() != ProfileSaveSize || std::memcmp(bytes.data(), "PRF1", 4) != 0) return std::nullopt;
        std::uint32_t generation = 0, sum = 0, stored = 0;
        std::memcpy(&generation, bytes.data() + 4, 4);
        for (std::size_t i = 8; i + 4 < bytes.size(); ++i) {
            if (bytes[i] != static_cast<std::uint8_t>(generation * 31 + i)) return std::nullopt;
            sum += bytes[i];
        }
        std::memcpy(&stored, bytes.data() + bytes.size() - 4, 4);
        if (stored != sum) return std::nullopt;
        return generation;
    }

    std::string name = "alex";
    std::uint32_t generation = 1;
    bool saveable = true;
    std::optional<std::uint32_t> loaded;
    int headersMade = 0;
};

class FakeGhost : public QvGhostSaveAccess {
public:
    std::string trackName() const override { return track; }
    QvGhostMatchKey racer() const override { return key; }
    int activityType() const override { return activity; }
    std::uint32_t exportRecording(std::span<std::uint8_t> out, std::uint32_t& value) override {
        const std::size_t n = std::min(out.size(), recording.size());
        std::copy_n(recording.begin(), n, out.begin());
        value = recordingValue;
        return static_cast<std::uint32_t>(n);
    }
    bool importRecording(std::span<const std::uint8_t> bytes, std::uint32_t value) override {
        imported.assign(bytes.begin(), bytes.end());
        importedValue = value;
        return true;
    }

    std::string track = "Dustbowl";
    QvGhostMatchKey key{0, 2, 1};
    int activity = ActivityHillClimb;
    std::vector<std::uint8_t> recording = std::vector<std::uint8_t>(1000, 5);
    std::uint32_t recordingValue = 77;
    std::vector<std::uint8_t> imported;
    std::uint32_t importedValue = 0;
};

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(setenv("XDG_DATA_HOME", (folder.path() + "/data").c_str(), 1), 0);
        saves.init(0);
        ASSERT_EQ(saves.getDeviceState(), 1);
        flow = engine::createFlowChartEngine();
    }
    void TearDown() override {
        flow->release();
        unsetenv("XDG_DATA_HOME");
    }
    std::string root() const { return saves.device()->saveRoot(); }
    // Ticks the flow until it leaves `element` or `most` ticks passed.
    // One frame of the main thread: a tick, and a pause as a frame's drawing would take.
    void frame() {
        flow->tick(1.0f / 60.0f);
        usleep(1000);
    }
    void tickWhile(engine::FlowElement* element, int most = 20000) {
        for (int i = 0; i < most && flow->current() == element; ++i)
            frame();
    }
    // Runs a save element to its end on this engine.
    engine::FlowElement* runToEnd(engine::FlowElement* element, engine::FlowElement* stopA,
                                  engine::FlowElement* stopB) {
        flow->setCurrent(element);
        for (int i = 0; i < 20000 && flow->current() != stopA && flow->current() != stopB; ++i)
            frame();
        return flow->current();
    }

    engine::test::ScratchFolder folder;
    XboxTRCEngine saves;
    engine::FlowChartEngine* flow = nullptr;
};

// An element that only waits; the places the flows go.
class Stop : public engine::FlowElement {
public:
    engine::FlowElement* run() override { return nullptr; }
    engine::FlowElement* handleEvent(std::int32_t) override { return nullptr; }
};

} // namespace game::test
