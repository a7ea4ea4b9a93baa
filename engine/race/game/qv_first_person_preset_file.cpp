#include "engine/race/game/qv_first_person_preset_file.h"

#include "engine/core/data/param_file_writer.h"

namespace engine {

std::string writeFirstPersonPresetFile(const QvFirstPersonPresets& presets) {
    std::string out;
    for (int i = 0; i < FirstPersonCamera::LayoutCount; ++i) {
        const FirstPersonCamera::Layout& l = presets.layouts[i];
        const QvFirstPersonCamera::LayoutSwing& s = presets.swings[i];
        ParamSectionSource keys;
        keys.set("FOV", l.fov)
            .set("OffsetFromBodyPoint", l.offsetFromBodyPoint)
            .set("LookFilter", l.lookFilter)
            .set("ShakeMagnitude", l.shakeMagnitude)
            .set("ShakePercentage", l.shakePercentage)
            .set("LookSwing", s.lookSwing)
            .set("ObjectRollScale", s.objectRollScale);
        writeParamSection(out, std::string(FirstPersonCamera::LayoutPrefixes[i]) + "Player", keys);
    }
    if (presets.general) {
        ParamSectionSource keys;
        keys.set("ObjectRollFilter", presets.general->objectRollFilter)
            .set("YawRateFilter", presets.general->yawRateFilter);
        writeParamSection(out, "General", keys);
    }
    return out;
}

} // namespace engine
