// The animated picture shown while the game loads: a package "UI\<name>.lsi" (a resource
// bundle) holds "icon_info.ini" and the frame textures "frame01.dxt" and on. Each animation
// cycles through a range of the frames while it moves, resizes and fades on tracks of its
// own, stepped once per 17 ms tick. The platform's form loads the textures, draws the
// frames from a thread of its own and presents them.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/data/param_file_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class BaseTextureMap;
class ParamFile;

struct LoadingIconAnimation {
    // Tracks, in the order of their done bits.
    enum Track : int { Frame = 0, X, Y, SizeX, SizeY, Opacity, TrackCount };
    // Which loop and reverse flags a track shares.
    enum Group : int { Animation = 0, Movement, Sizing, Fading };
    static constexpr std::uint16_t WaitingForStart = 0x40;
    static constexpr std::uint16_t done(int track) { return std::uint16_t(1u << track); }

    // Per-tick steps covering the movement (x and y) or the sizing tracks in the given time;
    // a time that is not positive (or not a number) stops those tracks instead.
    void setMoveTime(float seconds);
    void setSizeTime(float seconds);

    std::string referenceName;
    std::int16_t firstFrame = 0, lastFrame = 0;
    float xLow = 0, yStart = 0, xHigh = 0, yEnd = 0;
    float sizeXLow = 32, sizeYLow = 32, sizeXHigh = 32, sizeYHigh = 32;
    float opacityLow = 1, opacityHigh = 1;
    std::uint8_t loop[4] = {};
    std::uint8_t reverse[4] = {};
    std::uint8_t decreasing[TrackCount] = {}; // the track runs towards its low value (y: back to its start)
    std::uint8_t alphaBlending = 1;
    std::uint16_t state = 0;
    float step[TrackCount] = {};
    float current[TrackCount] = {};
    std::uint32_t colour = 0xFFFFFF;
    std::uint8_t useColour = 0;
    std::int32_t startDelay = 0; // milliseconds
};

struct LoadingIconFrame {
    BaseTextureMap* texture = nullptr; // owned; null when the file did not load
    std::int32_t width = 0, height = 0;
    std::int32_t format = 0;
};

class LoadingIcon : public BaseObject {
public:
    static constexpr std::uint32_t TickMilliseconds = 17;
    static constexpr float TicksPerSecond = 58.82353f;
    using FrameHook = void (*)(float seconds, void* user);

    LoadingIcon();
    // Releases every frame texture.
    ~LoadingIcon() override;

    // Mounts "UI\<name>.lsi", reads its "icon_info.ini" and unmounts it again. 0 when the
    // package is not there or damaged: the icon then has no frames and no animations.
    virtual int load(const char* name);
    // Start time now, one frame drawn, running.
    virtual int start();
    virtual void stop();
    // Stops every icon started and not stopped (the platform's: its thread ends). What ends
    // the program in the middle of a load calls it first: a drawing thread left running
    // would draw on the device and window the exit takes down.
    static void stopRunning();
    static int runningCount();
    // The first animation of the reference name (case-sensitive); none: nothing changes.
    virtual void setAnimationPosition(const char* name, float x, float y);
    virtual void setAnimationSize(const char* name, float w, float h);
    virtual void setAnimationOpacity(const char* name, float value);
    virtual void setAnimationColor(const char* name, std::uint32_t rgb);
    // The frame hook with the seconds since start.
    virtual void drawFrame();
    // One frame of an animation into a rectangle of the 640 x 480 screen.
    virtual void drawSprite(const LoadingIconAnimation& animation, const LoadingIconFrame& frame, float x,
                            float y, float w, float h, std::uint32_t argb) = 0;
    // "General" and every "Animation%d"; 0 for a missing section.
    virtual int readInfo(ParamFile& file);
    virtual void readAnimation(ParamFile& file, LoadingIconAnimation& animation);

    // One tick of every track of the animation, against the clock now.
    void advanceAnimation(LoadingIconAnimation& animation, std::uint32_t nowMs);
    void drawAnimation(const LoadingIconAnimation& animation);

    void setFrameHook(FrameHook hook, void* user) {
        frameHook_ = hook;
        hookUser_ = user;
    }

    std::int32_t frameCount = 0;
    std::int32_t animationCount = 0;
    std::int32_t refreshDisplay = 1;
    std::int32_t running = 0;
    std::vector<LoadingIconAnimation> animations;
    std::vector<LoadingIconFrame> frames;
    std::uint32_t startTime = 0;
    std::string packageName;

protected:
    // The milliseconds clock the icon runs on (timeGetTime's).
    virtual std::uint32_t now() const;
    void resetBase();
    LoadingIconAnimation* findAnimation(const char* name);
    void releaseFrames();

private:
    FrameHook frameHook_ = nullptr;
    void* hookUser_ = nullptr;
};

// What a package holds, for the content tools and tests: the keys of "General" and of each
// "Animation%d" section, and the bytes of each frame texture file.
struct LoadingIconPackage {
    ParamSectionSource general;
    std::vector<ParamSectionSource> animations;
    std::vector<std::vector<std::uint8_t>> frames;
};
// The "icon_info.ini" text of the package.
std::string writeLoadingIconInfo(const LoadingIconPackage& package);
// The ".lsi" bundle: "icon_info.ini", then "frame01.dxt" and on.
std::vector<std::uint8_t> writeLoadingIconPackage(const LoadingIconPackage& package);

} // namespace engine
