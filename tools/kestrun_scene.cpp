// kestrun-scene: writes a level's scene files and terrain files.
//
//   kestrun-scene terrain <out.dx.trn> flat <samples> <gridScale> <height> [lod]
//        a square grid of samples x samples (16 k + 1) at one height
//   kestrun-scene terrain <out.dx.trn> grid <heights.txt> <gridScale> [lod]
//        the text holds the column and row counts, then columns x rows heights row by row
//        (world units), then optionally as many material numbers
//   kestrun-scene scene <folder> <name> <terrain> <side> [<model> <x> <y> <z>]... [--compiled]
//        <name>.scn: one zone over the side x side square with a sun, an ambient light,
//        fog and the named terrain; <name>.sol: a static model and a collision object for
//        each model given; <name>.aud: no sounds. With --compiled the same files under the
//        names of their compiled forms, <name>.scb, .sob and .aub, which the race reads first
//   kestrun-scene vegetation <out.esb> <extent> <count> <model>:<sprite>:<height>:<width>...
//        count plants scattered over the extent square of the vegetation's zone, the types
//        taken in turn, each standing on the ground; "-" names no model. A type with a
//        model gets a trunk prism, one without a soft sphere.
//   kestrun-scene shrubbery <out.ess> <extent> <cellSize> <sprite> <cells>
//        one ground-cover pattern of 255 points shown by cells x cells cells spread over the
//        extent square
#include "engine/core/data/byte_writer.h"
#include "engine/scene/scene_file_writer.h"
#include "engine/scene/terrain_file_writer.h"
#include "engine/scene/vegetation_file_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace engine;

int usage() {
    std::fprintf(
        stderr,
        "usage: kestrun-scene terrain <out.dx.trn> flat <samples> <gridScale> <height> [lod]\n"
        "       kestrun-scene terrain <out.dx.trn> grid <heights.txt> <gridScale> [lod]\n"
        "       kestrun-scene scene <folder> <name> <terrain> <side> [<model> <x> <y> <z>]... [--compiled]\n"
        "       kestrun-scene vegetation <out.esb> <extent> <count> <model>:<sprite>:<height>:<width>...\n"
        "       kestrun-scene shrubbery <out.ess> <extent> <cellSize> <sprite> <cells>\n");
    return 2;
}

bool number(const char* text, float* out) {
    char* end = nullptr;
    *out = std::strtof(text, &end);
    return end != text && *end == '\0';
}

int fail(const std::string& what) {
    std::fprintf(stderr, "kestrun-scene: %s\n", what.c_str());
    return 1;
}

int save(const std::string& text, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return out ? 0 : fail("cannot write " + path);
}

int terrain(int argc, char** argv) {
    if (argc < 6) return usage();
    const std::string kind = argv[3];
    TerrainSource source;
    float scale = 0.0f;
    int next = 0;
    if (kind == "flat") {
        float samples = 0.0f, height = 0.0f;
        if (argc < 7 || !number(argv[4], &samples) || !number(argv[5], &scale) || !number(argv[6], &height))
            return usage();
        const int n = static_cast<int>(samples);
        source = terrainFromFunction(n, n, scale, [height](float, float) { return height; });
        next = 7;
    } else if (kind == "grid") {
        if (!number(argv[5], &scale)) return usage();
        std::ifstream in(argv[4]);
        if (!in) return fail(std::string("cannot read ") + argv[4]);
        in >> source.columns >> source.rows;
        if (!in || source.columns <= 0 || source.rows <= 0 || source.columns > 4097 || source.rows > 4097)
            return fail("the grid file does not start with its column and row counts");
        const std::size_t count =
            static_cast<std::size_t>(source.columns) * static_cast<std::size_t>(source.rows);
        source.heights.resize(count);
        for (float& h : source.heights)
            in >> h;
        if (!in) return fail("the grid file holds fewer heights than its counts say");
        int material = 0;
        if (in >> material) {
            source.materials.resize(count);
            source.materials[0] = static_cast<std::uint8_t>(material);
            for (std::size_t i = 1; i < count && in >> material; ++i)
                source.materials[i] = static_cast<std::uint8_t>(material);
            if (!in) return fail("the grid file holds fewer materials than heights");
        }
        source.gridScale = scale;
        next = 6;
    } else {
        return usage();
    }
    source.lod = argc > next && std::string(argv[next]) == "lod";
    std::string error;
    if (!writeTerrainFile(argv[2], source, &error)) return fail(error);
    return 0;
}

int scene(int argc, char** argv) {
    const bool compiled = argc > 6 && std::string(argv[argc - 1]) == "--compiled";
    if (compiled) --argc;
    float side = 0.0f;
    if (argc < 6 || !number(argv[5], &side) || side <= 0.0f || (argc - 6) % 4 != 0) return usage();
    const std::string folder = argv[2], name = argv[3];
    SceneFileSource scn;
    scn.sceneInfo.set("SceneName", name).set("DefaultStartPosition", Vec3{side / 2, 0, side / 2, 1});
    ParamSectionSource environment;
    environment.set("TerrainFile", std::string(argv[4])).set("Xmin", 0.0f).set("Zmin", 0.0f);
    environment.set("Xmax", side).set("Zmax", side);
    scn.environment = environment;
    ParamSectionSource fog;
    fog.set("ColorRGB", "200, 210, 230, 255")
        .set("MinimumFogDistance", 200.0f)
        .set("MaximumFogDistance", side);
    scn.fog = fog;
    scn.zones = {ParamSectionSource{}};
    ParamSectionSource ambient, sun;
    ambient.set("Type", "Ambient").set("ColorRGB", "90, 90, 100");
    sun.set("Type", "Directional")
        .set("ColorRGB", "255, 245, 230")
        .set("Direction", Vec3{-0.4f, -0.8f, -0.45f, 0});
    scn.lights = {ambient, sun};
    SolFileSource sol;
    for (int i = 6; i + 3 < argc; i += 4) {
        Vec3 at{0, 0, 0, 1};
        if (!number(argv[i + 1], &at.x) || !number(argv[i + 2], &at.y) || !number(argv[i + 3], &at.z))
            return usage();
        ParamSectionSource model, object;
        model.set("SLT", std::string(argv[i])).set("Position", at);
        object.set("COL", std::string(argv[i])).set("Position", at);
        sol.models.push_back(model);
        sol.objects.push_back(object);
    }
    const std::string base = folder + "/" + name;
    if (int r = save(writeSceneFile(scn), base + (compiled ? ".scb" : ".scn"))) return r;
    if (int r = save(writeSolFile(sol), base + (compiled ? ".sob" : ".sol"))) return r;
    return save(writeAudioFile(AudioFileSource{}), base + (compiled ? ".aub" : ".aud"));
}

