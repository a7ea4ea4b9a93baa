#include "platform/gfx/program_cache.h"

#include "platform/gfx/device_types.h"
#include "platform/gfx/gl.h"
#include "platform/os/trace.h"

#include <cstring>
#include <string_view>

namespace platform {

static_assert(sizeof(StageKey) == 16);
static_assert(sizeof(ProgramKey) % 4 == 0);

bool ProgramKey::operator==(const ProgramKey& o) const {
    return std::memcmp(this, &o, sizeof(ProgramKey)) == 0;
}

size_t ProgramKeyHash::operator()(const ProgramKey& k) const {
    return std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(&k), sizeof(ProgramKey)));
}

namespace {

const char* kAttributes = R"(layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aPSize;
layout(location = 3) in vec4 aColor0;
layout(location = 4) in vec4 aColor1;
layout(location = 5) in vec4 aTexCoord0;
layout(location = 6) in vec4 aTexCoord1;
layout(location = 7) in vec4 aTexCoord2;
layout(location = 8) in vec4 aTexCoord3;
layout(location = 9) in vec4 aTexCoord4;
layout(location = 10) in vec4 aTexCoord5;
layout(location = 11) in vec4 aTexCoord6;
layout(location = 12) in vec4 aTexCoord7;
)";

// Shared by both stages: the outputs of the vertex side.
std::string varyings(const ProgramKey& key, const char* direction) {
    std::string s;
    const char* interp = key.flat ? "flat " : "";
    s += std::string(interp) + direction + " vec4 oDiffuse;\n";
    s += std::string(interp) + direction + " vec4 oSpecular;\n";
    s += std::string(direction) + " vec4 oTexCoord[8];\n";
    s += std::string(direction) + " float oFog;\n";
    return s;
}

const char* kVertexUniforms = R"(uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uViewportRect; // x, y, 2 / width, 2 / height
uniform mat4 uTexMatrix[8];
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform vec4 uGlobalAmbient;
uniform vec3 uLightDir[8];
uniform vec4 uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8];
uniform vec4 uFogParams; // start, end, density, 1 when depth is w
uniform vec4 uPointParams; // size, min, max, viewport height
uniform vec3 uPointScale;
uniform vec4 c[208];
vec4 reg(int r) { return c[r + 96]; }
vec4 reg2(int r) { return c[192 + r]; }
)";

const char* kFogFunction = R"(float fogFactor(float d) {
#if FOG_FORMULA == 3
    return clamp((uFogParams.y - d) / (uFogParams.y - uFogParams.x), 0.0, 1.0);
#elif FOG_FORMULA == 1
    return clamp(exp(-d * uFogParams.z), 0.0, 1.0);
#else
    float e = d * uFogParams.z;
    return clamp(exp(-e * e), 0.0, 1.0);
#endif
}
)";

// D3D clip space (y up, depth 0..w, pixel centres on integers) to GL's.
const char* kClipFix = R"(vec4 toGlClip(vec4 p) {
    return vec4(p.x + p.w * uViewportRect.z * 0.5, -p.y + p.w * uViewportRect.w * 0.5,
                2.0 * p.z - p.w, p.w);
}
)";

std::string materialColour(uint8_t source, const ProgramKey& key, const char* material) {
    if (key.colorVertex) {
        if (source == uint8_t(MaterialSource::Color1) && key.hasColor0) return "aColor0";
        if (source == uint8_t(MaterialSource::Color2) && key.hasColor1) return "aColor1";
    }
    return material;
}

