// The cameras' content, from content/common/cameras: the follow-camera preset files ("FC_"
// and "RC_"), gathered into the bundle "Cam\CameraPresets.res", and the helmet camera's
// "Cam\FPPreset.ini". Each file is read through the game's reader and written again.
#pragma once

#include "tools/content_build/content_files.h"

#include <filesystem>
#include <string>

namespace content {

// Adds the bundle and the helmet camera's file to the archive.
bool buildCameras(const std::filesystem::path& common, ContentArchive& out, std::string* error);

} // namespace content
