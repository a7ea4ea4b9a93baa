#include "engine/render/light_flare.h"

#include "engine/core/math/matrix4.h"
#include "engine/core/math/trig_tables.h"
#include "engine/render/mesh.h"
#include "engine/render/render_target.h"
#include "engine/world/portal.h"

#include <cmath>

namespace engine {

LightFlare::LightFlare(bool active) : SearchableGameObject(active) {}

LightFlare::~LightFlare() = default;

void LightFlare::setup(const Vec3& positionIn, std::uint32_t packedColour, float sizeIn, const char* material,
                       int turningIn) {
    size = sizeIn;
    position = positionIn;
    turning = turningIn;
    materialName = material != nullptr ? material : "";
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        vertices[i] = Vertex{};
        vertices[i].u = uv[i][0];
        vertices[i].v = uv[i][1];
        corners[i] = position;
    }
    if (mesh == nullptr) {
        const std::int32_t four = 4;
        mesh = createMesh(true);
        mesh->init(materialName.c_str(), 0, 1, &four, 0);
        addChild(mesh, EventRender3D);
    }
    const Vec3 up{0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        mesh->setVertexUV(0, i, uv[i][0], uv[i][1]);
        mesh->setVertexNormal(0, i, up);
        mesh->setVertexPosition(0, i, Vec3{0, 0, 0, 1});
    }
    setColor(packedColour);
}

void LightFlare::setColor(std::uint32_t packedColour) {
    colour = packedColour;
    for (Vertex& v : vertices) {
        v.colour = packedColour;
    }
    for (int i = 0; mesh != nullptr && i < 4; ++i) {
        mesh->setVertexColour(0, i, packedColour);
    }
}

void LightFlare::setPosition(const Vec3& point) {
    position = point;
    if (registration() != nullptr) {
        const Vec3 none{0, 0, 0, 1};
        moveInSearch(&position, &none, 0.0f);
    }
}

void LightFlare::insertIntoZone(SearchNode* node, SearchMethodBits methods) {
    const Vec3 none{0, 0, 0, 1};
    addToSearch(node, methods, &position, &none, 0.0f, false, false, nullptr);
}

int LightFlare::prepareGeometry() {
    if (camera_ == nullptr && !targetCamera_) {
        targetCamera_ = std::make_unique<SearchCamera>();
    }
    const SearchCamera* view = camera_ != nullptr ? camera_ : targetSearchCamera(*targetCamera_);
    if (view != nullptr) {
        const SearchCamera& camera = *view;
        const Vec3 forward = cameraAxis(camera, 2);
        Vec3 up, right;
        scale3(up, cameraAxis(camera, 1), size);
        if (turning == 0) {
            scale3(right, cameraAxis(camera, 0), size);
        } else {
            Vec3 inView;
            transformPoint(inView, position, camera.view);
            const float angle = fastAtan2(inView.y, inView.x);
            Vec3 axis;
            sub3(axis, position, camera.position);
            normalize3(axis, axis);
            float s, c;
            fastSinCos(angle, s, c);
            Matrix4 turn;
            matrixFromAxisAngle(turn, axis.x, axis.y, axis.z, s, c);
            transformVector3(up, up, turn);
            cross3(right, forward, up);
        }
        const float sx[4] = {-1, -1, 1, 1}, sy[4] = {-1, 1, -1, 1};
        for (int i = 0; i < 4; ++i) {
            corners[i] =
                Vec3{position.x + sx[i] * right.x + sy[i] * up.x, position.y + sx[i] * right.y + sy[i] * up.y,
                     position.z + sx[i] * right.z + sy[i] * up.z, 1.0f};
        }
    }
    return SearchableGameObject::prepareGeometry();
}

int LightFlare::render3D() {
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = corners[i];
        if (mesh != nullptr) {
            mesh->setVertexPosition(0, i, corners[i]);
        }
    }
    return SearchableGameObject::render3D();
}

float LightFlare::fastAtan2(float y, float x) {
    constexpr float Tiny = 0.00001f;
    const float ax = std::fabs(x), ay = std::fabs(y);
    const auto p = [](float t) {
        const float t2 = t * t;
        return t * (0.999215f + t2 * (-0.3211819f + t2 * (0.1462766f - 0.0389929f * t2)));
    };
    if (ax < Tiny) {
        if (ay < Tiny) {
            return 0.0f;
        }
        return y > 0.0f ? HalfPi : -HalfPi;
    }
    if (ay < Tiny) {
        return x > 0.0f ? 0.0f : Pi;
    }
    if (x > 0.0f) {
        if (y > 0.0f) {
            return x > y ? p(y / x) : HalfPi - p(x / y);
        }
        return x > ay ? -p(ay / x) : p(x / ay) - HalfPi;
    }
    if (y > 0.0f) {
        return ax > y ? Pi - p(y / ax) : HalfPi + p(ax / y);
    }
    return ax > ay ? p(ay / ax) - Pi : -HalfPi - p(ax / ay);
}

} // namespace engine
