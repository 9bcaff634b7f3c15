/*
 * Loads glTF files into shared const Models and builds game objects from them. Load resolves a
 * path, consults the cache and reads the file; LoadFromMemory parses the bytes with tinygltf, lets
 * ModelLoader translate the document and calls Finish to derive the rest pose, bounds and animator
 * controller. A file that is missing, unreadable or unusable yields a placeholder cube carrying
 * the reason. Instantiate and CreateTemplate both go through Build, which makes one object per
 * node and one renderer per part. Nodes are stored parents first, an order that Finish and Build
 * rely on.
 */
#include "engine/model/Model.h"

#include "engine/Animator.h"
#include "engine/DataPaths.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/model/ModelInstance.h"
#include "engine/ui/Sprite.h"

#include <nlohmann/json.hpp>
#include <stb_image.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

namespace engine {

namespace {

using Json = nlohmann::json;

// A file bigger than this is not a figure; refusing it keeps a stray file from eating memory.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;
const Vector4 kPlaceholderColor(1.0f, 0.0f, 1.0f, 1.0f);

// Guards cache and rootOverride. It is not held while a file is read, so two threads may load the
// same path at once; Load settles that when it stores the result.
std::mutex cacheMutex;
std::map<std::string, std::shared_ptr<const Model>> cache; // by resolved path; failures hold a placeholder
std::filesystem::path rootOverride;

std::filesystem::path DefaultRoot() { return DataPaths::AssetRoot("models"); }

// glTF's frame is right-handed with -X right; the engine's is left-handed with X right.
Vector3 MirrorX(Vector3 v) { return Vector3(-v.x, v.y, v.z); }
// Mirroring across X keeps a turn about X and reverses turns about Y and Z: 90 degrees about Y, (w
// 0.707, y 0.707), becomes -90 degrees, (w 0.707, y -0.707).
Quaternion MirrorX(const Quaternion& q) { return Quaternion(q.w, q.x, -q.y, -q.z); }

// glTF colours are linear; the engine's materials hold the colours as authored (sRGB).
float ToSrgb(float c) {
    // Clamped first, because pow of a negative base is not a number. Below the threshold the curve
    // is a straight line; above it, linear 0.5 becomes about 0.735.
    c = Mathf::Clamp01(c);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}
// Alpha is coverage, not light, so it is clamped but not put through the curve.
Vector4 ToSrgb(Vector4 c) { return Vector4(ToSrgb(c.r), ToSrgb(c.g), ToSrgb(c.b), Mathf::Clamp01(c.a)); }

// Empty or malformed text gives a null value instead of an exception. Callers therefore test
// is_object() before looking up keys.
Json ParseExtra(const std::string& text) {
    if (text.empty()) return Json();
    Json j = Json::parse(text, nullptr, false);
    return j.is_discarded() ? Json() : j;
}

// Accepts only an array of exactly n numbers, so [1, 2] fails for n = 3. The finite test is made
// after narrowing to float, the type that is stored.
bool FiniteVec(const Json& j, std::size_t n, float* out) {
    if (!j.is_array() || j.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

// Takes the name by value because it is lower-cased in place, so "Cube" and "CUBE" both match. out
// is left untouched when nothing matches.
bool PrimitiveByName(std::string name, PrimitiveMesh& out) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static const std::pair<const char*, PrimitiveMesh> names[] = {
        {"cube", PrimitiveMesh::Cube},         {"plane", PrimitiveMesh::Plane},   {"quad", PrimitiveMesh::Quad},
        {"cylinder", PrimitiveMesh::Cylinder}, {"sphere", PrimitiveMesh::Sphere}, {"capsule", PrimitiveMesh::Capsule},
        {"cone", PrimitiveMesh::Cone}};
    for (const auto& [n, m] : names)
        if (name == n) {
            out = m;
            return true;
        }
    return false;
}

// Decodes embedded or external images with stb, always to RGBA8. A broken image is a warning:
// the part keeps its colour and the model still loads.
bool DecodeImage(tinygltf::Image* image, const int index, std::string*, std::string* warn, int, int,
                 const unsigned char* bytes, int size, void*) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load_from_memory(bytes, size, &w, &h, &n, 4);
    // Returning true lets tinygltf go on with the rest of the document. The image's pixels are not
    // filled in here, and Texture() gives no sprite name for an image without pixels.
    if (!px) {
        if (warn) *warn += Str("image ", index, " could not be decoded; its parts show their colour only\n");
        return true;
    }
    image->width = w;
    image->height = h;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    // The pixels are copied because stb owns its buffer, which has to go back through
    // stbi_image_free.
    image->image.assign(px, px + std::size_t(w) * std::size_t(h) * 4u);
    stbi_image_free(px);
    return true;
}

// The packaged default expands "~" and variables in a file name; a model's buffer names are
// taken as written.
std::string KeepPath(const std::string& path, void*) { return path; }

// Reads one component as a float. Normalized integers are scaled to 0..1 or -1..1: an unsigned
// byte 255 gives 1, and a signed byte -128 gives -1.008, which is clamped to -1. memcpy is used
// because an element need not be aligned for its type. 32-bit integers are not scaled, and a type
// not listed reads as 0.
float ReadComponent(const unsigned char* p, int type, bool normalized) {
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? float(*p) / 255.0f : float(*p);
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        auto v = float(std::int8_t(*p));
        return normalized ? std::max(v / 127.0f, -1.0f) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? float(v) / 65535.0f : float(v);
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? std::max(float(v) / 32767.0f, -1.0f) : float(v);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return float(v);
    }
    }
    return 0.0f;
}

// Where an accessor's elements lie, checked against its buffer.
struct AccessorView {
    // Points into the document's own buffer, so a view is usable only while the document lives and
    // its buffers are unchanged.
    const unsigned char* data = nullptr; // the first element
    std::size_t count = 0, stride = 0;
    int components = 0, componentType = 0;
    bool normalized = false;
};

