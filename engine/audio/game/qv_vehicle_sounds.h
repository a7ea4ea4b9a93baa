// A vehicle's own emitters: the engine's loops and shift, the body's wreck impacts and the
// tires' touchdown and suspension thumps, made from the vehicle's sound file below the sound
// scape's emitter root, each following what the vehicle says of itself every tick. The
// vehicles implement the source and pass on their shifts, landings, crashes and switches.
#pragma once

#include <cstdint>

namespace engine {

class AuralScape;
class CarEngineSoundEmitter;
class CollisionMaterialTable;
class CollisionObject;
class MaterialSoundEmitter;
class ParamFile;
class SoundEmitter;
class SoundGroup;
class VehicleBodySoundEmitter;
class VehicleSuspensionSoundEmitter;
struct Vec3;

// What the emitters read of a vehicle; the pointers stay valid while the vehicle lives, and
// a null one leaves its input unbound.
class QvVehicleSoundSource {
public:
    virtual ~QvVehicleSoundSource() = default;
    virtual const Vec3* soundPosition() const = 0;
    virtual const Vec3* soundVelocity() const = 0;
    // The engine's speed and the throttle (0..1); the speed at which the engine's loops reach
    // the file's top speed.
    virtual const float* soundEngineRPM() const = 0;
    virtual const float* soundThrottle() const = 0;
    virtual float soundRPMScale() const = 0;
    // Nonzero while the vehicle wrecks, and while its body touches something; the body's peak
    // velocity change of the step.
    virtual const std::int32_t* soundWreckState() const = 0;
    virtual const std::int32_t* soundBodyContact() const = 0;
    virtual const Vec3* soundBodyJolt() const = 0;
    // The tires: their collision material and class (numbers from 1), and each one's
    // contact point, the collision record it touches, the terrain's surface byte under it
    // and whether it touches.
    virtual int soundTireCount() const { return 0; }
    virtual int soundTireMaterial() const { return 0; }
    virtual int soundTireClass() const { return 0; }
    virtual const Vec3* soundTireContact(int /*tire*/) const { return nullptr; }
    virtual CollisionObject* const* soundTireRecord(int /*tire*/) const { return nullptr; }
    virtual const std::uint8_t* soundTireSurface(int /*tire*/) const { return nullptr; }
    virtual const std::int32_t* soundTireInContact(int /*tire*/) const { return nullptr; }
};

class QvVehicleSounds {
public:
    // The sections the vehicle sound files hold.
    static constexpr const char* EnginePrefix = "Engine";
    static constexpr const char* BodyPrefix = "";

    QvVehicleSounds() = default;
    ~QvVehicleSounds();
    QvVehicleSounds(const QvVehicleSounds&) = delete;
    QvVehicleSounds& operator=(const QvVehicleSounds&) = delete;

    // The emitters the file has sections for, in the scape's registry: the engine in the
    // engines' group, the body and suspension in the effects'; with a material table, the
    // tires' drive-on sounds of its surfaces in the effects' group. The number made.
    int create(AuralScape& scape, ParamFile& file, SoundGroup* engines, SoundGroup* effects,
               const QvVehicleSoundSource& source, CollisionMaterialTable* materials = nullptr);
    // Every emitter out of the scape and released.
    void release();

    // +1 up, -1 down.
    void onShift(int direction);
    // The landing velocity in the vehicle's frame.
    void onLanding(const Vec3& velocity);
    void enable();
    void disable();

    CarEngineSoundEmitter* engine() const { return engine_; }
    VehicleBodySoundEmitter* body() const { return body_; }
    VehicleSuspensionSoundEmitter* suspension() const { return suspension_; }
    MaterialSoundEmitter* surface() const { return surface_; }

private:
    void drop(SoundEmitter*& emitter);

    CarEngineSoundEmitter* engine_ = nullptr;
    VehicleBodySoundEmitter* body_ = nullptr;
    VehicleSuspensionSoundEmitter* suspension_ = nullptr;
    MaterialSoundEmitter* surface_ = nullptr;
};

} // namespace engine
