// Vegetation drawing speed at 1024 x 768: the 100,000 plants of a 2.5 km square seen from a
// corner (a quarter of them trees with a model), one frame of the zone's visibility, the eco
// system's draw lists, the sprite strips and models queued and the queue drawn; once as CPU
// time of the frame and once presented and waited for, the picture finished.
#include "bench/forest_content.h"
#include "bench/render_bench_support.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/trig_tables.h"
#include "engine/pc/material_file_writer.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_eco_system.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/texture_file.h"
#include "engine/scene/eco_system.h"
#include "engine/scene/vegetation_file_writer.h"
#include "engine/world/portal.h"
#include "engine/world/search_node.h"
#include "engine/world/visibility_quad_tree.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr float Side = bench::ForestSide;
constexpr int Plants = bench::ForestPlants;
constexpr int kWidth = 1024, kHeight = 768;

// The trees' bark: the model through its transposed world x view-projection, one colour.
const char* kBarkProgram = R"(void main() {
    gl_Position = vec4(dot(vec4(aPosition.xyz, 1.0), reg(-72)), dot(vec4(aPosition.xyz, 1.0), reg(-71)),
                       dot(vec4(aPosition.xyz, 1.0), reg(-70)), dot(vec4(aPosition.xyz, 1.0), reg(-69)));
    oDiffuse = vec4(0.4, 0.3, 0.2, 1.0);
}
)";

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 4 x 4 texture: a plant's green left half, clear right half.
std::vector<std::uint8_t> plantsTexture() {
    TextureFileImage t;
    t.width = t.height = 4;
    TextureFileLevel level{4, 4, std::vector<std::uint8_t>(64)};
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t c = i % 4 < 2 ? 0xFF2E8B3Au : 0x00000000u;
        std::memcpy(level.bytes.data() + i * 4, &c, 4);
    }
    t.levels.push_back(std::move(level));
    return writeTextureImage(t);
}

pc::MaterialFileDesc material(const char* vertexShader, const char* texture) {
    pc::MaterialPassDesc pass;
    pass.vertexShaderName = vertexShader;
    pass.pixelShaderName = "dxpixelshaderps2_10000000000000000.xpu";
    if (texture) {
        pass.textureMaps = {{texture, 0, 0}};
    } else {
        pass.totalTextureMaps = 0;
    }
    pass.renderStates[std::size_t(renderStateKeyIndex("ALPHATESTENABLE"))] = 1;
    pass.renderStates[std::size_t(renderStateKeyIndex("ALPHAREF"))] = 128;
    pass.renderStates[std::size_t(renderStateKeyIndex("ALPHAFUNC"))] = 5;
    pc::MaterialFileDesc file;
    file.passes = {pass};
    return file;
}

struct Forest : bench::DrawingBench {
    pc::XboxCamera* camera = nullptr;
    SearchNode* zone = nullptr;
    VisibilityQuadTree* tree = nullptr;
    EcoSystem* eco = nullptr;
    SearchCamera view;

    Forest() : DrawingBench(kWidth, kHeight) {
        if (!device) return;
        buildMathTables();
        writeContent();
        target->setFogRange(2000.0f, 3000.0f);
        const Vec3 eye{100, 6, 100, 1};
        Vec3 forward{Side / 2 - eye.x, -eye.y, Side / 2 - eye.z, 0};
        normalize3(forward, forward);
        camera = bench::makeBenchCamera(kWidth, kHeight, 4.0f / 3.0f, 1.0f, 3000.0f, eye, forward);
        view.position = camera->position;
        view.farPlane = camera->farPlane;
        view.fieldOfView = camera->fieldOfView;
        view.view = camera->view;
        view.viewProjection = camera->viewProjection;
        for (const char* m : {"plants", "Bark"})
            tables->materials.add(m, nullptr);
        zone = new SearchNode(true);
        tree = new VisibilityQuadTree;
        tree->setBounds(0, -1000, 0, Side, 1000, Side, 96);
        tree->setMaxVisible(5000);
        zone->setStaticSearchMethod(tree);
        auto* made = new EcoSystem(true);
        eco = static_cast<EcoSystem*>(made->load(nullptr, "forest.est", 1, 180, 120, 0, tree, 400, 0, 0));
        loadReferenced();
    }

    void writeContent() {
        VegetationFileData file = bench::forestPlants();
        // Both sprites in the texture's left half, its right half clear.
        for (auto& slot : {&file.slots[0], &file.slots[1]}) {
            (*slot)->spriteRight = 0.5f;
            (*slot)->spritePivot = 0.25f;
        }
        PakWriter pak;
        pak.add("data\\forest.esb", writeVegetationFile(file));
        pak.add("data\\Eco\\tree.dxg", writeGeometryFile(bench::forestTree()));
        pak.add("data\\plants.dxm", bytesOf(pc::writeMaterialFile(material("dxvecosystem2d.xvu", "plants"))));
        pak.add("data\\plants.dxt", plantsTexture());
        pak.add("data\\Bark.dxm", bytesOf(pc::writeMaterialFile(material("dxvbark.xvu", nullptr))));
        pak.add("data\\shaders\\dxvecosystem2d.xvu",
                fileBytes(std::string(KESTRUN_SHADERS) + "/dxvecosystem2d.xvu"));
        pak.add("data\\shaders\\dxvbark.xvu", bytesOf(kBarkProgram));
        pak.add("data\\shaders\\dxpixelshaderps2_10000000000000000.xpu", {0, 0, 0, 0});
        mount(pak);
    }

    void frame() {
        target->beginScene();
        zone->computeVisibility(zone, view);
        eco->render3D();
        target->renderQueue();
    }
};

Forest& forest() {
    static Forest* f = new Forest; // kept to the end: the driver's threads outlive static destructors
    return *f;
}

bool ready(benchmark::State& state, Forest& f) {
    if (!f.device) {
        state.SkipWithError("no graphics device");
        return false;
    }
    if (!f.eco || f.eco->instanceCount() != Plants) {
        state.SkipWithError("the vegetation did not load");
        return false;
    }
    return true;
}

std::uint64_t batches(Forest& f) {
    const auto* r = dynamic_cast<const pc::XboxEcoSystemRenderer*>(&f.eco->renderer());
    return r ? r->batchesDrawn : 0;
}

void BM_VegetationDrawFrame(benchmark::State& state) {
    Forest& f = forest();
    if (!ready(state, f)) return;
    // The scene's gathering capacity (5000), or 0: everything in view gathered.
    f.tree->setMaxVisible(int(state.range(0)));
    f.frame();
    const std::uint64_t before = batches(f);
    for (auto _ : state)
        f.frame();
    state.counters["sprites"] = double(f.eco->spriteList().size());
    state.counters["models"] = double(f.eco->modelList().size());
    state.counters["batches"] = double(batches(f) - before) / double(state.iterations());
}
BENCHMARK(BM_VegetationDrawFrame)->Arg(5000)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_VegetationDrawFramePresented(benchmark::State& state) {
    Forest& f = forest();
    if (!ready(state, f)) return;
    f.tree->setMaxVisible(5000);
    for (auto _ : state) {
        f.frame();
        f.device->present();
        f.device->finish(); // timed to the picture made, not to the commands queued
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VegetationDrawFramePresented)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
