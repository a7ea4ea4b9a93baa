// Feeds arbitrary bytes to the Flash movie reader, then lays out its texts and queues and
// draws every shape it read.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/math/matrix4.h"
#include "engine/ui/flash/swf_movie.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    ui::SWFTagManager manager;
    manager.init(nullptr);
    ui::SWFMovie movie;
    std::string error;
    if (!movie.loadFromBytes({data, size}, manager, &error)) return 0;
    for (ui::SWFTagDefineEditText* field : movie.editTexts)
        field->setText("Some text@and more of it\r\nover lines");
    movie.createMaterialGeometry();
    movie.linkTags(nullptr, nullptr);
    const ui::SWFDrawContext context{&manager, &movie.materials, false, 1, nullptr};
    for (ui::SWFTag* tag : movie.tags)
        if (tag->kind == ui::SWFKindDefineShape)
            for (auto& record : static_cast<ui::SWFTagDefineShape3*>(tag)->shape.records)
                record.draw(context, engine::IdentityMatrix4, {255, 255, 255, 255}, -1);
    for (int i = 0; i < movie.materials.slotCount(); ++i)
        movie.materials.getAt(i)->entry->draw();
    return 0;
}
