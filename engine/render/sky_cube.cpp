#include "engine/render/sky_cube.h"

#include "engine/core/data/data_file.h"
#include "engine/core/data/param_file.h"
#include "engine/render/picture_random.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/renderable_object.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/texture_map.h"
#include "engine/world/portal.h"
#include "engine/world/visibility_quad_tree.h"
#include "platform/os/trace.h"

#include <algorithm>

namespace engine {

using namespace sky_cube_file;

Cube* Cube::read(const SkyCubeRecord& record, float heightOffsetIn) {
    auto* cube = new Cube();
    cube->position = record.position;
    cube->second = record.second;
    cube->third = record.third;
    cube->heightOffset = heightOffsetIn;
    cube->formatCode = record.formatCode;
    cube->reserved = record.reserved;
    cube->panelDataOffset = record.panelDataOffset;
    for (int f = 0; f < Faces; ++f) {
        const SkyCubeFace& in = record.faces[static_cast<std::size_t>(f)];
        Face& out = cube->faces[static_cast<std::size_t>(f)];
        out.sizeCodes = in.sizeCodes;
        out.mask = in.mask;
        out.words = in.words;
        out.shorts = in.shorts;
        out.spare.fill(-1);
    }
    return cube;
}

int Cube::loadPanels(const SkyCubeRecord& record) {
    int refused = 0;
    for (int f = 0; f < Faces; ++f) {
        Face& face = faces[static_cast<std::size_t>(f)];
        for (int k = 0; k < PanelsPerFace; ++k) {
            if ((face.mask >> k & 1u) == 0) {
                continue;
            }
            const SkyCubePanel& panel = skyCubePanel(record.faces[static_cast<std::size_t>(f)], k);
            if (geometryPanels()) {
                face.geometries[static_cast<std::size_t>(k)] = panel.geometry;
                continue;
            }
            TextureMap* texture = createTextureMap(false);
            if (texture == nullptr || !texture->loadImage(panel.image, 0)) {
                if (texture != nullptr) {
                    texture->release();
                }
                ++refused;
                continue;
            }
            texture->width = static_cast<std::int32_t>(panel.image.width);
            texture->height = static_cast<std::int32_t>(panel.image.height);
            texture->imageFormat = static_cast<std::int32_t>(panel.image.formatCode);
            face.textures[static_cast<std::size_t>(k)] = ObjectRef<TextureMap>::adopt(texture);
        }
    }
    return refused;
}

void Cube::setPosition(const Vec3* positionIn, const Vec3* secondIn, const Vec3* thirdIn) {
    if (positionIn != nullptr) {
        position = *positionIn;
        position.y += heightOffset;
    }
    if (secondIn != nullptr) {
        second = *secondIn;
    }
    if (thirdIn != nullptr) {
        third = *thirdIn;
    }
}

namespace {
DrawableCubeDataItemMaker gCubeItemMaker = nullptr;

// 0 to 100, as the sequences' start chance counts.
std::int32_t skyRoll() {
    const double r = static_cast<double>(pictureRandom(PictureRandom::Sky).next15()) * (1.0 / 32768.0);
    return static_cast<std::int32_t>(r * 101.0);
}
} // namespace

DrawableCubeDataItemMaker setDrawableCubeDataItemMaker(DrawableCubeDataItemMaker maker) {
    const DrawableCubeDataItemMaker previous = gCubeItemMaker;
    gCubeItemMaker = maker;
    return previous;
}

DrawableCube::DrawableCube(bool active) : SearchableGameObject(active) {}

DrawableCube::~DrawableCube() {
    RenderStringTables* tables = RenderStringTables::current();
    if (materialIndex >= 0 && tables != nullptr) {
        tables->materials.releaseObject(materialIndex);
    }
}

Vec3 DrawableCube::facePoint(int face, int row, int column) {
    const float e = Extent, s = 2 * Extent / 4;
    const float r = static_cast<float>(row), c = static_cast<float>(column);
    switch (face) {
    case 0:
        return Vec3{-e + s * c, e - s * r, e, 1};
    case 1:
        return Vec3{-e, e - s * r, -e + s * c, 1};
    case 2:
        return Vec3{e - s * c, e - s * r, -e, 1};
    case 3:
        return Vec3{e, e - s * r, e - s * c, 1};
    case 4:
        return Vec3{-e + s * c, e, -e + s * r, 1};
    default:
        return Vec3{-e + s * c, -e, e - s * r, 1};
    }
}

Vec3 DrawableCube::faceNormal(int face) {
    static constexpr float Normals[Faces][3] = {{0, 0, -1}, {1, 0, 0},  {0, 0, 1},
                                                {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
    return Vec3{Normals[face][0], Normals[face][1], Normals[face][2], 0};
}

void DrawableCube::buildPanelVertices() {
    for (int f = 0; f < Faces; ++f) {
        for (int r = 0; r <= 4; ++r) {
            for (int c = 0; c <= 4; ++c) {
                gridPoints[f][r * 5 + c] = facePoint(f, r, c);
            }
        }
        for (int k = 0; k < PanelsPerFace; ++k) {
            const int i = k / 4, j = k % 4;
            const int corners[4][2] = {{i, j}, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}};
            for (int v = 0; v < 4; ++v) {
                const Vec3 p = gridPoints[f][corners[v][0] * 5 + corners[v][1]];
                PanelVertex& out = panelVertices[f][k][v];
                out.x = p.x;
                out.y = p.y;
                out.z = p.z;
                out.colour = 0xFFFFFFFFu;
            }
        }
    }
}

void DrawableCube::setTextureCoordinates(const Cube& cube) {
    // These codes' textures are inset by 1/32 whatever their size.
    static constexpr std::uint32_t Inset[] = {16, 17, 18, 19, 28, 29, 30, 34, 36, 38,
                                              40, 42, 46, 48, 50, 52, 54, 56, 59};
    const bool inset = std::find(std::begin(Inset), std::end(Inset), cube.formatCode) != std::end(Inset);
    for (int f = 0; f < Faces; ++f) {
        for (int k = 0; k < PanelsPerFace; ++k) {
            float low = 0.03125f, high = 0.96875f;
            if (!inset) {
                const float size =
                    static_cast<float>(panelSide(cube.faces[static_cast<std::size_t>(f)].sizeCodes, k));
                low = 1.0f / size;
                high = 1.0f - 1.0f / size;
            }
            const float uv[4][2] = {{low, low}, {high, low}, {high, high}, {low, high}};
            for (int v = 0; v < 4; ++v) {
                panelVertices[f][k][v].u = uv[v][0];
                panelVertices[f][k][v].v = uv[v][1];
            }
        }
    }
}

GameObject* DrawableCube::load(const char* name, float heightOffset) {
    fileName = name != nullptr ? name : "";
    std::vector<std::uint8_t> bytes;
    SkyCubeFile file;
    std::string error = "the file cannot be read";
    if (!readDataFile(fileName, bytes) || !readSkyCubeFile(bytes, file, &error)) {
        platform::trace(platform::TraceLevel::Warning, "SkyCube", "%s refused: %s", fileName.c_str(),
                        error.c_str());
        release();
        return nullptr;
    }
    bytes.clear();
    paletteOffset = file.paletteOffsets.empty() ? -1 : static_cast<std::int64_t>(file.paletteOffsets.back());
    buildPanelVertices();
    int refused = 0;
    for (const SkyCubeRecord& record : file.frames) {
        Cube* cube = Cube::read(record, heightOffset);
        refused += cube->loadPanels(record);
        frames.push_back(ObjectRef<Cube>::adopt(cube));
        // The last frame's coordinates stay.
        setTextureCoordinates(*cube);
    }
    if (refused > 0) {
        platform::trace(platform::TraceLevel::Warning, "SkyCube", "%s: the device refused %d panel textures",
                        fileName.c_str(), refused);
    }
    currentCube = frames.front().get();
    currentSequence = 0;
    materialName = folderJoined(materialFolderPrefix(),
                                currentCube->geometryPanels() ? "SkyAsGeometry" : "SkyAsTexture");
    if (RenderStringTables* tables = RenderStringTables::current()) {
        materialIndex = tables->materials.findMaterial(materialName.c_str(), 1);
        if (materialIndex >= 0) {
            tables->materials.setUser(materialIndex, &shaderPassTemplates().standard);
        }
    }
    SurfaceGeometry* g = createSurfaceGeometry();
    if (g == nullptr) {
        g = new SurfaceGeometry;
    }
    g->materialRow = materialIndex;
    g->setSurfaceData(gCubeItemMaker != nullptr ? gCubeItemMaker(*this) : new DrawableCubeDataItem(*this),
                      true);
    geometry = ObjectRef<SurfaceGeometry>::adopt(g);
    readSequences();
    return this;
}

void DrawableCube::readSequences() {
    ParamFile f;
    SkySequenceFile file;
    // A missing sequence file leaves the sky static.
    if (f.load(skySequencePath(fileName))) {
        readSkySequences(f, file);
    }
    sequences.clear();
    for (const SkySequence& s : file.sequences) {
        Sequence q;
        q.startFrame = s.startFrame;
        q.endFrame = s.endFrame;
        q.frameSpan = static_cast<std::int32_t>(s.endFrame - s.startFrame);
        q.framesPerSecond = s.framesPerSecond;
        q.idleTime = s.idleTime;
        q.randomStartChance = s.randomStartChance;
        q.idleTimer = s.beginTime;
        sequences.push_back(q);
    }
    mapping = file.mapping;
}

int DrawableCube::tick(float seconds) {
    if (!sequences.empty()) {
        Sequence* playing = nullptr;
        for (Sequence& s : sequences) {
            if ((s.flags & 1) == 0) {
                s.idleTimer += seconds;
            } else if (playing == nullptr) {
                playing = &s;
            }
        }
        if (playing != nullptr) {
            playing->framePosition += seconds * playing->framesPerSecond;
            if (playing->framePosition > playing->endFrame - playing->startFrame) {
                playing->framePosition = 0;
                playing->idleTimer = 0;
                playing->flags &= static_cast<std::uint8_t>(~1u);
            }
        } else {
            for (std::size_t i = 0; i < sequences.size(); ++i) {
                Sequence& s = sequences[i];
                if (!(s.idleTimer > s.idleTime)) {
                    continue;
                }
                if (s.rollTimer >= 1.0f) {
                    s.rollTimer = 0;
                    if (skyRoll() < s.randomStartChance) {
                        s.flags |= 1;
                        currentSequence = static_cast<std::int32_t>(i);
                        break;
                    }
                } else {
                    s.rollTimer += seconds;
                }
            }
        }
    }
    return SearchableGameObject::tick(seconds);
}

Vec3 DrawableCube::drawTranslation() const {
    if (currentCube == nullptr) {
        return Vec3{0, 0, 0, 1};
    }
    const Vec3& p = currentCube->position;
    return Vec3{p.x, p.y - currentCube->heightOffset, p.z, 1};
}

const SearchCamera* DrawableCube::viewCamera() {
    if (camera_ != nullptr) {
        return camera_;
    }
    if (!targetCamera_) {
        targetCamera_ = std::make_unique<SearchCamera>();
    }
    return targetSearchCamera(*targetCamera_);
}

int DrawableCube::render3D() {
    if (geometry && materialIndex >= 0 && currentCube != nullptr) {
        geometry->queueForRender(nullptr, this, materialIndex, 1.0f);
    }
    return SearchableGameObject::render3D();
}

int DrawableCube::prepareGeometry() {
    if (currentCube != nullptr) {
        const SearchCamera* camera = viewCamera();
        const Vec3 t = drawTranslation();
        const Vec3 forward = camera != nullptr ? cameraAxis(*camera, 2) : Vec3{};
        const float limit = camera != nullptr ? (camera->fieldOfView - 10.0f) * 0.00461538f : 0.0f;
        for (int f = 0; f < Faces; ++f) {
            Cube::Face& face = currentCube->faces[static_cast<std::size_t>(f)];
            face.visibleMask = 0;
            if (camera == nullptr || dot3(forward, faceNormal(f)) > limit) {
                continue;
            }
            int codes[25];
            for (int i = 0; i < 25; ++i) {
                const Vec3& g = gridPoints[f][i];
                codes[i] =
                    clipCodes(Vec3{g.x + t.x, g.y + t.y, g.z + t.z, 1}, camera->viewProjection, nullptr);
            }
            for (int k = 0; k < PanelsPerFace; ++k) {
                const int i = k / 4, j = k % 4;
                // Beyond the far plane alone does not hide the sky.
                const int shared = codes[i * 5 + j] & codes[i * 5 + j + 1] & codes[(i + 1) * 5 + j + 1] &
                                   codes[(i + 1) * 5 + j] & ~0x10;
                if (shared == 0) {
                    face.visibleMask |= static_cast<std::uint16_t>(1u << k);
                }
            }
        }
    }
    return SearchableGameObject::prepareGeometry();
}

bool DrawableCube::panelDrawn(int face, int panel) const {
    if (currentCube == nullptr || face < 0 || face >= Faces || panel < 0 || panel >= PanelsPerFace) {
        return false;
    }
    const Cube::Face& f = currentCube->faces[static_cast<std::size_t>(face)];
    return (f.mask & f.visibleMask) >> panel & 1u;
}

void DrawableCube::textureTransform(Matrix4& out) const {
    Matrix4 translation = IdentityMatrix4;
    const Vec3 t = drawTranslation();
    translation.m[3][0] = t.x;
    translation.m[3][1] = t.y;
    translation.m[3][2] = t.z;
    Matrix4 product;
    const SearchCamera* camera = camera_ != nullptr ? camera_ : targetCamera_.get();
    multiplyMatrix4(product, translation, camera != nullptr ? camera->viewProjection : IdentityMatrix4);
    transposeMatrix(out, product);
}

void DrawableCube::panelWorldMatrix(int face, int panel, Matrix4& out) const {
    const Vec3 t = drawTranslation();
    const float i = static_cast<float>(panel / 4), j = static_cast<float>(panel % 4);
    const float e = Extent, s = 2 * Extent / 4;
    // Rows: the images of the geometry's x and y axes, no z, then the translation.
    float x[3] = {}, y[3] = {}, p[3] = {};
    switch (face) {
    case 0:
        x[0] = e, y[1] = -e;
        p[0] = s * (j - 2), p[1] = s * (2 - i), p[2] = e;
        break;
    case 1:
        x[2] = e, y[1] = -e;
        p[0] = -e, p[1] = s * (2 - i), p[2] = s * (j - 2);
        break;
    case 2:
        x[0] = -e, y[1] = -e;
        p[0] = s * (2 - j), p[1] = s * (2 - i), p[2] = -e;
        break;
    case 3:
        x[2] = -e, y[1] = -e;
        p[0] = e, p[1] = s * (2 - i), p[2] = s * (2 - j);
        break;
    case 4:
        x[0] = e, y[2] = e;
        p[0] = s * (j - 2), p[1] = e, p[2] = s * (i - 2);
        break;
    default:
        x[0] = e, y[2] = -e;
        p[0] = s * (j - 2), p[1] = -e, p[2] = s * (2 - i);
        break;
    }
    out = Matrix4{{{x[0], x[1], x[2], 0},
                   {y[0], y[1], y[2], 0},
                   {0, 0, 0, 0},
                   {t.x + p[0], t.y + p[1], t.z + p[2], 1}}};
}

void DrawableCube::panelTransform(int face, int panel, Matrix4& out) const {
    Matrix4 world, product;
    panelWorldMatrix(face, panel, world);
    const SearchCamera* camera = camera_ != nullptr ? camera_ : targetCamera_.get();
    multiplyMatrix4(product, world, camera != nullptr ? camera->viewProjection : IdentityMatrix4);
    transposeMatrix(out, product);
}

GameObject* SkyCube::load(const char* name, float heightOffset) {
    if (name == nullptr || *name == '\0') {
        platform::trace(platform::TraceLevel::Warning, "SkyCube", "a sky without a name is refused");
        release();
        return nullptr;
    }
    return DrawableCube::load((std::string("Skies\\") + name).c_str(), heightOffset);
}

int SkyCube::prepareGeometry() {
    const SearchCamera* camera = viewCamera();
    if (currentCube != nullptr && camera != nullptr) {
        currentCube->setPosition(&camera->position, nullptr, nullptr);
    }
    return DrawableCube::prepareGeometry();
}

} // namespace engine
