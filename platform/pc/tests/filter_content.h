// The filter shaders as test content: the vertex program hands each of the four stages its
// tap (the quad's coordinate moved by the tap register), the pixel file names the blur.
#pragma once

#include "platform/pc/tests/render_content.h"

namespace pc::test {

inline constexpr const char* FilterVertexProgram = R"(void main() {
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
    oTexCoord[0] = vec4(aTexCoord0.xy + reg(-36).xy, 0.0, 1.0);
    oTexCoord[1] = vec4(aTexCoord0.xy + reg(-35).xy, 0.0, 1.0);
    oTexCoord[2] = vec4(aTexCoord0.xy + reg(-34).xy, 0.0, 1.0);
    oTexCoord[3] = vec4(aTexCoord0.xy + reg(-33).xy, 0.0, 1.0);
}
)";

inline void addFilterShaders(RenderContent& content) {
    content.add({{"shaders\\dxvfiltertexture.xvu", engine::test::bytesOf(FilterVertexProgram)},
                 {"shaders\\dxpfilterblur.xpu", {0, 0, 0, 0}},
                 {"shaders\\dxpcoloralpha.xpu", {0, 0, 0, 0}}});
}

} // namespace pc::test