// Follows accessor, buffer view and buffer, checking each index before using it. v is filled along
// the way, so it may be used only when this returns true; on false, err says which link failed.
bool ViewOf(const tinygltf::Model& m, int index, AccessorView& v, std::string& err) {
    if (index < 0 || std::size_t(index) >= m.accessors.size()) {
        err = Str("accessor ", index, " does not exist");
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[std::size_t(index)];
    if (a.sparse.isSparse) {
        err = Str("accessor ", index, " is sparse, which is not read");
        return false;
    }
    v.components = tinygltf::GetNumComponentsInType(std::uint32_t(a.type));
    const int csize = tinygltf::GetComponentSizeInBytes(std::uint32_t(a.componentType));
    if (v.components < 1 || v.components > 4 || csize <= 0) {
        err = Str("accessor ", index, " has an unreadable element type");
        return false;
    }
    v.componentType = a.componentType;
    v.normalized = a.normalized;
    v.count = a.count;
    if (a.bufferView < 0 || std::size_t(a.bufferView) >= m.bufferViews.size()) {
        err = Str("accessor ", index, " has no buffer view");
        return false;
    }
    const tinygltf::BufferView& bv = m.bufferViews[std::size_t(a.bufferView)];
    if (bv.buffer < 0 || std::size_t(bv.buffer) >= m.buffers.size()) {
        err = Str("buffer view ", a.bufferView, " has no buffer");
        return false;
    }
    const tinygltf::Buffer& buf = m.buffers[std::size_t(bv.buffer)];
    const std::size_t elem = std::size_t(v.components) * std::size_t(csize);
    // A stride of 0 means the elements are packed: for three floats it becomes 12.
    v.stride = bv.byteStride ? bv.byteStride : elem;
    // Written as a subtraction so that a huge offset plus length cannot wrap around and pass.
    if (bv.byteOffset > buf.data.size() || bv.byteLength > buf.data.size() - bv.byteOffset) {
        err = Str("buffer view ", a.bufferView, " runs past its buffer");
        return false;
    }
    // Since elem is at least 1, a stride that passes this test cannot be zero in the division
    // below.
    bool fits = v.stride >= elem && a.byteOffset <= bv.byteLength;
    if (fits && v.count > 0) {
        // Division instead of count * stride avoids overflow. With a 100-byte view, 12-byte
        // elements and stride 16, seven elements pass this line (6 <= 6), but the last starts at
        // 96 with 4 bytes left, so the next test refuses them. Six fit: the last starts at 80 and
        // needs 12 of the remaining 20 bytes. The last element needs only its own size, not a full
        // stride.
        fits = (v.count - 1) <= (bv.byteLength - a.byteOffset) / v.stride;
        const std::size_t last = fits ? a.byteOffset + v.stride * (v.count - 1) : 0;
        fits = fits && elem <= bv.byteLength - last;
    }
    if (!fits) {
        err = Str("accessor ", index, " runs past its buffer view");
        return false;
    }
    v.data = buf.data.data() + bv.byteOffset + a.byteOffset;
    return true;
}

// Floats of an accessor of `components` per element; with `widen`, a VEC3 read as VEC4 gets w = 1.
bool ReadFloats(const tinygltf::Model& m, int index, int components, std::vector<float>& out, std::string& err,
                bool widen = false) {
    // Gathers strided elements into one packed array of count * components floats, replacing what
    // out held. The fill value is reached only when widening: a colour without alpha gets 1, which
    // is opaque. Every other mismatch in component count is an error, so callers can rely on the
    // element size they asked for.
    const float fill = 1.0f;
    AccessorView v;
    if (!ViewOf(m, index, v, err)) return false;
    if (v.components != components && !(widen && v.components == 3 && components == 4)) {
        err = Str("accessor ", index, " has ", v.components, " components where ", components, " are read");
        return false;
    }
    // Components within an element lie side by side at their raw size; the stride only separates
    // whole elements.
    const int csize = tinygltf::GetComponentSizeInBytes(std::uint32_t(v.componentType));
    out.resize(v.count * std::size_t(components));
    for (std::size_t i = 0; i < v.count; ++i) {
        const unsigned char* p = v.data + i * v.stride;
        for (int c = 0; c < components; ++c)
            out[i * std::size_t(components) + std::size_t(c)] =
                c < v.components ? ReadComponent(p + c * csize, v.componentType, v.normalized) : fill;
    }
    return true;
}

// Widens 8-, 16- and 32-bit unsigned indices to 32 bits. Signed and float accessors are refused
// rather than converted, since a negative or fractional index names no vertex.
bool ReadIndices(const tinygltf::Model& m, int index, std::vector<std::uint32_t>& out, std::string& err) {
    AccessorView v;
    if (!ViewOf(m, index, v, err)) return false;
    if (v.components != 1 || (v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                              v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                              v.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)) {
        err = Str("index accessor ", index, " is not of unsigned integers");
        return false;
    }
    out.resize(v.count);
    for (std::size_t i = 0; i < v.count; ++i) {
        const unsigned char* p = v.data + i * v.stride;
        std::uint32_t x = 0;
        if (v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) x = *p;
        else if (v.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            std::uint16_t s;
            std::memcpy(&s, p, 2);
            x = s;
        } else std::memcpy(&x, p, 4);
        out[i] = x;
    }
    return true;
}

// A node's transform from its matrix: translation, per-axis scale and the rotation left over.
JointPose Decompose(const std::vector<double>& m) {
    // glTF stores matrices column by column, which is also how glm indexes them, so element c * 4
    // + r goes to mat[c][r] and the translation ends up in elements 12 to 14.
    Matrix4 mat(1.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) mat[c][r] = float(m[std::size_t(c * 4 + r)]);
    JointPose p;
    p.position = Vector3(mat[3]);
    glm::mat3 r(mat);
    p.scale = Vector3(glm::length(r[0]), glm::length(r[1]), glm::length(r[2]));
    // Lengths carry no sign, so a mirroring matrix shows only in its negative determinant. The
    // sign is put on X, because a quaternion cannot hold a reflection. For diag(-2, 1, 1) the
    // scale becomes (-2, 1, 1), and dividing the first column by -2 leaves an identity rotation.
    if (glm::determinant(r) < 0.0f) p.scale.x = -p.scale.x;
    // An axis scaled to nearly nothing is left undivided, which avoids dividing by zero.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(p.scale[i]) > 1e-8f) r[i] /= p.scale[i];
    p.rotation = glm::normalize(glm::quat_cast(r));
    return p;
}

Matrix4 ToMatrix(const JointPose& p) {
    // Scale is applied first, then rotation, then translation, the order in which Decompose takes
    // a matrix apart.
    return glm::translate(Matrix4(1.0f), p.position) * glm::mat4_cast(p.rotation) * glm::scale(Matrix4(1.0f), p.scale);
}

} // namespace