std::string fixedFunctionMain(const ProgramKey& key) {
    std::string s = "void main() {\n";
    s += "    vec4 diffuse = " + std::string(key.hasColor0 ? "aColor0" : "vec4(1.0)") + ";\n";
    s += "    vec4 specular = " + std::string(key.hasColor1 ? "aColor1" : "vec4(0.0)") + ";\n";
    s += "    vec3 eyePos = vec3(0.0);\n    vec3 eyeNormal = vec3(0.0);\n";
    if (key.positionT) {
        s += R"(    float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = (aPosition.xy + 0.5 - uViewportRect.xy) * uViewportRect.zw - 1.0;
    gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);
    float fogDepth = uFogParams.w > 0.5 ? w : aPosition.z;
    eyePos = vec3(aPosition.xy, w);
)";
    } else {
        s += R"(    vec4 eye = uWorldView * vec4(aPosition.xyz, 1.0);
    eyePos = eye.xyz;
    vec4 clip = uProjection * eye;
    float fogDepth = uFogParams.w > 0.5 ? clip.w : clip.z / clip.w;
    gl_Position = toGlClip(clip);
)";
        if (key.hasNormal) {
            s += "    eyeNormal = uNormalMatrix * aNormal;\n";
            if (key.normalizeNormals) s += "    eyeNormal = normalize(eyeNormal);\n";
        }
        if (key.lighting) {
            s += "    vec4 md = " + materialColour(key.diffuseSource, key, "uMatDiffuse") + ";\n";
            s += "    vec4 ma = " + materialColour(key.ambientSource, key, "uMatAmbient") + ";\n";
            s += "    vec4 ms = " + materialColour(key.specularSource, key, "uMatSpecular") + ";\n";
            s += "    vec4 me = " + materialColour(key.emissiveSource, key, "uMatEmissive") + ";\n";
            s += R"(    vec3 ambient = uGlobalAmbient.rgb;
    vec3 lit = vec3(0.0);
    vec3 shine = vec3(0.0);
    vec3 toEye = )";
            s += key.localViewer ? "normalize(-eyePos);\n" : "vec3(0.0, 0.0, -1.0);\n";
            s += R"(    for (int i = 0; i < uLightCount; ++i) {
        vec3 l = -uLightDir[i];
        float nl = dot(eyeNormal, l);
        ambient += uLightAmbient[i].rgb;
        if (nl > 0.0) {
            lit += uLightDiffuse[i].rgb * nl;
)";
            if (key.specular)
                s +=
                    "            float nh = max(dot(eyeNormal, normalize(l + toEye)), 0.0);\n"
                    "            if (uMatPower > 0.0) shine += uLightSpecular[i].rgb * pow(nh, uMatPower);\n";
            s += R"(        }
    }
    diffuse = vec4(clamp(me.rgb + ma.rgb * ambient + md.rgb * lit, 0.0, 1.0), md.a);
    specular = vec4(clamp(ms.rgb * shine, 0.0, 1.0), ms.a);
)";
        }
    }
    s += "    oDiffuse = diffuse;\n    oSpecular = specular;\n";
    // Texture coordinates, one set per stage.
    for (int i = 0; i < 8; ++i) {
        const StageKey& st = key.stages[i];
        if (st.textureKind == 0) {
            s += "    oTexCoord[" + std::to_string(i) + "] = vec4(0.0);\n";
            continue;
        }
        std::string t;
        const uint32_t gen = uint32_t(st.coordGen) << 16;
        if (gen == tci::CameraSpaceNormal && !key.positionT) {
            t = "vec4(eyeNormal, 1.0)";
        } else if (gen == tci::CameraSpacePosition && !key.positionT) {
            t = "vec4(eyePos, 1.0)";
        } else if (gen == tci::CameraSpaceReflectionVector && !key.positionT) {
            t = "vec4(reflect(normalize(eyePos), normalize(eyeNormal)), 1.0)";
        } else {
            const uint8_t size = st.coordIndex < 8 ? key.texSize[st.coordIndex] : 0;
            const std::string a = "aTexCoord" + std::to_string(st.coordIndex < 8 ? st.coordIndex : 0);
            // Missing components as the fixed pipeline pads them before a texture transform.
            switch (size) {
            case 1:
                t = "vec4(" + a + ".x, 1.0, 0.0, 0.0)";
                break;
            case 2:
                t = "vec4(" + a + ".xy, 1.0, 0.0)";
                break;
            case 3:
                t = "vec4(" + a + ".xyz, 1.0)";
                break;
            case 4:
                t = a;
                break;
            default:
                t = "vec4(0.0, 0.0, 1.0, 0.0)";
                break;
            }
        }
        if (st.transformCount) t = "(uTexMatrix[" + std::to_string(i) + "] * " + t + ")";
        s += "    oTexCoord[" + std::to_string(i) + "] = " + t + ";\n";
    }
    // Fog.
    if (key.fogKind == 1)
        s += "    oFog = fogDepth;\n";
    else if (key.fogKind == 2)
        s += "    oFog = fogFactor(" + std::string(key.positionT ? "fogDepth" : "abs(eyePos.z)") + ");\n";
    else if (key.fogKind == 3)
        s += "    oFog = specular.a;\n";
    else
        s += "    oFog = 1.0;\n";
    // Points.
    s += "    float size = " + std::string(key.hasPSize ? "aPSize" : "uPointParams.x") + ";\n";
    if (key.pointScale && !key.positionT)
        s += R"(    float dist = length(eyePos);
    size = uPointParams.w * size * sqrt(1.0 / max(uPointScale.x + uPointScale.y * dist +
                                                  uPointScale.z * dist * dist, 1e-6));
)";
    s += "    gl_PointSize = clamp(size, uPointParams.y, uPointParams.z);\n";
    s += "}\n";
    return s;
}

