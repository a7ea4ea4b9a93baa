// The race's shadow materials, from content/common/shadows.txt: per shadow place a caster
// material drawing into a render texture of its own and the terrain receiver that lays that
// texture on the ground, in the bundle "Shadows.res" the race reads them from.
#pragma once

#include "tools/content_build/content_files.h"

#include <filesystem>
#include <set>
#include <string>

namespace content {

struct ShadowSource {
    int count = 6;
    int size = 256;
};

// "shadows" with "count" (1 to 12) and "size" (a power of two, 16 to 1024), once.
bool parseShadowSource(const std::string& text, ShadowSource& out, std::string* error);
// The bundle of the materials.
ContentBundle shadowBundle(const ShadowSource& source);

// Reads content/common/shadows.txt and adds "Shadows.res" to the archive; the programs the
// materials draw with must be among the shaders written.
bool buildShadows(const std::filesystem::path& common, const std::set<std::string>& vertexShaders,
                  const std::set<std::string>& pixelShaders, ContentArchive& out, std::string* error);

} // namespace content
