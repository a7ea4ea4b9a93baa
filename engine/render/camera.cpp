#include "engine/render/camera.h"

#include "engine/core/game.h"
#include "engine/core/math/geometry.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/trig_tables.h"
#include "engine/render/render_target.h"
#include "engine/world/search_globals.h"
#include "engine/world/search_node.h"

#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr float DegreesToRadians = 0.01745329f;

bool sameBits(const Vec3& a, const Vec3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

Camera::Camera(bool active) : SearchableGameObject(active) {
    kind = SearchKindDynamic;
}

Camera::~Camera() {
    if (Game* game = Game::instance()) {
        Camera* slots[Game::MaxViewports];
        game->getViewports(slots);
        for (Camera*& slot : slots)
            if (slot == this) slot = nullptr;
        game->setViewports(slots[0], slots[1], slots[2], slots[3]);
    }
    if (RenderTarget* target = RenderTarget::current(); target && target->camera == this)
        target->camera = nullptr;
}

std::int32_t Camera::dirtyFrames() const {
    const RenderTarget* target = RenderTarget::current();
    return (target ? target->ringSize : 0) + 1;
}

GameObject* Camera::init(float aspectIn, std::int32_t width, std::int32_t height) {
    GameObject::initialize();
    if (!setScreen(aspectIn, width, height)) {
        GameObject::release();
        return nullptr;
    }
    updateMatrices();
    if (isActive())
        if (RenderTarget* target = RenderTarget::current()) target->setCamera(this);
    return this;
}

GameObject* Camera::initialize() {
    const RenderTarget* target = RenderTarget::current();
    const RenderTarget::Display d = target ? target->display() : RenderTarget::Display{};
    return init(d.aspect, d.width, d.height);
}

void Camera::activate() {
    SearchableGameObject::activate();
    if (RenderTarget* target = RenderTarget::current()) target->setCamera(this);
    projectionDirty = dirtyFrames();
}

int Camera::restore() {
    SearchableGameObject::restore();
    projectionDirty = dirtyFrames();
    return 1;
}

int Camera::setScreen(float aspectIn, std::int32_t width, std::int32_t height) {
    maxWidth = width;
    maxHeight = height;
    aspect = aspectIn;
    return setViewport(0, 0, width, height);
}

int Camera::setViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    const RenderTarget* target = RenderTarget::current();
    const RenderTarget::Display d = target ? target->display() : RenderTarget::Display{};
    viewport = CameraViewport{x + d.originX, y + d.originY, width, height, 0.0f, 1.0f};
    // The display layer's sizes are positive; a zero size keeps the previous scale.
    if (width > 0 && maxWidth > 0 && maxHeight > 0 && aspect != 0.0f)
        verticalScale = (float(height) / float(width)) / ((float(maxHeight) / float(maxWidth)) * aspect);
    updateMatrices();
    return 1;
}

int Camera::setViewportClamped(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return setViewport(x, y, width < maxWidth ? width : maxWidth, height < maxHeight ? height : maxHeight);
}

void Camera::getViewport(CameraViewport& out) const {
    const RenderTarget* target = RenderTarget::current();
    const RenderTarget::Display d = target ? target->display() : RenderTarget::Display{};
    out = viewport;
    out.x -= d.originX;
    out.y -= d.originY;
}

void Camera::exchangeViewport(const CameraViewport& in, CameraViewport* out) {
    if (out) getViewport(*out);
    const RenderTarget* target = RenderTarget::current();
    const RenderTarget::Display d = target ? target->display() : RenderTarget::Display{};
    viewport = in;
    viewport.x += d.originX;
    viewport.y += d.originY;
}

int Camera::applyViewport() {
    viewportDirty = projectionDirty = dirtyFrames();
    RenderTarget* target = RenderTarget::current();
    return target ? target->setViewport(viewport) : 0;
}