std::string argument(uint8_t arg, int stage, bool alpha) {
    std::string base;
    switch (arg & ta::SelectMask) {
    case ta::Diffuse:
        base = "oDiffuse";
        break;
    case ta::Current:
        base = "current";
        break;
    case ta::Texture:
        base = "tex" + std::to_string(stage);
        break;
    case ta::TFactor:
        base = "uTFactor";
        break;
    case ta::Specular:
        base = "oSpecular";
        break;
    case ta::Temp:
        base = "temp";
        break;
    case ta::Constant:
        base = "uStageConstant[" + std::to_string(stage) + "]";
        break;
    default:
        base = "current";
        break;
    }
    if (arg & ta::AlphaReplicate) base = "vec4(" + base + ".a)";
    if (arg & ta::Complement) base = "(1.0 - " + base + ")";
    return base + (alpha ? ".a" : ".rgb");
}

// One colour or alpha operation; returns the expression of its result.
std::string operation(uint8_t op, uint8_t arg0, uint8_t arg1, uint8_t arg2, int stage, bool alpha) {
    const std::string a0 = argument(arg0, stage, alpha), a1 = argument(arg1, stage, alpha),
                      a2 = argument(arg2, stage, alpha);
    const std::string sw = alpha ? ".a" : ".rgb";
    const std::string tex = "tex" + std::to_string(stage);
    auto blend = [&](const std::string& f) { return a1 + " * " + f + " + " + a2 + " * (1.0 - " + f + ")"; };
    switch (op) {
    case top::SelectArg1:
        return a1;
    case top::SelectArg2:
        return a2;
    case top::Modulate:
        return a1 + " * " + a2;
    case top::Modulate2x:
        return a1 + " * " + a2 + " * 2.0";
    case top::Modulate4x:
        return a1 + " * " + a2 + " * 4.0";
    case top::Add:
        return a1 + " + " + a2;
    case top::AddSigned:
        return a1 + " + " + a2 + " - 0.5";
    case top::AddSigned2x:
        return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
    case top::Subtract:
        return a1 + " - " + a2;
    case top::AddSmooth:
        return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case top::BlendDiffuseAlpha:
        return blend("oDiffuse.a");
    case top::BlendTextureAlpha:
        return blend(tex + ".a");
    case top::BlendFactorAlpha:
        return blend("uTFactor.a");
    case top::BlendTextureAlphaPm:
        return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case top::BlendCurrentAlpha:
        return blend("current.a");
    case top::ModulateAlphaAddColor:
        return alpha ? a1 : a1 + " + " + argument(arg1, stage, true) + " * " + a2;
    case top::ModulateColorAddAlpha:
        return alpha ? a1 : a1 + " * " + a2 + " + " + argument(arg1, stage, true);
    case top::ModulateInvAlphaAddColor:
        return alpha ? a1 : "(1.0 - " + argument(arg1, stage, true) + ") * " + a2 + " + " + a1;
    case top::ModulateInvColorAddAlpha:
        return alpha ? a1 : "(1.0 - " + a1 + ") * " + a2 + " + " + argument(arg1, stage, true);
    case top::DotProduct3: {
        const std::string d = "clamp(4.0 * dot(" + argument(arg1, stage, false) + " - 0.5, " +
                              argument(arg2, stage, false) + " - 0.5), 0.0, 1.0)";
        return alpha ? d : "vec3(" + d + ")";
    }
    case top::MultiplyAdd:
        return a0 + " + " + a1 + " * " + a2;
    case top::Lerp:
        return a0 + " * " + a1 + " + (1.0 - " + a0 + ") * " + a2;
    default:
        return a1; // bump mapping and premodulation are not drawn
    }
}

const char* compareExpression(uint8_t func) {
    switch (Cmp(func)) {
    case Cmp::Never:
        return "false";
    case Cmp::Less:
        return "a < uAlphaRef";
    case Cmp::Equal:
        return "a == uAlphaRef";
    case Cmp::LessEqual:
        return "a <= uAlphaRef";
    case Cmp::Greater:
        return "a > uAlphaRef";
    case Cmp::NotEqual:
        return "a != uAlphaRef";
    case Cmp::GreaterEqual:
        return "a >= uAlphaRef";
    default:
        return "true";
    }
}

} // namespace

