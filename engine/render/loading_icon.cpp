#include "engine/render/loading_icon.h"

#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"
#include "engine/render/texture_map.h"
#include "platform/os/clock.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

constexpr int kMaxFrames = 99;      // "frame%02d" names two digits
constexpr int kMaxAnimations = 256; // far more than a loading screen shows

using A = LoadingIconAnimation;

void refuse(const std::string& package, const char* why) {
    platform::trace(platform::TraceLevel::Warning, "LoadingIcon", "UI\\%s.lsi: %s", package.c_str(), why);
}

// A track that reaches or passes the value it runs towards.
void reach(A& a, int track, int group, float target, float restart) {
    if (!a.loop[group]) {
        a.current[track] = target;
        a.state |= A::done(track);
    } else if (a.reverse[group]) {
        a.decreasing[track] ^= 1;
        a.current[track] = target;
    } else {
        a.current[track] = restart;
    }
}

// A track between a low and a high value.
void stepSorted(A& a, int track, int group, float low, float high) {
    if (a.state & A::done(track)) return;
    float& v = a.current[track];
    if (!a.decreasing[track]) {
        v += a.step[track];
        if (v >= high) reach(a, track, group, high, low);
    } else {
        v -= a.step[track];
        if (v <= low) reach(a, track, group, low, high);
    }
}

// The y track from its start to its end by its signed step, and back while turned round.
void stepY(A& a) {
    if (a.state & A::done(A::Y)) return;
    const bool forward = (a.decreasing[A::Y] != 0) == (a.yStart > a.yEnd);
    const float from = forward ? a.yStart : a.yEnd;
    const float target = forward ? a.yEnd : a.yStart;
    float& v = a.current[A::Y];
    v += forward ? a.step[A::Y] : -a.step[A::Y];
    if (target >= from ? v >= target : v <= target) reach(a, A::Y, A::Movement, target, a.yStart);
}

// Steps of one pass of a track over seconds; a time that is not positive stops the track.
float stepOver(float span, float seconds) {
    return seconds > 0.0f ? span / (seconds * LoadingIcon::TicksPerSecond) : 0.0f;
}

// Both tracks of a pair over seconds, or both stopped.
void setPairTime(A& a, int first, float spanFirst, float spanSecond, float seconds) {
    const std::uint16_t bits = std::uint16_t(A::done(first) | A::done(first + 1));
    a.step[first] = stepOver(spanFirst, seconds);
    a.step[first + 1] = stepOver(spanSecond, seconds);
    a.state = seconds > 0.0f ? std::uint16_t(a.state & ~bits) : std::uint16_t(a.state | bits);
}

void readSorted(ParamFile& file, const char* startKey, const char* endKey, float defaultValue, float scale,
                float& low, float& high, std::uint8_t& decreasing) {
    const float start = readParamFloat(file, startKey, defaultValue) * scale;
    const float end = readParamFloat(file, endKey, defaultValue) * scale;
    low = std::min(start, end);
    high = std::max(start, end);
    decreasing = start > end ? 1 : 0;
}

} // namespace

namespace {

// The icons started and not yet stopped, which an exit in the middle of a load stops.
std::mutex& runningLock() {
    static std::mutex lock;
    return lock;
}
std::vector<LoadingIcon*>& runningIcons() {
    static std::vector<LoadingIcon*> icons;
    return icons;
}
void forget(LoadingIcon* icon) {
    const std::lock_guard<std::mutex> lock(runningLock());
    std::erase(runningIcons(), icon);
}

} // namespace

LoadingIcon::LoadingIcon() = default;

LoadingIcon::~LoadingIcon() {
    forget(this);
    releaseFrames();
}

void LoadingIcon::stopRunning() {
    std::vector<LoadingIcon*> icons;
    {
        const std::lock_guard<std::mutex> lock(runningLock());
        icons = runningIcons();
    }
    for (LoadingIcon* icon : icons)
        icon->stop();
}

int LoadingIcon::runningCount() {
    const std::lock_guard<std::mutex> lock(runningLock());
    return static_cast<int>(runningIcons().size());
}

void LoadingIcon::releaseFrames() {
    for (LoadingIconFrame& f : frames)
        if (f.texture) f.texture->release();
    frames.clear();
}

std::uint32_t LoadingIcon::now() const {
    return platform::tickCount();
}

int LoadingIcon::load(const char* name) {
    packageName.assign(name ? name : "", 0, 128);
    DataAccess* fs = DataAccess::current();
    if (!fs) return 0;
    const int retained = fs->setRetainEntries(false);
    const std::string bundle = "UI\\" + packageName + ".lsi";
    int ok = 0;
    if (!mountBundle(bundle)) {
        refuse(packageName, "the package is missing or damaged");
    } else {
        ParamFile info;
        if (!info.load("icon_info.ini"))
            refuse(packageName, "the package holds no icon_info.ini");
        else
            ok = readInfo(info);
        unmountBundle(bundle, false);
    }
    fs->setRetainEntries(retained != 0);
    return ok;
}

