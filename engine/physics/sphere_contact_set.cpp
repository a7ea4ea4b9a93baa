#include "engine/physics/sphere_contact_set.h"

#include <cstring>

namespace engine {

int SphereContactSet::allocate(int capacity, int oneSidedIn, float minArea)
{
    triangles_.assign(static_cast<std::size_t>(capacity > 0 ? capacity : 0), Triangle{});
    oneSided = oneSidedIn;
    minimumArea = minArea;
    count_ = 0;
    return 1;
}

void SphereContactSet::release()
{
    triangles_.clear();
    triangles_.shrink_to_fit();
    count_ = 0;
}

int SphereContactSet::append(const Vec3 corners[3], const Vec3* normals)
{
    if (count_ >= static_cast<int>(triangles_.size())) {
        return 0;
    }
    Triangle& t = triangles_[static_cast<std::size_t>(count_++)];
    for (int i = 0; i < 3; ++i) {
        t.corners[i] = corners[i];
    }
    if (normals != nullptr) {
        for (int i = 0; i < 3; ++i) {
            t.normals[i] = normals[i];
        }
    } else {
        Vec3 e1, e2, n;
        sub3(e1, corners[1], corners[0]);
        sub3(e2, corners[2], corners[0]);
        cross3(n, e1, e2);
        normalize3(n, n);
        t.normals[0] = t.normals[1] = t.normals[2] = n;
    }
    return 1;
}

bool SphereContactSet::holds(const Vec3 corners[3]) const
{
    for (int i = 0; i < count_; ++i) {
        if (std::memcmp(triangles_[static_cast<std::size_t>(i)].corners, corners, sizeof(Vec3) * 3) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace engine
