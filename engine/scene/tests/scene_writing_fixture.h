// A test bed for loading written scenes: the math tables, a box model and its collision mesh
// in the files, the lights and streaming a load asks for, and each scene written under a name
// of its own before the files are mounted.
#pragma once

#include "engine/core/math/trig_tables.h"
#include "engine/render/light_manager.h"
#include "engine/scene/scene_file_writer.h"
#include "engine/scene/tests/scene_test_support.h"
#include "engine/world/streaming_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace scene_test {

// One zone, 1024 on a side.
inline engine::SceneFileSource oneZone() {
    engine::SceneFileSource s;
    s.environment = keys({{"Xmin", "0"}, {"Xmax", "1024"}, {"Zmin", "0"}, {"Zmax", "1024"}});
    return s;
}

class SceneWritingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        files.add("box.dxg", boxGeometry(1.0f));
        files.add("Col\\box.col", boxMesh(1.0f));
    }

    // Writes the scene (and its companions when given) as <folder>\test<n>, mounts the files
    // and returns the name to load it by.
    std::string writeScene(const std::string& folder, const engine::SceneFileSource& scene,
                           const engine::SolFileSource* sol = nullptr,
                           const engine::AudioFileSource* audio = nullptr,
                           const std::string& audioText = "") {
        const std::string name = folder + "\\test" + std::to_string(++scenes);
        files.add(name + ".scn", engine::writeSceneFile(scene));
        if (sol) files.add(name + ".sol", engine::writeSolFile(*sol));
        if (audio) files.add(name + ".aud", engine::writeAudioFile(*audio));
        if (!audioText.empty()) files.add(name + ".aud", audioText);
        files.mount();
        return name;
    }

    Files files;
    engine::LightManager lights;
    // Asked for streamed models, it has none.
    engine::StreamingManager streaming;
    int scenes = 0;
};

} // namespace scene_test
