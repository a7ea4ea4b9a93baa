// The OpenGL 3.3 core interface, with prototypes (resolved through GLVND at link time).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#endif
#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY
#define GL_MAX_TEXTURE_MAX_ANISOTROPY 0x84FF
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

namespace platform {

// Errors an earlier call left behind are dropped before an operation that judges its own
// success by the error state, so that only its own errors count. Bounded: a lost context
// may keep answering.
inline void clearGlErrors() {
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// True when no call since the last clearGlErrors failed; reads every error there is.
inline bool noGlErrors() {
    bool ok = true;
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i)
        ok = false;
    return ok;
}

} // namespace platform
