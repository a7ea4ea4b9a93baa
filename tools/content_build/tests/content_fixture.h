// What the tests of the built content share: the content built once for the whole test
// program, the complaints the game's readers trace, and a fixture that serves the built
// archives through the game's file system with a device for the drawing's tables.
#pragma once

#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/tests/render_content.h"
#include "engine/render/renderable_object.h"
#include "platform/gfx/tests/device_fixture.h"
#include "platform/os/trace.h"
#include "tools/content_build/content_build.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace content::test {

// The content built once for the whole program, its archives written where a data folder
// would hold them.
struct BuiltContent {
    BuiltContent() {
        ok = content::buildAll(KESTRUN_CONTENT, archives, &error);
        for (const content::ContentArchive& a : archives) {
            std::vector<std::uint8_t> image;
            ok = ok && content::archiveImage(a, image, &error);
            images.push_back(std::move(image));
        }
    }
    static const BuiltContent& get() {
        static const BuiltContent built;
        return built;
    }
    bool ok = false;
    std::string error;
    std::vector<ContentArchive> archives;
    std::vector<std::vector<std::uint8_t>> images;
};

// Warnings and errors the game's readers trace while a test reads the content.
struct Complaints {
    Complaints()
        : previous(platform::setTraceSink(
              [this](platform::TraceLevel level, std::string_view from, std::string_view text) {
                  if (level >= platform::TraceLevel::Warning)
                      lines.push_back(std::string(from) + ": " + std::string(text));
              })) {}
    ~Complaints() { platform::setTraceSink(previous); }
    platform::TraceSink previous;
    std::vector<std::string> lines;
};

class ContentReadBack : public platform::test::DeviceTest {
protected:
    void SetUp() override {
        const BuiltContent& built = BuiltContent::get();
        ASSERT_TRUE(built.ok) << built.error;
        DeviceTest::SetUp();
        engine::buildMathTables();
        // The render tables' file system is the process-wide one while they live.
        render = std::make_unique<pc::test::RenderContent>(device_.get());
        engine::test::FileSystemFixture& files = render->files;
        for (std::size_t i = 0; i < built.archives.size(); ++i) {
            const std::string path = files.folder.file(built.archives[i].name);
            ASSERT_TRUE(engine::writeHostFile(path, built.images[i]));
            ASSERT_GE(files.paks->addArchive(path), 0) << path;
        }
        engine::geometryFolderPrefix() = "Geo";
        engine::materialFolderPrefix() = "Tex\\";
    }
    void TearDown() override {
        engine::geometryFolderPrefix().clear();
        engine::materialFolderPrefix().clear();
        render.reset();
        DeviceTest::TearDown();
    }

    // Every file of the content with the bundle it lies in ("" for a loose file).
    std::vector<std::pair<std::string, const content::ContentFile*>> everyFile() const {
        std::vector<std::pair<std::string, const content::ContentFile*>> out;
        for (const content::ContentArchive& a : BuiltContent::get().archives) {
            for (const ContentFile& f : a.loose)
                out.emplace_back("", &f);
            for (const content::ContentBundle& b : a.bundles)
                for (const ContentFile& f : b.files)
                    out.emplace_back(b.name, &f);
        }
        return out;
    }

    std::unique_ptr<pc::test::RenderContent> render;
};

} // namespace content::test
