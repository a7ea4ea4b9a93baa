#include "engine/render/shader_pass_animator.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_descriptor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

namespace {

constexpr float AnimatorPi = 3.1415927f;

float reciprocalOf(float v) {
    return v != 0.0f ? 1.0f / v : 0.0f;
}

// The stage's colour scale and RGBA registers (stages 0 and 1 have them).
std::int32_t colorScaleRegister(int stage) {
    return stage == 0 ? ColorScaleRegister : stage == 1 ? ColorScaleRegister + 1 : 0;
}
std::int32_t rgbaRegister(int stage) {
    return stage == 0 ? ShaderRgbaRegister : stage == 1 ? ShaderRgbaRegister + 1 : 0;
}

float* registerOf(ShaderPassAnimationSet& set, std::int32_t reg) {
    return reg != 0 && set.vertex ? set.vertex->constant(reg) : nullptr;
}

template <class T> std::unique_ptr<ShaderPassAnimator> make() {
    return std::make_unique<T>();
}

template <class T> bool sameKind(const ShaderPassAnimator& a, const ShaderPassAnimator& b, const T*& other) {
    other = dynamic_cast<const T*>(&b);
    return other && a.kindRow == b.kindRow;
}

} // namespace

ShaderPassAnimator::~ShaderPassAnimator() {
    RenderStringTables* tables = RenderStringTables::current();
    if (tables && nameRow >= 0 && tables->animatorNames.column(nameRow, 0) == this)
        tables->animatorNames.setColumn(nameRow, 0, nullptr);
}

void ShaderPassAnimator::read(ParamFile& file, int textureStage) {
    char name[261] = {};
    file.readString("Name", "", name, sizeof name);
    if (name[0]) {
        if (RenderStringTables* tables = RenderStringTables::current()) {
            nameRow = tables->animatorNames.add(static_cast<const char*>(name), nullptr);
            tables->animatorNames.setColumn(nameRow, 0, this);
        }
    }
    stage = textureStage;
}

// --- UV animation ----------------------------------------------------------------------

void ShaderPassUvAnimator::read(ParamFile& file, int textureStage) {
    ShaderPassAnimator::read(file, textureStage);
    angle = readParamFloat(file, "angle", 0.0f);
    uCenter = readParamFloat(file, "uCenter", 0.0f);
    vCenter = readParamFloat(file, "vCenter", 0.0f);
    angularRate = readParamFloat(file, "uvAngularRate", 0.0f);
    uScale = readParamFloat(file, "uScale", 1.0f);
    vScale = readParamFloat(file, "vScale", 1.0f);
    uShear = readParamFloat(file, "uShear", 0.0f);
    vShear = readParamFloat(file, "vShear", 0.0f);
    uMax = readParamFloat(file, "uMax", 1.0f);
    vMax = readParamFloat(file, "vMax", 1.0f);
    uVelocity = readParamFloat(file, "uVelocity", 0.0f);
    vVelocity = readParamFloat(file, "vVelocity", 0.0f);
    useProjectionMatrix = readParamInt(file, "useProjectionMatrix", 0);
    correctForPs2Tiling = readParamInt(file, "correctForPS2Tiling", 0);
    uOffset = uCenter;
    vOffset = vCenter;
    inverseUScale = reciprocalOf(uScale);
    inverseVScale = reciprocalOf(vScale);
    rotating = angularRate != 0.0f;
    moving = uVelocity != 0.0f || vVelocity != 0.0f;
    refresh = true;
}

bool ShaderPassUvAnimator::isSameAs(const ShaderPassAnimator& o) const {
    const ShaderPassUvAnimator* b;
    if (!sameKind(*this, o, b)) return false;
    return uCenter == b->uCenter && vCenter == b->vCenter && uShear == b->uShear && vShear == b->vShear &&
           uScale == b->uScale && vScale == b->vScale && angle == b->angle && uVelocity == b->uVelocity &&
           vVelocity == b->vVelocity && angularRate == b->angularRate && uMax == b->uMax && vMax == b->vMax &&
           useProjectionMatrix == b->useProjectionMatrix && correctForPs2Tiling == b->correctForPs2Tiling;
}

void ShaderPassUvAnimator::update(std::int32_t now, const void*, ShaderPassAnimationSet& set,
                                  const ShaderPassDescriptor&) {
    if (now == lastUpdate) return;
    const float dt = elapsedSeconds(now);
    if (rotating || refresh) {
        angle += dt * angularRate;
        if (angle > AnimatorPi)
            angle -= 2.0f * AnimatorPi;
        else if (angle < -AnimatorPi)
            angle += 2.0f * AnimatorPi;
        float s, c;
        coarseSinCos(angle, s, c);
        if (float* row = registerOf(set, TexGenMatrixRow1Register)) {
            row[0] = c * uScale - s * vShear;
            row[1] = c * uShear - s * vScale;
            row[2] = 0.0f;
        }
        if (float* row = registerOf(set, TexGenMatrixRow1Register + (useProjectionMatrix ? 2 : 1))) {
            row[0] = s * uScale + c * vShear;
            row[1] = s * uShear + c * vScale;
            row[2] = 0.0f;
        }
    }
    if (moving || refresh) {
        if (moving) {
            uOffset = std::fmod(uOffset + dt * uVelocity, uMax);
            vOffset = std::fmod(vOffset + dt * vVelocity, vMax);
        }
        if (float* row = registerOf(set, TexGenMatrixRow1Register + (useProjectionMatrix ? 3 : 2))) {
            row[0] = uOffset;
            row[1] = vOffset;
            row[2] = 0.0f;
        }
    }
    refresh = false;
    lastUpdate = now;
}