std::string ProgramCache::vertexShaderSource(const ProgramKey& key, const std::string* userSource) {
    std::string s = "#version 330 core\n";
    s += "#define FOG_FORMULA " + std::to_string(key.fogFormula) + "\n";
    s += kAttributes;
    s += varyings(key, "out");
    s += "const int uLightCount = " + std::to_string(key.lightCount) + ";\n";
    s += kVertexUniforms;
    s += kFogFunction;
    s += kClipFix;
    if (!userSource) return s + fixedFunctionMain(key);
    s += "float oPointSize;\n#define main userMain\n#line 1\n";
    s += *userSource;
    s += R"(
#undef main
void main() {
    oDiffuse = vec4(1.0);
    oSpecular = vec4(0.0);
    for (int i = 0; i < 8; ++i) oTexCoord[i] = vec4(0.0);
    oPointSize = uPointParams.x;
    userMain();
    vec4 clip = gl_Position;
)";
    if (key.fogKind == 1)
        s += "    oFog = uFogParams.w > 0.5 ? clip.w : clip.z / clip.w;\n";
    else if (key.fogKind == 2)
        s += "    oFog = fogFactor(clip.w);\n";
    else if (key.fogKind == 3)
        s += "    oFog = oSpecular.a;\n";
    else
        s += "    oFog = 1.0;\n";
    s += "    gl_PointSize = clamp(oPointSize, uPointParams.y, uPointParams.z);\n";
    s += "    gl_Position = toGlClip(clip);\n}\n";
    return s;
}

std::string ProgramCache::fragmentShaderSource(const ProgramKey& key) {
    std::string s = "#version 330 core\n";
    s += "#define FOG_FORMULA " + std::to_string(key.fogFormula) + "\n";
    s += varyings(key, "in");
    s += R"(uniform vec4 uTFactor;
uniform vec4 uStageConstant[8];
uniform vec4 uFogParams;
uniform vec4 uFogColor;
uniform float uAlphaRef;
out vec4 fragColor;
)";
    s += kFogFunction;
    for (int i = 0; i < 8; ++i) {
        const uint8_t kind = key.stages[i].textureKind;
        if (kind)
            s += std::string("uniform ") + (kind == 2 ? "samplerCube" : "sampler2D") + " uTex" +
                 std::to_string(i) + ";\n";
    }
    s += "void main() {\n    vec4 current = oDiffuse;\n    vec4 temp = vec4(0.0);\n";
    for (int i = 0; i < 8; ++i) {
        const StageKey& st = key.stages[i];
        if (st.colorOp == top::Disable) break;
        const std::string n = std::to_string(i);
        std::string coord = "oTexCoord[" + n + "]";
        if (key.pointSprite) coord = "vec4(gl_PointCoord, 0.0, 1.0)";
        if (st.textureKind == 2) {
            s += "    vec4 tex" + n + " = texture(uTex" + n + ", " + coord + ".xyz);\n";
        } else if (st.textureKind == 1) {
            std::string c2 = coord + ".xy";
            if (st.projected && !key.pointSprite) {
                const char* w = st.transformCount == 3 ? ".z" : st.transformCount == 4 ? ".w" : ".y";
                c2 = "(" + coord + ".xy / " + coord + w + ")";
            }
            s += "    vec4 tex" + n + " = texture(uTex" + n + ", " + c2 + ");\n";
        } else {
            s += "    vec4 tex" + n + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
        }
        s += "    {\n        vec4 r;\n";
        s += "        r.rgb = " + operation(st.colorOp, st.colorArg0, st.colorArg1, st.colorArg2, i, false) +
             ";\n";
        if (st.colorOp == top::DotProduct3)
            s += "        r.a = r.r;\n";
        else if (st.alphaOp == top::Disable)
            s += "        r.a = current.a;\n";
        else
            s += "        r.a = " + operation(st.alphaOp, st.alphaArg0, st.alphaArg1, st.alphaArg2, i, true) +
                 ";\n";
        s += std::string("        ") + (st.resultTemp ? "temp" : "current") +
             " = clamp(r, 0.0, 1.0);\n    }\n";
    }
    if (key.specular) s += "    current.rgb = clamp(current.rgb + oSpecular.rgb, 0.0, 1.0);\n";
    if (key.fogKind == 1)
        s += "    current.rgb = mix(uFogColor.rgb, current.rgb, fogFactor(oFog));\n";
    else if (key.fogKind)
        s += "    current.rgb = mix(uFogColor.rgb, current.rgb, clamp(oFog, 0.0, 1.0));\n";
    if (key.alphaFunc) {
        s += "    float a = floor(current.a * 255.0 + 0.5);\n";
        s += std::string("    if (!(") + compareExpression(key.alphaFunc) + ")) discard;\n";
    }
    s += "    fragColor = current;\n}\n";
    return s;
}

