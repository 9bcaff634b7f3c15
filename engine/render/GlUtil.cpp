/*
 * Finds out which GL context is current, turns shader bodies into linked programs, reports pending
 * GL errors and keeps textures for sprites. The context query comes first, because the header it
 * picks is put before both shader bodies of a program. Shader and program failures are logged and
 * come back as 0. Textures are uploaded on first request and found again by sprite address and
 * kind. All of it works on the current context, so one must be current for each call that reaches
 * GL.
 */
#include "engine/render/GlUtil.h"

#include "engine/Log.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

GlInfo GlInfo::Query() {
    GlInfo info;
    info.gles = !epoxy_is_desktop_gl();
    // epoxy packs the version as ten times the major plus the minor: 33 gives 3 and 3.
    int version = epoxy_gl_version();
    info.major = version / 10;
    info.minor = version % 10;
    const GLubyte* r = glGetString(GL_RENDERER);
    // The string may be null, and building a std::string from null is undefined.
    info.renderer = r ? reinterpret_cast<const char*>(r) : "unknown";
    if (info.gles) {
        info.shaderHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
        info.backendGlsl = "#version 300 es";
    } else {
        info.shaderHeader = "#version 330 core\n";
        info.backendGlsl = "#version 330 core";
    }
    return info;
}

std::string GlInfo::Describe() const {
    return Str(gles ? "OpenGL ES " : "OpenGL ", major, ".", minor, " on ", renderer);
}

namespace {

GLuint Compile(GLenum type, const std::string& source, const char* name) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char, so the log still prints as an empty string when the driver
        // reports length 0.
        std::vector<char> log(std::size_t(std::max(length, 1)));
        glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
        Log::Error(Str("shader '", name, "' (", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                       ") does not compile: ", log.data()));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GLuint BuildProgram(const GlInfo& gl, const char* name, const char* vertexBody, const char* fragmentBody) {
    GLuint vs = Compile(GL_VERTEX_SHADER, gl.shaderHeader + vertexBody, name);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, gl.shaderHeader + fragmentBody, name);
    // Both stages are compiled before this test, so one run logs the errors of both. The stage
    // that did compile must be deleted here.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only flagged for deletion; GL frees them along with the program, so
    // neither outcome of the link leaks them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(std::size_t(std::max(length, 1)));
        glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        Log::Error(Str("shader program '", name, "' does not link: ", log.data()));
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

bool CheckGl(const char* where) {
    bool clean = true;
    // GL may hold several error flags, and each call clears one. The bound ends the loop if
    // glGetError keeps returning an error.
    for (int i = 0; i < 16; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        Log::Warning(Str("GL error 0x", std::hex, e, std::dec, " at ", where));
        clean = false;
    }
    return clean;
}

namespace {

// The smaller levels of the bound texture, each pixel the mean of the 2 x 2 it covers in the
// level above (an odd last row or column is counted twice), as glGenerateMipmap makes them. Made
// here: a software driver builds them with a blit shader it first has to compile, which costs
// the first frame more than the averaging does.
void UploadMipmaps(int width, int height, const std::vector<std::uint8_t>& pixels) {
    // Copies exactly width x height RGBA pixels, as the sprite's buffer may be longer.
    std::vector<std::uint8_t> above(pixels.begin(), pixels.begin() + std::ptrdiff_t(width) * height * 4), below;
    int w = width, h = height;
    // Runs down to 1 x 1, since a mipmapping filter needs the full chain: 8 x 2 gives 4 x 1, 2 x
    // 1, 1 x 1.
    for (GLint level = 1; w > 1 || h > 1; ++level) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        below.resize(std::size_t(nw) * std::size_t(nh) * 4u);
        for (int y = 0; y < nh; ++y) {
            const std::uint8_t* r0 = &above[std::size_t(std::min(2 * y, h - 1)) * std::size_t(w) * 4u];
            // Once a side has shrunk to 1, the clamp makes both samples the same row, so nothing
            // is read past the end.
            const std::uint8_t* r1 = &above[std::size_t(std::min(2 * y + 1, h - 1)) * std::size_t(w) * 4u];
            std::uint8_t* out = &below[std::size_t(y) * std::size_t(nw) * 4u];
            for (int x = 0; x < nw; ++x) {
                const std::size_t a = std::size_t(std::min(2 * x, w - 1)) * 4u, b = std::size_t(std::min(2 * x + 1, w - 1)) * 4u;
                // The sum is done in int, so four bytes cannot overflow; adding 2 rounds to
                // nearest: 0, 0, 1, 2 gives 5 / 4 = 1.
                for (std::size_t c = 0; c < 4; ++c)
                    out[std::size_t(x) * 4u + c] = std::uint8_t((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) / 4);
            }
        }
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
        // The level just made becomes the next source, and the old buffer is reused.
        above.swap(below);
        w = nw;
        h = nh;
    }
}

} // namespace

TextureCache::~TextureCache() { Clear(); }

// Returns 0 for a missing, empty or short sprite and caches nothing. A new texture is left bound,
// but a hit binds nothing, so callers must bind the result themselves.
GLuint TextureCache::Get(const SpritePtr& sprite, Kind kind) {
    if (!sprite || sprite->width <= 0 || sprite->height <= 0 ||
        sprite->pixels.size() < std::size_t(sprite->width) * std::size_t(sprite->height) * 4u)
        return 0;
    Key key{sprite.get(), kind};
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        // Alive at this address, it is this sprite; expired, the address was reused by a new one.
        if (!it->second.sprite.expired()) return it->second.texture;
        // An entry holds a bare GL name, so erasing it alone would leak the texture.
        glDeleteTextures(1, &it->second.texture);
        entries_.erase(it);
    }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite->width, sprite->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sprite->pixels.data());
    if (kind == Kind::World) {
        UploadMipmaps(sprite->width, sprite->height, sprite->pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        // GL's default minifying filter expects mipmaps; with only level 0 the texture would be
        // incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The entry holds the sprite weakly, so caching does not keep it alive.
    entries_[key] = Entry{sprite, tex};
    return tex;
}

void TextureCache::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.sprite.expired()) {
            glDeleteTextures(1, &it->second.texture);
            // erase returns the next entry; the erased iterator must not be advanced.
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// Also run by the destructor, so the context must still be current when a filled cache is
// destroyed.
void TextureCache::Clear() {
    for (auto& [key, e] : entries_) glDeleteTextures(1, &e.texture);
    entries_.clear();
}

} // namespace engine