std::unique_ptr<ShaderPassAnimator> ShaderPassUvAnimator::clone() const {
    return std::make_unique<ShaderPassUvAnimator>(*this);
}

// --- Texture lerp ----------------------------------------------------------------------

void ShaderPassTextureLerpAnimator::read(ParamFile& file, int textureStage) {
    ShaderPassAnimator::read(file, textureStage);
    direction = readParamInt(file, "Direction", -1);
}

bool ShaderPassTextureLerpAnimator::isSameAs(const ShaderPassAnimator& o) const {
    const ShaderPassTextureLerpAnimator* b;
    return sameKind(*this, o, b) && direction == b->direction;
}

void ShaderPassTextureLerpAnimator::update(std::int32_t now, const void*, ShaderPassAnimationSet& set,
                                           const ShaderPassDescriptor& descriptor) {
    if (now == lastUpdate) return;
    const TextureAnimationData* frameData =
        stage >= 0 && stage < MaxTextureStages ? set.texture[std::size_t(stage)].get() : nullptr;
    const float frame = frameData ? frameData->currentFrame : descriptor.getTextureFrame(stage);
    const float f = frame - std::floor(frame);
    if (float* scale = registerOf(set, colorScaleRegister(stage))) scale[3] = direction != 0 ? f : 1.0f - f;
    lastUpdate = now;
}

std::unique_ptr<ShaderPassAnimator> ShaderPassTextureLerpAnimator::clone() const {
    return std::make_unique<ShaderPassTextureLerpAnimator>(*this);
}

// --- Texture frames --------------------------------------------------------------------

void ShaderPassTextureFrameAnimator::read(ParamFile& file, int textureStage) {
    ShaderPassAnimator::read(file, textureStage);
    int looping = 1, reverse = 0;
    // The keys without a suffix, then the stage's own keys starting from them.
    for (const std::string& suffix : {std::string(), "_" + std::to_string(textureStage + 1)}) {
        currentFrame = readParamFloat(file, "animatedMapInitialFrame" + suffix, currentFrame);
        framesPerSecond = readParamFloat(file, "animatedMapFramesPerSecond" + suffix, framesPerSecond);
        looping = readParamInt(file, "animatedMapLooping" + suffix, looping);
        reverse = readParamInt(file, "animatedMapReverseLoopOnEnd" + suffix, reverse);
        loopToFrame = readParamInt(file, "animatedMapLoopOnEndToFrame" + suffix, loopToFrame);
    }
    frameFlags = std::uint8_t((reverse ? ReverseLoopOnEnd : 0) | (looping ? Looping : 0));
}

bool ShaderPassTextureFrameAnimator::isSameAs(const ShaderPassAnimator& o) const {
    const ShaderPassTextureFrameAnimator* b;
    return sameKind(*this, o, b) && framesPerSecond == b->framesPerSecond && frameFlags == b->frameFlags &&
           loopToFrame == b->loopToFrame && currentFrame == b->currentFrame && lastTime == b->lastTime &&
           jumpToEnd == b->jumpToEnd && stage == b->stage;
}

void ShaderPassTextureFrameAnimator::update(std::int32_t now, const void*, ShaderPassAnimationSet& set,
                                            const ShaderPassDescriptor& descriptor) {
    if ((frameFlags & Stopped) || now == lastTime) return;
    const float seconds = lastTime < 0 ? 0.0f : float(now - lastTime) * 0.001f;
    advance(seconds, descriptor.textureFrameCount(stage), set);
    lastTime = now;
}

void ShaderPassTextureFrameAnimator::advance(float seconds, int frameCount, ShaderPassAnimationSet& set) {
    const float n = float(frameCount);
    if (jumpToEnd) {
        jumpToEnd = 0;
        currentFrame = n - 1.0f;
    }
    // Without frames there is nothing to wrap around.
    if (frameCount > 0) {
        const float step = seconds * framesPerSecond;
        currentFrame += (frameFlags & RunningBackwards) ? -step : step;
        if (currentFrame >= n) {
            const float m = std::fmod(currentFrame, n);
            if (frameFlags & ReverseLoopOnEnd) {
                currentFrame = std::max(n - 1.0f - m, 0.0f);
                frameFlags |= RunningBackwards;
            } else {
                currentFrame =
                    loopToFrame == -1 ? m : std::fmod(m, n - float(loopToFrame)) + float(loopToFrame);
            }
            if (!(frameFlags & Looping)) frameFlags |= Stopped;
        }
        if (currentFrame < 0.0f) {
            if (frameFlags & ReverseLoopOnEnd) {
                currentFrame = std::fabs(std::fmod(currentFrame, n));
                frameFlags &= std::uint8_t(~RunningBackwards);
            } else if (frameFlags & RunningBackwards) {
                frameFlags |= Stopped;
            }
        }
        if (frameFlags & Stopped) currentFrame = (frameFlags & RunningBackwards) ? 0.0f : n - 1.0f;
    }
    if (stage >= 0 && stage < MaxTextureStages && set.texture[std::size_t(stage)])
        set.texture[std::size_t(stage)]->currentFrame = currentFrame;
}

