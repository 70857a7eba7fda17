// Pictures of the OpenGL render device: a colour texture and a depth texture, sent once and again where they
// change, drawn as one quad whose fragment program writes the colour and the depth.
#include <array>
#include <cstring>

#include "render_device/GlRenderDevice.h"

namespace render_gl {

namespace {

// Handles count on across devices: the engine keeps its handles through a device's replacement, and one of
// them must never name a picture of the next device.
uint32_t nextPictureHandle = 1;

// A picture shown at its size samples at coordinates the rasteriser interpolates (set 0 for the colour,
// set 1 for the depth). A scaled one picks source pixel (i * step) >> 16 for target pixel i, the step split
// into its whole part and the upper and lower byte of its fraction so that every product stays an integer a
// float holds exactly.
const char* const kPictureVertexShader = R"(#version 120
void main() {
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_MultiTexCoord1;
}
)";

// The source carries no #version line because GetPictureProgram puts one in front, together with
// the SCALED define for the scaling variant. Pick, for a step of 1.5 (whole 1, upper byte 128,
// lower 0) and i = 3: upper is 384, whole is 1, the rest 32768 / 65536 floors to 0, so the result
// is 3 + 1 + 0 = 4, the same as 4.5 cut down. Adding 0.5 then aims at the centre of that source
// pixel.
const char* const kPictureFragmentShader = R"(
uniform sampler2D colour;
uniform sampler2D depth;
#ifdef SCALED
uniform vec4 sizes;   // colour width, height; depth width, height
uniform vec4 mapX;    // first pixel centre, whole step, upper and lower fraction byte of the step
uniform vec4 mapY;    // the same for rows, the first centre counted down from the top
uniform vec4 origin;  // the source rectangle's corner
float Pick(float i, vec4 m) {
    float upper = i * m.z;
    float whole = floor(upper / 256.0);
    return i * m.y + whole + floor(((upper - whole * 256.0) * 256.0 + i * m.w) / 65536.0);
}
void main() {
    vec2 at = origin.xy + vec2(Pick(gl_FragCoord.x - mapX.x, mapX), Pick(mapY.x - gl_FragCoord.y, mapY)) + 0.5;
    gl_FragColor = texture2D(colour, at / sizes.xy);
    gl_FragDepth = texture2D(depth, at / sizes.zw).r;
}
#else
void main() {
    gl_FragColor = texture2D(colour, gl_TexCoord[0].xy);
    gl_FragDepth = texture2D(depth, gl_TexCoord[1].xy).r;
}
#endif
)";

// Sums are taken in 64 bits, so x = 2147483647 with width 1 gives 2147483648 and is refused
// instead of wrapping to a negative number. Empty rectangles are refused too.
bool Inside(const PictureRect& r, int64_t width, int64_t height) {
    return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && int64_t{r.x} + r.width <= width &&
           int64_t{r.y} + r.height <= height;
}

// The step of the scaling along one side and its parts: whole, upper and lower byte of the fraction.
void StepParts(int32_t source, int32_t target, float parts[3]) {
    // The target must not be zero; DrawPictures has checked that through Inside. For source 1000
    // and target 300 the step is 218453 (0x35555), which gives the parts 3, 85 and 85. The
    // division rounds down, so the last target pixel still picks one within the source.
    uint64_t step = (uint64_t(source) << 16) / uint64_t(target);
    parts[0] = static_cast<float>(step >> 16);
    parts[1] = static_cast<float>((step >> 8) & 0xFF);
    parts[2] = static_cast<float>(step & 0xFF);
}

}  // namespace

Picture* GlRenderDevice::FindPicture(uint32_t handle) {
    auto it = pictures.find(handle);
    return it == pictures.end() ? nullptr : &it->second;
}

