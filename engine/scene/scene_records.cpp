#include "engine/scene/scene_records.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
constexpr int TextCapacity = 260;
} // namespace

std::string readParamText(ParamFile& file, const char* key, const char* defaultValue, bool* present) {
    char text[TextCapacity] = {};
    const int found = file.readString(key, defaultValue, text, TextCapacity);
    if (present != nullptr) {
        *present = found != 0;
    }
    return text;
}

int readParamInt(ParamFile& file, const char* key, int defaultValue, bool* present) {
    int value = defaultValue;
    const int found = file.readBool(key, defaultValue, &value);
    if (present != nullptr) {
        *present = found != 0;
    }
    return value;
}

float readParamFloat(ParamFile& file, const char* key, float defaultValue, bool* present) {
    float value = defaultValue;
    const int found = file.readFloat(key, defaultValue, &value);
    if (present != nullptr) {
        *present = found != 0;
    }
    return value;
}

Vec3 readParamVector(ParamFile& file, const char* key, const Vec3& defaultValue, bool* present) {
    Vec3 value = defaultValue;
    const int found = file.readVector(key, &defaultValue, &value);
    if (present != nullptr) {
        *present = found != 0;
    }
    return value;
}

std::array<float, 4> readParamColour(ParamFile& file, const char* key, const char* defaultValue,
                                     bool* present) {
    char text[TextCapacity] = {};
    const int found = file.readString(key, defaultValue, text, TextCapacity);
    if (present != nullptr) {
        *present = found != 0;
    }
    return parseColor(text);
}

std::vector<int> readParamIntList(ParamFile& file, const char* key) {
    const std::string text = readParamText(file, key, "");
    std::vector<int> out;
    const char* p = text.c_str();
    while (*p != '\0') {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(p, &end, 10);
        if (end == p || errno != 0) {
            break;
        }
        out.push_back(static_cast<int>(v < -1000000 ? -1000000 : (v > 1000000 ? 1000000 : v)));
        p = end;
        while (*p == ' ' || *p == ',' || *p == '\t') {
            ++p;
        }
    }
    return out;
}

std::string withoutExtension(const std::string& name) {
    char text[TextCapacity];
    safeStrncpy(text, name.c_str(), sizeof text);
    removeFileExtension(text);
    return text;
}

void FogInfo::read(ParamFile& file) {
    colour = readParamColour(file, "ColorRGB", "undef");
    visibility = readParamFloat(file, "Visibility", 1.0f);
    haziness = readParamFloat(file, "Haziness", 0.5f);
    minimumDistance = readParamFloat(file, "MinimumFogDistance", 64.0f);
    maximumDistance = readParamFloat(file, "MaximumFogDistance", 768.0f);
}

void DistanceFadeInfo::read(ParamFile& file) {
    startFade = readParamFloat(file, "StartFadeDistance", 500.0f);
    endFade = readParamFloat(file, "EndFadeDistance", 250.0f);
    nearPlane = readParamFloat(file, "NearPlaneDistance", 1.0f);
    farPlane = readParamFloat(file, "FarPlaneDistance", 1000.0f);
    // The defaults would start the fade behind its end: the range is kept in order.
    if (startFade > endFade) {
        std::swap(startFade, endFade);
    }
}

void EnvironmentInfo::read(ParamFile& file, int zoneCount, const std::string& dataRoot) {
    numberOfSkyCubes = readParamInt(file, "NumberOfSkyCubes", 1);
    cubeFiles.clear();
    for (int i = 1; i <= numberOfSkyCubes && i <= 256; ++i) {
        bool present = false;
        std::string name = readParamText(file, ("CubeFile" + std::to_string(i)).c_str(), "none", &present);
        if (!present && i == 1) {
            name = readParamText(file, "CubeFile", "none");
        }
        cubeFiles.push_back(withoutExtension(name));
    }
    if (cubeFiles.size() == 1 && equalsNoCase(cubeFiles[0], "none")) {
        cubeFiles.clear();
    }
    cubeFileForZone.assign(static_cast<std::size_t>(zoneCount > 0 ? zoneCount : 0), 0);
    if (numberOfSkyCubes > 0) {
        for (int z = 0; z < zoneCount; ++z) {
            cubeFileForZone[static_cast<std::size_t>(z)] =
                indexFromNumber(readParamInt(file, ("CubeFileForZone" + std::to_string(z + 1)).c_str(), 1));
        }
    }
    ecosystemFile = withoutExtension(readParamText(file, "EcosystemFile", "none"));
    if (!equalsNoCase(ecosystemFile, "none")) {
        ecosystemPath = dataRoot + ecosystemFile + ".est";
        ecosystemWindStrength = readParamFloat(file, "EcosystemWindStrength", 0.0f, &hasWindStrength);
        if (hasWindStrength) {
            ecosystemWindGustRate = readParamFloat(file, "EcosystemWindGustRate", 0.15f);
        }
        useEcoPhysics = readParamInt(file, "UseEcoPhysics", 0);
        if (useEcoPhysics != 0) {
            ecoMaxPhysicsEco = readParamFloat(file, "EcoMaxPhysicsEco", 50.0f);
        }
        eco2dFadeDistance = readParamFloat(file, "Eco2dFadeDistance", 0.0f);
        eco2dClipDistance = readParamFloat(file, "Eco2dClipDistance", 0.0f);
        ecosystemZone = indexFromNumber(readParamInt(file, "EcosystemZone", 1));
    }
    terrainFile = withoutExtension(readParamText(file, "TerrainFile", "none"));
    terrainWidth = readParamFloat(file, "TerrainWidth", 0.0f);
    terrainBreadth = readParamFloat(file, "TerrainBreadth", 0.0f);
    terrainWidthScale = readParamFloat(file, "TerrainWidthScale", 0.0f);
    terrainBreadthScale = readParamFloat(file, "TerrainBreadthScale", 0.0f);
    terrainBorderWidth = readParamFloat(file, "TerrainBorderWidth", 0.0f);
    detailMapTilingMultiplier = readParamInt(file, "DetailMapTilingMultiplier", 8);
    xMin = readParamFloat(file, "Xmin", -terrainBorderWidth);
    zMin = readParamFloat(file, "Zmin", -terrainBorderWidth);
    xMax = readParamFloat(file, "Xmax", terrainWidth * terrainWidthScale * 256.0f + terrainBorderWidth);
    zMax = readParamFloat(file, "Zmax", terrainBreadth * terrainBreadthScale * 256.0f + terrainBorderWidth);
    minDivisionSize = readParamFloat(file, "MinDivisionSize", 96.0f);
    ecoDistance2D = readParamFloat(file, "EcoDistance2D", 180.0f);
    ecoDistance3D = readParamFloat(file, "EcoDistance3D", 120.0f);
    shrubberyDistLimit = readParamFloat(file, "ShrubberyDistLimit", 400.0f);
    amountOfTransmittedLight = readParamFloat(file, "AmountOfTransmittedLight", 0.0f);
    ecoAmbientScale = readParamVector(file, "EcoAmbientScale", OneVector);
    ecoDiffuseScale = readParamVector(file, "EcoDiffuseScale", OneVector);
    waterFile = readParamText(file, "WaterFile", "none");
    particleTextureMapName = readParamText(file, "ParticleTextureMapName", "none");
}