uint32_t compileShader(uint32_t type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        trace(TraceLevel::Error, "Gfx", "%s shader does not compile: %s",
              type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

uint32_t linkProgram(uint32_t vertex, uint32_t fragment) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        trace(TraceLevel::Error, "Gfx", "program does not link: %s", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

uint32_t buildProgram(const std::string& vertex, const std::string& fragment) {
    const GLuint vs = compileShader(GL_VERTEX_SHADER, vertex);
    const GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = vs && fs ? linkProgram(vs, fs) : 0;
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

ProgramCache::~ProgramCache() {
    for (auto& [texts, built] : built_)
        glDeleteProgram(built.program.name);
}

bool ProgramCache::checkVertexSource(const std::string& source) {
    ProgramKey key;
    key.vertexShader = ~0u;
    const GLuint shader = compileShader(GL_VERTEX_SHADER, vertexShaderSource(key, &source));
    if (shader) glDeleteShader(shader);
    return shader != 0;
}

void ProgramCache::forgetVertexShader(uint32_t id) {
    for (auto it = programs_.begin(); it != programs_.end();) {
        if (it->first.vertexShader != id) {
            ++it;
            continue;
        }
        Built* built = it->second;
        it = programs_.erase(it);
        if (--built->users > 0) continue;
        glDeleteProgram(built->program.name);
        for (auto b = built_.begin(); b != built_.end(); ++b)
            if (&b->second == built) {
                built_.erase(b);
                break;
            }
    }
}

Program* ProgramCache::get(const ProgramKey& key, const std::string* vertexSource) {
    if (auto it = programs_.find(key); it != programs_.end())
        return it->second->program.name ? &it->second->program : nullptr;
    Built* built = build(vertexShaderSource(key, vertexSource), fragmentShaderSource(key));
    ++built->users;
    programs_.emplace(key, built);
    return built->program.name ? &built->program : nullptr;
}

ProgramCache::Built* ProgramCache::build(const std::string& vertex, const std::string& fragment) {
    std::string texts = vertex;
    texts += '\0';
    texts += fragment;
    const auto [it, added] = built_.try_emplace(std::move(texts));
    Program& p = it->second.program;
    if (!added) return &it->second;
    p.name = buildProgram(vertex, fragment);
    if (!p.name) return &it->second;
    const GLuint n = p.name;
    auto at = [n](const char* name) { return glGetUniformLocation(n, name); };
    p.worldView = at("uWorldView");
    p.projection = at("uProjection");
    p.normalMatrix = at("uNormalMatrix");
    p.viewportRect = at("uViewportRect");
    p.texMatrix = at("uTexMatrix");
    p.matDiffuse = at("uMatDiffuse");
    p.matAmbient = at("uMatAmbient");
    p.matSpecular = at("uMatSpecular");
    p.matEmissive = at("uMatEmissive");
    p.matPower = at("uMatPower");
    p.globalAmbient = at("uGlobalAmbient");
    p.lightCount = at("uLightCount");
    p.lightDir = at("uLightDir");
    p.lightDiffuse = at("uLightDiffuse");
    p.lightSpecular = at("uLightSpecular");
    p.lightAmbient = at("uLightAmbient");
    p.fogParams = at("uFogParams");
    p.fogColor = at("uFogColor");
    p.pointParams = at("uPointParams");
    p.pointScale = at("uPointScale");
    p.tfactor = at("uTFactor");
    p.stageConstant = at("uStageConstant");
    p.alphaRef = at("uAlphaRef");
    p.constants = at("c");
    if (p.constants >= 0) {
        // The driver keeps the registers up to the highest the program reads.
        GLint uniforms = 0;
        glGetProgramiv(n, GL_ACTIVE_UNIFORMS, &uniforms);
        for (GLint i = 0; i < uniforms; ++i) {
            char name[16] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(n, GLuint(i), sizeof name, nullptr, &size, &type, name);
            if (std::strcmp(name, "c[0]") == 0 && size > 0) {
                const std::string last = "c[" + std::to_string(size - 1) + "]";
                if (at(last.c_str()) == p.constants + size - 1) p.constantCount = uint32_t(size);
                break;
            }
        }
    }
    glUseProgram(n);
    for (int i = 0; i < 8; ++i) {
        const std::string name = "uTex" + std::to_string(i);
        if (const GLint loc = glGetUniformLocation(n, name.c_str()); loc >= 0) glUniform1i(loc, i);
    }
    return &it->second;
}

} // namespace platform