// Builds each variant on first use and keeps it for the life of the context. A failed build stops
// further attempts for both variants, but one already built is still returned because it is looked
// up first. Building leaves no program bound.
const GlRenderDevice::PictureProgram* GlRenderDevice::GetPictureProgram(bool scaled) {
    PictureProgram& p = pictureProgram[scaled ? 1 : 0];
    if (p.program) return &p;
    if (pictureProgramsFailed || !gl.programs) return nullptr;
    auto compile = [&](GLenum type, const char* prelude, const char* source) {
        GLuint shader = gl.CreateShader(type);
        const char* parts[2] = {prelude, source};
        // GL joins the two strings, so the prelude's #version comes ahead of the shader text, as
        // GLSL demands. The null lengths mean that both strings end in a zero byte.
        gl.ShaderSource(shader, 2, parts, nullptr);
        gl.CompileShader(shader);
        GLint done = GL_FALSE;
        gl.GetShaderiv(shader, GL_COMPILE_STATUS, &done);
        if (done) return shader;
        gl.DeleteShader(shader);
        return GLuint{0};
    };
    GLuint vertex = compile(GL_VERTEX_SHADER, "", kPictureVertexShader);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, scaled ? "#version 120\n#define SCALED\n" : "#version 120\n",
                              kPictureFragmentShader);
    GLint linked = GL_FALSE;
    if (vertex && fragment) {
        p.program = gl.CreateProgram();
        gl.AttachShader(p.program, vertex);
        gl.AttachShader(p.program, fragment);
        gl.LinkProgram(p.program);
        gl.GetProgramiv(p.program, GL_LINK_STATUS, &linked);
    }
    // A shader attached to a program is only marked for deletion here and goes away with the
    // program.
    if (vertex) gl.DeleteShader(vertex);
    if (fragment) gl.DeleteShader(fragment);
    // Also reached when a shader did not compile, since linked then keeps its initial GL_FALSE.
    if (!linked) {
        if (p.program) gl.DeleteProgram(p.program);
        p = PictureProgram{};
        pictureProgramsFailed = true;  // the driver cannot: surface locks stay the way
        return nullptr;
    }
    // glUniform1i acts on the program in use, so it has to be bound first. Units 0 and 1 are the
    // ones DrawPictures binds the colour and the depth to.
    gl.UseProgram(p.program);
    gl.Uniform1i(gl.GetUniformLocation(p.program, "colour"), 0);
    gl.Uniform1i(gl.GetUniformLocation(p.program, "depth"), 1);
    gl.UseProgram(0);
    // The unscaled variant has none of these uniforms and gets -1 for each; DrawPictures sets them
    // only when it scales.
    p.sizes = gl.GetUniformLocation(p.program, "sizes");
    p.mapX = gl.GetUniformLocation(p.program, "mapX");
    p.mapY = gl.GetUniformLocation(p.program, "mapY");
    p.origin = gl.GetUniformLocation(p.program, "origin");
    return &p;
}

