// Stand-ins for the platform's forms in the render model's tests: passes that merge when
// their look numbers match, materials made of such passes, and textures that keep what they
// were loaded from without a device.
#pragma once

#include "engine/core/tests/data_test_support.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/render/render_target.h"
#include "engine/render/surface_material.h"
#include "engine/render/texture_file.h"
#include "engine/render/texture_map.h"
#include "engine/render/video_card.h"
#include "platform/os/trace.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::test {

// A video card that keeps only its vertical-sync modes.
class PlainVideoCard : public VideoCard {
public:
    int resetForMode() override { return 1; }
    int present() override { return 1; }
    void startFadeOut(std::uint32_t) override {}
    void requestFadeIn(std::uint32_t) override {}
    void fadeOut(std::uint32_t) override {}
    void fadeIn(std::uint32_t) override {}
};

class TestVertexData : public VertexAnimationData {
public:
    void draw() override {}
    VertexAnimationData* copy() const override {
        auto* c = new TestVertexData;
        c->unique = unique;
        c->constants = constants;
        return c;
    }
};

class TestPixelData : public PixelAnimationData {
public:
    void draw() override {}
    PixelAnimationData* copy() const override { return new TestPixelData; }
};

class TestPass : public ShaderPassDescriptor {
public:
    explicit TestPass(int lookNumber = 0) : look(lookNumber) {}
    int read(const std::string&, ParamFile&, int, int, int) override { return 1; }
    int loadFromTexture(const char*) override { return 1; }
    bool isSameAs(const ShaderPassDescriptor& other) const override {
        const auto* o = dynamic_cast<const TestPass*>(&other);
        return o && look >= 0 && o->look == look && !forceUnique && !o->forceUnique;
    }
    bool enabled() const override { return enabledFlag; }
    GraphicsDataItem* passParameters() const override { return parameters; }
    using ShaderPassDescriptor::readAnimations;
    VertexAnimationData* createVertexAnimationData(ParamFile&) override { return new TestVertexData; }
    PixelAnimationData* createPixelAnimationData(ParamFile&) override { return new TestPixelData; }

    int look;
    bool enabledFlag = true;
    GraphicsDataItem* parameters = nullptr; // not owned
};

class TestMaterial : public SurfaceMaterial {
public:
    TestMaterial() = default;
    // Passes with these look numbers (-1: never merges).
    TestMaterial(std::int32_t row, std::initializer_list<int> looks) {
        materialRow = row;
        for (int look : looks)
            passes[std::size_t(passCount++)] = ObjectRef<ShaderPassDescriptor>::adopt(new TestPass(look));
    }
    TestPass& testPass(int i) { return static_cast<TestPass&>(*passes[std::size_t(i)]); }

    class Prologue : public RenderPrologue {
    public:
        int read(ParamFile&) override { return 1; }
        void draw() override {}
    };
    class Epilogue : public RenderEpilogue {
    public:
        int read(ParamFile&) override { return 1; }
        void draw() override {}
    };
    class Stream : public FilterStream {
    public:
        int read(ParamFile&) override { return 1; }
    };

    std::unique_ptr<RenderPrologue> createPrologue() override { return std::make_unique<Prologue>(); }
    std::unique_ptr<RenderEpilogue> createEpilogue() override { return std::make_unique<Epilogue>(); }
    std::unique_ptr<FilterStream> createFilterStream() override { return std::make_unique<Stream>(); }
    ShaderPassDescriptor* createPassDescriptor() override { return new TestPass; }
};

// A render target that draws nothing, with a display of its own.
class StubTarget : public RenderTarget {
public:
    int initialize(VideoCard*) override { return 1; }
    int acquireSurfaces(VideoCard*) override { return 1; }
    int beginScene() override { return 1; }
    int renderQueue() override { return 1; }
    int drawScreenRect(const ScreenRect*, BaseTextureMap*, const ScreenRect*, int, int, int,
                       std::uint32_t) override {
        return 1;
    }
    int lockBackBuffer() override { return 1; }
    int unlockBackBuffer() override { return 1; }
    int clear() override { return 1; }
    int supportsTextureFormat(std::uint32_t) override { return 1; }
    int setViewport(const CameraViewport& v) override {
        applied = v;
        return 1;
    }
    Display display() const override { return shown; }

    Display shown;
    CameraViewport applied;
};

// A level as drawing sees it: detail in feet or not, and a distance fade or none.
class TestScene : public RenderScene {
public:
    explicit TestScene(int feet, DistanceFade* fade = nullptr) : feet_(feet), fade_(fade) {}
    int materialLodUseFeet() const override { return feet_; }
    DistanceFade* distanceFade() const override { return fade_; }

private:
    int feet_;
    DistanceFade* fade_;
};

// A texture that records its image instead of making a device texture.
class TestTexture : public TextureMap {
public:
    int loadImage(const TextureFileImage& image, std::uint32_t) override {
        formatCode = image.formatCode;
        levels = int(image.levels.size());
        return 1;
    }
    int createFromPixels(const std::uint8_t*, std::uint32_t w, std::uint32_t h, std::uint32_t,
                         std::uint32_t layout, std::uint32_t loadFlags) override {
        width = int(w);
        height = int(h);
        sourceLayout = layout;
        flags = loadFlags;
        return 1;
    }
    std::uint32_t formatCode = 0;
    int levels = 0;
    std::uint32_t sourceLayout = 0;
};

inline TextureMap* makeTestTexture(bool) {
    return new TestTexture;
}

// Test textures in place of the device's, and no traces, while it lives.
class TestTextureScope {
public:
    TestTextureScope()
        : previousMaker_(setTextureMapMaker(makeTestTexture)),
          previousSink_(
              platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {})) {}
    ~TestTextureScope() {
        setTextureMapMaker(previousMaker_);
        platform::setTraceSink(previousSink_);
    }
    TestTextureScope(const TestTextureScope&) = delete;
    TestTextureScope& operator=(const TestTextureScope&) = delete;

private:
    TextureMapMaker previousMaker_;
    platform::TraceSink previousSink_;
};

// Files below "data\", each call's in an archive of its own added to a fresh file system.
struct TestDataFiles {
    void add(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
        PakWriter pak;
        for (const auto& [name, bytes] : entries)
            pak.add("data\\" + name, bytes);
        fs.addPak(pak, "files" + std::to_string(++paks) + ".pak");
    }

    FileSystemFixture fs;
    int paks = 0;
};

// A one-level image of 4 bytes a texel.
inline std::vector<std::uint8_t> smallTextureFile(std::uint32_t w = 2, std::uint32_t h = 2) {
    TextureFileImage t;
    t.width = w;
    t.height = h;
    t.levels.push_back({w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 0x80)});
    return writeTextureImage(t);
}

} // namespace engine::test
