#include "engine/render/tire_track.h"

#include "engine/core/math/trig_tables.h"
#include "engine/render/picture_random.h"

namespace engine {

namespace {

constexpr Vec3 Unset{0, 0, 0, 1};
constexpr float LiftJitter = 0.01f / 32768.0f;

TireTrackMaker tireTrackMaker = nullptr;

bool unset(const Vec3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 1.0f;
}

Vec3 unit(const Vec3& v) {
    Vec3 out = v;
    normalize3(out, v);
    return out;
}

Vec3 lifted(const Vec3& p, const Vec3& n, float lift, const Vec3& side, float w) {
    return Vec3{p.x + lift * n.x + w * side.x, p.y + lift * n.y + w * side.y, p.z + lift * n.z + w * side.z,
                1.0f};
}

std::uint8_t alphaByte(float a) {
    if (a >= 1.0f) return 255;
    if (a <= 0.0f) return 0;
    return static_cast<std::uint8_t>(a * 255.0f + 0.5f);
}

} // namespace

TireTrack::TireTrack(bool active) : GameObject(active) {}

TireTrack* TireTrack::init(const char* materialName, int stripCount, float height, std::uint32_t colour) {
    height_ = height;
    red_ = static_cast<std::uint8_t>(colour >> 16);
    green_ = static_cast<std::uint8_t>(colour >> 8);
    blue_ = static_cast<std::uint8_t>(colour);
    const int strips = stripCount > 0 ? stripCount : 0;
    vertices_.assign(static_cast<std::size_t>(strips * StripVertices), TireTrackVertex{});
    lengths_.assign(static_cast<std::size_t>(strips), 0);
    createMesh(materialName, strips);
    clear();
    return this;
}

void TireTrack::setLength(int strip, int length) {
    lengths_[static_cast<std::size_t>(strip)] = length;
    stripChanged(strip);
}

void TireTrack::write(int index, const Vec3& p, const Vec3& n, float u, float v, std::uint32_t colour) {
    TireTrackVertex& out = vertices_[static_cast<std::size_t>(currentStrip_ * StripVertices + index)];
    out = TireTrackVertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, colour, u, v};
}

void TireTrack::nextStrip() {
    currentStrip_ = (currentStrip_ + 1) % stripCount();
    committed_ = 0;
    accumulatedLength_ = 0.0f;
}

void TireTrack::addPoint(const Vec3& P, const Vec3& N, float w, float breakAngle, float alpha) {
    if (lengths_.empty()) return;
    // The colour bytes are used as they are; only the alpha is a fraction.
    const std::uint32_t colour = std::uint32_t(alphaByte(alpha)) << 24 | std::uint32_t(red_) << 16 |
                                 std::uint32_t(green_) << 8 | std::uint32_t(blue_);
    if (restart_) {
        lastPosition_ = P;
        lastCommitted_ = P;
        lastNormal_ = N;
        restart_ = false;
    }
    currentPosition_ = P;
    currentNormal_ = N;
    // A jitter of the lift keeps overlapping marks from fighting over the same depth.
    const float lift =
        height_ + static_cast<float>(pictureRandom(PictureRandom::TireTracks).next15()) * LiftJitter;
    if (P.x == lastPosition_.x && P.y == lastPosition_.y && P.z == lastPosition_.z && lastPosition_.w == 1.0f)
        return;

    Vec3 d;
    sub3(d, lastCommitted_, P);
    const float L = length3(d);
    const float s = L / (2.0f * w);
    const float v = committed_ > 0 ? s + accumulatedLength_ : 0.0f;
    Vec3 side;
    cross3(side, unit(d), N);
    leftEdge_ = lifted(P, N, lift, side, -w);
    rightEdge_ = lifted(P, N, lift, side, w);

    if (committed_ == 0) {
        write(0, lifted(lastPosition_, lastNormal_, lift, side, -w), lastNormal_, 0.0f, 0.0f, colour);
        write(1, lifted(lastPosition_, lastNormal_, lift, side, w), lastNormal_, 1.0f, 0.0f, colour);
        write(2, leftEdge_, N, 0.0f, 0.0f, colour);
        write(3, rightEdge_, N, 1.0f, 0.0f, colour);
        committed_ = 2;
        setLength(currentStrip_, 4);
        lastPosition_ = lastCommitted_ = P;
        committedDirection_ = Unset;
        return;
    }

    write(committed_, leftEdge_, N, 0.0f, v, colour);
    write(committed_ + 1, rightEdge_, N, 1.0f, v, colour);
    setLength(currentStrip_, committed_ + 2);

    Vec3 heading;
    sub3(heading, P, lastCommitted_);
    heading = unit(heading);
    if (unset(committedDirection_)) committedDirection_ = heading;
    const float turn = fastAcos(dot3(heading, committedDirection_));
    if (!((turn > breakAngle || s > textureLengthLimit_) && L > MinimumCommitDistance)) return;

    accumulatedLength_ += s;
    committed_ += 2;
    Vec3 along;
    sub3(along, P, lastPosition_);
    committedDirection_ = unit(along);
    lastCommitted_ = lastPosition_ = P;
    lastNormal_ = N;
    // A full strip hands over to the next; its first point continues from here, so the
    // mark stays joined.
    if (committed_ > StripVertices - 1) nextStrip();
}

int TireTrack::breakStrip() {
    if (restart_) return 1;
    if (committed_ > 0 && !lengths_.empty()) nextStrip();
    restart_ = true;
    return 1;
}

void TireTrack::clear() {
    for (int strip = 0; strip < stripCount(); ++strip)
        setLength(strip, 0);
    committed_ = 0;
    accumulatedLength_ = 0.0f;
    currentStrip_ = 0;
}

int TireTrack::prepareGeometry() {
    if (textureLengthLimit_ == 0.0f) {
        const float width = materialTextureWidth();
        if (width > 0.0f) textureLengthLimit_ = 2048.0f / width * 0.125f;
    }
    return GameObject::prepareGeometry();
}

TireTrackMaker setTireTrackMaker(TireTrackMaker maker) {
    const TireTrackMaker previous = tireTrackMaker;
    tireTrackMaker = maker;
    return previous;
}

TireTrack* createTireTrack(bool active) {
    return tireTrackMaker ? tireTrackMaker(active) : new TireTrack(active);
}

} // namespace engine