// Turns a parsed glTF document into a Model. Anything that cannot be drawn or played is said
// once and left out; only a document with nothing usable (no nodes, a broken hierarchy) fails.
class ModelLoader {
public:
    // Keeps references only, so the document and the model must both outlive the loader.
    ModelLoader(const tinygltf::Model& doc, Model& out) : doc_(doc), out_(out) {}

    // The order of the steps matters. Hierarchy fills map_ and order_, which Parts and Clips use
    // to translate node numbers; Variants and Materials come before Parts, which checks its
    // indices against their lists. Clips are read last, once it is known that something can be
    // drawn.
    bool Run(std::string& err) {
        if (!Hierarchy(err)) return false;
        Variants();
        Materials();
        std::size_t parts = 0;
        for (std::size_t i = 0; i < order_.size(); ++i) {
            // order_[i] is the glTF node and i the model's own, since Hierarchy appends to both
            // lists together.
            Parts(order_[i], int(i));
            parts += out_.nodes_[i].parts.size();
        }
        // A figure with nothing to show would be an invisible object: the placeholder is better.
        if (parts == 0) {
            err = warnings.empty() ? "nothing in it can be drawn" : "nothing in it can be drawn: " + warnings.front();
            return false;
        }
        Clips();
        return true;
    }

    // Collected during Run and logged by LoadFromMemory only if the load succeeds. When nothing
    // can be drawn, just the first one goes into the error.
    std::vector<std::string> warnings;

private:
    void Warn(std::string message) { warnings.push_back(std::move(message)); }

    // Flattens the scene's tree into out_.nodes_, with map_ and order_ translating between the two
    // numberings. Nodes outside the chosen scene keep -1 in map_ and are not built. It fails on an
    // empty scene, an index out of range or a node met twice.
    bool Hierarchy(std::string& err) {
        const std::size_t n = doc_.nodes.size();
        std::vector<int> roots;
        if (!doc_.scenes.empty()) {
            // A default scene that is unset or out of range falls back to the first scene.
            int s =
                doc_.defaultScene >= 0 && std::size_t(doc_.defaultScene) < doc_.scenes.size() ? doc_.defaultScene : 0;
            roots = doc_.scenes[std::size_t(s)].nodes;
        } else {
            // Without scenes, the roots are the nodes that no other node names as a child.
            std::vector<bool> child(n, false);
            for (const auto& node : doc_.nodes)
                for (int c : node.children)
                    if (c >= 0 && std::size_t(c) < n) child[std::size_t(c)] = true;
            for (std::size_t i = 0; i < n; ++i)
                if (!child[i]) roots.push_back(int(i));
        }
        if (roots.empty()) {
            err = "it has no nodes";
            return false;
        }
        map_.assign(n, -1);
        // Depth first, so parents come before their children.
        std::vector<std::pair<int, int>> stack; // glTF node, parent in our list
        // Pushed in reverse so that nodes pop in document order: with roots 0 and 3, where 0 has
        // children 1 and 2, the list becomes 0, 1, 2, 3.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, -1});
        while (!stack.empty()) {
            auto [g, parent] = stack.back();
            stack.pop_back();
            if (g < 0 || std::size_t(g) >= n) {
                err = Str("node ", g, " does not exist");
                return false;
            }
            // This also stops cycles, which would otherwise keep the stack from ever emptying.
            if (map_[std::size_t(g)] >= 0) {
                err = Str("node ", g, " is reached twice (the hierarchy must be a tree)");
                return false;
            }
            const tinygltf::Node& src = doc_.nodes[std::size_t(g)];
            const int self = int(out_.nodes_.size());
            // Recorded before the children are pushed, so a child that leads back here is
            // recognised.
            map_[std::size_t(g)] = self;
            order_.push_back(g);
            ModelNode node;
            node.name = src.name.empty() ? Str("node", g) : src.name;
            node.parent = parent;
            node.rest = Rest(src, g);
            out_.nodes_.push_back(std::move(node));
            // The parent was popped and appended earlier, so its slot already exists; indices are
            // used because push_back may move the nodes.
            if (parent >= 0) out_.nodes_[std::size_t(parent)].children.push_back(self);
            else out_.roots_.push_back(self);
            for (auto c = src.children.rbegin(); c != src.children.rend(); ++c) stack.push_back({*c, self});
        }
        return true;
    }

    // A full 16-element matrix takes precedence over separate translation, rotation and scale.
    // Properties that are absent keep JointPose's defaults.
    JointPose Rest(const tinygltf::Node& src, int g) {
        JointPose p;
        if (src.matrix.size() == 16) {
            p = Decompose(src.matrix);
        } else {
            if (src.translation.size() == 3)
                p.position = Vector3(float(src.translation[0]), float(src.translation[1]), float(src.translation[2]));
            // glTF stores a rotation as x, y, z, w, while this constructor takes w first.
            if (src.rotation.size() == 4)
                p.rotation = glm::normalize(Quaternion(float(src.rotation[3]), float(src.rotation[0]),
                                                       float(src.rotation[1]), float(src.rotation[2])));
            if (src.scale.size() == 3) p.scale = Vector3(float(src.scale[0]), float(src.scale[1]), float(src.scale[2]));
        }
        // One test covers ten numbers: an infinity or NaN in any of them makes the sum infinite or
        // NaN.
        const bool finite = std::isfinite(p.position.x + p.position.y + p.position.z + p.scale.x + p.scale.y +
                                          p.scale.z + p.rotation.x + p.rotation.y + p.rotation.z + p.rotation.w);
        if (!finite) {
            Warn(Str("node ", g, " has a transform that is not finite; it stands at rest"));
            p = JointPose{};
        }
        // Mirrored last, so both branches above work in glTF's own frame. Scale needs no change,
        // because a factor along an axis is the same on either side of the mirror.
        p.position = MirrorX(p.position);
        p.rotation = MirrorX(p.rotation);
        return p;
    }

    void Variants() {
        Json ext = ParseExtra(doc_.extensions_json_string);
        // Points into ext, so ext must stay alive and unchanged until the loop is done.
        const Json* list = nullptr;
        if (ext.is_object() && ext.contains("KHR_materials_variants")) {
            const Json& k = ext["KHR_materials_variants"];
            if (k.is_object() && k.contains("variants") && k["variants"].is_array()) list = &k["variants"];
        }
        if (!list) return;
        // An entry without a name still takes its place, because mappings refer to variants by
        // position; the third one would be called "variant2".
        for (const Json& v : *list)
            out_.variants_.push_back(v.is_object() && v.contains("name") && v["name"].is_string()
                                         ? v["name"].get<std::string>()
                                         : Str("variant", out_.variants_.size()));
    }