void Camera::updateMatrices() {
    // The view's axes: up made square to forward, so the side comes out of unit length.
    Vec3 side, squareUp;
    cross3(side, up, forward);
    normalize3(side, side);
    cross3(squareUp, forward, side);
    buildFrameMatrix(view, position, forward, squareUp, roll);
    const float halfAngle = fieldOfView * 0.5f * DegreesToRadians;
    const float half = nearPlane * tableTanInterpolated(halfAngle);
    frustumMatrix(projection, -half, half, -half * verticalScale, half * verticalScale, nearPlane, farPlane,
                  1);
    multiplyMatrix4(viewProjection, view, projection);
    pixelScale = float(std::uint32_t(viewport.width)) * 0.5f / tableTan(halfAngle);
}

void Camera::getScaledViewProjection(Matrix4& out, Matrix4& scratch, float sx, float sy) const {
    scratch = projection;
    for (int r = 0; r < 4; ++r) {
        scratch.m[r][0] *= sx;
        scratch.m[r][1] *= sy;
    }
    multiplyMatrix4(out, view, scratch);
}

void Camera::applyClipPlanes(float nearZ, float farZ) {
    nearPlane = nearZ;
    farPlane = farZ;
    const float m22 = 1.0f / (1.0f - nearZ / farZ);
    projection.m[2][2] = m22;
    projection.m[3][2] = -nearZ * m22;
    multiplyMatrix4(viewProjection, view, projection);
}

void Camera::setClipPlanes(float nearZ, float farZ) {
    applyClipPlanes(nearZ, farZ);
}

void Camera::setFarPlane(float farZ) {
    applyClipPlanes(nearPlane, farZ);
}

void Camera::setFieldOfView(float degrees) {
    if (degrees != 0.0f) fieldOfView = degrees;
    projectionDirty = dirtyFrames();
}

int Camera::lookAt(const Vec3& target, const Vec3& upVector) {
    if (sameBits(target, position) || captureRunning()) return 0;
    up = upVector;
    Vec3 toward{target.x - position.x, target.y - position.y, target.z - position.z, forward.w};
    normalize3(forward, toward);
    Vec3 side;
    const bool straightUpOrDown = target.x == position.x && target.z == position.z;
    if (straightUpOrDown && upVector.x == 0.0f && upVector.y == 1.0f && upVector.z == 0.0f &&
        upVector.w == 1.0f) {
        side = Vec3{1, 0, 0, 1};
    } else {
        cross3(side, upVector, forward);
        normalize3(side, side);
    }
    cross3(up, forward, side);
    projectionDirty = dirtyFrames();
    return 1;
}

void Camera::setPose(const Vec3* positionIn, const Vec3* forwardIn, const Vec3* upIn, const float* rollIn,
                     const float* fieldOfViewIn) {
    if (captureRunning()) return;
    if (positionIn) position = *positionIn;
    // A zero vector keeps the stored one.
    if (forwardIn && length3(*forwardIn) > 0.0f) normalize3(forward, *forwardIn);
    if (upIn && length3(*upIn) > 0.0f) normalize3(up, *upIn);
    if (rollIn) roll = *rollIn;
    if (fieldOfViewIn) setFieldOfView(*fieldOfViewIn);
}

int Camera::tick(float seconds) {
    motion = Vec3{position.x - lastPosition.x, position.y - lastPosition.y, position.z - lastPosition.z,
                  position.w};
    const float squared = dot3(motion, motion);
    distanceMoved = squared > 0.0f ? std::sqrt(squared) : 0.0f;
    lastPosition = position;
    angleTurned = std::fabs(fastAcos(dot3(lastForward, forward)));
    lastForward = forward;
    if (isPaused()) return 1;
    if (viewportDirty > 0) --viewportDirty;
    if (projectionDirty > 0) --projectionDirty;
    updateMatrices();
    if (registration()) {
        const Vec3 zero{0, 0, 0, 1};
        moveInSearch(&position, &zero, 0.0f);
        searchNode = registration()->node;
    }
    return SearchableGameObject::tick(seconds);
}

void Camera::applyCapturePose(const Vec3* positionIn, const Vec3& forwardIn, const Vec3& upIn,
                              const float* fieldOfViewIn) {
    const std::uint8_t cube = cubeStep, orbit = orbitStep;
    cubeStep = orbitStep = NotCapturing;
    const float noRoll = 0.0f;
    setPose(positionIn, &forwardIn, &upIn, &noRoll, fieldOfViewIn);
    cubeStep = cube;
    orbitStep = orbit;
    updateMatrices();
}

