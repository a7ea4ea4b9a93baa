// The content every track shares, from content/common: the shaders, the four pass
// templates, the model materials and their textures, the static models with their
// collision meshes, the collision material file and the cars' physics files.
#pragma once

#include "tools/content_build/content_files.h"

#include <filesystem>
#include <map>
#include <string>

namespace content {

struct ModelSource;

// The models of content/common/models by name.
bool readModels(const std::filesystem::path& common, std::map<std::string, ModelSource>& out,
                std::string* error);

// The archive "Common.pak"; content/README.md lists what it holds.
bool buildCommon(const std::filesystem::path& common, ContentArchive& out, std::string* error);

// The whole text of a host file.
bool readSourceFile(const std::filesystem::path& path, std::string& out, std::string* error);

} // namespace content
