// GLSL programs standing in for the fixed-function pipeline: a key describes the vertex
// layout, the transform, lighting and fog settings and the texture-stage combiner; each
// distinct key is generated once, and each distinct program text compiled and linked once
// (keys that differ only in what the text does not use share one program).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace platform {

struct StageKey {
    uint8_t colorOp = 1, colorArg0 = 1, colorArg1 = 2, colorArg2 = 1;
    uint8_t alphaOp = 1, alphaArg0 = 1, alphaArg1 = 2, alphaArg2 = 1;
    uint8_t resultTemp = 0;
    uint8_t textureKind = 0; // 0 none, 1 2D, 2 cube
    uint8_t coordIndex = 0;  // coordinate set read
    uint8_t coordGen = 0;    // TEXCOORDINDEX high bits >> 16
    uint8_t transformCount = 0;
    uint8_t projected = 0;
    uint8_t pad[2] = {};
};

struct ProgramKey {
    uint32_t vertexShader = 0; // 0: fixed-function transform and lighting
    uint8_t positionT = 0, hasNormal = 0, hasPSize = 0, hasColor0 = 0, hasColor1 = 0;
    uint8_t lighting = 0, colorVertex = 0, localViewer = 0, normalizeNormals = 0, specular = 0;
    uint8_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;
    uint8_t fogKind = 0;    // 0 none, 1 per pixel from depth, 2 per vertex, 3 from specular alpha
    uint8_t fogFormula = 0; // fog mode: 1 exp, 2 exp2, 3 linear
    uint8_t pointScale = 0, pointSprite = 0, flat = 0, alphaFunc = 0; // alphaFunc 0: no test
    // The directional lights enabled: a loop over them of a known count is unrolled, which a
    // software renderer runs far faster than a loop to a uniform's value.
    uint8_t lightCount = 0;
    uint8_t pad[3] = {};
    std::array<uint8_t, 8> texSize{}; // components of each coordinate set, 0 when absent
    std::array<StageKey, 8> stages{};

    bool operator==(const ProgramKey& o) const;
};

struct ProgramKeyHash {
    size_t operator()(const ProgramKey& k) const;
};

// Uniform locations of a linked program, and which state versions it has seen.
struct Program {
    uint32_t name = 0;
    int worldView = -1, projection = -1, normalMatrix = -1, viewportRect = -1;
    int texMatrix = -1;
    int matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1;
    int globalAmbient = -1, lightCount = -1, lightDir = -1, lightDiffuse = -1, lightSpecular = -1,
        lightAmbient = -1;
    int fogParams = -1, fogColor = -1, pointParams = -1, pointScale = -1;
    int tfactor = -1, stageConstant = -1, alphaRef = -1, constants = -1;
    // The registers the program holds when their locations follow one another, so that a
    // range of them can be sent; 0 when they must go whole.
    uint32_t constantCount = 0;
    std::array<uint32_t, 8> versions{};
};

class ProgramCache {
public:
    ProgramCache() = default;
    ~ProgramCache();
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    // The program for a key; `vertexSource` is the vertex program's GLSL when the key names
    // one. Null when it does not build (traced).
    Program* get(const ProgramKey& key, const std::string* vertexSource);
    // Forgets the keys naming this vertex program; a program no other key uses is deleted.
    void forgetVertexShader(uint32_t id);
    // Keys seen, and programs built for them.
    size_t size() const { return programs_.size(); }
    size_t builtCount() const { return built_.size(); }

    // Compiles a vertex program on its own to check it; false (traced) when it fails.
    static bool checkVertexSource(const std::string& source);
    static std::string vertexShaderSource(const ProgramKey& key, const std::string* userSource);
    static std::string fragmentShaderSource(const ProgramKey& key);

private:
    // One program text (vertex and fragment) and the keys that use it.
    struct Built {
        Program program;
        size_t users = 0;
    };
    Built* build(const std::string& vertex, const std::string& fragment);

    std::unordered_map<ProgramKey, Built*, ProgramKeyHash> programs_;
    std::unordered_map<std::string, Built> built_; // by the texts, joined
};

uint32_t compileShader(uint32_t type, const std::string& source);
uint32_t linkProgram(uint32_t vertex, uint32_t fragment);
// Compiles both sources and links them; 0 (traced) when either fails.
uint32_t buildProgram(const std::string& vertex, const std::string& fragment);

} // namespace platform