    void Materials() {
        // Exactly one material is pushed per glTF material, so glTF's material numbers index
        // out_.materials_ directly.
        for (std::size_t i = 0; i < doc_.materials.size(); ++i) {
            const tinygltf::Material& src = doc_.materials[i];
            ModelMaterial m;
            m.name = src.name.empty() ? Str("material", i) : src.name;
            const auto& f = src.pbrMetallicRoughness.baseColorFactor;
            Vector4 c(1.0f);
            if (f.size() == 4) c = Vector4(float(f[0]), float(f[1]), float(f[2]), float(f[3]));
            // A factor that is not finite is replaced by white.
            if (!std::isfinite(c.r + c.g + c.b + c.a)) c = Vector4(1.0f);
            m.material.color = ToSrgb(c);
            // Only BLEND counts as transparent; any other mode, MASK included, is drawn as opaque.
            m.material.transparent = src.alphaMode == "BLEND";
            if (src.emissiveFactor.size() == 3) {
                Vector4 e(float(src.emissiveFactor[0]), float(src.emissiveFactor[1]), float(src.emissiveFactor[2]), 1);
                // Black means no glow, so emission is switched on only when some light is left.
                if (std::isfinite(e.r + e.g + e.b) && e.r + e.g + e.b > 0.0f) {
                    m.material.emission = true;
                    m.material.emissionColor = ToSrgb(e);
                }
            }
            int tex = src.pbrMetallicRoughness.baseColorTexture.index;
            if (tex >= 0) m.material.texture = Texture(tex);
            out_.materials_.push_back(std::move(m));
        }
    }

    // The sprite name of a texture's image, made once per image; empty when it cannot be shown.
    std::string Texture(int tex) {
        // The caller has ruled out negative indices, so the cast keeps the value.
        if (std::size_t(tex) >= doc_.textures.size()) return {};
        int source = doc_.textures[std::size_t(tex)].source;
        if (source < 0 || std::size_t(source) >= doc_.images.size()) return {};
        const tinygltf::Image& img = doc_.images[std::size_t(source)];
        // Turns away images that DecodeImage could not fill, and any whose pixel array is not
        // exactly width * height * 4 bytes.
        if (img.image.empty() || img.width <= 0 || img.height <= 0 || img.component != 4 || img.bits != 8 ||
            img.image.size() != std::size_t(img.width) * std::size_t(img.height) * 4u)
            return {};
        // The label keeps images of different models apart: image 2 of "car.glb" is
        // "model:car.glb#image2". Textures that share an image get the same name and so the same
        // sprite.
        std::string name = Str("model:", out_.label_, "#image", source);
        for (const auto& s : out_.textures_)
            if (s->name == name) return name;
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        sprite->width = img.width;
        sprite->height = img.height;
        sprite->pixels = img.image;
        sprite->origin = Sprite::Origin::Code;
        out_.textures_.push_back(std::move(sprite));
        return name;
    }