int LoadingIcon::readInfo(ParamFile& file) {
    animations.clear();
    releaseFrames();
    frameCount = animationCount = 0;
    if (!file.selectSection("General")) {
        refuse(packageName, "icon_info.ini has no General section");
        return 0;
    }
    const int frameTotal = readParamInt(file, "NumberOfFrames", 0);
    const int animationTotal = readParamInt(file, "NumberOfAnimations", 0);
    const int refresh = readParamInt(file, "RefreshDisplay", 1);
    if (frameTotal < 0 || frameTotal > kMaxFrames || animationTotal < 0 || animationTotal > kMaxAnimations) {
        refuse(packageName, "a frame or animation count out of range");
        return 0;
    }
    std::vector<LoadingIconAnimation> read(static_cast<std::size_t>(animationTotal));
    for (int i = 0; i < animationTotal; ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "Animation%d", i + 1);
        if (!file.selectSection(section)) {
            refuse(packageName, "an animation section is missing");
            return 0;
        }
        readAnimation(file, read[std::size_t(i)]);
    }
    refreshDisplay = refresh;
    frameCount = frameTotal;
    animationCount = animationTotal;
    animations = std::move(read);
    frames.assign(std::size_t(frameTotal), LoadingIconFrame{});
    return 1;
}

void LoadingIcon::readAnimation(ParamFile& file, LoadingIconAnimation& a) {
    a = LoadingIconAnimation{};
    a.referenceName = readParamText(file, "ReferenceName", "", 128);
    const float delay = readParamFloat(file, "StartTime", 0.0f);
    if (delay > 0.0f) {
        a.startDelay = std::int32_t(std::min(delay * 1000.0f, 2.0e9f));
        a.state |= A::WaitingForStart;
    }

    const int startFrame = std::clamp(readParamInt(file, "StartFrame", 1), -32767, 32767);
    const int endFrame = std::clamp(readParamInt(file, "EndFrame", 1), -32767, 32767);
    a.firstFrame = std::int16_t(std::min(startFrame, endFrame) - 1);
    a.lastFrame = std::int16_t(std::max(startFrame, endFrame) - 1);
    a.decreasing[A::Frame] = endFrame < startFrame ? 1 : 0;
    a.loop[A::Animation] = std::uint8_t(readParamInt(file, "LoopAnimation", 0) != 0);
    a.reverse[A::Animation] = std::uint8_t(readParamInt(file, "ReversableAnimation", 0) != 0);
    a.step[A::Frame] = stepOver(float(a.lastFrame - a.firstFrame), readParamFloat(file, "AnimateTime", 0.0f));

    readSorted(file, "StartPosX", "EndPosX", 0.0f, 1.0f, a.xLow, a.xHigh, a.decreasing[A::X]);
    a.yStart = readParamFloat(file, "StartPosY", 0.0f);
    a.yEnd = readParamFloat(file, "EndPosY", 0.0f);
    a.decreasing[A::Y] = a.yStart > a.yEnd ? 1 : 0;
    a.loop[A::Movement] = std::uint8_t(readParamInt(file, "LoopMovement", 0) != 0);
    a.reverse[A::Movement] = std::uint8_t(readParamInt(file, "ReversableMovement", 0) != 0);
    a.setMoveTime(readParamFloat(file, "MoveTime", 0.0f));

    readSorted(file, "StartSizeX", "EndSizeX", 32.0f, 1.0f, a.sizeXLow, a.sizeXHigh, a.decreasing[A::SizeX]);
    readSorted(file, "StartSizeY", "EndSizeY", 32.0f, 1.0f, a.sizeYLow, a.sizeYHigh, a.decreasing[A::SizeY]);
    a.loop[A::Sizing] = std::uint8_t(readParamInt(file, "LoopSizing", 0) != 0);
    a.reverse[A::Sizing] = std::uint8_t(readParamInt(file, "ReversableSizing", 0) != 0);
    a.setSizeTime(readParamFloat(file, "SizeTime", 0.0f));

    readSorted(file, "StartOpacity", "EndOpacity", 100.0f, 0.01f, a.opacityLow, a.opacityHigh,
               a.decreasing[A::Opacity]);
    a.alphaBlending = std::uint8_t(readParamInt(file, "AlphaBlendingOn", 1) != 0);
    a.loop[A::Fading] = std::uint8_t(readParamInt(file, "LoopOpacity", 0) != 0);
    a.reverse[A::Fading] = std::uint8_t(readParamInt(file, "ReversableOpacity", 0) != 0);
    const float opacityTime = readParamFloat(file, "OpacityTime", 0.0f);
    a.step[A::Opacity] = stepOver(a.opacityHigh - a.opacityLow, opacityTime);
    if (!(opacityTime > 0.0f)) a.state |= A::done(A::Opacity);

    a.current[A::Frame] = a.firstFrame;
    a.current[A::X] = a.xLow;
    a.current[A::Y] = a.yStart;
    a.current[A::SizeX] = a.sizeXLow;
    a.current[A::SizeY] = a.sizeYLow;
    a.current[A::Opacity] = a.opacityLow;
}