// Returns 0 on failure, otherwise a handle to a texture that already holds the whole bitmap. What
// can be checked without a texture is checked before one is made.
uint32_t GlRenderDevice::CreatePicture(const Bitmap* pBitmap, uint32_t kind) {
    if (!glContext || !pBitmap || !pBitmap->level[0].pPixels || (kind != kPictureColour && kind != kPictureDepth))
        return 0;
    const Bitmap& b = *pBitmap;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (b.sx == 0 || b.sy == 0 || b.sx > static_cast<uint32_t>(maxSize) || b.sy > static_cast<uint32_t>(maxSize))
        return 0;
    Picture picture;
    picture.width = b.sx;
    picture.height = b.sy;
    picture.format = b.format;
    picture.depth = kind == kPictureDepth;
    if (picture.depth) {
        // Depths go up as the fractions the raw values stand for, in floats the shader writes unchanged: any
        // integer format would pass through conversions that are off by one in the last bit on some drivers.
        if (!gl.floatDepthTextures || b.format.format != kPixelMasks ||
            (b.format.bitsPerPixel != 16 && b.format.bitsPerPixel != 32))
            return 0;
        picture.upload = {GL_DEPTH_COMPONENT, GL_FLOAT, GL_DEPTH_COMPONENT32F, false};
    } else {
        if (b.format.format == kPixelPalette8
                ? !b.pPalette
                : b.format.format != kPixelMasks || b.format.bitsPerPixel == 0 || b.format.bitsPerPixel > 32)
            return 0;
        picture.upload = ChooseUpload(b.format);
    }
    // The flag is tested on its own because the unscaled program may exist although the scaled one
    // failed. Asking now means no picture is handed out that could not be drawn.
    if (pictureProgramsFailed || !GetPictureProgram(false)) return 0;

    // Errors left by earlier calls are drained, so that the check after glTexImage2D sees only
    // this picture's.
    while (glGetError() != GL_NO_ERROR) {}
    glGenTextures(1, &picture.name);
    gl.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (picture.depth) {
        // With comparison off the sampler returns the stored depth itself, and the luminance mode
        // delivers it in the red channel the shader reads.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
    }
    // The null pointer only reserves storage; SendPictureRect fills it. The format must still suit
    // the internal one, as GL rejects colour data for a depth texture.
    glTexImage2D(GL_TEXTURE_2D, 0, picture.upload.internalFormat, static_cast<GLsizei>(b.sx),
                 static_cast<GLsizei>(b.sy), 0, picture.depth ? GL_DEPTH_COMPONENT : GL_BGRA,
                 picture.depth ? GL_FLOAT : GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    bool stored = glGetError() == GL_NO_ERROR &&
                  SendPictureRect(picture, b, {0, 0, static_cast<int32_t>(b.sx), static_cast<int32_t>(b.sy)});
    glBindTexture(GL_TEXTURE_2D, 0);
    stageDirty[0] = true;  // unit 0's binding was borrowed
    if (!stored) {
        glDeleteTextures(1, &picture.name);
        return 0;
    }
    uint32_t handle = nextPictureHandle++;
    // Zero stands for failure here and for no picture in DrawPictures, so the counter skips it
    // when it wraps.
    if (nextPictureHandle == 0) nextPictureHandle = 1;
    pictures.emplace(handle, picture);
    return handle;
}

// The picture's texture is bound on unit 0.
bool GlRenderDevice::SendPictureRect(const Picture& picture, const Bitmap& b, const PictureRect& rect) {
    // The upload format was chosen for the bitmap given at creation, so a later one must match it
    // in format and size. The rectangle check keeps the reads below inside the bitmap.
    if (!(b.format == picture.format) || b.sx != picture.width || b.sy != picture.height || !b.level[0].pPixels ||
        !Inside(rect, picture.width, picture.height))
        return false;
    const UploadFormat& u = picture.upload;
    // Rounded up to whole bytes: 15 bits take 2 bytes, 24 bits take 3.
    uint32_t bytes = (b.format.bitsPerPixel + 7) / 8;
    uint32_t pitch = b.level[0].pitch;
    if (b.format.format != kPixelPalette8 && pitch < b.sx * bytes) return false;
    const uint8_t* first = b.level[0].pPixels + size_t(rect.y) * pitch + size_t(rect.x) * bytes;
    std::vector<uint8_t> converted;
    // GL's default alignment of 4 would expect a 15-byte row to be padded to 16 and shear the
    // picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (picture.depth) {
        // Raw values are fractions of the largest value of their width.
        double scale = 1.0 / (b.format.bitsPerPixel == 32 ? 4294967295.0 : 65535.0);
        converted.resize(size_t(rect.width) * rect.height * sizeof(float));
        auto* out = reinterpret_cast<float*>(converted.data());
        for (int32_t y = 0; y < rect.height; ++y)
            for (int32_t x = 0; x < rect.width; ++x) {
                // Steps by the bitmap's own pitch while the output is packed. Copying with memcpy
                // makes no demand on the alignment of the pixels.
                const uint8_t* p = first + size_t(y) * pitch + size_t(x) * bytes;
                uint32_t raw = 0;
                if (bytes == 4) {
                    std::memcpy(&raw, p, 4);
                } else {
                    uint16_t raw16 = 0;
                    std::memcpy(&raw16, p, 2);
                    raw = raw16;
                }
                *out++ = static_cast<float>(raw * scale);
            }
        first = converted.data();
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else if (u.convert) {
        // The part begins at the rectangle's corner but keeps the full pitch, so its rows still
        // step through the whole bitmap.
        BitmapLevel part{const_cast<uint8_t*>(first), pitch};
        ConvertLevel(b, part, static_cast<uint32_t>(rect.width), static_cast<uint32_t>(rect.height), &converted);
        first = converted.data();
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    } else if (pitch % bytes == 0) {
        // GL counts the row length in pixels: a pitch of 404 bytes at 4 bytes per pixel is 101.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / bytes));
    } else {
        // A pitch such as 304 bytes at 3 bytes per pixel is no whole number of pixels and cannot
        // be given to GL, so the rows are packed first.
        converted.resize(size_t(rect.width) * rect.height * bytes);
        for (int32_t y = 0; y < rect.height; ++y)
            std::memcpy(converted.data() + size_t(y) * rect.width * bytes, first + size_t(y) * pitch,
                        size_t(rect.width) * bytes);
        first = converted.data();
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    // Depths take the second choice in both places, since their upload format has convert false
    // and names depth floats.
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x, rect.y, rect.width, rect.height, u.convert ? GL_BGRA : u.format,
                    u.convert ? GL_UNSIGNED_INT_8_8_8_8_REV : u.type, first);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return true;
}

// Sends only the given rectangle, read from the same position in the bitmap. Unit 0 is borrowed
// for it, so stage 0 is marked dirty and PrepareDraw sets it up again.
bool GlRenderDevice::UpdatePicture(uint32_t handle, const Bitmap* pBitmap, const PictureRect& rect) {
    Picture* pPicture = FindPicture(handle);
    if (!pPicture || !pBitmap) return false;
    gl.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pPicture->name);
    bool sent = SendPictureRect(*pPicture, *pBitmap, rect);
    glBindTexture(GL_TEXTURE_2D, 0);
    stageDirty[0] = true;
    return sent;
}

