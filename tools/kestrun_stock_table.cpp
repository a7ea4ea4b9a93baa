// kestrun-stock-table: writes the vehicles' stock physics table, the values the integrity
// test compares a loaded car physics file with, from the game's own car physics files.
//
//   kestrun-stock-table <out.cpp> <model>.phy...
//        one entry per file, its vehicle type from the model name the file is named after
//        ("Buggy.phy" is the buggy), of class 0; the floats written exactly, as hex literals
#include "engine/core/data/param_file.h"
#include "game/vehicles/car_stock_values.h"
#include "game/vehicles/vehicle_type.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Entry {
    int type = 0;
    std::string model;
    game::CarStockValues values;
};

std::string hexFloat(float v) {
    char text[48];
    std::snprintf(text, sizeof text, "%af", static_cast<double>(v));
    return text;
}

std::string floatList(const std::vector<float>& values) {
    std::string out;
    for (float v : values)
        out += (out.empty() ? "" : ", ") + hexFloat(v);
    return out;
}

int fail(const std::string& text) {
    std::fprintf(stderr, "kestrun-stock-table: %s\n", text.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kestrun-stock-table <out.cpp> <model>.phy...\n");
        return 2;
    }
    std::vector<fs::path> files(argv + 2, argv + argc);
    std::sort(files.begin(), files.end());
    std::vector<Entry> entries;
    std::set<int> types;
    for (const fs::path& path : files) {
        Entry e;
        e.model = path.stem().string();
        const auto* name = std::find_if(std::begin(game::carModelNames), std::end(game::carModelNames),
                                        [&](const game::CarModelName& c) { return e.model == c.model; });
        if (name == std::end(game::carModelNames))
            return fail(path.string() + " is not named after a car model");
        e.type = name->type;
        if (!types.insert(e.type).second) return fail(path.string() + ": its vehicle type comes twice");
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (!in) return fail(path.string() + " cannot be read");
        engine::ParamFile file;
        file.loadText(text.str());
        std::string reason;
        if (!game::readCarStockValues(file, e.values, &reason)) return fail(path.string() + ": " + reason);
        entries.push_back(std::move(e));
    }

    std::string out =
        "// Made by kestrun-stock-table from the content's car physics files; not to be edited.\n"
        "#include \"game/vehicles/vehicle_stock_data.h\"\n\n"
        "namespace game {\n"
        "namespace {\n\n";
    for (const Entry& e : entries) {
        out += "const float rpm" + e.model + "[] = {" + floatList(e.values.rpm) + "};\n";
        out += "const float hp" + e.model + "[] = {" + floatList(e.values.hp) + "};\n";
        out += "const float gears" + e.model + "[] = {" + floatList(e.values.gearRatios) + "};\n";
    }
    out += "\n} // namespace\n\nconst VehicleStockData vehicleStockTable[] = {\n";
    for (const Entry& e : entries) {
        const game::CarStockValues& v = e.values;
        out += "    {" + std::to_string(e.type) + ", 0, " + std::to_string(v.pointCount) + ", rpm" + e.model +
               ", hp" + e.model + ", " + std::to_string(v.gearCount) + ", gears" + e.model + ", " +
               hexFloat(v.finalGearRatio) + ", {" + hexFloat(v.clutchScale[0]) + ", " +
               hexFloat(v.clutchScale[1]) + ", " + hexFloat(v.clutchScale[2]) + "}, " +
               hexFloat(v.maxPreload) + "}, // " + e.model + "\n";
    }
    if (entries.empty()) out += "    {-1, -1, 0, nullptr, nullptr, 0, nullptr, 0.0f, {}, 0.0f},\n";
    out += "};\n\nconst int vehicleStockTableSize = " + std::to_string(entries.size()) +
           ";\n\n} // namespace game\n";

    std::ofstream file(argv[1], std::ios::binary);
    file << out;
    return file ? 0 : fail(std::string(argv[1]) + " cannot be written");
}
