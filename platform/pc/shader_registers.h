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

} // namespace pc::reg