void Camera::pauseForCapture() {
    Game* game = Game::instance();
    const bool paused = game && game->enginePaused();
    captureFlags = std::uint8_t(paused ? captureFlags | CaptureWasPaused : captureFlags & ~CaptureWasPaused);
    if (game) game->setPaused(true);
}

void Camera::resumeAfterCapture() {
    if (Game* game = Game::instance()) game->setPaused((captureFlags & CaptureWasPaused) != 0);
}

void Camera::stepCubeCapture() {
    struct Face {
        Vec3 forward, up;
    };
    static constexpr Face faces[6] = {
        {{0, 0, 1, 1}, {0, 1, 0, 1}},  {{-1, 0, 0, 1}, {0, 1, 0, 1}},
        {{0, 0, -1, 1}, {0, 1, 0, 1}}, {{1, 0, 0, 1}, {0, 1, 0, 1}},
        {{0, 1, 0, 1}, {0, 0, -1, 1}}, {{0, -0.99999f, 0.001f, 1}, {0, 0, 1, 1}},
    };
    if (cubeStep == NotCapturing) {
        pauseForCapture();
        cubeStep = 0;
    } else if (cubeStep < 6) {
        const float faceFieldOfView = 90.0f;
        applyCapturePose(capturePosition, faces[cubeStep].forward, faces[cubeStep].up, &faceFieldOfView);
        ++cubeStep;
    } else {
        resumeAfterCapture();
        cubeStep = NotCapturing;
    }
}

void Camera::startOrbitCapture(const Vec3& axis, const Vec3& centre, std::int32_t steps) {
    orbitAxis = axis;
    orbitCentre = centre;
    // The step is a byte whose top value means "not capturing".
    orbitSteps = steps < 0 ? 0 : (steps > NotCapturing - 1 ? NotCapturing - 1 : steps);
    stepOrbitCapture();
}

void Camera::stepOrbitCapture() {
    if (orbitStep == NotCapturing) {
        orbitStep = 0;
        pauseForCapture();
        savedPosition = position;
        savedForward = forward;
        savedUp = up;
    }
    // A full turn in orbitSteps steps; no steps is no turn.
    const float angle = orbitSteps > 0 ? wrapAngle(float(orbitStep) * TwoPi / float(orbitSteps)) : 0.0f;
    Vec3 axis = orbitAxis;
    normalize3(axis, axis);
    Vec3 turnedForward, turnedUp, offset, turnedOffset;
    rotateVectorAboutAxis(angle, axis, savedForward, &turnedForward);
    rotateVectorAboutAxis(angle, axis, savedUp, &turnedUp);
    sub3(offset, savedPosition, orbitCentre);
    rotateVectorAboutAxis(angle, axis, offset, &turnedOffset);
    Vec3 turnedPosition;
    add3(turnedPosition, orbitCentre, turnedOffset);
    turnedPosition.w = savedPosition.w;
    if (orbitStep >= orbitSteps) {
        resumeAfterCapture();
        orbitStep = NotCapturing;
    } else {
        ++orbitStep;
    }
    applyCapturePose(&turnedPosition, turnedForward, turnedUp, nullptr);
}

void Camera::setSearchNode(SearchNode* node, SearchMethodBits methods) {
    searchNode = node;
    if (!node) return;
    const Vec3 zero{0, 0, 0, 1};
    addToSearch(node, methods, &position, &zero, 0.0f, false, false, nullptr);
}

SearchCamera Camera::searchCamera() const {
    SearchCamera c;
    c.position = position;
    c.nearPlane = nearPlane;
    c.farPlane = farPlane;
    c.fieldOfView = fieldOfView;
    c.aspect = verticalScale;
    c.viewportWidth = float(viewport.width);
    c.viewportHeight = float(viewport.height);
    c.view = view;
    c.viewProjection = viewProjection;
    return c;
}

void Camera::gatherVisible() {
    if (!searchNode) return;
    searchGlobals().visibilitySearchStamp = advanceSearchStamp();
    searchNode->computeVisibility(searchNode, searchCamera());
}

void Camera::drawVisible() {
    if (searchNode) searchNode->renderVisible(searchNode);
}

} // namespace engine
