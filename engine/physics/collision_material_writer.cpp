#include "engine/physics/collision_material_writer.h"

#include "engine/core/data/param_file_writer.h"
#include "engine/core/data/source_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>

namespace engine {
namespace {

// What the table reads: tags and sound files of a tag, and the length of a sound name.
constexpr std::size_t MaxCount = 4096;
constexpr std::size_t MaxName = 259;

bool fail(std::string* error, std::string what) {
    if (error) *error = std::move(what);
    return false;
}

std::string mask(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

bool allFinite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

bool nameValue(const std::string& name, const std::string& who, std::string& out, std::string* error) {
    if (name.empty() || name.size() > MaxName || !paramTextValue(name, out))
        return fail(error, who + " \"" + name +
                               "\": a sound file name has 1 to 259 characters without a double quote, "
                               "line feed or zero byte");
    return true;
}

bool foliage(std::string& out, const char* section, const CollisionFoliageSource& f, bool soft,
             std::string* error) {
    if (soft && !std::isfinite(f.timeout))
        return fail(error, std::string(section) + ": the timeout is not a number");
    ParamSectionSource keys;
    keys.set("Material", mask(f.material)).set("Subclass", mask(f.subclass));
    if (soft) keys.set("Timeout", f.timeout);
    writeParamSection(out, section, keys);
    return true;
}

bool audio(std::string& out, const std::string& tag, const CollisionAudioSource& a, std::string* error) {
    if (a.soundFiles.size() > MaxCount) return fail(error, tag + ": more than 4096 sound files");
    if (!allFinite({a.minDistance, a.maxDistance, a.minImpulse, a.maxImpulse, a.timeout}))
        return fail(error, tag + ": a collision value is not a number");
    const bool collisionValues = a.minDistance != 0 || a.maxDistance != 0 || a.minImpulse != 0 ||
                                 a.maxImpulse != 1.0f || a.timeout != 0;
    if (a.soundFiles.empty() && collisionValues)
        return fail(error, tag + ": collision values without sound files are never read");
    ParamSectionSource action, files;
    if (!a.soundFiles.empty()) {
        action.set("CollisionMinDistance", a.minDistance)
            .set("CollisionMaxDistance", a.maxDistance)
            .set("CollisionMinImpulse", a.minImpulse)
            .set("CollisionMaxImpulse", a.maxImpulse)
            .set("CollisionTimeout", a.timeout);
        files.set("CollisionSoundFileCount", static_cast<int>(a.soundFiles.size()));
        for (std::size_t k = 0; k < a.soundFiles.size(); ++k) {
            const std::string key = "CollisionSoundFile" + std::to_string(k + 1);
            std::string value;
            if (!nameValue(a.soundFiles[k], tag + " " + key, value, error)) return false;
            files.set(key, value);
        }
    }
    if (a.driveOn) {
        const CollisionDriveOnSource& d = *a.driveOn;
        std::string value;
        if (!nameValue(d.soundFile, tag + " DriveOnSoundFile", value, error)) return false;
        if (!allFinite({d.freqSlope, d.minDistance, d.maxDistance}))
            return fail(error, tag + ": a drive-on value is not a number");
        action.set("DriveOnSoundFile", value)
            .set("DriveOnSampleSpeed", d.sampleSpeed)
            .set("DriveOnMinVolume", d.minVolume)
            .set("DriveOnMinSpeed", d.minSpeed)
            .set("DriveOnMaxSpeed", d.maxSpeed)
            .set("DriveOnResonantFreqSpeed", d.resonantFreqSpeed)
            .set("DriveOnFreqSlope", d.freqSlope)
            .set("DriveOnMinDistance", d.minDistance)
            .set("DriveOnMaxDistance", d.maxDistance);
    }
    writeParamSection(out, tag + "AudioAction", action);
    if (!a.soundFiles.empty()) writeParamSection(out, tag + "CollisionSoundFiles", files);
    return true;
}

bool tagSections(std::string& out, std::size_t n, const CollisionTagSource& t, std::string* error) {
    const std::string name = "Tag" + std::to_string(n);
    // A tag is read only when a used material is among its female ones.
    if (t.femaleMaterial == 0) return fail(error, name + ": no female material, so it is never read");
    if (!std::isfinite(t.specificity)) return fail(error, name + ": the specificity is not a number");
    ParamSectionSource keys;
    keys.set("FemaleMaterial", mask(t.femaleMaterial))
        .set("FemaleSubclass", mask(t.femaleSubclass))
        .set("MaleMaterial", mask(t.maleMaterial))
        .set("MaleSubclass", mask(t.maleSubclass))
        .set("Specificity", t.specificity);
    writeParamSection(out, name, keys);
    return !t.audio || audio(out, name, *t.audio, error);
}

bool fileText(std::string& out, const CollisionMaterialFileSource& file, std::string* error) {
    if (file.solidFoliage && !foliage(out, "SolidFoliage", *file.solidFoliage, false, error)) return false;
    if (file.softFoliage && !foliage(out, "SoftFoliage", *file.softFoliage, true, error)) return false;
    if (file.tags.size() > MaxCount) return fail(error, "more than 4096 tags");
    ParamSectionSource count;
    count.set("NumberOfTags", static_cast<int>(file.tags.size()));
    writeParamSection(out, "Tags", count);
    for (std::size_t n = 0; n < file.tags.size(); ++n)
        if (!tagSections(out, n + 1, file.tags[n], error)) return false;
    return true;
}

} // namespace

std::string writeCollisionMaterialFile(const CollisionMaterialFileSource& file, std::string* error) {
    std::string out;
    if (!fileText(out, file, error)) out.clear();
    return out;
}

// --- source text -------------------------------------------------------------------

namespace {

// "2,5,6": materials or classes from 1 to 32.
bool numberList(const std::string& text, std::uint32_t& out) {
    out = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        std::int64_t m = 0;
        if (!sourceInteger(std::string_view(text).substr(start, end - start), 1, 32, m)) return false;
        out |= 1u << (m - 1);
        if (end == text.size()) return true;
        start = end + 1;
    }
}

class OptionReader {
public:
    OptionReader(const SourceLine& line, std::map<std::string, std::string>& options, std::string* error)
        : line_(line), options_(options), error_(error) {}