    // Takes the same node in both numberings: g in the document, self in the model. A negative
    // mesh means a plain grouping node. A primitive that fails is reported and skipped, while the
    // node keeps its others.
    void Parts(int g, int self) {
        const tinygltf::Node& src = doc_.nodes[std::size_t(g)];
        if (src.mesh < 0) return;
        if (std::size_t(src.mesh) >= doc_.meshes.size()) {
            Warn(Str("node '", out_.nodes_[std::size_t(self)].name, "' names mesh ", src.mesh,
                     ", which does not exist"));
            return;
        }
        const tinygltf::Mesh& mesh = doc_.meshes[std::size_t(src.mesh)];
        for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
            ModelPart part;
            std::string err;
            if (Part(src.mesh, int(p), mesh.primitives[p], part, err))
                out_.nodes_[std::size_t(self)].parts.push_back(std::move(part));
            else
                Warn(Str("node '", out_.nodes_[std::size_t(self)].name, "', mesh ", src.mesh, " primitive ", p, ": ",
                         err, "; not drawn"));
        }
    }

    // Fills a part in one of three ways: as an engine primitive named in the extras, as geometry
    // already built for another node, or as newly read triangles. Extras that are not usable fall
    // through to the geometry. A false return means the part is dropped.
    bool Part(int meshIndex, int primIndex, const tinygltf::Primitive& prim, ModelPart& part, std::string& err) {
        // An index out of range leaves the part's default material number in place.
        if (prim.material >= 0 && std::size_t(prim.material) < out_.materials_.size()) part.material = prim.material;
        // Done before the early returns below, so parts made in any of the three ways carry their
        // variants.
        VariantMappings(prim, part);

        Json extras = ParseExtra(prim.extras_json_string);
        if (extras.is_object() && extras.contains("primitive")) {
            PrimitiveMesh kind;
            float size[3], center[3] = {0, 0, 0};
            if (!extras["primitive"].is_string() || !PrimitiveByName(extras["primitive"].get<std::string>(), kind)) {
                Warn(Str("mesh ", meshIndex, " primitive ", primIndex,
                         ": extras name no known primitive; its geometry is drawn"));
            } else if (!extras.contains("size") || !FiniteVec(extras["size"], 3, size)) {
                Warn(Str("mesh ", meshIndex, " primitive ", primIndex,
                         ": extras have no usable size; its geometry is drawn"));
            } else {
                if (extras.contains("center") && !FiniteVec(extras["center"], 3, center))
                    Warn(Str("mesh ", meshIndex, " primitive ", primIndex, ": extras centre unusable; 0 used"));
                part.primitive = kind;
                // The size loses its sign, while the centre is a position and is mirrored like the
                // vertices.
                part.size = glm::abs(Vector3(size[0], size[1], size[2]));
                part.center = MirrorX(Vector3(center[0], center[1], center[2]));
                return true;
            }
        }

        // Nodes that share a mesh share its geometry.
        const auto key = std::make_pair(meshIndex, primIndex);
        // Material and variants were set on the part above, so only the geometry itself is shared.
        if (auto it = meshes_.find(key); it != meshes_.end()) {
            part.mesh = it->second;
            return true;
        }
        TriangleMesh::Data d;
        if (!Geometry(prim, d, err)) return false;
        part.mesh = TriangleMesh::Create(std::move(d), &err);
        if (!part.mesh) return false;
        // Only successes are remembered: a primitive that fails is tried again, and warned about
        // again, for each node that uses it.
        meshes_[key] = part.mesh;
        return true;
    }

    // Leaves variantMaterials empty when the model or the primitive has no variants. Build checks
    // the size before looking up a slot, so an empty list means the part's own material.
    void VariantMappings(const tinygltf::Primitive& prim, ModelPart& part) {
        if (out_.variants_.empty()) return;
        Json ext = ParseExtra(prim.extensions_json_string);
        if (!ext.is_object() || !ext.contains("KHR_materials_variants")) return;
        const Json& k = ext["KHR_materials_variants"];
        if (!k.is_object() || !k.contains("mappings") || !k["mappings"].is_array()) return;
        // One slot per variant, -1 meaning the part's own material. With three variants, a mapping
        // of material 4 to variants [0, 2] gives {4, -1, 4}. If two mappings name the same
        // variant, the later one wins.
        part.variantMaterials.assign(out_.variants_.size(), -1);
        for (const Json& m : k["mappings"]) {
            if (!m.is_object() || !m.contains("material") || !m["material"].is_number_integer() ||
                !m.contains("variants") || !m["variants"].is_array())
                continue;
            int mat = m["material"].get<int>();
            if (mat < 0 || std::size_t(mat) >= out_.materials_.size()) continue;
            for (const Json& v : m["variants"])
                if (v.is_number_integer()) {
                    int vi = v.get<int>();
                    if (vi >= 0 && std::size_t(vi) < part.variantMaterials.size())
                        part.variantMaterials[std::size_t(vi)] = mat;
                }
        }
    }

    // Positions are required. Normals, texture coordinates and colours are optional, and one that
    // cannot be read or has the wrong count is left out without failing the part.
    bool Geometry(const tinygltf::Primitive& prim, TriangleMesh::Data& d, std::string& err) {
        // A mode that is not set means triangles, glTF's default.
        const int mode = prim.mode < 0 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
        if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
            mode != TINYGLTF_MODE_TRIANGLE_FAN) {
            err = "only triangles are drawn (points and lines are not)";
            return false;
        }
        auto attr = [&](const char* name) {
            auto it = prim.attributes.find(name);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        std::vector<float> f;
        if (attr("POSITION") < 0) {
            err = "no positions";
            return false;
        }
        if (!ReadFloats(doc_, attr("POSITION"), 3, f, err)) return false;
        // The vertex count that the other attributes must match, since the arrays run in parallel.
        const std::size_t n = f.size() / 3;
        d.positions.resize(n);
        for (std::size_t i = 0; i < n; ++i) d.positions[i] = MirrorX(Vector3(f[3 * i], f[3 * i + 1], f[3 * i + 2]));
        // f is reused for each attribute. The && chain tests its size only after a successful
        // read, so the previous attribute's numbers are not mistaken for this one's.
        if (attr("NORMAL") >= 0 && ReadFloats(doc_, attr("NORMAL"), 3, f, err) && f.size() == n * 3) {
            d.normals.resize(n);
            for (std::size_t i = 0; i < n; ++i) d.normals[i] = MirrorX(Vector3(f[3 * i], f[3 * i + 1], f[3 * i + 2]));
        }
        if (attr("TEXCOORD_0") >= 0 && ReadFloats(doc_, attr("TEXCOORD_0"), 2, f, err) && f.size() == n * 2) {
            d.uvs.resize(n);
            for (std::size_t i = 0; i < n; ++i) d.uvs[i] = Vector2(f[2 * i], f[2 * i + 1]);
        }
        // The last argument lets colours without alpha through, with alpha set to 1.
        if (attr("COLOR_0") >= 0 && ReadFloats(doc_, attr("COLOR_0"), 4, f, err, true) && f.size() == n * 4) {
            d.colors.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                d.colors[i] = Vector4(f[4 * i], f[4 * i + 1], f[4 * i + 2], f[4 * i + 3]);
        }
        // An optional attribute may have left a message behind; it must not be reported as the
        // reason for a later failure.
        err.clear();

        std::vector<std::uint32_t> idx;
        if (prim.indices >= 0) {
            if (!ReadIndices(doc_, prim.indices, idx, err)) return false;
        } else {
            // Without an index list the vertices are taken in order, as 0, 1, 2 and so on.
            idx.resize(n);
            for (std::size_t i = 0; i < n; ++i) idx[i] = std::uint32_t(i);
        }
        // Triangles with the winding swapped: mirroring X turns glTF's counter-clockwise fronts
        // into the engine's.
        auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
            d.indices.insert(d.indices.end(), {a, c, b});
        };
        if (mode == TINYGLTF_MODE_TRIANGLES) {
            // An incomplete last triangle is dropped: seven indices give two triangles. Writing t
            // + 2 on the left avoids size() - 2, which would wrap around for short lists.
            for (std::size_t t = 0; t + 2 < idx.size(); t += 3) add(idx[t], idx[t + 1], idx[t + 2]);
        } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
            // Every second triangle of a strip runs the other way round, so its last two corners
            // are exchanged before add makes its own swap. Indices 0 1 2 3 call add(0, 1, 2) and
            // add(1, 3, 2), stored as 0 2 1 and 1 2 3.
            for (std::size_t t = 0; t + 2 < idx.size(); ++t)
                if (t % 2 == 0) add(idx[t], idx[t + 1], idx[t + 2]);
                else add(idx[t], idx[t + 2], idx[t + 1]);
        } else {
            // Each triangle of a fan starts at the first index: 0 1 2 3 gives (0, 1, 2) and (0, 2,
            // 3). With fewer than three indices the body does not run, so idx[0] is not read from
            // an empty list.
            for (std::size_t t = 1; t + 1 < idx.size(); ++t) add(idx[0], idx[t], idx[t + 1]);
        }
        return true;
    }

    // Reads every animation along with its loop flag and events from the extras. Faulty events and
    // channels are left out one by one, and the clip itself is kept even if no channel survives,
    // so Finish still makes a state for it.
    void Clips() {
        for (std::size_t a = 0; a < doc_.animations.size(); ++a) {
            const tinygltf::Animation& src = doc_.animations[a];
            AnimationClip clip;
            clip.name = src.name.empty() ? Str("clip", a) : src.name;
            Json extras = ParseExtra(src.extras_json_string);
            if (extras.is_object()) {
                if (extras.contains("loop") && extras["loop"].is_boolean()) clip.loop = extras["loop"].get<bool>();
                if (extras.contains("events") && extras["events"].is_array())
                    for (const Json& e : extras["events"]) {
                        if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("name") ||
                            !e["name"].is_string()) {
                            Warn(Str("clip '", clip.name, "': an event without a time and a name is left out"));
                            continue;
                        }
                        // Times are held to 0..1, so an event at 1.5 is stored at 1.
                        clip.events.push_back({Mathf::Clamp01(e["time"].get<float>()), e["name"].get<std::string>()});
                    }
            }
            // One warning per clip is enough, however many weight channels it has.
            bool warnedWeights = false;
            for (std::size_t c = 0; c < src.channels.size(); ++c) {
                const tinygltf::AnimationChannel& ch = src.channels[c];
                std::string err;
                AnimationChannel out;
                if (ch.target_path == "weights") {
                    if (!warnedWeights) Warn(Str("clip '", clip.name, "': morph weights are not played"));
                    warnedWeights = true;
                    continue;
                }
                // The || means AddChannel only receives a channel that was read completely. Either
                // step leaves its reason in err for the warning.
                if (!Channel(src, ch, out, err) || !clip.AddChannel(std::move(out), &err))
                    Warn(Str("clip '", clip.name, "' channel ", c, ": ", err, "; left out"));
            }
            out_.clips_.push_back(std::move(clip));
        }
    }

    // Translates one glTF channel: the target node through map_, the path to a ChannelPath, and
    // the sampler's arrays to key times and mirrored values. On false, err gives the reason and
    // out may be partly filled, so the caller must not use it.
    bool Channel(const tinygltf::Animation& anim, const tinygltf::AnimationChannel& ch, AnimationChannel& out,
                 std::string& err) {
        // This also covers nodes that exist in the document but lie outside the loaded scene,
        // whose entry in map_ is still -1.
        if (ch.target_node < 0 || std::size_t(ch.target_node) >= map_.size() || map_[std::size_t(ch.target_node)] < 0) {
            err = Str("node ", ch.target_node, " is not in the model");
            return false;
        }
        out.joint = map_[std::size_t(ch.target_node)];
        // Floats per value: three for position and scale, four for a quaternion.
        int comps = 3;
        if (ch.target_path == "translation") out.path = ChannelPath::Position;
        else if (ch.target_path == "scale") out.path = ChannelPath::Scale;
        else if (ch.target_path == "rotation") {
            out.path = ChannelPath::Rotation;
            comps = 4;
        } else {
            err = Str("path '", ch.target_path, "' is not played");
            return false;
        }
        if (ch.sampler < 0 || std::size_t(ch.sampler) >= anim.samplers.size()) {
            err = "no sampler";
            return false;
        }
        const tinygltf::AnimationSampler& s = anim.samplers[std::size_t(ch.sampler)];
        std::vector<float> times, values;
        if (!ReadFloats(doc_, s.input, 1, times, err) || !ReadFloats(doc_, s.output, comps, values, err)) return false;
        bool cubic = s.interpolation == "CUBICSPLINE";
        out.interpolation = s.interpolation == "STEP" ? ChannelInterpolation::Step : ChannelInterpolation::Linear;
        const std::size_t perKey = cubic ? 3 : 1; // in-tangent, value, out-tangent
        // Four rotation keys need 4 * 4 = 16 floats, or 48 with cubic tangents. The match is what
        // keeps the pointer arithmetic below inside values.
        if (values.size() != times.size() * std::size_t(comps) * perKey) {
            err = Str(values.size() / std::size_t(comps), " values for ", times.size(), " key times");
            return false;
        }
        if (cubic) Warn(Str("clip '", anim.name, "': a cubic spline channel is played as linear"));
        out.times = std::move(times);
        out.values.resize(out.times.size());
        for (std::size_t k = 0; k < out.times.size(); ++k) {
            // For cubic keys the in-tangent is stepped over: key 2 of a rotation starts at (2 * 3
            // + 1) * 4 = 28, against 8 for a linear one.
            const float* v = &values[(k * perKey + (cubic ? 1 : 0)) * std::size_t(comps)];
            if (out.path == ChannelPath::Rotation) {
                // Reordered and mirrored exactly as Rest does, so animated and resting rotations
                // share one frame; stored as x, y, z, w.
                Quaternion q = MirrorX(Quaternion(v[3], v[0], v[1], v[2]));
                out.values[k] = Vector4(q.x, q.y, q.z, q.w);
            } else {
                Vector3 p(v[0], v[1], v[2]);
                // Scale is left alone, as in Rest.
                if (out.path == ChannelPath::Position) p = MirrorX(p);
                out.values[k] = Vector4(p, 0.0f);
            }
        }
        return true;
    }

    const tinygltf::Model& doc_;
    Model& out_;
    std::vector<int> map_;   // glTF node -> our node, -1 when outside the scene
    std::vector<int> order_; // our node -> glTF node
    std::map<std::pair<int, int>, TriangleMeshPtr> meshes_;
};

