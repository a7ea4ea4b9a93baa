// The material table: the fall-back for missing names (reported once, drawn with the error
// material when the platform makes one), loading only rows in use, releasing with the last
// use, rebuilding the pass list; and material swap lists.
#include "engine/render/material_string_table.h"

#include "engine/core/data/param_file.h"
#include "engine/render/material_swap_list.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_shader_list.h"
#include "engine/render/tests/render_test_support.h"
#include "platform/os/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using test::TestMaterial;

int gMade = 0;
SurfaceMaterial* makeMaterial() {
    ++gMade;
    return new TestMaterial;
}

class Materials : public testing::Test {
protected:
    void SetUp() override {
        previousMaker = setSurfaceMaterialMaker(makeMaterial);
        gMade = 0;
        previousSink =
            platform::setTraceSink([this](platform::TraceLevel, std::string_view c, std::string_view t) {
                if (c == "Material") reports.emplace_back(t);
            });
    }
    void TearDown() override {
        setSurfaceMaterialMaker(previousMaker);
        platform::setTraceSink(previousSink);
    }
    int row(const char* name) { return table().add(name, nullptr); }
    MaterialStringTable& table() { return tables.materials; }

    SurfaceMaterialMaker previousMaker = nullptr;
    platform::TraceSink previousSink;
    std::vector<std::string> reports;
    RenderStringTables tables;
};

TEST_F(Materials, AMissingNameFallsBackToTheFirstLoadedRowAndIsReportedOnce) {
    row("Mud");
    row("Grass");
    const int rock = row("Rock");
    table().setColumn(rock, 0, new TestMaterial);
    EXPECT_EQ(table().findMaterial("grass", 1), 1);
    EXPECT_FALSE(table().missingMaterialRaised);
    EXPECT_EQ(table().findMaterial("Sand", 0), -1);
    EXPECT_FALSE(table().missingMaterialRaised);
    EXPECT_EQ(table().findMaterial("Sand", 1), rock);
    EXPECT_TRUE(table().missingMaterialRaised);
    EXPECT_EQ(table().findMaterial("SAND", 1), rock);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Sand"), std::string::npos);
    EXPECT_NE(reports[0].find("rock"), std::string::npos);
}

TEST_F(Materials, OnlyRowsInUseLoadAndTheLastUseReleases) {
    const int used = row("road"), unused = row("verge");
    ShaderPassTemplates& templates = shaderPassTemplates();
    table().setUser(used, &templates.vehicle);
    table().setUser(used, &templates.vehicle);
    EXPECT_EQ(table().getTemplate(used), &templates.vehicle);
    table().loadReferencedMaterials();
    EXPECT_EQ(gMade, 1);
    EXPECT_NE(table().material(used), nullptr);
    EXPECT_EQ(table().material(unused), nullptr);
    table().loadMaterial(unused);
    EXPECT_EQ(table().material(unused), nullptr);
    // A material without a file draws its name as a texture: one pass.
    EXPECT_EQ(table().material(used)->passCount, 1);
    table().releaseObject(used);
    EXPECT_NE(table().material(used), nullptr);
    table().releaseObject(used);
    EXPECT_EQ(table().material(used), nullptr);
}

TEST_F(Materials, RebuildRegistersEveryLoadedMaterialInRowOrder) {
    SurfaceShaderList list;
    table().setColumn(row("a"), 0, new TestMaterial(0, {1, 2}));
    row("none");
    table().setColumn(row("b"), 0, new TestMaterial(2, {3}));
    const std::uint8_t generation = table().generation;
    table().rebuildShaderPasses();
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(table().material(2)->passSlots[0], 2);
    EXPECT_EQ(table().generation, std::uint8_t(generation + 1));
    // Registering again (every language change does) clears first: no slot is left behind.
    for (int change = 0; change < 3; ++change)
        table().registerAllShaderPasses();
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(table().material(0)->passSlots[0], 0);
    EXPECT_EQ(table().material(2)->passSlots[0], 2);
}

TEST_F(Materials, ReloadGivesEveryLoadedRowANewMaterial) {
    SurfaceShaderList list;
    const int a = row("a");
    auto* old = new TestMaterial(a, {1});
    old->addRef(); // watch it go
    table().setColumn(a, 0, old);
    table().rebuildShaderPasses();
    table().reloadMaterials();
    EXPECT_EQ(list.count(), 0);
    EXPECT_NE(table().material(a), old);
    EXPECT_NE(table().material(a), nullptr);
    EXPECT_EQ(old->getRefCount(), 1);
    old->release();
}

TEST_F(Materials, ClearKeepsNothingButRetainedRows) {
    table().setColumn(row("a"), 0, new TestMaterial);
    table().clear();
    EXPECT_EQ(table().rowCount(), 0);
}

class SwapLists : public Materials {
protected:
    void SetUp() override {
        Materials::SetUp();
        for (const char* name : {"paint_red", "paint_blue", "chrome", "tex\\decal"})
            table().setColumn(row(name), 0, new TestMaterial);
    }
};

TEST_F(SwapLists, FortyBaseMaterialsGrowTheListTwice) {
    std::string text = "[Base Materials]\n";
    for (int i = 0; i < 40; ++i)
        text += "Material=chrome\n";
    ParamFile file;
    file.loadText(text);
    MaterialSwapList list;
    ASSERT_EQ(loadBaseMaterials(file, list, nullptr, 0), 1);
    EXPECT_EQ(list.count, 40);
    EXPECT_EQ(list.capacity, 70);
    EXPECT_EQ(list.rows[39], 2);
    freeMaterialSwapList(list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 0);
}

TEST_F(SwapLists, AMissingSectionOrUnresolvedNameReportsZero) {
    ParamFile file;
    file.loadText("[Other]\nMaterial=chrome\n");
    MaterialSwapList list;
    EXPECT_EQ(loadBaseMaterials(file, list, nullptr, 0), 0);
    // With no material loaded at all a missing name resolves to no row.
    MaterialStringTable& materials = table();
    materials.releaseAllMaterials();
    const char* names[] = {"chrome", "nothing"};
    EXPECT_EQ(loadBaseMaterials(file, list, names, 2), 0);
    EXPECT_EQ(list.count, 2);
}

TEST_F(SwapLists, ChangesReplaceTheRenderablesUsesOfTheBaseRows) {
    ParamFile file;
    file.loadText("[Base Materials]\nMaterial=paint_red\nMaterial=chrome\n"
                  "[Material Changes]\npaint_red=blue\nchrome=chrome\n");
    MaterialSwapList list;
    ASSERT_EQ(loadBaseMaterials(file, list, nullptr, 0), 1);
    RenderableObject model(true);
    model.materialIndices = {0, 2, 0};
    ASSERT_EQ(applyMaterialChanges("paint_", "", model, file, list, nullptr), 1);
    // "chrome" names a row through the prefix that does not exist: the fall-back, first loaded.
    EXPECT_EQ(model.materialIndices, (std::vector<std::int32_t>{1, 0, 1}));
    const char* given[] = {"", "chrome"};
    model.materialIndices = {0, 2};
    ASSERT_EQ(applyMaterialChanges("", "", model, file, list, given), 1);
    EXPECT_EQ(model.materialIndices, (std::vector<std::int32_t>{0, 2})); // the same row changes nothing
}

} // namespace
} // namespace engine
