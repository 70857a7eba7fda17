/*
 * Looks up OpenGL functions by name through SDL and stores their addresses in the members of
 * GlFunctions. Load works through them in groups: the first group decides its result, while the
 * later ones and the extension checks only set flags for features the device can do without. It
 * needs a current context, so CreateContext makes the new one current before calling it.
 */
#include "render_device/GlFunctions.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace render_gl {

template <typename T>
static bool Fetch(T* pFunction, const char* name) {
    *pFunction = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
    return *pFunction != nullptr;
}

// Within a group && stops at the first name not found and leaves the pointers after it as they
// were. Test the group's flag, not a single pointer, before using an optional function.
bool GlFunctions::Load() {
    bool ok = Fetch(&ActiveTexture, "glActiveTexture") && Fetch(&ClientActiveTexture, "glClientActiveTexture") &&
              Fetch(&CompressedTexImage2D, "glCompressedTexImage2D") && Fetch(&GenerateMipmap, "glGenerateMipmap") &&
              Fetch(&WindowPos2i, "glWindowPos2i") && Fetch(&BlendFuncSeparate, "glBlendFuncSeparate");
    // The result is dropped on purpose: a null pointer itself marks this function as absent.
    Fetch(&ProvokingVertex, "glProvokingVertex");
    framebufferMultisample =
        Fetch(&GenFramebuffers, "glGenFramebuffers") && Fetch(&DeleteFramebuffers, "glDeleteFramebuffers") &&
        Fetch(&BindFramebuffer, "glBindFramebuffer") && Fetch(&CheckFramebufferStatus, "glCheckFramebufferStatus") &&
        Fetch(&GenRenderbuffers, "glGenRenderbuffers") && Fetch(&DeleteRenderbuffers, "glDeleteRenderbuffers") &&
        Fetch(&BindRenderbuffer, "glBindRenderbuffer") &&
        Fetch(&RenderbufferStorageMultisample, "glRenderbufferStorageMultisample") &&
        Fetch(&FramebufferRenderbuffer, "glFramebufferRenderbuffer") && Fetch(&BlitFramebuffer, "glBlitFramebuffer");
    programs = Fetch(&CreateShader, "glCreateShader") && Fetch(&ShaderSource, "glShaderSource") &&
               Fetch(&CompileShader, "glCompileShader") && Fetch(&GetShaderiv, "glGetShaderiv") &&
               Fetch(&DeleteShader, "glDeleteShader") && Fetch(&CreateProgram, "glCreateProgram") &&
               Fetch(&AttachShader, "glAttachShader") && Fetch(&LinkProgram, "glLinkProgram") &&
               Fetch(&GetProgramiv, "glGetProgramiv") && Fetch(&DeleteProgram, "glDeleteProgram") &&
               Fetch(&UseProgram, "glUseProgram") && Fetch(&GetUniformLocation, "glGetUniformLocation") &&
               Fetch(&Uniform1i, "glUniform1i") && Fetch(&Uniform4f, "glUniform4f") &&
               Fetch(&MultiTexCoord2f, "glMultiTexCoord2f");
    // The extension is asked for first because some drivers return a non-null address even for
    // functions they do not support.
    fences = SDL_GL_ExtensionSupported("GL_ARB_sync") == SDL_TRUE && Fetch(&FenceSync, "glFenceSync") &&
             Fetch(&ClientWaitSync, "glClientWaitSync") && Fetch(&DeleteSync, "glDeleteSync");
    s3tc = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc") == SDL_TRUE;
    floatDepthTextures = SDL_GL_ExtensionSupported("GL_ARB_depth_buffer_float") == SDL_TRUE;
    fogDistance = SDL_GL_ExtensionSupported("GL_NV_fog_distance") == SDL_TRUE;
    return ok;
}

}  // namespace render_gl
