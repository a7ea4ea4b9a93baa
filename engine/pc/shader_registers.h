// The vertex shader constant registers that drawables and the render queue write (numbers of
// the constant table, -96 to 95); our shader files read them by these numbers.
#pragma once

#include <cstdint>

namespace pc::reg {

inline constexpr std::int32_t Origin = -96;               // (0, 0, 0, 1)
inline constexpr std::int32_t Half = -95;                 // (0.5, 0.5, 0.5, 0.5)
inline constexpr std::int32_t CameraLocal = -94;          // the camera in the object's frame
inline constexpr std::int32_t TargetVector = -93;         // the render target's fog constants
inline constexpr std::int32_t ViewProjectionT = -80;      // 4 registers: transposed view x projection
inline constexpr std::int32_t WorldView = -76;            // 4 registers
inline constexpr std::int32_t WorldViewProjectionT = -72; // 4 registers, transposed
inline constexpr std::int32_t World = -68;                // 4 registers
inline constexpr std::int32_t MeshTint = -64;             // a mesh's colour scale times its tint
inline constexpr std::int32_t ColourScale = -63;          // read back as the object's colour
inline constexpr std::int32_t CameraWorld = -59;          // the camera's position
inline constexpr std::int32_t IconConstants = -58;        // (1/16, 1/4096, 0, 0)
inline constexpr std::int32_t IconTransform = -57;        // 4 registers: the icon's transform
inline constexpr std::int32_t IconDepth = -53;            // (0, 0, depth factor x depth value, 0)

// Vegetation: a plant model's light (rows toward the light) and light colours, 4 each; the
// sprites' shades left, centre and right, the fade factors (1/96, 255, 1, 1) and the view
// direction with the grid factor.
inline constexpr std::int32_t LightDirections = -92;
inline constexpr std::int32_t LightColours = -88;
inline constexpr std::int32_t EcoShades = -28; // 5 registers

// Weather boxes: the corner table (4), the streak colour (4), the screen scale, and the
// streak and side directions with the aspect.
inline constexpr std::int32_t WeatherCorners = -36;
inline constexpr std::int32_t WeatherColour = -32;
inline constexpr std::int32_t WeatherScale = -27;
inline constexpr std::int32_t WeatherStreak = -26; // direction, aspect
inline constexpr std::int32_t WeatherSide = -25;   // direction, width per unit of size

} // namespace pc::reg
