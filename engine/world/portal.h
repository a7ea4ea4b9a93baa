// A flat four-cornered opening through which one zone sees and reaches another, and the
// screen-quad arithmetic on which the zone-by-zone visibility rests.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/matrix4.h"

namespace engine {

// Four points in normalised device coordinates (y up), clockwise.
struct ScreenQuad {
    float x[4] = {};
    float y[4] = {};

    void setPoint(int i, float px, float py) {
        x[i] = px;
        y[i] = py;
    }
    void sortClockwise();
    int isConvexClockwise() const;
    // Points on an edge are inside.
    int contains(float px, float py) const;
    // (minX, maxY), (maxX, maxY), (maxX, minY), (minX, minY) of count points.
    void boundingRectangle(const float* px, const float* py, int count);
    // The x and y of four homogeneous points (x, y, z, w each).
    void fromClipPoints(const Vec3* points);

    static ScreenQuad fullScreen();
};

// 1 and the intersection in pointOut when the segments meet (ends included).
int intersectSegments2D(const float a0[2], const float a1[2], const float b0[2], const float b1[2],
                        float pointOut[2]);
// 1 and the overlap of a (the region so far) and b in out; 0 when they do not overlap.
int intersectScreenQuads(const ScreenQuad& a, const ScreenQuad& b, ScreenQuad& out);
int pointInsidePortalEdges(const Vec3& p, const Vec3& normal, const Vec3& c0, const Vec3& c1, const Vec3& c2,
                           const Vec3& c3);

// What the portal projection and the zone visibility read of the current camera.
struct SearchCamera {
    Vec3 position{0, 0, 0, 1};
    float nearPlane = 1;
    float farPlane = 1000;
    float fieldOfView = 90; // horizontal, degrees
    float aspect = 0.75f;   // vertical over horizontal
    float viewportWidth = 640;
    float viewportHeight = 480;
    Matrix4 view = IdentityMatrix4;
    Matrix4 viewProjection = IdentityMatrix4;
};

// The camera's axes in the world are the columns of its view matrix: 0 right, 1 up,
// 2 forward.
inline Vec3 cameraAxis(const SearchCamera& camera, int column) {
    return Vec3{camera.view.m[0][column], camera.view.m[1][column], camera.view.m[2][column], 0.0f};
}

class Portal : public GameObject {
public:
    Portal() : GameObject(true) {}

    void setup(const Vec3 cornersIn[4], int zoneAIn, int zoneBIn, int enabledIn);
    int touchesSphere(const Vec3& centre, float radius, float* distanceOut) const;
    int isCrossedBySegment(const Vec3& from, const Vec3& to, Vec3* crossingOut) const;
    // 1 and the portal's screen region when some part of it can be on the screen.
    int projectToScreen(ScreenQuad& quad, const SearchCamera& camera) const;

    Vec3 corners[4];
    Vec3 normal;
    float planeDistance = 0;
    Vec3 edgePlanes[4];
    int zoneA = 0;
    int zoneB = 0;
    int enabled = 1;
};

} // namespace engine