// A repeatable scatter in [0, 1).
class Scatter {
public:
    float next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<float>((state_ >> 8) & 0xFFFF) / 65536.0f;
    }

private:
    std::uint32_t state_ = 20240611u;
};

std::uint16_t toGrid(float world, float extent) {
    return static_cast<std::uint16_t>(std::clamp(world * 65536.0f / extent, 0.0f, 65535.0f));
}

int vegetation(int argc, char** argv) {
    float extent = 0.0f, count = 0.0f;
    if (argc < 6 || !number(argv[3], &extent) || extent <= 0.0f || !number(argv[4], &count) || count < 0.0f ||
        count > 1e7f || argc - 5 > 127)
        return usage();
    VegetationFileData file;
    for (int i = 5; i < argc; ++i) {
        std::stringstream fields(argv[i]);
        std::string model, sprite, height, width;
        float h = 0.0f, w = 0.0f;
        if (!std::getline(fields, model, ':') || !std::getline(fields, sprite, ':') ||
            !std::getline(fields, height, ':') || !std::getline(fields, width) ||
            !number(height.c_str(), &h) || !number(width.c_str(), &w))
            return usage();
        VegetationTypeRecord type = plantType(model == "-" ? "" : model, sprite, h, w);
        VegetationCollisionPart part;
        part.kind = model == "-" ? VegetationCollisionPart::KindSphere : VegetationCollisionPart::KindPrism;
        part.radius = model == "-" ? w / 2.0f : w / 4.0f;
        part.height = h / 2.0f;
        part.offset.y = model == "-" ? h / 2.0f : 0.0f;
        type.parts = {part};
        file.slots[static_cast<std::size_t>(i - 5)] = type;
    }
    const int types = argc - 5;
    Scatter scatter;
    for (int i = 0; i < static_cast<int>(count); ++i) {
        VegetationInstanceRecord plant;
        plant.typeSlot = static_cast<std::uint8_t>(VegetationInstanceRecord::SnapToGround | (i % types));
        plant.x = toGrid(scatter.next() * extent, extent);
        plant.z = toGrid(scatter.next() * extent, extent);
        plant.heightVariation = static_cast<std::int8_t>(scatter.next() * 255.0f - 128.0f);
        plant.widthVariation = static_cast<std::int8_t>(scatter.next() * 255.0f - 128.0f);
        file.instances.push_back(plant);
    }
    return writeBytesToFile(argv[2], writeVegetationFile(file))
               ? 0
               : fail(std::string("cannot write ") + argv[2]);
}

int shrubbery(int argc, char** argv) {
    float extent = 0.0f, cellSize = 0.0f, cells = 0.0f;
    if (argc != 7 || !number(argv[3], &extent) || extent <= 0.0f || !number(argv[4], &cellSize) ||
        cellSize <= 0.0f || !number(argv[6], &cells) || cells < 0.0f || cells > 256.0f)
        return usage();
    ShrubberyFileData file;
    file.slots[0] = plantType("", argv[5], 1.0f, 0.5f);
    file.cellSize = cellSize;
    ShrubberyPatternRecord pattern;
    Scatter scatter;
    for (ShrubberyPatternRecord::Point& p : pattern.points) {
        p.x = static_cast<std::uint8_t>(scatter.next() * 256.0f);
        p.z = static_cast<std::uint8_t>(scatter.next() * 256.0f);
        p.y = static_cast<std::uint8_t>(scatter.next() * 16.0f);
    }
    pattern.height = 1.0f;
    file.patterns = {pattern};
    const int n = static_cast<int>(cells);
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            PlacedShrubberyRecord cell;
            cell.x = toGrid((static_cast<float>(column) + 0.5f) * extent / static_cast<float>(n), extent);
            cell.z = toGrid((static_cast<float>(row) + 0.5f) * extent / static_cast<float>(n), extent);
            cell.heightScale = 1.0f / 128.0f;
            cell.pointValues.fill(0);
            file.placed.push_back(cell);
        }
    }
    std::string error;
    const std::vector<std::uint8_t> bytes = writeShrubberyFile(file, &error);
    if (bytes.empty()) return fail(error);
    return writeBytesToFile(argv[2], bytes) ? 0 : fail(std::string("cannot write ") + argv[2]);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "terrain") return terrain(argc, argv);
    if (command == "scene") return scene(argc, argv);
    if (command == "vegetation") return vegetation(argc, argv);
    if (command == "shrubbery") return shrubbery(argc, argv);
    return usage();
}
