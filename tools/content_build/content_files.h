// What the content build makes: files named as the game looks them up below its data
// folder, gathered into resource bundles and PAK archives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct ContentFile {
    std::string name; // below the data folder, with backslashes: "Env\Valley\Valley.scn"
    std::vector<std::uint8_t> bytes;
    // The pages of docs/formats the file is written to, without ".md": "scene_file", "param_file".
    std::vector<std::string> formats;
};

struct ContentBundle {
    std::string name; // below the data folder: "Env\Valley\Valley.res"
    std::vector<ContentFile> files;
};

struct ContentArchive {
    std::string name; // the archive's file name in the data folder: "Valley.pak"
    std::vector<ContentFile> loose;
    std::vector<ContentBundle> bundles;
};

ContentFile textFile(std::string name, const std::string& text, std::vector<std::string> formats);

} // namespace content