std::unique_ptr<ShaderPassAnimator> ShaderPassTextureFrameAnimator::clone() const {
    return std::make_unique<ShaderPassTextureFrameAnimator>(*this);
}

// --- Colour fader ----------------------------------------------------------------------

void ShaderPassColorScaleAnimator::read(ParamFile& file, int textureStage) {
    ShaderPassAnimator::read(file, textureStage);
    file.readFloats("CurrentColorScale", current.data(), 4);
    original = current;
    file.readFloats("OriginalColorScale", original.data(), 4);
    mode = readParamInt(file, "ShaderColorScaleOrRGBA", 0);
    fadeRed = readParamInt(file, "FadeRed", 1);
    fadeGreen = readParamInt(file, "FadeGreen", 1);
    fadeBlue = readParamInt(file, "FadeBlue", 1);
    fadeAlpha = readParamInt(file, "FadeAlpha", 1);
    for (std::size_t k = 0; k < 4; ++k)
        reciprocal[k] = reciprocalOf(original[k]);
}

bool ShaderPassColorScaleAnimator::isSameAs(const ShaderPassAnimator& o) const {
    const ShaderPassColorScaleAnimator* b;
    return sameKind(*this, o, b) && fading == b->fading && from == b->from && to == b->to &&
           current == b->current && original == b->original && mode == b->mode && fadeRed == b->fadeRed &&
           fadeGreen == b->fadeGreen && fadeBlue == b->fadeBlue && fadeAlpha == b->fadeAlpha;
}

void ShaderPassColorScaleAnimator::startFade(const std::array<float, 4>& target, float startTime,
                                             float endTime) {
    from = current;
    to = target;
    fadeStart = startTime;
    fadeEnd = endTime;
    fading = true;
}

void ShaderPassColorScaleAnimator::update(std::int32_t now, const void*, ShaderPassAnimationSet& set,
                                          const ShaderPassDescriptor&) {
    if (!fading) return;
    float* reg = registerOf(set, mode == 0 ? colorScaleRegister(stage) : rgbaRegister(stage));
    // The switches in the order of the register's components.
    const bool on[4] = {fadeRed != 0, fadeBlue != 0, fadeGreen != 0, fadeAlpha != 0};
    const float t = fadeStart != fadeEnd ? (float(now) - fadeStart) / (fadeEnd - fadeStart) : 1.0f;
    const bool done = t >= 1.0f;
    if (done) fading = false;
    for (std::size_t k = 0; k < 4; ++k) {
        if (!on[k]) continue;
        current[k] = done ? to[k] : (1.0f - t) * from[k] + t * to[k];
        if (reg) reg[k] = current[k];
        scaled[k] = reciprocal[k] * current[k];
    }
}

std::unique_ptr<ShaderPassAnimator> ShaderPassColorScaleAnimator::clone() const {
    return std::make_unique<ShaderPassColorScaleAnimator>(*this);
}

// --- Kinds -----------------------------------------------------------------------------

ShaderPassAnimatorStringTable::ShaderPassAnimatorStringTable()
    : DynamicStringTable(2, true, true, 50, 4096, 1024) {
    registerKind("UVAnimation", make<ShaderPassUvAnimator>);
    registerKind("Lerp", make<ShaderPassTextureLerpAnimator>);
    registerKind("TextureFrame", make<ShaderPassTextureFrameAnimator>);
    registerKind("ColorFader", make<ShaderPassColorScaleAnimator>);
}

int ShaderPassAnimatorStringTable::registerKind(const char* kind, Factory factory) {
    const int row = add(kind, nullptr);
    if (row < 0) return row;
    if (std::size_t(row) >= factories_.size()) factories_.resize(std::size_t(row) + 1, nullptr);
    if (!factories_[std::size_t(row)]) factories_[std::size_t(row)] = factory;
    return row;
}

std::unique_ptr<ShaderPassAnimator> ShaderPassAnimatorStringTable::create(const char* kind) const {
    const int row = find(kind);
    if (row < 0 || std::size_t(row) >= factories_.size() || !factories_[std::size_t(row)]) return nullptr;
    std::unique_ptr<ShaderPassAnimator> animator = factories_[std::size_t(row)]();
    animator->kindRow = row;
    return animator;
}

} // namespace engine
