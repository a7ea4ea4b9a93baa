// The records a scene file's sections are read into, each with its keys' defaults: the
// scene's start, its environment, fog, distance fade, zones, portals and instance masters.
#pragma once

#include "engine/core/math/vec3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ParamFile;

// Reading helpers shared by the scene's readers (the selected section of the file).
std::string readParamText(ParamFile& file, const char* key, const char* defaultValue,
                          bool* present = nullptr);
int readParamInt(ParamFile& file, const char* key, int defaultValue, bool* present = nullptr);
float readParamFloat(ParamFile& file, const char* key, float defaultValue, bool* present = nullptr);
Vec3 readParamVector(ParamFile& file, const char* key, const Vec3& defaultValue, bool* present = nullptr);
// Four channels 0..255; missing parts and "undef" give 255.
std::array<float, 4> readParamColour(ParamFile& file, const char* key, const char* defaultValue,
                                     bool* present = nullptr);
// Comma-separated integers; an item that is not a number ends the list.
std::vector<int> readParamIntList(ParamFile& file, const char* key);
// The name without its extension.
std::string withoutExtension(const std::string& name);

enum class SearchType : std::int8_t { QuadTree = 0, List = 1 };

struct PlayerStart {
    Vec3 position{0, 0, 0, 1};
    Vec3 direction{0, 0, 1, 1};
    int zone = 0; // 0-based
};

struct FogInfo {
    std::array<float, 4> colour{255, 255, 255, 255};
    float visibility = 1.0f;
    float haziness = 0.5f;
    float minimumDistance = 64.0f;
    float maximumDistance = 768.0f;

    void read(ParamFile& file);
};

struct DistanceFadeInfo {
    float startFade = 500.0f;
    float endFade = 250.0f;
    float nearPlane = 1.0f;
    float farPlane = 1000.0f;

    void read(ParamFile& file);
};

struct EnvironmentInfo {
    int numberOfSkyCubes = 1;
    std::vector<std::string> cubeFiles;
    std::vector<int> cubeFileForZone; // 0-based cube of each zone
    std::string ecosystemFile = "none";
    std::string ecosystemPath;
    float ecosystemWindStrength = 0.0f;
    bool hasWindStrength = false;
    float ecosystemWindGustRate = 0.15f;
    int useEcoPhysics = 0;
    float ecoMaxPhysicsEco = 50.0f;
    float eco2dFadeDistance = 0.0f;
    float eco2dClipDistance = 0.0f;
    int ecosystemZone = 0; // 0-based
    std::string terrainFile = "none";
    float terrainWidth = 0.0f, terrainBreadth = 0.0f;
    float terrainWidthScale = 0.0f, terrainBreadthScale = 0.0f;
    float terrainBorderWidth = 0.0f;
    int detailMapTilingMultiplier = 8;
    float xMin = 0, zMin = 0, xMax = 0, zMax = 0;
    float minDivisionSize = 96.0f;
    float ecoDistance2D = 180.0f;
    float ecoDistance3D = 120.0f;
    float shrubberyDistLimit = 400.0f;
    float amountOfTransmittedLight = 0.0f;
    Vec3 ecoAmbientScale{1, 1, 1, 1};
    Vec3 ecoDiffuseScale{1, 1, 1, 1};
    std::string waterFile = "none";
    std::string particleTextureMapName = "none";

    void read(ParamFile& file, int zoneCount, const std::string& dataRoot);
    bool hasSkyCubes() const { return !cubeFiles.empty(); }
};

struct ZoneInfo {
    std::string skyCubeFile;
    int environmentNodeVisible = 1;
    std::vector<int> superSearchNodes; // 0-based
    SearchType staticVisibility = SearchType::QuadTree;
    SearchType dynamicVisibility = SearchType::List;
    SearchType staticCollision = SearchType::QuadTree;
    SearchType dynamicCollision = SearchType::List;
    // False when a search type was not one the scene knows: the zone gets no search methods.
    bool valid = true;
    float xMin = 0, xMax = 0, zMin = 0, zMax = 0;
    int zoneReverb = 0;
    bool hasFog = false;
    FogInfo fog;
    std::vector<int> exclusionList; // 0-based
    int cubeIndex = -1;

    // Zone index is 0-based; fog is the scene's [Fog] record or null.
    void read(ParamFile& file, int zone, const FogInfo* sceneFog);
};

struct PortalInfo {
    Vec3 vertices[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    int zoneA = -1, zoneB = -1; // 0-based
    int startEnabled = 1;

    void read(ParamFile& file);
};

struct InstanceMasterTempData {
    std::string model;
};

} // namespace engine
