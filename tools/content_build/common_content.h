// The content every track shares, from content/common: the shaders, the four pass
// templates, the model materials and their textures, the static models with their
// collision meshes, the vehicles' models with the rays and planes of their bodies, the
// collision material file and the cars' physics files.
#pragma once

#include "tools/content_build/content_files.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pc {
struct MaterialFileDesc;
}

namespace content {

struct ModelSource;

// The models of content/common/models by name.
bool readModels(const std::filesystem::path& common, std::map<std::string, ModelSource>& out,
                std::string* error);
// The models of one folder by name.
bool readModelFolder(const std::filesystem::path& folder, std::map<std::string, ModelSource>& out,
                     std::string* error);
// The materials the vehicles of content/common/vehicles draw with, as the tracks' material
// scripts name them ("Tex\<name>"), those blended over the rest apart.
bool vehicleMaterials(const std::filesystem::path& common, std::vector<std::string>& opaque,
                      std::vector<std::string>& blended, std::string* error);

// The lit material a model's part draws one texture with, filtered, as the common materials
// are by default.
pc::MaterialFileDesc texturedMaterial(const std::string& texture);
// The archive "Common.pak"; content/README.md lists what it holds.
bool buildCommon(const std::filesystem::path& common, ContentArchive& out, std::string* error);

// The files of a folder whose names end in the extension (".tex"), by name.
std::vector<std::filesystem::path> filesOf(const std::filesystem::path& folder, const std::string& extension);

// The whole text of a host file.
bool readSourceFile(const std::filesystem::path& path, std::string& out, std::string* error);

} // namespace content
