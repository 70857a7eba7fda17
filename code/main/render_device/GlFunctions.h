#pragma once
// OpenGL entry points beyond the 1.1 set, fetched from the context once it exists.

#define GL_GLEXT_PROTOTYPES 0
#include <GL/gl.h>
#include <GL/glext.h>

namespace render_gl {

struct GlFunctions {
    PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
    void(APIENTRYP ClientActiveTexture)(GLenum texture) = nullptr;
    PFNGLCOMPRESSEDTEXIMAGE2DPROC CompressedTexImage2D = nullptr;
    PFNGLGENERATEMIPMAPPROC GenerateMipmap = nullptr;
    PFNGLWINDOWPOS2IPROC WindowPos2i = nullptr;
    PFNGLPROVOKINGVERTEXPROC ProvokingVertex = nullptr;  // optional
    PFNGLBLENDFUNCSEPARATEPROC BlendFuncSeparate = nullptr;
    bool s3tc = false;

    // False when a required entry point is missing.
    bool Load();
};

}  // namespace render_gl
