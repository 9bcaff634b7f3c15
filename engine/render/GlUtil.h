#pragma once
// Small GL helpers shared by the scene and UI passes: what context we got, shader programs
// and the sprite textures.
#include "engine/Math.h"
#include "engine/ui/Sprite.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

struct GlInfo {
    bool gles = false;
    int major = 0, minor = 0;
    std::string renderer;
    // The first lines of every shader of ours ("#version 300 es" + precision, or "#version 330 core").
    std::string shaderHeader;
    // What the UI backend is handed as its GLSL version.
    std::string backendGlsl;

    // Reads the current context.
    static GlInfo Query();
    std::string Describe() const;
};

// A linked program; zero when compiling or linking failed (the log says why).
GLuint BuildProgram(const GlInfo& gl, const char* name, const char* vertexBody, const char* fragmentBody);

// Logs and clears pending GL errors; true when there were none.
bool CheckGl(const char* where);

// One GL texture per sprite and sampling kind, made at first use. Sprites are immutable, so a
// texture never needs updating; a sprite replaced in the registry is a new object and gets its
// own texture, and the old one goes at the next Sweep.
class TextureCache {
public:
    enum class Kind { Ui, World }; // Ui: clamped, no mipmaps; World: repeated, mipmapped

    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    GLuint Get(const SpritePtr& sprite, Kind kind);
    // Deletes the textures of sprites nobody holds any more.
    void Sweep();
    void Clear();
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::weak_ptr<const Sprite> sprite;
        GLuint texture = 0;
    };
    struct Key {
        const Sprite* sprite;
        Kind kind;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<const void*>()(k.sprite) ^ (k.kind == Kind::World ? 0x9e3779b9u : 0u);
        }
    };
    std::unordered_map<Key, Entry, KeyHash> entries_;
};

} // namespace engine