namespace {

// "QuadTree" or "List", compared exactly; false for anything else.
bool searchTypeOf(const std::string& text, SearchType* out) {
    if (text == "QuadTree") {
        *out = SearchType::QuadTree;
        return true;
    }
    if (text == "List") {
        *out = SearchType::List;
        return true;
    }
    return false;
}

std::vector<int> zeroBased(std::vector<int> list) {
    for (int& v : list) {
        v -= 1;
    }
    return list;
}

} // namespace

void ZoneInfo::read(ParamFile& file, int zone, const FogInfo* sceneFog) {
    *this = ZoneInfo{};
    if (sceneFog != nullptr) {
        hasFog = true;
        fog = *sceneFog;
    }
    if (!file.selectSection("Zone" + std::to_string(zone + 1))) {
        // The first zone of a scene without zone sections takes its keys from the models.
        if (zone != 0 || !file.selectSection("StaticModels")) {
            return;
        }
    }
    skyCubeFile = withoutExtension(readParamText(file, "SkyCubeFile", ""));
    environmentNodeVisible = readParamInt(file, "EnvironmentNodeVisible", 1);
    superSearchNodes = zeroBased(readParamIntList(file, "SuperSearchNodes"));

    bool present = false;
    std::string text = readParamText(file, "SearchType", "", &present);
    if (present) {
        SearchType all;
        if (!searchTypeOf(text, &all)) {
            valid = false;
            return;
        }
        staticVisibility = dynamicVisibility = staticCollision = dynamicCollision = all;
    } else {
        const auto pair = [&](const char* both, const char* first, const char* firstDefault,
                              const char* second, const char* secondDefault, SearchType* a, SearchType* b) {
            bool given = false;
            const std::string t = readParamText(file, both, "", &given);
            if (given) {
                if (!searchTypeOf(t, a)) {
                    return false;
                }
                *b = *a;
                return true;
            }
            return searchTypeOf(readParamText(file, first, firstDefault), a) &&
                   searchTypeOf(readParamText(file, second, secondDefault), b);
        };
        if (!pair("VisibilitySearchType", "StaticVisibilitySearchType", "QuadTree",
                  "DynamicVisibilitySearchType", "List", &staticVisibility, &dynamicVisibility) ||
            !pair("CollisionSearchType", "StaticCollisionSearchType", "QuadTree",
                  "DynamicCollisionSearchType", "List", &staticCollision, &dynamicCollision)) {
            valid = false;
            return;
        }
    }
    xMin = readParamFloat(file, "Xmin", 0.0f);
    xMax = readParamFloat(file, "Xmax", 0.0f);
    zMin = readParamFloat(file, "Zmin", 0.0f);
    zMax = readParamFloat(file, "Zmax", 0.0f);
    zoneReverb = readParamInt(file, "ZoneReverb", 0);
    if (sceneFog != nullptr) {
        bool colourGiven = false;
        const std::array<float, 4> c = readParamColour(file, "FogColorRGB", "undef", &colourGiven);
        if (colourGiven) {
            fog.colour = c;
        }
        fog.visibility = readParamFloat(file, "FogVisibility", sceneFog->visibility);
        fog.haziness = readParamFloat(file, "FogHaziness", sceneFog->haziness);
    }
    exclusionList = zeroBased(readParamIntList(file, "ExclusionList"));
}

void PortalInfo::read(ParamFile& file) {
    for (int i = 0; i < 4; ++i) {
        vertices[i] = readParamVector(file, ("Vertex" + std::to_string(i + 1)).c_str(), ZeroPoint);
    }
    zoneA = indexFromNumber(readParamInt(file, "Connect1", 0));
    zoneB = indexFromNumber(readParamInt(file, "Connect2", 0));
    startEnabled = readParamInt(file, "StartEnabled", 1);
}

} // namespace engine
