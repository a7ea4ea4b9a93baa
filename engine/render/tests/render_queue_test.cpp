// Queueing and drawing through the shader pass list: merged passes draw every queued entry
// in the later slot in queue order with each entry's own pass parameters, prologues and
// epilogues run by their rules, dependent materials stamped mid-frame, the detail ranges with
// and without "MaterialLODUseFeet", and passes that received nothing.
#include "engine/render/surface_shader_list.h"

#include "engine/render/graphics_data_item.h"
#include "engine/render/render_scene.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/tests/render_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

using test::TestMaterial;
using Log = std::vector<std::string>;

// Draws by writing its name into the log.
class Recorder : public GraphicsDataItem {
public:
    Recorder(Log& log, std::string name, std::uint32_t flags = 0) : log_(log), name_(std::move(name)) {
        itemFlags = flags;
    }
    void draw() override { log_.push_back(name_); }

private:
    Log& log_;
    std::string name_;
};

class RecordingPrologue : public RenderPrologue {
public:
    explicit RecordingPrologue(Log& log, std::string name = "prologue", bool alone = false)
        : log_(log), name_(std::move(name)), alone_(alone) {}
    int read(ParamFile&) override { return 1; }
    void draw() override { log_.push_back(name_); }
    bool drawsAlone() const override { return alone_; }

private:
    Log& log_;
    std::string name_;
    bool alone_;
};

class RecordingEpilogue : public RenderEpilogue {
public:
    explicit RecordingEpilogue(Log& log) : log_(log) {}
    int read(ParamFile&) override { return 1; }
    void draw() override { log_.push_back("epilogue"); }

private:
    Log& log_;
};

class RecordingPass : public SurfaceShaderPass {
public:
    RecordingPass(Log& log, std::int32_t type, std::int32_t row, std::int32_t ownSlot)
        : SurfaceShaderPass(type, row, ownSlot), log_(log) {}

protected:
    void beginDescriptor() override { log_.push_back("slot " + std::to_string(slot)); }
    void selectVertexVariant(int variant) override { log_.push_back("variant " + std::to_string(variant)); }

private:
    Log& log_;
};

class RecordingList : public SurfaceShaderList {
public:
    explicit RecordingList(Log& log) : log_(log) {}

protected:
    std::unique_ptr<SurfaceShaderPass> createPass(std::int32_t type, std::int32_t row,
                                                  std::int32_t slot) override {
        return std::make_unique<RecordingPass>(log_, type, row, slot);
    }

private:
    Log& log_;
};

class RenderQueue : public testing::Test {
protected:
    // A material of passes with these looks in a row of its own; the table owns it.
    TestMaterial& material(const char* name, std::initializer_list<int> looks) {
        MaterialStringTable& m = tables.materials;
        const int row = m.add(name, nullptr);
        auto* made = new TestMaterial(row, looks);
        m.setColumn(row, 0, made);
        return *made;
    }
    // A geometry drawn by a recorder of its own name.
    SurfaceGeometry& geometry(const std::string& name) {
        auto* g = new SurfaceGeometry;
        geometries.push_back(ObjectRef<SurfaceGeometry>::adopt(g));
        g->setSurfaceData(new Recorder(log, name), true);
        return *g;
    }
    Recorder& item(const std::string& name, std::uint32_t flags = 0) {
        items.push_back(std::make_unique<Recorder>(log, name, flags));
        return *items.back();
    }
    void queue(SurfaceGeometry& g, TestMaterial& m, GraphicsDataItem* data, float detail = 1.0f) {
        g.queueForRender(data, nullptr, m.materialRow, detail);
    }
    // Two materials of one look, each with its pass parameters: a's pass merges into b's slot.
    std::pair<TestMaterial*, TestMaterial*> mergedPair() {
        TestMaterial& a = material("a", {7});
        TestMaterial& b = material("b", {7});
        a.testPass(0).parameters = &item("params a");
        b.testPass(0).parameters = &item("params b");
        return {&a, &b};
    }
    // What one frame draws.
    Log frame() {
        log.clear();
        list.render();
        return log;
    }

    Log log;
    RenderStringTables tables;
    RecordingList list{log};
    std::vector<ObjectRef<SurfaceGeometry>> geometries;
    std::vector<std::unique_ptr<Recorder>> items;
};