// --- loading ---

std::shared_ptr<const Model> Model::LoadFromMemory(std::span<const unsigned char> bytes, std::string label,
                                                   Vector3 fallbackSize, const std::filesystem::path& baseDir) {
    // A document that cannot be parsed, or that ModelLoader rejects, comes back as a placeholder
    // of fallbackSize, not as null. baseDir is where tinygltf looks for external buffers and
    // images.
    tinygltf::Model doc;
    std::string err, warn;
    bool ok = false;
    try {
        tinygltf::TinyGLTF reader;
        // Without this tinygltf leaves empty the raw JSON strings that ParseExtra reads for extras
        // and variants.
        reader.SetStoreOriginalJSONForExtrasAndExtensions(true);
        reader.SetImageLoader(&DecodeImage, nullptr);
        reader.SetFsCallbacks(
            {&tinygltf::FileExists, &KeepPath, &tinygltf::ReadWholeFile, &tinygltf::WriteWholeFile, nullptr});
        // A binary file starts with the bytes "glTF"; anything else is tried as JSON text.
        const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
        // The reader takes its length as an unsigned int, and a larger size would be cut short by
        // the cast.
        if (bytes.size() > 0xFFFFFFFFu) err = "too big";
        else if (binary)
            ok = reader.LoadBinaryFromMemory(&doc, &err, &warn, bytes.data(), unsigned(bytes.size()), baseDir.string());
        else
            ok = reader.LoadASCIIFromString(&doc, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            unsigned(bytes.size()), baseDir.string());
    } catch (const std::exception& e) {
        ok = false;
        err = e.what();
    }
    // Puts a multi-line message on one log line: "a\nb\n" becomes "a;b".
    auto trim = [](std::string s) {
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        std::replace(s.begin(), s.end(), '\n', ';');
        return s;
    };
    if (!ok) {
        std::string reason = trim(err.empty() ? std::string("not a glTF file") : err);
        // Logged before the label and reason are moved into the placeholder.
        Log::Error(Str("model ", label, ": unreadable (", reason, "); a placeholder stands in"));
        return Placeholder(std::move(label), fallbackSize, std::move(reason));
    }
    auto model = std::make_shared<Model>();
    // Set before the loader runs, because Texture() builds sprite names from it.
    model->label_ = label;
    ModelLoader loader(doc, *model);
    if (!loader.Run(err)) {
        Log::Error(Str("model ", label, ": unusable (", err, "); a placeholder stands in"));
        return Placeholder(std::move(label), fallbackSize, std::move(err));
    }
    Json extras = ParseExtra(doc.extras_json_string);
    // Must be known before Finish, which chooses the controller's starting state.
    if (extras.is_object() && extras.contains("defaultState") && extras["defaultState"].is_string())
        model->defaultState_ = extras["defaultState"].get<std::string>();
    // The parser's warnings go first, ahead of those from translating the document.
    if (!warn.empty()) loader.warnings.insert(loader.warnings.begin(), trim(warn));
    for (const std::string& w : loader.warnings) Log::Warning(Str("model ", label, ": ", w));
    model->Finish();
    return model;
}