    bool list(const char* name, std::uint32_t& out) {
        const auto it = options_.find(name);
        if (it == options_.end()) return true;
        return numberList(it->second, out) ||
               sourceError(line_, std::string(name) + " is a list of numbers from 1 to 32, such as 2,5",
                           error_);
    }
    bool number(const char* name, float& out) {
        const auto it = options_.find(name);
        if (it == options_.end()) return true;
        return sourceFloat(it->second, out) || sourceError(line_, std::string(name) + " is a number", error_);
    }
    bool integer(const char* name, std::int32_t& out) {
        const auto it = options_.find(name);
        if (it == options_.end()) return true;
        std::int64_t v = 0;
        if (!sourceInteger(it->second, INT32_MIN, INT32_MAX, v))
            return sourceError(line_, std::string(name) + " is a whole number", error_);
        out = static_cast<std::int32_t>(v);
        return true;
    }

private:
    const SourceLine& line_;
    std::map<std::string, std::string>& options_;
    std::string* error_;
};

} // namespace

bool parseCollisionMaterialSource(std::string_view text, CollisionMaterialFileSource& file,
                                  std::string* error) {
    file = {};
    std::vector<std::string> words;
    std::map<std::string, std::string> options;
    const SourceLine* collisionLine = nullptr; // of the current tag
    auto soundsFollowCollision = [&]() {
        if (collisionLine && file.tags.back().audio->soundFiles.empty())
            return sourceError(*collisionLine, "collision values need the tag's sound lines", error);
        return true;
    };
    const std::vector<SourceLine> lines = sourceLines(text);
    for (const SourceLine& line : lines) {
        if (!sourceWords(line, words, error)) return false;
        const std::string& what = words[0];
        if (what == "solid-foliage" || what == "soft-foliage") {
            const bool soft = what == "soft-foliage";
            std::optional<CollisionFoliageSource>& f = soft ? file.softFoliage : file.solidFoliage;
            if (f) return sourceError(line, what + " is given twice", error);
            if (soft ? !sourceOptions(line, words, 1, {"material", "class", "timeout"}, options, error)
                     : !sourceOptions(line, words, 1, {"material", "class"}, options, error))
                return false;
            f.emplace();
            OptionReader read(line, options, error);
            if (!read.list("material", f->material) || !read.list("class", f->subclass) ||
                !read.number("timeout", f->timeout))
                return false;
        } else if (what == "tag") {
            if (!soundsFollowCollision()) return false;
            collisionLine = nullptr;
            if (!sourceOptions(line, words, 1,
                               {"female", "female-class", "male", "male-class", "specificity"}, options,
                               error))
                return false;
            CollisionTagSource& t = file.tags.emplace_back();
            OptionReader read(line, options, error);
            if (!read.list("female", t.femaleMaterial) || !read.list("female-class", t.femaleSubclass) ||
                !read.list("male", t.maleMaterial) || !read.list("male-class", t.maleSubclass) ||
                !read.number("specificity", t.specificity))
                return false;
            if (t.femaleMaterial == 0) return sourceError(line, "a tag needs its female materials", error);
        } else if (what == "sound" || what == "collision" || what == "drive-on") {
            if (file.tags.empty()) return sourceError(line, what + " before the first tag", error);
            CollisionTagSource& t = file.tags.back();
            if (!t.audio) t.audio.emplace();
            CollisionAudioSource& a = *t.audio;
            if (what == "sound") {
                if (words.size() != 2) return sourceError(line, "sound takes one file name", error);
                a.soundFiles.push_back(words[1]);
            } else if (what == "collision") {
                if (collisionLine) return sourceError(line, "collision is given twice for the tag", error);
                collisionLine = &line;
                if (!sourceOptions(line, words, 1,
                                   {"min-distance", "max-distance", "min-impulse", "max-impulse", "timeout"},
                                   options, error))
                    return false;
                OptionReader read(line, options, error);
                if (!read.number("min-distance", a.minDistance) ||
                    !read.number("max-distance", a.maxDistance) ||
                    !read.number("min-impulse", a.minImpulse) || !read.number("max-impulse", a.maxImpulse) ||
                    !read.number("timeout", a.timeout))
                    return false;
            } else {
                if (a.driveOn) return sourceError(line, "drive-on is given twice for the tag", error);
                if (words.size() < 2) return sourceError(line, "drive-on takes a file name", error);
                if (!sourceOptions(line, words, 2,
                                   {"sample-speed", "min-volume", "min-speed", "max-speed",
                                    "resonant-freq-speed", "freq-slope", "min-distance", "max-distance"},
                                   options, error))
                    return false;
                CollisionDriveOnSource& d = a.driveOn.emplace();
                d.soundFile = words[1];
                OptionReader read(line, options, error);
                if (!read.integer("sample-speed", d.sampleSpeed) ||
                    !read.integer("min-volume", d.minVolume) || !read.integer("min-speed", d.minSpeed) ||
                    !read.integer("max-speed", d.maxSpeed) ||
                    !read.integer("resonant-freq-speed", d.resonantFreqSpeed) ||
                    !read.number("freq-slope", d.freqSlope) || !read.number("min-distance", d.minDistance) ||
                    !read.number("max-distance", d.maxDistance))
                    return false;
            }
        } else {
            return sourceError(line, "unknown statement " + what, error);
        }
    }
    return soundsFollowCollision();
}

} // namespace engine
