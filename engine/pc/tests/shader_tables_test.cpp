// The shader tables: pixel kinds by their file's exact lower-cased name, vertex kinds by name,
// records only for names whose file exists, a ".xvu" file's two programs, and render
// textures by "&" name with their reserved rows.
#include "engine/pc/shader_tables.h"

#include "engine/core/tests/data_test_support.h"
#include "engine/pc/render_device.h"
#include "engine/pc/tests/render_content.h"
#include "platform/gfx/tests/device_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pc {
namespace {

class ShaderFiles : public testing::Test {
protected:
    void SetUp() override {
        previousSink =
            platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        engine::PakWriter pak;
        for (const char* name : {"DXPTerrain.xpu", "mine.xpu", "dxvIcon.xvu"})
            pak.add(std::string("data\\shaders\\") + name, {1, 2, 3, 4});
        fs.addPak(pak);
    }
    void TearDown() override { platform::setTraceSink(previousSink); }
    int use(engine::DynamicStringTable& table, const char* name) {
        const int row = table.add(name, nullptr);
        table.addUse(row);
        return row;
    }

    platform::TraceSink previousSink;
    engine::test::FileSystemFixture fs;
    PcRenderTables tables;
};

TEST_F(ShaderFiles, PixelShaderNamesSelectTheirKind) {
    const int terrain = use(tables.pixelShaders, "DXPTerrain.xpu");
    const int mine = use(tables.pixelShaders, "mine.xpu");
    const int missing = use(tables.pixelShaders, "default.xpu");
    const int unused = tables.pixelShaders.add("dxpsprite.xpu", nullptr);
    tables.pixelShaders.loadReferencedShaders();
    ASSERT_NE(tables.pixelShaders.record(terrain), nullptr);
    EXPECT_EQ(tables.pixelShaders.record(terrain)->kind, 8);
    EXPECT_EQ(tables.pixelShaders.record(terrain)->name, "dxpterrain.xpu");
    EXPECT_EQ(tables.pixelShaders.record(mine)->kind, -1);
    EXPECT_EQ(tables.pixelShaders.record(missing)->kind, -1); // default.xpu's file is missing
    EXPECT_TRUE(tables.pixelShaders.record(missing)->name.empty());
    EXPECT_EQ(tables.pixelShaders.record(unused), nullptr);
    tables.pixelShaders.releaseShader(terrain);
    EXPECT_EQ(tables.pixelShaders.record(terrain), nullptr);
}

TEST_F(ShaderFiles, VertexKindsAreFoundWithoutCase) {
    EXPECT_EQ(vertexKindOfName("dxvanimprelit.xvu"), 3);
    EXPECT_EQ(vertexKindOfName("DXVParticles.xvu"), 10);
    EXPECT_EQ(vertexKindOfName("DXVANIMDIFFUSETEXTRANSFORM.XVU"), 29);
    EXPECT_EQ(vertexKindOfName("dxvnothing.xvu"), -1);
    EXPECT_EQ(pixelKindOfName("DXPTerrain.xpu"), -1); // pixel names are already lower-cased
    const int icon = use(tables.vertexShaders, "dxvIcon.xvu");
    tables.vertexShaders.loadReferencedShaders(nullptr);
    EXPECT_EQ(tables.vertexShaders.record(icon)->kind, 1);
}

class ShaderPrograms : public platform::test::DeviceTest {};

TEST_F(ShaderPrograms, AVertexShaderFileHoldsOneOrTwoPrograms) {
    const std::string program = "void main() { gl_Position = reg(-96) + aPosition; oDiffuse = reg(-95); }\n";
    engine::test::FileSystemFixture fs;
    engine::PakWriter pak;
    pak.add("data\\shaders\\one.xvu", engine::test::bytesOf(program));
    pak.add("data\\shaders\\two.xvu",
            engine::test::bytesOf(program + VertexVariantSeparator + "\n" + program));
    pak.add("data\\shaders\\bad.xvu", engine::test::bytesOf("void main() { nonsense; }"));
    fs.addPak(pak);
    const platform::TraceSink previous =
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
    PcRenderTables tables;
    int rows[3];
    const char* names[3] = {"one.xvu", "two.xvu", "bad.xvu"};
    for (int i = 0; i < 3; ++i) {
        rows[i] = tables.vertexShaders.add(names[i], nullptr);
        tables.vertexShaders.addUse(rows[i]);
    }
    tables.vertexShaders.loadReferencedShaders(device_.get());
    platform::setTraceSink(previous);
    const VertexShaderRecord* one = tables.vertexShaders.record(rows[0]);
    ASSERT_TRUE(one->variants[0]);
    EXPECT_EQ(one->variants[1].get(), one->variants[0].get());
    const VertexShaderRecord* two = tables.vertexShaders.record(rows[1]);
    ASSERT_TRUE(two->variants[0] && two->variants[1]);
    EXPECT_NE(two->variants[1].get(), two->variants[0].get());
    EXPECT_FALSE(tables.vertexShaders.record(rows[2])->variants[0]);
}

TEST_F(ShaderPrograms, TheContentsVertexProgramsCompile) {
    engine::test::FileSystemFixture fs;
    engine::PakWriter pak;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(KESTRUN_SHADERS)) {
        if (entry.path().extension() != ".xvu") continue;
        names.push_back(entry.path().filename().string());
        pak.add("data\\shaders\\" + names.back(), test::shaderFile(names.back()));
    }
    fs.addPak(pak);
    ASSERT_FALSE(names.empty());
    PcRenderTables tables;
    std::vector<int> rows;
    for (const std::string& name : names) {
        rows.push_back(tables.vertexShaders.add(name.c_str(), nullptr));
        tables.vertexShaders.addUse(rows.back());
    }
    tables.vertexShaders.loadReferencedShaders(device_.get());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(tables.vertexShaders.record(rows[i])->variants[0]) << names[i];
}

TEST_F(ShaderPrograms, RenderTexturesAreMadeOnceBySizeAndNamedByNegatedRows) {
    setRenderDevice(device_.get());
    PcRenderTables tables;
    XboxTextureMapManager& textures = tables.renderTextures;
    EXPECT_EQ(textures.name(1), std::string("notextureindex"));
    EXPECT_EQ(textures.addRenderTexture("plain", 64, 64, 21), -1);
    const int target = textures.addRenderTexture("&Mirror", 0, 0, 0);
    EXPECT_EQ(target, -5);
    EXPECT_EQ(textures.texture(target), nullptr);
    EXPECT_EQ(textures.addRenderTexture("&mirror", 16, 8, 6), -5);
    ASSERT_NE(textures.texture(target), nullptr);
    EXPECT_EQ(textures.texture(target)->format(), platform::Format::A8R8G8B8);
    EXPECT_EQ(textures.texture(target)->usage() & platform::usage::RenderTarget,
              platform::usage::RenderTarget);
    textures.releaseRenderTexture(target);
    EXPECT_NE(textures.texture(target), nullptr);
    textures.releaseRenderTexture(target);
    EXPECT_EQ(textures.texture(target), nullptr);
    setRenderDevice(nullptr);
}

} // namespace
} // namespace pc
