#include "engine/audio/game/qv_vehicle_sounds.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/car_engine_sound_emitter.h"
#include "engine/audio/material_sound_emitter.h"
#include "engine/audio/vehicle_body_sound_emitter.h"
#include "engine/audio/vehicle_suspension_sound_emitter.h"
#include "engine/core/data/param_file.h"

#include <string>

namespace engine {

QvVehicleSounds::~QvVehicleSounds() {
    release();
}

int QvVehicleSounds::create(AuralScape& scape, ParamFile& file, SoundGroup* engines, SoundGroup* effects,
                            const QvVehicleSoundSource& source, CollisionMaterialTable* materials) {
    release();
    const Vec3* position = source.soundPosition();
    const Vec3* velocity = source.soundVelocity();
    int made = 0;
    // Each is held by the scape's tree and by this list: whichever lets go last frees it.
    const auto adopt = [&](SoundEmitter* emitter) {
        emitter->addRef();
        scape.addEmitter(emitter, true);
        ++made;
    };
    if (file.selectSection(EnginePrefix)) {
        engine_ = new CarEngineSoundEmitter(engines);
        engine_->initialise(&file, EnginePrefix, source.soundEngineRPM(), position, velocity,
                            source.soundRPMScale(), source.soundThrottle());
        adopt(engine_);
    }
    auto* body = new VehicleBodySoundEmitter(effects, 4, true);
    if (body->load(&file, BodyPrefix, position, velocity, source.soundWreckState(),
                   source.soundBodyContact())) {
        body->setImpulseSource(source.soundBodyJolt());
        body_ = body;
        adopt(body_);
    } else {
        body->release();
    }
    auto* suspension = new VehicleSuspensionSoundEmitter(effects, 5, true);
    if (suspension->load(&file, BodyPrefix, position, velocity)) {
        suspension_ = suspension;
        adopt(suspension_);
    } else {
        suspension->release();
    }
    const int tires = source.soundTireCount();
    if (materials && tires > 0) {
        // The scape's tree holds it unregistered: its contacts place their own sounds.
        surface_ =
            scape.createMaterialSoundEmitter(tires, materials, source.soundTireMaterial(),
                                             source.soundTireClass(), effects, position, velocity, false);
        if (surface_) {
            surface_->addRef();
            for (int t = 0; t < tires; ++t) {
                surface_->setSource(t, source.soundTireContact(t), source.soundTireRecord(t), nullptr);
                surface_->setSurfaceSource(t, source.soundTireSurface(t), source.soundTireInContact(t));
            }
            ++made;
        }
    }
    return made;
}

void QvVehicleSounds::drop(SoundEmitter*& emitter) {
    if (!emitter) return;
    if (emitter->parent()) {
        emitter->detach();
        emitter->release();
    }
    emitter->release();
    emitter = nullptr;
}

void QvVehicleSounds::release() {
    SoundEmitter* emitters[] = {engine_, body_, suspension_, surface_};
    for (SoundEmitter*& e : emitters)
        drop(e);
    engine_ = nullptr;
    body_ = nullptr;
    suspension_ = nullptr;
    surface_ = nullptr;
}

void QvVehicleSounds::onShift(int /*direction*/) {
    if (engine_ && engine_->isEnabled()) engine_->playShiftSound(false);
}

void QvVehicleSounds::onLanding(const Vec3& velocity) {
    if (suspension_ && suspension_->isEnabled()) suspension_->onTouchdown(false, &velocity);
}

void QvVehicleSounds::enable() {
    SoundEmitter* emitters[] = {engine_, body_, suspension_, surface_};
    for (SoundEmitter* e : emitters)
        if (e) e->enable();
}

void QvVehicleSounds::disable() {
    SoundEmitter* emitters[] = {engine_, body_, suspension_, surface_};
    for (SoundEmitter* e : emitters)
        if (e) e->disable();
}

} // namespace engine
