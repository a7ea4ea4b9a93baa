#include "engine/render/shader_pass_params.h"

namespace engine {

ShaderPassParams::ShaderPassParams() {
    for (auto& stage : samplers)
        for (int k = 0; k < SamplerKeyCount; ++k)
            stage[k] = samplerKeys[k].defaultValue;
    for (int k = 0; k < RenderStateKeyCount; ++k)
        renderStates[k] = renderStateKeys[k].defaultValue;
}

ShaderPassTemplates& shaderPassTemplates() {
    static ShaderPassTemplates templates;
    return templates;
}

} // namespace engine
