// Feeds arbitrary text to the material reader as a ".dxm" file (the PC forms, without a
// device), then registers, animates, reloads and releases what it read.
#include "data_fuzz_support.h"
#include "engine/pc/render_device.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/surface_material.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    pc::installRenderForms();
    PakWriter pak;
    pak.add("data\\mat\\fuzz.dxm", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem files(pak);
    pc::PcRenderTables pcTables;
    RenderStringTables tables;
    pc::XboxSurfaceShaderList list;
    MaterialStringTable& materials = tables.materials;
    for (const char* name : {"mat\\other", "mat\\fuzz"})
        materials.setUser(materials.add(name, nullptr), &shaderPassTemplates().standard);
    tables.cameraNames.add("camera", nullptr);
    materials.loadReferencedMaterials();
    materials.rebuildShaderPasses();
    const int key = 0;
    for (int row = 0; row < materials.rowCount(); ++row) {
        SurfaceMaterial* m = materials.material(row);
        if (!m) continue;
        m->addInstance(&key);
        for (int p = 0; p < m->passCount; ++p) {
            ShaderPassDescriptor* d = m->pass(p);
            for (const void* k : {static_cast<const void*>(nullptr), static_cast<const void*>(&key)})
                if (ShaderPassAnimationSet* set = d->getInstanceAnimation(k)) {
                    d->runInstanceAnimators(0, k, *set);
                    d->runInstanceAnimators(1500, k, *set);
                    (void)m->getPassSlot(p, set);
                }
        }
    }
    materials.reloadMaterials();
    materials.rebuildShaderPasses();
    materials.releaseObject(materials.find("mat\\fuzz"));
    return 0;
}
