// Motocross bikes and ATVs are named by the stem of their model file; these turn that name
// into the vehicle's type and engine class, and build the names of its other files and of
// the rider's. Results go into caller buffers, always terminated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace game {

// Type 0 bike (class 0 freestyle "50", 1 "125", 2 "250", 3 "500"), 1 ATV (class 2); other
// names type 9 and class 4.
void vehicleTypeFromName(std::string_view name, std::int32_t* outType, std::int32_t* outClass);
// 0 for the four-stroke marks "_450F_" and "_250F_", else 1.
int isTwoStrokeName(std::string_view name);
// "Veh\qv_Race250P.phy" and the like; nothing for a class outside 0..3. Returns the length.
int physicsFileName(int bikeClass, int vehicleType, int pro, char* out, std::size_t size,
                    std::string_view name);
// "Aud\vehicle_250A.aud" for a two-stroke 250, "Aud\vehicle.aud" for four-strokes.
int engineSoundFileName(int bikeClass, int withSuffix, char* out, std::size_t size, std::string_view name);
int bikeChassisName(int bikeClass, char* out, std::size_t size);
int atvChassisName(std::string_view name, char* out, std::size_t size);
int stuntPrefix(int bikeClass, int vehicleType, char* out, std::size_t size);
int riderModelName(char* out, std::size_t size);
int riderPhysicsFileName(char* out, std::size_t size);
int riderSoundFileName(char* out, std::size_t size);
int riderAnimationPrefix(char* out, std::size_t size);

} // namespace game