std::shared_ptr<const Model> Model::Load(const std::filesystem::path& path, Vector3 fallbackSize) {
    // Resolved before taking the lock: assetRoot() locks cacheMutex itself, and a thread must not
    // lock a std::mutex it already holds.
    std::filesystem::path full = path.is_absolute() ? path : assetRoot() / path;
    // Normalised as text only, so "a/../b.glb" and "b.glb" share one entry, while symbolic links
    // are not followed.
    const std::string key = full.lexically_normal().string();
    {
        std::lock_guard lock(cacheMutex);
        if (auto it = cache.find(key); it != cache.end()) {
            // A cached failure keeps its label and reason but not its size: each caller gets a
            // fresh cube of its own fallbackSize, without another file access or log line.
            if (!it->second->isPlaceholder()) return it->second;
            // Said once already; a placeholder of the size this caller expects.
            return Placeholder(it->second->label(), fallbackSize, it->second->error());
        }
    }
    std::shared_ptr<const Model> model;
    std::error_code ec;
    const std::string label = path.string();
    if (!std::filesystem::is_regular_file(full, ec)) {
        Log::Error(Str("model ", label, ": no such file (", key, "); a placeholder stands in"));
        model = Placeholder(label, fallbackSize, "no such file");
    } else if (std::filesystem::file_size(full, ec) > kMaxFileBytes) {
        Log::Error(Str("model ", label, ": bigger than ", kMaxFileBytes >> 20, " MB; a placeholder stands in"));
        model = Placeholder(label, fallbackSize, "file too big");
    } else {
        std::ifstream in(full, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A failed open sets the fail bit without the end-of-file bit, and that is caught here.
        if (!in.good() && !in.eof()) {
            Log::Error(Str("model ", label, ": cannot be read; a placeholder stands in"));
            model = Placeholder(label, fallbackSize, "cannot be read");
        } else {
            // The file's own folder is the base, so buffers and images named relative to the model
            // are found.
            model = LoadFromMemory(bytes, label, fallbackSize, full.parent_path());
        }
    }
    std::lock_guard lock(cacheMutex);
    // emplace keeps an entry that is already there, so if two threads loaded the same path, both
    // return the model stored first. Failures are stored too and are not retried until the cache
    // is cleared.
    return cache.emplace(key, model).first->second;
}

// Builds a complete one-node model, so callers can instantiate a failed load like any other and
// tell it apart by isPlaceholder().
std::shared_ptr<const Model> Model::Placeholder(std::string label, Vector3 size, std::string reason) {
    auto model = std::make_shared<Model>();
    model->label_ = std::move(label);
    model->placeholder_ = true;
    model->error_ = std::move(reason);
    for (int i = 0; i < 3; ++i)
        if (!(std::isfinite(size[i]) && size[i] > 0.0f)) size[i] = 0.5f;
    ModelMaterial m;
    m.name = "placeholder";
    m.material.color = kPlaceholderColor;
    model->materials_.push_back(m);
    ModelNode node;
    node.name = "Placeholder";
    ModelPart part;
    part.primitive = PrimitiveMesh::Cube;
    part.size = glm::abs(size);
    // Raised by half its height so the cube stands on its origin: a height of 2 spans y from 0 to
    // 2.
    part.center = Vector3(0.0f, std::fabs(size.y) * 0.5f, 0.0f);
    part.material = 0;
    node.parts.push_back(part);
    model->nodes_.push_back(std::move(node));
    model->roots_.push_back(0);
    model->Finish();
    return model;
}

// Models still held elsewhere live on through their shared pointers. The next Load reads its file
// again, including paths that failed before.
void Model::ClearCache() {
    std::lock_guard lock(cacheMutex);
    cache.clear();
}

// An empty path brings back the default root. The cache is emptied under the same lock, so models
// found under the old root are let go with it.
void Model::SetAssetRoot(const std::filesystem::path& root) {
    std::lock_guard lock(cacheMutex);
    rootOverride = root;
    cache.clear();
}

// Returns a copy, since the override may be changed by another thread once the lock is released.
std::filesystem::path Model::assetRoot() {
    {
        std::lock_guard lock(cacheMutex);
        if (!rootOverride.empty()) return rootOverride;
    }
    // Worked out on first use and then kept for the rest of the run.
    static const std::filesystem::path root = DefaultRoot();
    return root;
}

// Derives the rest pose, the list of animated nodes, the bounds and the controller from nodes,
// parts, clips and defaultState_. It must run after those are complete; both LoadFromMemory and
// Placeholder call it last.
void Model::Finish() {
    restPose_.clear();
    for (const ModelNode& n : nodes_) restPose_.push_back(n.rest);
    // Flags first, list second: a node moved by several channels or clips appears once, in
    // ascending order.
    std::vector<bool> moved(nodes_.size(), false);
    for (const AnimationClip& c : clips_)
        for (const AnimationChannel& ch : c.channels()) moved[std::size_t(ch.joint)] = true;
    animated_.clear();
    for (std::size_t i = 0; i < moved.size(); ++i)
        if (moved[i]) animated_.push_back(int(i));

    // The rest pose's box around every part (parents come before children).
    std::vector<Matrix4> world(nodes_.size());
    bool any = false;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const ModelNode& n = nodes_[i];
        // The parent's matrix is already there because its index is smaller than i.
        world[i] = (n.parent >= 0 ? world[std::size_t(n.parent)] : Matrix4(1.0f)) * ToMatrix(n.rest);
        for (const ModelPart& p : n.parts) {
            Bounds local = p.mesh ? p.mesh->bounds() : Bounds(p.center, p.size);
            Vector3 lo = local.min(), hi = local.max();
            // The three bits of c choose low or high on each axis: c = 5 is (hi.x, lo.y, hi.z).
            // All eight corners are needed, because after a rotation any of them may be the
            // outermost.
            for (int c = 0; c < 8; ++c) {
                Vector3 corner((c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z);
                Vector3 w = Vector3(world[i] * Vector4(corner, 1.0f));
                // The first corner starts the box at zero size. Growing a default box instead
                // could pull in a point that belongs to no part.
                if (!any) bounds_ = Bounds(w, Vector3(0.0f));
                else bounds_.Encapsulate(w);
                any = true;
            }
        }
    }

    auto controller = std::make_shared<AnimatorController>();
    controller->name = label_;
    for (const AnimationClip& c : clips_) {
        AnimatorStateData st;
        st.name = c.name;
        // A clip of still poses has no length of its own; a second keeps the animator's clock sane.
        st.length = c.duration() > 1e-4f ? c.duration() : 1.0f;
        st.loop = c.loop;
        st.events = c.events;
        controller->states.push_back(std::move(st));
    }
    // The file's own choice wins if a clip has that name, then a clip called "idle"; otherwise the
    // controller keeps the default it was created with.
    if (!defaultState_.empty() && controller->FindState(defaultState_) >= 0) controller->defaultState = defaultState_;
    else if (controller->FindState("idle") >= 0) controller->defaultState = "idle";
    controller_ = std::move(controller);
}

// --- queries ---

int Model::FindNode(std::string_view name) const {
    // Names need not be unique in glTF; the first match in parents-first order is returned, and -1
    // when there is none. Case matters.
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].name == name) return int(i);
    return -1;
}