TEST_F(RenderQueue, MergedPassesDrawEveryEntryInTheLaterSlotInQueueOrder) {
    auto [a, b] = mergedPair();
    material("other", {8});
    tables.materials.rebuildShaderPasses();
    ASSERT_EQ(list.pass(0)->mergeTarget, list.pass(1));

    SurfaceGeometry& ga = geometry("geometry a");
    SurfaceGeometry& gb = geometry("geometry b");
    queue(ga, *a, &item("a1"));
    queue(gb, *b, &item("b1"));
    queue(ga, *a, &item("a2"));
    EXPECT_EQ(frame(), (Log{"slot 1", "variant 0", "params a", "a1", "geometry a", "params b", "b1",
                            "geometry b", "params a", "a2", "geometry a"}));
    // The entries went with the frame.
    EXPECT_EQ(frame(), Log{});
}

// A material released after it queued into a later material's slot takes those entries
// with it: its pass parameters go with it and must not be drawn.
TEST_F(RenderQueue, AMaterialReleasedBetweenQueueingAndDrawingTakesItsMergedEntries) {
    auto [a, b] = mergedPair();
    tables.materials.rebuildShaderPasses();
    ASSERT_EQ(list.pass(0)->mergeTarget, list.pass(1));
    SurfaceGeometry& ga = geometry("geometry a");
    SurfaceGeometry& gb = geometry("geometry b");
    for (const char* name : {"1", "2", "3"}) {
        queue(ga, *a, &item(std::string("a") + name));
        if (name[0] != '3') queue(gb, *b, &item(std::string("b") + name));
    }
    tables.materials.setColumn(a->materialRow, 0, nullptr);
    a->release();
    // What b queues next lands behind what it kept.
    queue(gb, *b, &item("b3"));
    EXPECT_EQ(frame(), (Log{"slot 1", "variant 0", "params b", "b1", "geometry b", "params b", "b2",
                            "geometry b", "params b", "b3", "geometry b"}));
}

// The material whose slot another's pass merged into goes between queueing and drawing: the
// other's entries are drawn in its own slot with its own items, this frame and the next.
TEST_F(RenderQueue, AMaterialReleasedUnderAMergeLeavesTheOthersEntriesDrawn) {
    auto [a, b] = mergedPair();
    tables.materials.rebuildShaderPasses();
    ASSERT_EQ(list.pass(0)->mergeTarget, list.pass(1));
    SurfaceGeometry& ga = geometry("geometry a");
    SurfaceGeometry& gb = geometry("geometry b");
    queue(ga, *a, &item("a1"));
    queue(gb, *b, &item("b1"));
    queue(ga, *a, &item("a2"));
    tables.materials.setColumn(b->materialRow, 0, nullptr);
    b->release();
    const Log drawn{"slot 0", "variant 0", "params a", "a1", "geometry a", "params a", "a2", "geometry a"};
    EXPECT_EQ(frame(), drawn);
    queue(ga, *a, &item("a1"));
    queue(ga, *a, &item("a2"));
    EXPECT_EQ(frame(), drawn);
}

// A geometry that goes between queueing and drawing is not drawn (nor read: the address
// sanitizer sees any read), whatever slot its entries went to; the others are.
TEST_F(RenderQueue, AGeometryReleasedBetweenQueueingAndDrawingIsLeftOut) {
    auto [a, b] = mergedPair();
    TestMaterial& c = material("c", {8});
    tables.materials.rebuildShaderPasses();
    for (int gone = 0; gone < 3; ++gone) {
        SCOPED_TRACE(gone);
        std::vector<SurfaceGeometry*> made = {&geometry("g0"), &geometry("g1"), &geometry("g2")};
        queue(*made[0], *a, &item("a"));
        queue(*made[1], *b, &item("b"));
        queue(*made[2], c, &item("c"));
        queue(*made[static_cast<std::size_t>(gone)], *b, &item("again"));
        const auto at = std::find_if(geometries.begin(), geometries.end(), [&](const auto& g) {
            return g.get() == made[static_cast<std::size_t>(gone)];
        });
        ASSERT_NE(at, geometries.end());
        geometries.erase(at);
        const Log drawn = frame();
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "g" + std::to_string(gone)), 0);
        for (int kept = 0; kept < 3; ++kept) {
            if (kept != gone) {
                EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "g" + std::to_string(kept)), 1);
            }
        }
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "again"), 0);
    }
}

