#include "game/shell/catalogues/qv_vehicle_names.h"

#include "engine/core/data/host_path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace game {
namespace {

bool containsNoCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i)
        if (engine::equalsNoCase(text.substr(i, part.size()), part)) return true;
    return false;
}

bool startsNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && engine::equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// Copies as much as fits; the length written.
int put(char* out, std::size_t size, std::string_view text) {
    if (!out || size == 0) return 0;
    const std::size_t n = std::min(text.size(), size - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
    return static_cast<int>(n);
}

} // namespace

void vehicleTypeFromName(std::string_view name, std::int32_t* outType, std::int32_t* outClass) {
    std::int32_t type = 9, cls = 4;
    if (startsNoCase(name, "ATV_")) {
        type = 1;
        cls = 2;
    } else if (startsNoCase(name, "QVF_")) {
        type = 0;
        cls = 0;
    } else if (startsNoCase(name, "QV_")) {
        type = 0;
        if (containsNoCase(name, "_125_") || containsNoCase(name, "_250F_"))
            cls = 1;
        else if (containsNoCase(name, "_250_") || containsNoCase(name, "_450F_"))
            cls = 2;
        else if (containsNoCase(name, "_500_"))
            cls = 3;
    }
    if (outType) *outType = type;
    if (outClass) *outClass = cls;
}

int isTwoStrokeName(std::string_view name) {
    return containsNoCase(name, "_450F_") || containsNoCase(name, "_250F_") ? 0 : 1;
}

int physicsFileName(int bikeClass, int vehicleType, int pro, char* out, std::size_t size,
                    std::string_view name) {
    static constexpr const char* Classes[4] = {"50", "125", "250", "500"};
    if (bikeClass < 0 || bikeClass > 3) return put(out, size, "");
    const char* prefix = vehicleType == 0 ? "qv_" : (containsNoCase(name, "ATV_S_") ? "atv_s_" : "atv_");
    return put(out, size,
               std::string("Veh\\") + prefix + (pro ? "Pro" : "Race") + Classes[bikeClass] + "P.phy");
}

int engineSoundFileName(int bikeClass, int withSuffix, char* out, std::size_t size, std::string_view name) {
    std::string file = "Aud\\vehicle";
    // The two marks are tested differently: "_250F_" only as written.
    if (!containsNoCase(name, "_450F_") && name.find("_250F_") == std::string_view::npos) {
        file += bikeClass == 1 ? "_125" : bikeClass == 2 ? "_250" : bikeClass == 3 ? "_500" : "_50";
        if (withSuffix) file += "A";
    }
    return put(out, size, file + ".aud");
}

int bikeChassisName(int bikeClass, char* out, std::size_t size) {
    return put(out, size, bikeClass ? "bike" : "bike50");
}

int atvChassisName(std::string_view name, char* out, std::size_t size) {
    if (containsNoCase(name, "_R_")) return put(out, size, "ATV_R_Chasis");
    if (containsNoCase(name, "_S_")) return put(out, size, "ATV_S_Chasis");
    return put(out, size, "bike");
}

int stuntPrefix(int bikeClass, int vehicleType, char* out, std::size_t size) {
    if (bikeClass == 0 && vehicleType == 0) return put(out, size, "qvf_");
    return put(out, size, vehicleType == 1 ? "atv_" : "");
}

int riderModelName(char* out, std::size_t size) {
    return put(out, size, "");
}
int riderPhysicsFileName(char* out, std::size_t size) {
    return put(out, size, "mrider.phy");
}
int riderSoundFileName(char* out, std::size_t size) {
    return put(out, size, "Aud\\Rider.aud");
}
int riderAnimationPrefix(char* out, std::size_t size) {
    return put(out, size, "rider_");
}

} // namespace game
