#include "engine/scene/toy_file_writer.h"

namespace engine {

namespace {

// "[list] countKey = n", then "<prefix>1" to "<prefix>n"; nothing for an empty list.
void writeList(std::string& out, const char* list, const char* countKey, const char* prefix,
               const std::vector<ParamSectionSource>& sections) {
    if (sections.empty()) return;
    ParamSectionSource header;
    header.set(countKey, static_cast<int>(sections.size()));
    writeParamSection(out, list, header);
    writeNumberedParamSections(out, prefix, sections);
}

} // namespace

std::string writeToyFile(const ToyFileSource& file) {
    std::string out;
    if (!file.triggers.empty()) {
        ParamSectionSource header;
        header.set("NumberOfTriggers", static_cast<int>(file.triggers.size()));
        writeParamSection(out, "Triggers", header);
        for (std::size_t i = 0; i < file.triggers.size(); ++i) {
            const ToyTriggerSource& t = file.triggers[i];
            ParamSectionSource keys = t.keys;
            keys.set("NumberOfActions", static_cast<int>(t.actions.size()));
            const std::string name = "Trigger" + std::to_string(i + 1);
            writeParamSection(out, name, keys);
            writeNumberedParamSections(out, name + "Action", t.actions);
        }
    }
    writeList(out, "SunFlares", "NumberOfSunFlares", "SunFlare", file.sunFlares);
    writeList(out, "PhysicsCollections", "NumberOfPhysicsCollections", "PhysicsCollection",
              file.physicsCollections);
    writeList(out, "MatrixToys", "NumberOfMatrixToys", "MatrixToy", file.matrixToys);
    writeList(out, "AnimatedToys", "NumberOfAnimatedToys", "AnimatedToy", file.animatedToys);
    writeList(out, "SequenceAnimatedToys", "NumberOfSequenceAnimatedToys", "SequenceAnimatedToy",
              file.sequenceAnimatedToys);
    writeList(out, "ParticleEmitters", "NumberOfParticleEmitters", "ParticleEmitter", file.particleEmitters);
    writeList(out, "PhysicsToys", "NumberOfPhysicsToys", "PhysicsToy", file.physicsToys);
    if (file.birds) {
        const ToyBirdsSource& b = *file.birds;
        ParamSectionSource header;
        header.set("NumberOfBirdManagers", static_cast<int>(b.managers.size()))
            .set("BirdFlockOffset", b.flockOffset)
            .set("FarDistanceToAnimate", b.farDistanceToAnimate)
            .set("MaxAnimatingBirdsPerTick", b.maxAnimatingPerTick);
        writeParamSection(out, "BirdManagers", header);
        writeNumberedParamSections(out, "BirdManager", b.managers);
        writeList(out, "BirdSplines", "NumberOfBirdSplines", "BirdSpline", b.splines);
        writeList(out, "BirdPerches", "NumberOfBirdPerches", "BirdPerch", b.perches);
        writeList(out, "BirdSounds", "NumberOfBirdSounds", "BirdSound", b.sounds);
        writeList(out, "Birds", "NumberOfBirds", "Bird", b.birds);
        writeList(out, "BirdFlocks", "NumberOfBirdFlocks", "BirdFlock", b.flocks);
    }
    writeList(out, "WeatherBoxToys", "NumberOfWeatherBoxToys", "WeatherBoxToy", file.weatherBoxes);
    for (const auto& [name, keys] : file.namedSections)
        writeParamSection(out, name, keys);
    return out;
}

} // namespace engine