void LoadingIconAnimation::setMoveTime(float seconds) {
    setPairTime(*this, X, xHigh - xLow, yEnd - yStart, seconds);
}

void LoadingIconAnimation::setSizeTime(float seconds) {
    setPairTime(*this, SizeX, sizeXHigh - sizeXLow, sizeYHigh - sizeYLow, seconds);
}

int LoadingIcon::start() {
    startTime = now();
    drawFrame();
    running = 1;
    const std::lock_guard<std::mutex> lock(runningLock());
    if (std::find(runningIcons().begin(), runningIcons().end(), this) == runningIcons().end())
        runningIcons().push_back(this);
    return 1;
}

void LoadingIcon::resetBase() {
    running = 0;
    startTime = 0;
    frameHook_ = nullptr;
    hookUser_ = nullptr;
}

void LoadingIcon::stop() {
    forget(this);
    resetBase();
}

LoadingIconAnimation* LoadingIcon::findAnimation(const char* name) {
    if (!name) return nullptr;
    for (LoadingIconAnimation& a : animations)
        if (a.referenceName == name) return &a;
    return nullptr;
}

void LoadingIcon::setAnimationPosition(const char* name, float x, float y) {
    if (LoadingIconAnimation* a = findAnimation(name)) {
        a->current[A::X] = x;
        a->current[A::Y] = y;
    }
}

void LoadingIcon::setAnimationSize(const char* name, float w, float h) {
    if (LoadingIconAnimation* a = findAnimation(name)) {
        a->current[A::SizeX] = w;
        a->current[A::SizeY] = h;
    }
}

void LoadingIcon::setAnimationOpacity(const char* name, float value) {
    if (LoadingIconAnimation* a = findAnimation(name)) a->current[A::Opacity] = value;
}

void LoadingIcon::setAnimationColor(const char* name, std::uint32_t rgb) {
    if (LoadingIconAnimation* a = findAnimation(name)) {
        a->colour = rgb;
        a->useColour = 1;
    }
}

void LoadingIcon::drawFrame() {
    if (frameHook_) frameHook_(float(now() - startTime) * 0.001f, hookUser_);
}

void LoadingIcon::advanceAnimation(LoadingIconAnimation& a, std::uint32_t nowMs) {
    if (a.state & A::WaitingForStart) {
        if (std::int64_t(nowMs - startTime) < a.startDelay) return;
        a.state = std::uint16_t(a.state & ~A::WaitingForStart);
    }
    stepSorted(a, A::Frame, A::Animation, a.firstFrame, a.lastFrame);
    stepSorted(a, A::X, A::Movement, a.xLow, a.xHigh);
    stepY(a);
    stepSorted(a, A::SizeX, A::Sizing, a.sizeXLow, a.sizeXHigh);
    stepSorted(a, A::SizeY, A::Sizing, a.sizeYLow, a.sizeYHigh);
    stepSorted(a, A::Opacity, A::Fading, a.opacityLow, a.opacityHigh);
}

void LoadingIcon::drawAnimation(const LoadingIconAnimation& a) {
    const float f = a.current[A::Frame];
    // A frame the package has no texture slot for is not drawn.
    if (!(f >= 0.0f) || f >= float(frames.size())) return;
    const LoadingIconFrame& frame = frames[std::size_t(f)];
    const float w = a.current[A::SizeX], h = a.current[A::SizeY];
    const float opacity = a.current[A::Opacity] * 255.0f;
    const std::uint32_t alpha = opacity > 0.0f ? std::uint32_t(std::min(opacity, 255.0f)) : 0u;
    const std::uint32_t rgb = a.useColour ? (a.colour & 0xFFFFFF) : 0xFFFFFF;
    drawSprite(a, frame, a.current[A::X] - w * 0.5f, a.current[A::Y] - h * 0.5f + 15.0f, w, h,
               alpha << 24 | rgb);
}

std::string writeLoadingIconInfo(const LoadingIconPackage& package) {
    std::string out;
    writeParamSection(out, "General", package.general);
    writeNumberedParamSections(out, "Animation", package.animations);
    return out;
}

std::vector<std::uint8_t> writeLoadingIconPackage(const LoadingIconPackage& package) {
    BundleWriter bundle;
    const std::string info = writeLoadingIconInfo(package);
    bundle.add("icon_info.ini", std::vector<std::uint8_t>(info.begin(), info.end()));
    for (std::size_t i = 0; i < package.frames.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%02d.dxt", int(i + 1));
        bundle.add(name, package.frames[i]);
    }
    return bundle.build(BundleOptions{});
}

} // namespace engine