TEST_F(RenderQueue, EntriesSwitchTheVertexShaderVariantOnlyWhenTheirItemsDiffer) {
    TestMaterial& m = material("m", {1});
    tables.materials.rebuildShaderPasses();
    SurfaceGeometry& g = geometry("g");
    queue(g, m, &item("static 1"));
    queue(g, m, &item("skinned 1", GraphicsDataItem::SecondVertexVariant));
    queue(g, m, &item("skinned 2", GraphicsDataItem::SecondVertexVariant));
    queue(g, m, &item("static 2"));
    EXPECT_EQ(frame(), (Log{"slot 0", "variant 0", "static 1", "g", "variant 1", "skinned 1", "g",
                            "skinned 2", "g", "variant 0", "static 2", "g"}));
}

TEST_F(RenderQueue, ProloguesAndEpiloguesRunByTheirRules) {
    struct Case {
        const char* name;
        bool prologue, epilogue, queued;
        Log drawn;
    };
    const Case cases[] = {
        {"plain, no entry", false, false, false, {}},
        {"plain, queued", false, false, true, {"slot 0", "variant 0", "e", "g"}},
        {"prologue alone runs every frame", true, false, false, {"prologue"}},
        {"prologue alone before the pass", true, false, true, {"prologue", "slot 0", "variant 0", "e", "g"}},
        {"epilogue alone runs every frame", false, true, false, {"epilogue"}},
        {"epilogue alone after the pass", false, true, true, {"slot 0", "variant 0", "e", "g", "epilogue"}},
        {"both need entries", true, true, false, {}},
        {"both around the pass", true, true, true, {"prologue", "slot 0", "variant 0", "e", "g", "epilogue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMaterial& m = material(c.name, {1});
        if (c.prologue) m.prologue = std::make_unique<RecordingPrologue>(log);
        if (c.epilogue) m.epilogue = std::make_unique<RecordingEpilogue>(log);
        tables.materials.rebuildShaderPasses();
        if (c.queued) queue(geometry("g"), m, &item("e"));
        EXPECT_EQ(frame(), c.drawn);
        tables.materials.clear(); // the material goes with its slots

        list.clear();
    }
}

// A pass that draws alone into a target of its own goes before every other pass, however late
// its material came; the others keep their order, and one that draws into the frame's target
// (or has no epilogue to come back by) keeps its place.
TEST_F(RenderQueue, PassesThatDrawAloneGoFirstAndTheRestKeepTheirOrder) {
    TestMaterial& ground = material("ground", {1});
    TestMaterial& inFrame = material("in frame", {2});
    inFrame.prologue = std::make_unique<RecordingPrologue>(log, "in frame prologue", false);
    inFrame.epilogue = std::make_unique<RecordingEpilogue>(log);
    TestMaterial& open = material("open", {3});
    open.prologue = std::make_unique<RecordingPrologue>(log, "open prologue", true);
    TestMaterial& shadowA = material("shadow a", {4});
    shadowA.prologue = std::make_unique<RecordingPrologue>(log, "shadow a prologue", true);
    shadowA.epilogue = std::make_unique<RecordingEpilogue>(log);
    TestMaterial& shadowB = material("shadow b", {5});
    shadowB.prologue = std::make_unique<RecordingPrologue>(log, "shadow b prologue", true);
    shadowB.epilogue = std::make_unique<RecordingEpilogue>(log);
    tables.materials.rebuildShaderPasses();
    for (TestMaterial* m : {&ground, &inFrame, &open, &shadowB, &shadowA})
        queue(geometry(m->materialRow == shadowB.materialRow ? "b" : "g"), *m, &item("e"));
    EXPECT_EQ(frame(), (Log{"shadow a prologue",
                            "slot 3",
                            "variant 0",
                            "e",
                            "g",
                            "epilogue",
                            "shadow b prologue",
                            "slot 4",
                            "variant 0",
                            "e",
                            "b",
                            "epilogue",
                            "slot 0",
                            "variant 0",
                            "e",
                            "g",
                            "in frame prologue",
                            "slot 1",
                            "variant 0",
                            "e",
                            "g",
                            "epilogue",
                            "open prologue",
                            "slot 2",
                            "variant 0",
                            "e",
                            "g"}));
    // Without entries the hoisted pass draws nothing, its prologue included.
    queue(geometry("g"), ground, &item("e"));
    EXPECT_EQ(frame(), (Log{"slot 0", "variant 0", "e", "g", "open prologue"}));
}

TEST_F(RenderQueue, AProloguesInstalledItemDrawsAfterItAndBeforeThePass) {
    TestMaterial& m = material("framed", {1});
    m.prologue = std::make_unique<RecordingPrologue>(log);
    tables.materials.rebuildShaderPasses();
    Recorder installed(log, "installed");
    m.prologue->dataItem = &installed;
    queue(geometry("g"), m, &item("e"));
    EXPECT_EQ(frame(), (Log{"prologue", "installed", "slot 0", "variant 0", "e", "g"}));
    m.prologue->dataItem = nullptr;
    EXPECT_EQ(frame(), (Log{"prologue"}));
}

TEST_F(RenderQueue, ADependentMaterialIsDrawnWithTheEntriesQueuedAfterItsStamp) {
    TestMaterial& water = material("water", {1});
    TestMaterial& reflection = material("reflection", {2});
    TestMaterial& sky = material("sky", {3});
    material("unused", {4});
    water.testPass(0).dependentMaterials[0] = reflection.materialRow;
    // A ring of dependencies ends at the passes already stamped.
    reflection.testPass(0).dependentMaterials[0] = sky.materialRow;
    sky.testPass(0).dependentMaterials[1] = water.materialRow;
    tables.materials.rebuildShaderPasses();

    SurfaceGeometry& g = geometry("g");
    queue(g, water, &item("water 1"));
    queue(g, reflection, &item("mirrored"));
    EXPECT_EQ(frame(),
              (Log{"slot 0", "variant 0", "water 1", "g", "slot 1", "variant 0", "mirrored", "g", "slot 2"}));

    // From the reflection the ring stamps every member once; the unused material stays out.
    queue(g, reflection, &item("alone"));
    EXPECT_EQ(frame(), (Log{"slot 0", "slot 1", "variant 0", "alone", "g", "slot 2"}));

    // A pass that received entries before the stamp keeps them.
    queue(g, reflection, &item("early"));
    queue(g, water, &item("water 2"));
    queue(g, reflection, &item("late"));
    EXPECT_EQ(frame(), (Log{"slot 0", "variant 0", "water 2", "g", "slot 1", "variant 0", "early", "g",
                            "late", "g", "slot 2"}));
}

TEST_F(RenderQueue, DetailRangesSelectThePassesQueued) {
    // Pass ranges in the material's units: [0, 40], [40, 60], [60, 100000].
    TestMaterial& m = material("lod", {1, 2, 3});
    const float ranges[3][2] = {{0, 40}, {40, 60}, {60, 100000}};
    for (int i = 0; i < 3; ++i) {
        m.testPass(i).detailMinimum = ranges[i][0];
        m.testPass(i).detailMaximum = ranges[i][1];
    }
    tables.materials.rebuildShaderPasses();
    struct Case {
        const char* name;
        int scene; // -1 none, 0 fractions, 1 feet
        float detail;
        Log drawn;
    };
    const Log first{"slot 0", "variant 0", "e", "g"}, second{"slot 1", "variant 0", "e", "g"},
        third{"slot 2", "variant 0", "e", "g"};
    const auto join = [](std::initializer_list<Log> parts) {
        Log all;
        for (const Log& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Case cases[] = {
        {"a fraction is scaled to 0..100", 0, 0.5f, second},
        {"0.3 is 30", 0, 0.3f, first},
        {"0.99 is 99", 0, 0.99f, third},
        {"the cutoff selects every pass", 0, 1.0f, join({first, second, third})},
        {"feet are taken as they are", 1, 50.0f, second},
        {"feet at the cutoff", 1, 100000.0f, join({first, second, third})},
        {"no scene measures in feet", -1, 0.5f, first},
        {"no scene, 59 feet", -1, 59.0f, second},
    };
    SurfaceGeometry& g = geometry("g");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<test::TestScene> scene =
            c.scene >= 0 ? std::make_unique<test::TestScene>(c.scene) : nullptr;
        queue(g, m, &item("e"), c.detail);
        EXPECT_EQ(frame(), c.drawn);
    }
    // A disabled pass never receives entries.
    m.testPass(1).enabledFlag = false;
    const test::TestScene fractions(0);
    queue(g, m, &item("e"), 1.0f);
    EXPECT_EQ(frame(), join({first, third}));
}

} // namespace
} // namespace engine
