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
    // Framebuffer objects with multisampled renderbuffers and blits (optional: antialiasing needs them).
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC RenderbufferStorageMultisample = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
    bool framebufferMultisample = false;  // every one of the above is there
    // GLSL programs (optional: the device's pictures draw through one).
    PFNGLCREATESHADERPROC CreateShader = nullptr;
    PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
    PFNGLCOMPILESHADERPROC CompileShader = nullptr;
    PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
    PFNGLDELETESHADERPROC DeleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
    PFNGLATTACHSHADERPROC AttachShader = nullptr;
    PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
    PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
    PFNGLUSEPROGRAMPROC UseProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
    PFNGLUNIFORM1IPROC Uniform1i = nullptr;
    PFNGLUNIFORM4FPROC Uniform4f = nullptr;
    void(APIENTRYP MultiTexCoord2f)(GLenum target, GLfloat s, GLfloat t) = nullptr;
    bool programs = false;  // every one of the above is there
    // Fences (optional: without them the device does not bound the frames queued for drawing).
    PFNGLFENCESYNCPROC FenceSync = nullptr;
    PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
    PFNGLDELETESYNCPROC DeleteSync = nullptr;
    bool fences = false;  // every one of the above is there
    bool s3tc = false;
    bool floatDepthTextures = false;
    bool fogDistance = false;  // fog measured from the eye rather than from its plane (GL_NV_fog_distance)

    // False when a required entry point is missing.
    bool Load();
};

}  // namespace render_gl
