// Screenshots: a colour surface written as an uncompressed 24-bit TGA, rows top first.
#pragma once

#include <string>

namespace platform {
class Surface;
}

namespace pc {

// Writes the surface to fileName, or without one to the next free "%s%08d.TGA" with the
// screenshot folder in front. Returns the path written, empty when the surface cannot be
// read or the file cannot be written (reported).
std::string saveScreenshot(platform::Surface* surface, const char* fileName, int unused);

// The folder (with its separator) that numbered screenshots go into; empty: the current one.
std::string& screenshotFolder();

} // namespace pc