int Model::FindVariant(std::string_view name) const {
    for (std::size_t i = 0; i < variants_.size(); ++i)
        if (variants_[i] == name) return int(i);
    return -1;
}

// The pointer leads into clips_, so it is good only as long as the model is kept alive.
const AnimationClip* Model::FindClip(std::string_view name) const {
    for (const AnimationClip& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

// True once per key for this model. It has its own lock because a const Model is shared through
// the cache and may be asked from several threads.
bool Model::FirstTime(const std::string& key) const {
    std::lock_guard lock(warnedMutex_);
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return false;
    warned_.push_back(key);
    return true;
}

// --- objects ---

int Model::VariantIndex(std::string_view variant) const {
    // An empty name asks for the default colours and is no mistake, so it gives -1 without a
    // warning. An unknown name gives -1 as well, with one warning per name and model.
    if (variant.empty()) return -1;
    int v = FindVariant(variant);
    if (v < 0 && FirstTime(Str("variant:", variant)))
        Log::Warning(Str("model ", label_, ": no colour variant '", variant, "'; the default colours are used"));
    return v;
}

// A null parent creates the object without one.
GameObject* Model::Instantiate(const std::string& name, Transform* parent, std::string_view variant) const {
    GameObject* root = parent ? GameObject::Create(name, parent) : GameObject::Create(name);
    return Build(root, VariantIndex(variant));
}

// Differs from Instantiate only in how the root is made; the nodes below it are built the same
// way.
GameObject* Model::CreateTemplate(const std::string& name, std::string_view variant) const {
    return Build(GameObject::CreateTemplate(name), VariantIndex(variant));
}

// Creates the node objects under root in list order, so a parent's transform exists before its
// children ask for it. variant is an index from VariantIndex, -1 for the default colours.
GameObject* Model::Build(GameObject* root, int variant) const {
    // Materials refer to textures by sprite name, so the sprites are registered before any
    // renderer receives a material.
    for (const auto& s : textures_) Sprites::Register(s);
    // Indexed like nodes_, and so by the joint numbers in the clips' channels.
    std::vector<Ref<Transform>> made(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const ModelNode& n = nodes_[i];
        Transform* parent = n.parent >= 0 ? made[std::size_t(n.parent)].Get() : root->transform();
        GameObject* go = GameObject::Create(n.name, parent);
        Transform* t = go->transform();
        t->SetLocalPosition(n.rest.position);
        t->SetLocalRotation(n.rest.rotation);
        t->SetLocalScale(n.rest.scale);
        made[i] = t;
        for (const ModelPart& p : n.parts) {
            auto* r = go->AddComponent<MeshRenderer>();
            r->mesh = p.primitive;
            r->size = p.size;
            r->center = p.center;
            r->customMesh = p.mesh;
            int mat = p.material;
            // With slots {4, -1, 4}, variant 0 draws material 4 and variant 1 falls back to the
            // part's own. The size check covers parts without mappings, whose list is empty.
            if (variant >= 0 && std::size_t(variant) < p.variantMaterials.size() &&
                p.variantMaterials[std::size_t(variant)] >= 0)
                mat = p.variantMaterials[std::size_t(variant)];
            // A part with no material keeps whatever the renderer starts with.
            if (mat >= 0) r->material = materials_[std::size_t(mat)].material;
        }
    }
    auto* instance = root->AddComponent<ModelInstance>();
    // shared_from_this needs the model to be owned by a shared_ptr, which holds for models from
    // LoadFromMemory and Placeholder.
    instance->Bind(shared_from_this(), std::move(made));
    // Each object built from this model is given the same controller_.
    root->AddComponent<Animator>(controller_);
    return root;
}

} // namespace engine
