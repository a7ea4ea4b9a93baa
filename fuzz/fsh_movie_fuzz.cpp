// Feeds arbitrary bytes to the Flash movie reader, then lays out its texts.
#include "fuzz/fuzz_quiet.h"

#include "engine/ui/flash/swf_movie.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    ui::SWFTagManager manager;
    manager.init(nullptr);
    ui::SWFMovie movie;
    std::string error;
    if (movie.loadFromBytes({data, size}, manager, &error)) {
        for (ui::SWFTagDefineEditText* field : movie.editTexts)
            field->setText("Some text@and more of it\r\nover lines");
        movie.createMaterialGeometry();
        movie.linkTags(nullptr, nullptr);
    }
    return 0;
}