// Either handle may be 0, which leaves that buffer untouched, but not both. One source rectangle
// serves both pictures. Every check comes before BeginOverlay, so a refusal changes no drawing
// state.
bool GlRenderDevice::DrawPictures(uint32_t colour, uint32_t depth, const PictureRect& source,
                                  const PictureRect& target) {
    Picture* pColour = colour ? FindPicture(colour) : nullptr;
    Picture* pDepth = depth ? FindPicture(depth) : nullptr;
    if ((colour && (!pColour || pColour->depth)) || (depth && (!pDepth || !pDepth->depth)) || (!pColour && !pDepth))
        return false;
    if (!Inside(target, width, height) || (pColour && !Inside(source, pColour->width, pColour->height)) ||
        (pDepth && !Inside(source, pDepth->width, pDepth->height)))
        return false;
    bool scaled = source.width != target.width || source.height != target.height;
    const PictureProgram* p = GetPictureProgram(scaled);
    if (!p) return false;

    BeginOverlay();
    // Without a depth picture the test stays off, as BeginOverlay left it, and GL then writes no
    // depth whatever the shader puts out.
    if (pDepth) {
        // Depth values reach the buffer only through the depth test, which must pass everywhere.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_TRUE);
    }
    GLboolean writeColour = pColour ? GL_TRUE : GL_FALSE;
    // A depth picture alone must leave the colours as they are. Alpha is written only where the
    // back buffer has it.
    glColorMask(writeColour, writeColour, writeColour, writeColour && backBufferFormat.alphaMask != 0);
    gl.ActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, pDepth ? pDepth->name : 0);
    gl.ActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pColour ? pColour->name : 0);
    gl.UseProgram(p->program);
    // A missing picture counts as one pixel in size, which avoids a division by zero.
    auto w = [](const Picture* pPicture) { return pPicture ? static_cast<float>(pPicture->width) : 1.0f; };
    auto h = [](const Picture* pPicture) { return pPicture ? static_cast<float>(pPicture->height) : 1.0f; };
    if (scaled) {
        float sx[3], sy[3];
        StepParts(source.width, target.width, sx);
        StepParts(source.height, target.height, sy);
        gl.Uniform4f(p->sizes, w(pColour), h(pColour), w(pDepth), h(pDepth));
        // Pixel centres lie at halves: for a target at x = 10 the first column has gl_FragCoord.x
        // = 10.5, which makes i = 0.
        gl.Uniform4f(p->mapX, static_cast<float>(target.x) + 0.5f, sx[0], sx[1], sx[2]);
        // gl_FragCoord counts rows from the bottom. With height 480 and target.y 20 the top row
        // lies at 459.5 and gives i = 0, the next at 458.5 gives i = 1.
        gl.Uniform4f(p->mapY, static_cast<float>(height - target.y) - 0.5f, sy[0], sy[1], sy[2]);
        gl.Uniform4f(p->origin, static_cast<float>(source.x), static_cast<float>(source.y), 0, 0);
    }
    // Corners in pixels (y down) and in each picture's texture coordinates.
    const float x[2] = {static_cast<float>(target.x), static_cast<float>(target.x + target.width)};
    const float y[2] = {static_cast<float>(target.y), static_cast<float>(target.y + target.height)};
    const float u[2] = {static_cast<float>(source.x), static_cast<float>(source.x + source.width)};
    const float v[2] = {static_cast<float>(source.y), static_cast<float>(source.y + source.height)};
    glBegin(GL_QUADS);
    // This order walks round the rectangle; 0, 1, 2, 3 would cross its sides. Bit 0 of the corner
    // selects left or right, bit 1 top or bottom.
    for (int corner : {0, 1, 3, 2}) {
        int i = corner & 1, j = corner >> 1;
        gl.MultiTexCoord2f(GL_TEXTURE0, u[i] / w(pColour), v[j] / h(pColour));
        gl.MultiTexCoord2f(GL_TEXTURE1, u[i] / w(pDepth), v[j] / h(pDepth));
        glVertex2f(x[i], y[j]);
    }
    glEnd();
    // The attribute stack that EndOverlay pops does not cover the program in use, so it is unbound
    // by hand; otherwise later fixed-function draws would run through it.
    gl.UseProgram(0);
    EndOverlay();
    stageDirty.fill(true);
    return true;
}

// An unknown or already released handle is ignored.
void GlRenderDevice::ReleasePicture(uint32_t handle) {
    auto it = pictures.find(handle);
    if (it == pictures.end()) return;
    glDeleteTextures(1, &it->second.name);
    pictures.erase(it);
}

// Called from ReleaseResources while the context that owns these objects is still current.
// Clearing the failure flag lets the next context try the programs afresh.
void GlRenderDevice::ReleasePictures() {
    for (auto& [handle, picture] : pictures) glDeleteTextures(1, &picture.name);
    pictures.clear();
    for (PictureProgram& p : pictureProgram)
        if (p.program) gl.DeleteProgram(p.program);
    pictureProgram.fill(PictureProgram{});
    pictureProgramsFailed = false;
}

}  // namespace render_gl
