/*
 * Draws the 3D part of a frame with OpenGL. Init builds the shader programs, fixed buffers and
 * primitive meshes and must succeed before Render runs. Render culls batches and single renderers
 * into Item records, sorts them, writes one Instance per item into a shared buffer, then draws
 * opaque runs, blob shadows, sky, outline shells, and last the transparent meshes interleaved with
 * world canvases. Items point into the mesh caches, which persist between frames, and DrawItems
 * takes its per-object data from the shared buffer by item index. The passes hand GL state
 * (stencil, depth writes, culling, bound program) on to one another, so their order matters.
 */
#include "engine/render/SceneRenderer.h"

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/GeometryUtility.h"
#include "engine/Light.h"
#include "engine/RendererList.h"
#include "engine/StaticBatch.h"
#include "engine/Log.h"
#include "engine/render/BlobShadows.h"
#include "engine/render/BuriedFaces.h"
#include "engine/render/TransparentRuns.h"
#include "engine/render/WorldUiMerge.h"
#include "engine/ui/Sprite.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine {
namespace {

// Faces smaller than this (square metres) are not worth testing racks against.
constexpr float kOccluderArea = 0.15f;

// How deep (in a merge's own units) the triangles left out by each cut of a merged mesh lie at
// the least: deeper cuts leave out fewer but hold farther away.
constexpr float kBuriedDepths[] = {0.0005f, 0.0015f, 0.004f, 0.01f};

// The closed primitives: what lies inside one cannot be seen past its surface.
bool Solid(PrimitiveMesh m) { return m != PrimitiveMesh::Plane && m != PrimitiveMesh::Quad; }

// Compiled with defines in front: SHELL turns on the outline push. Locations 4 to 12 are per
// instance and must agree with the pointers DrawItems sets. With a repeat of 2, a vertex 3 m from
// the centre gets 3 / 2 + 0.5 = 2. The shell offset is worked out in clip space: the screen spans
// 2 units, so 3 pixels on a 1280 wide view are 6 / 1280, multiplied by clip.w because the hardware
// divides by it afterwards.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aSmoothNormal;
// Per object: one draw takes every object that shares a mesh and a texture.
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iColor;
// rgb: the glow (as authored, sRGB); a: > 0, the texture's repeat in metres across each face.
layout(location = 12) in vec4 iEmission;
// Per vertex, for meshes that carry colours; white otherwise.
layout(location = 13) in vec4 aColor;
uniform mat4 uViewProj;
uniform float uOutlinePixels;
uniform vec2 uViewport;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
// Colours are authored in sRGB; light adds up in linear terms (a close cubic fit).
vec3 ToLinear(vec3 c) { return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878); }
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 normalMatrix = mat3(iNormal0, iNormal1, iNormal2);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = normalMatrix * aNormal;
    vUv = aUv;
    if (iEmission.a > 0.0) {
        // Laid on the face in metres from the mesh's centre, so a tile keeps its size on any
        // floor or wall; v runs down the image, top of the face at the top.
        vec3 p = aPosition * vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
        vec3 an = abs(aNormal);
        vec2 q;
        if (an.y >= max(an.x, an.z)) q = vec2(p.x, -p.z);
        else if (an.x >= an.z) q = vec2(p.z * sign(aNormal.x), -p.y);
        else q = vec2(-p.x * sign(aNormal.z), -p.y);
        vUv = q / iEmission.a + 0.5;
    }
    // Vertex colours (model files) are linear already.
    vColor = vec4(ToLinear(iColor.rgb), iColor.a) * aColor;
    vEmission = ToLinear(iEmission.rgb);
    vec4 clip = uViewProj * world;
#ifdef SHELL
    {
        // Push the shell out on screen along the smoothed normal, a fixed number of pixels.
        vec3 n = normalize(normalMatrix * aSmoothNormal);
        vec4 ahead = uViewProj * vec4(world.xyz + n * 0.01, 1.0);
        if (clip.w > 0.0 && ahead.w > 0.0) {
            vec2 d = (ahead.xy / ahead.w - clip.xy / clip.w) * uViewport;
            float len = length(d);
            if (len > 1e-6) clip.xy += d / len * (2.0 * uOutlinePixels) / uViewport * clip.w;
        }
    }
#endif
    gl_Position = clip;
}
)";

// Light is summed in linear terms, scaled by exposure, tone mapped and only then converted for
// display; the glow is added after exposure, so a strong sun does not dim it. A strongest channel
// of 1.0 comes out of the tone map as 0.6 + 0.4 * (1 - exp(-1)), about 0.85. The normal is turned
// round on back faces, which the transparent pass draws on purpose. Alpha passes through to the
// blend untouched.
const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
uniform vec4 uSolidColor;
uniform sampler2D uTexture;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uExposure;
out vec4 fragColor;
vec3 ToLinear(vec3 c) { return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878); }
vec3 ToDisplay(vec3 c) {
    vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
    return clamp(0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3, 0.0, 1.0);
}
// A shoulder on the strongest channel: colours under the knee stay as lit, brighter ones ease
// towards 1 with their hue kept, so strong sun never clips a colour to white or turns orange
// yellow. Only glaring light bleaches, a little.
vec3 ToneMap(vec3 c) {
    const float knee = 0.6;
    float m = max(max(c.r, c.g), c.b);
    if (m <= knee) return c;
    float t = knee + (1.0 - knee) * (1.0 - exp((knee - m) / (1.0 - knee)));
    return mix(c * (t / m), vec3(t), smoothstep(1.5, 6.0, m) * 0.5);
}
void main() {
#ifdef SHELL
    fragColor = uSolidColor;
#else
    vec4 base = vColor;
    // A texture's alpha also masks the glow: lit windows in a dark facade.
    float glow = 1.0;
#ifdef TEXTURED
    vec4 t = texture(uTexture, vUv);
    base *= vec4(ToLinear(t.rgb), t.a);
    glow = t.a;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, uLightDir), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 toEye = normalize(uCameraPos - vWorld);
    vec3 h = normalize(uLightDir + toEye);
    // The 40th power by squaring: pow costs a software rasteriser a logarithm and an exponential.
    float s1 = max(dot(n, h), 0.0), s2 = s1 * s1, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    float spec = ndl > 0.0 ? s16 * s16 * s8 * 0.12 : 0.0;
    vec3 c = (base.rgb * (ambient + uLightColor * ndl) + uLightColor * spec) * uExposure + vEmission * glow;
    c = ToDisplay(ToneMap(c));
#ifdef FOG
    // The fog is the sky's colour as shown, so it is mixed in after the tone map.
    float f = clamp((length(uCameraPos - vWorld) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
    c = mix(c, uFogColor, f);
#endif
    fragColor = vec4(c, base.a);
#endif
}
)";

// One triangle made from the vertex number alone: 0, 1 and 2 land on (-1,-1), (3,-1) and (-1,3),
// which covers the whole screen. Depth is 1 after the divide, so with the LEQUAL test it passes
// just where the depth buffer still holds its cleared value.
const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel is taken back to a point on the far plane, and the direction from the camera to it
// picks the colour. Below the horizon the ground colour is reached in full at a direction y of
// -0.18. Stars come from a hash of the direction cut into cells, with about one cell in 400 lit,
// so they stay put as the camera turns. The result skips the tone map, as these colours are meant
// as shown.
const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uNight;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float e = dir.y;
    vec3 c;
    if (e >= 0.0) c = mix(uHorizon, uZenith, pow(smoothstep(0.0, 1.0, e), 0.55));
    else c = mix(uHorizon, uGround, smoothstep(0.0, 0.18, -e));
    float s = max(dot(dir, uSunDir), 0.0);
    c += uSunColor * (smoothstep(0.9985, 0.9993, s) + pow(s, 180.0) * 0.5 + pow(s, 8.0) * 0.12);
    if (uNight > 0.0 && e > 0.0) {
        vec3 q = floor(dir * 260.0);
        float h = fract(sin(dot(q, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
        c += vec3(step(0.9975, h) * uNight * smoothstep(0.0, 0.25, e) * 0.8);
    }
    fragColor = vec4(c, 1.0);
}
)";

// The merge has already applied the canvases' own matrices to the vertices, so one view-projection
// matrix serves the whole pass and canvases can share a draw.
const char* kUiVertex = R"(
layout(location = 0) in vec3 aPosition; // in the world already
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// Blob shadows: one quad per blob on the surface under its caster, darkening what is there.
const char* kBlobVertex = R"(
layout(location = 0) in vec2 aCorner; // -1..1
layout(location = 1) in vec3 iCentre;
layout(location = 2) in vec3 iHalfStrength; // half size along x and z, strength
uniform mat4 uViewProj;
out vec2 vAt;
out float vStrength;
void main() {
    vAt = aCorner;
    vStrength = iHalfStrength.z;
    vec3 p = iCentre + vec3(aCorner.x * iHalfStrength.x, 0.0, aCorner.y * iHalfStrength.y);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Full strength inside a quarter of the radius, fading to nothing at the rim: at r = 0.625 half
// the strength is left. The quad's corners lie at r of about 1.41 and are discarded. Just the
// alpha matters, since the blend mode set in DrawBlobShadows ignores the source colour.
const char* kBlobFragment = R"(
in vec2 vAt;
in float vStrength;
out vec4 fragColor;
void main() {
    float r = length(vAt);
    float a = vStrength * (1.0 - smoothstep(0.25, 1.0, r));
    if (a <= 0.002) discard;
    fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// Packs shape, detail and, for capsules, the aspect rounded to a tenth into one number. An aspect
// of 2.04 rounds to 20 and adds 20000, so it shares a mesh with 1.96, built for whichever was
// asked for first. Detail has 16 values of room per shape; BatchMeshFor also uses kDetailLevels
// itself as a detail, so that must stay below 16 too.
int MeshKey(PrimitiveMesh mesh, float capsuleAspect, int detail) {
    int key = int(mesh) * 16 + detail;
    if (mesh == PrimitiveMesh::Capsule) key += 1000 * int(std::lround(capsuleAspect * 10.0f));
    return key;
}

// Shapes whose triangle count depends on the detail level. MeshFor folds the detail of the others
// to 0, so a new curved shape has to be listed here to get its coarser versions.
bool Round(PrimitiveMesh m) {
    return m == PrimitiveMesh::Sphere || m == PrimitiveMesh::Capsule || m == PrimitiveMesh::Cylinder ||
           m == PrimitiveMesh::Cone;
}

Vector3 Rgb(const Vector4& c) { return Vector3(c); }

// The shader's fit from sRGB to linear, for colours baked into vertices.
Vector3 ToLinear(const Vector3& c) { return c * (c * (c * 0.305306011f + 0.682171111f) + 0.012522878f); }

} // namespace

// The deletes need the GL context that made these objects to be current. Zero names are ignored by
// the delete calls, so this also holds after an Init that stopped half way.
SceneRenderer::~SceneRenderer() {
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [key, m] : customMeshes_) ReleaseCustomMesh(m);
    for (auto& [key, m] : batchMeshes_)
        for (CustomGpuMesh& made : m.mesh) ReleaseCustomMesh(made);
    GLuint programs[] = {lit_[0][0].program, lit_[0][1].program, lit_[1][0].program, lit_[1][1].program,
                         shell_.program,     skyProgram_,        uiProgram_,         blobProgram_};
    for (GLuint p : programs)
        if (p) glDeleteProgram(p);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
    if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
    if (uiIbo_) glDeleteBuffers(1, &uiIbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (blobVao_) glDeleteVertexArrays(1, &blobVao_);
    if (blobQuadVbo_) glDeleteBuffers(1, &blobQuadVbo_);
    if (blobVbo_) glDeleteBuffers(1, &blobVbo_);
}

// Must be called with the context current. A false return can leave some programs made and the
// buffers not; the destructor copes with that. The texture cache is kept by pointer and not owned,
// so it has to outlive the drawing.
bool SceneRenderer::Init(const GlInfo& gl, TextureCache* textures) {
    gl_ = gl;
    textures_ = textures;
    skyProgram_ = BuildProgram(gl, "sky", kSkyVertex, kSkyFragment);
    uiProgram_ = BuildProgram(gl, "world ui", kUiVertex, kUiFragment);
    blobProgram_ = BuildProgram(gl, "blob shadow", kBlobVertex, kBlobFragment);
    // A uniform that a variant does not use gives location -1, and GL ignores writes to -1. That
    // lets SetFrameUniforms write one list of values to the lit variants and the shell alike.
    auto u = [](GLuint p, const char* n) { return glGetUniformLocation(p, n); };
    auto lit = [&](const char* name, const std::string& defines) {
        LitProgram out;
        const std::string vertex = defines + kLitVertex, fragment = defines + kLitFragment;
        out.program = BuildProgram(gl, name, vertex.c_str(), fragment.c_str());
        const GLuint p = out.program;
        // Filled by position: the order here has to follow the order of the members of
        // LitUniforms, or values end up in the wrong uniforms without any error.
        out.u = {u(p, "uViewProj"),     u(p, "uOutlinePixels"), u(p, "uViewport"),  u(p, "uSolidColor"),
                 u(p, "uTexture"),      u(p, "uLightDir"),      u(p, "uLightColor"), u(p, "uAmbientSky"),
                 u(p, "uAmbientGround"), u(p, "uCameraPos"),    u(p, "uFogColor"),   u(p, "uFogRange"),
                 u(p, "uExposure")};
        return out;
    };
    // First index is fog, second is texture; LitFor and SetFrameUniforms index the table the same
    // way.
    lit_[0][0] = lit("lit", "");
    lit_[0][1] = lit("lit, textured", "#define TEXTURED\n");
    lit_[1][0] = lit("lit, fog", "#define FOG\n");
    lit_[1][1] = lit("lit, textured, fog", "#define FOG\n#define TEXTURED\n");
    shell_ = lit("outline shell", "#define SHELL\n");
    for (const LitProgram* p : {&lit_[0][0], &lit_[0][1], &lit_[1][0], &lit_[1][1], &shell_})
        if (!p->program) return false;
    if (!skyProgram_ || !uiProgram_ || !blobProgram_) return false;

    blob_ = {u(blobProgram_, "uViewProj")};
    sky_ = {u(skyProgram_, "uInvViewProj"), u(skyProgram_, "uCameraPos"), u(skyProgram_, "uZenith"),
            u(skyProgram_, "uHorizon"),     u(skyProgram_, "uGround"),    u(skyProgram_, "uSunDir"),
            u(skyProgram_, "uSunColor"),    u(skyProgram_, "uNight")};
    ui_ = {u(uiProgram_, "uMvp"), u(uiProgram_, "uTexture")};

    glGenBuffers(1, &instanceVbo_);
    {
        // The blob quad: two triangles over -1..1, wound to face up; the blobs ride on it as instances.
        const float corners[] = {-1, -1, -1, 1, 1, 1, -1, -1, 1, 1, 1, -1};
        glGenVertexArrays(1, &blobVao_);
        glGenBuffers(1, &blobQuadVbo_);
        glGenBuffers(1, &blobVbo_);
        glBindVertexArray(blobVao_);
        glBindBuffer(GL_ARRAY_BUFFER, blobQuadVbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        // The per-blob stream is six floats: centre x, y, z, then half size along x, half size
        // along z, and strength. DrawBlobShadows appends them in this order and divides by 6 to
        // count blobs. A divisor of 1 moves the stream on once per quad instead of once per
        // corner.
        glBindBuffer(GL_ARRAY_BUFFER, blobVbo_);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glVertexAttribDivisor(1, 1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), (void*)(3 * sizeof(float)));
        glVertexAttribDivisor(2, 1);
        glBindVertexArray(0);
    }
    // The sky draw reads no attributes, but a core profile still wants a vertex array bound for
    // any draw.
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // This binding is stored in the vertex array, so uiVao_ must be bound when it is made.
    // DrawWorldUi then needs to bind just the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldUiVertex), (void*)offsetof(WorldUiVertex, position));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(WorldUiVertex), (void*)offsetof(WorldUiVertex, uv));
    // Four bytes per colour, normalised, so 255 arrives in the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(WorldUiVertex), (void*)offsetof(WorldUiVertex, color));
    glBindVertexArray(0);

    // Meshes without colours leave the attribute off and read this value.
    glVertexAttrib4f(kVertexColor, 1.0f, 1.0f, 1.0f, 1.0f);

    // Uploads the primitives ahead of the first frame. Shapes without detail levels go through the
    // cache repeatedly but upload once, as MeshFor folds their detail to 0. Capsules of an aspect
    // other than about 2 are still made when first met.
    for (PrimitiveMesh m : {PrimitiveMesh::Cube, PrimitiveMesh::Plane, PrimitiveMesh::Quad, PrimitiveMesh::Cylinder,
                            PrimitiveMesh::Sphere, PrimitiveMesh::Capsule, PrimitiveMesh::Cone})
        for (int d = 0; d < MeshBuilder::kDetailLevels; ++d) MeshFor(m, 2.0f, d);
    return CheckGl("scene renderer set-up");
}

// Fills the buffer bound to the target, so the caller binds first, and the capacity passed must
// belong to that buffer. The zero capacity test makes the first call create storage even when
// there is nothing to copy.
void SceneRenderer::Stream(GLenum target, std::size_t& capacity, const void* data, std::size_t bytes) {
    // Each frame's data goes into the storage the last one used; only more than fits gets new
    // storage. New storage every frame costs a software driver an allocation and its page faults.
    if (bytes > capacity || capacity == 0) {
        // Half as much again is reserved, and at least 4096 bytes, so slow growth does not
        // reallocate each frame: 10000 bytes reserve 15000, and a later 12000 go into the same
        // storage. The capacity never shrinks.
        capacity = std::max<std::size_t>(bytes + bytes / 2, 4096);
        glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

// Makes a static mesh with its own vertex array; the caller takes over the three GL names and must
// delete them. The vertex colour attribute stays off here, and CustomMeshFor and BatchMeshFor turn
// it on afterwards for meshes that have colours.
SceneRenderer::GpuMesh SceneRenderer::Upload(const MeshData& data) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, uv));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, smoothNormal));
    // Just switched on and set to step per object. Their pointers are left unset, because
    // DrawItems aims them at the right part of the instance buffer before it draws.
    for (GLuint a = kInstanceFirst; a < kInstanceFirst + kInstanceAttributes; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    // Counts indices, not triangles. BatchMeshFor overwrites it, since its index buffer holds
    // further lists behind the full one.
    m.count = GLsizei(data.indices.size());
    return m;
}

// Finds or builds the shared GPU mesh of a primitive. Items keep the address of the result while
// later calls insert more entries, so the container must keep its elements in place on insertion,
// and nothing may be removed from it during a frame.
const SceneRenderer::GpuMesh& SceneRenderer::MeshFor(PrimitiveMesh mesh, float capsuleAspect, int detail) {
    if (!Round(mesh)) detail = 0;
    int key = MeshKey(mesh, capsuleAspect, detail);
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    return meshes_[key] = Upload(MeshBuilder::Build(mesh, capsuleAspect, detail));
}

// Turns a visible renderer into a drawable Item; false means there is nothing to draw and the item
// must be dropped. The box and the instance number are not set here: Render fills in the first and
// WriteInstance the second.
bool SceneRenderer::Prepare(MeshRenderer* r, const Bounds& box, const Vector3& cameraPos, const Vector3& cameraForward,
                            Item& out) {
    if (r->customMesh) return PrepareCustom(r, box, cameraPos, cameraForward, out);
    Vector3 size = r->size;
    // Flat meshes have no thickness to scale; keeping 1 there keeps the normal matrix sound.
    if (r->mesh == PrimitiveMesh::Plane) size.y = 1.0f;
    if (r->mesh == PrimitiveMesh::Quad) size.z = 1.0f;
    Matrix4 world = r->transform()->localToWorldMatrix();
    // Read from the right: the unit primitive is scaled to its size, moved to its centre, and then
    // placed by the object's transform. Render builds the same matrix for its occluder boxes, and
    // the two have to agree or things vanish behind a box that is drawn elsewhere.
    Matrix4 model = glm::scale(glm::translate(world, r->center), size);
    glm::mat3 m3(model);
    // The test is written as a negated greater-than so that a NaN determinant is refused as well;
    // the finite test catches infinity. Past this point the matrix can be inverted for the
    // normals.
    float det = glm::determinant(m3);
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false; // squashed flat: nothing to see
    float aspect = 2.0f;
    if (r->mesh == PrimitiveMesh::Capsule) {
        // The length of each matrix column is the world size along that local axis, parent scales
        // included.
        Vector3 worldSize(glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2]));
        aspect = MeshBuilder::CapsuleAspectFor(worldSize);
    }
    Vector3 centre = Vector3(model * Vector4(0, 0, 0, 1));
    // Two depths along the view direction: the centre's orders transparent meshes far to near, the
    // nearest box point's orders opaque ones near to far. A large floor has a distant centre but
    // may start right at the camera.
    out.depth = glm::dot(centre - cameraPos, cameraForward);
    out.nearDepth = glm::dot(box.ClosestPoint(cameraPos) - cameraPos, cameraForward);
    int detail = 0;
    if (Round(r->mesh)) {
        // Small on screen, fewer triangles: a software rasteriser pays for every one.
        float radius = 0.5f * std::max({glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])});
        // Diameter over distance, times the pixels one unit covers at distance one. With 935 such
        // pixels, a radius of 0.5 at a depth of 10 gives about 94. At or behind the camera the
        // division makes no sense, so a huge number stands in and asks for a close-up's detail.
        float pixels = out.depth > 1e-3f ? 2.0f * radius / out.depth * pixelsPerUnitAtOne_ : 1e9f;
        detail = MeshBuilder::DetailFor(pixels);
    }
    out.renderer = r;
    out.material = &r->material;
    out.outline = r->outline;
    out.mesh = &MeshFor(r->mesh, aspect, detail);
    out.indexCount = out.mesh->count;
    out.model = model;
    // The inverse transpose keeps normals at right angles to faces under uneven scale. It does not
    // keep their length, so the shaders normalise.
    out.normalMatrix = glm::transpose(glm::inverse(m3));
    // A negative determinant means the scale mirrors the mesh, which reverses its winding.
    // DrawItems swaps the front face for such items; otherwise they would be culled inside out.
    out.mirrored = det < 0.0f;
    // Zero stands for no texture, and LitFor then picks the untextured program.
    out.texture = 0;
    if (!r->material.texture.empty())
        out.texture = textures_->Get(Sprites::Get(r->material.texture), TextureCache::Kind::World);
    return true;
}

// --- triangle meshes ---------------------------------------------------------------------------

void SceneRenderer::ReleaseCustomMesh(CustomGpuMesh& m) {
    // Resetting the record at the end matters: BatchMeshFor reads a zero vertex array as an empty
    // slot, and stale names here would be deleted or drawn again.
    glDeleteVertexArrays(1, &m.mesh.vao);
    glDeleteBuffers(1, &m.mesh.vbo);
    glDeleteBuffers(1, &m.mesh.ibo);
    if (m.colors) glDeleteBuffers(1, &m.colors);
    m = CustomGpuMesh{};
}

// Looks the mesh up by address and uploads it on first use. Contents are not compared, so a change
// made in place to a mesh that is already cached does not reach the GPU.
const SceneRenderer::GpuMesh* SceneRenderer::CustomMeshFor(const TriangleMeshPtr& mesh) {
    auto it = customMeshes_.find(mesh.get());
    if (it != customMeshes_.end()) {
        const auto& src = it->second.source;
        // Neither owner sorting before the other means both pointers share one control block, so
        // it is the very same mesh object. The address alone does not prove that, as memory gets
        // reused after a mesh is freed.
        if (!src.owner_before(mesh) && !mesh.owner_before(src)) return &it->second.mesh;
        ReleaseCustomMesh(it->second); // a freed mesh's address, taken by a new one
        customMeshes_.erase(it);
    }
    // Meshes that are gone free their buffers whenever a new one comes.
    for (auto i = customMeshes_.begin(); i != customMeshes_.end();)
        if (i->second.source.expired()) {
            // Sweeping just on a miss keeps the usual lookup cheap. Nothing gets swept while no
            // new mesh turns up, so buffers of dead meshes can linger until then.
            ReleaseCustomMesh(i->second);
            i = customMeshes_.erase(i);
        } else {
            ++i;
        }

    MeshData data;
    const auto& pos = mesh->positions();
    const auto& nrm = mesh->normals();
    const auto& uv = mesh->uvs();
    data.vertices.resize(pos.size());
    // The loop is bound by the positions: normals must be at least as many, and texture
    // coordinates either absent or as many, since they are read by the same index.
    for (std::size_t i = 0; i < pos.size(); ++i) {
        MeshVertex& v = data.vertices[i];
        v.position = pos[i];
        v.normal = nrm[i];
        v.uv = uv.empty() ? Vector2(0.0f) : uv[i];
        v.smoothNormal = v.normal;
    }
    data.indices = mesh->indices();
    // Needs the indices in place. The shell variant pushes vertices along these smoothed normals,
    // so that corners with several face normals do not tear the outline apart.
    MeshBuilder::ComputeSmoothNormals(data);

    CustomGpuMesh gpu;
    // Held without ownership: the cache does not keep a mesh alive, and its expiry is what the
    // sweep above looks for.
    gpu.source = mesh;
    gpu.mesh = Upload(data);
    if (mesh->hasColors()) {
        glBindVertexArray(gpu.mesh.vao);
        glGenBuffers(1, &gpu.colors);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.colors);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->colors().size() * sizeof(Vector4)), mesh->colors().data(),
                     GL_STATIC_DRAW);
        // The enable is recorded in this mesh's vertex array alone. Meshes without it go on
        // reading the constant white that Init set.
        glEnableVertexAttribArray(kVertexColor);
        glVertexAttribPointer(kVertexColor, 4, GL_FLOAT, GL_FALSE, sizeof(Vector4), nullptr);
        glBindVertexArray(0);
    }
    return &customMeshes_.emplace(mesh.get(), gpu).first->second.mesh;
}

// The triangle mesh counterpart of Prepare, with the same contract: false drops the item, and the
// caller sets the box. There is no detail level to choose here.
bool SceneRenderer::PrepareCustom(MeshRenderer* r, const Bounds& box, const Vector3& cameraPos,
                                  const Vector3& cameraForward, Item& out) {
    // The mesh is in the object's space as it is: no primitive size or centre applies.
    Matrix4 model = r->transform()->localToWorldMatrix();
    glm::mat3 m3(model);
    float det = glm::determinant(m3);
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false;
    const GpuMesh* mesh = CustomMeshFor(r->customMesh);
    if (!mesh || mesh->count == 0) return false;
    // The depth is taken at the centre of the mesh's bounds, as its origin may lie far outside its
    // triangles and would sort a transparent mesh wrongly.
    Vector3 centre = Vector3(model * Vector4(r->customMesh->bounds().center, 1.0f));
    out.depth = glm::dot(centre - cameraPos, cameraForward);
    out.nearDepth = glm::dot(box.ClosestPoint(cameraPos) - cameraPos, cameraForward);
    out.renderer = r;
    out.material = &r->material;
    out.outline = r->outline;
    out.mesh = mesh;
    out.indexCount = mesh->count;
    out.model = model;
    out.normalMatrix = glm::transpose(glm::inverse(m3));
    out.mirrored = det < 0.0f;
    out.texture = 0;
    if (!r->material.texture.empty())
        out.texture = textures_->Get(Sprites::Get(r->material.texture), TextureCache::Kind::World);
    return true;
}

// Bakes the opaque or the transparent parts of a batch into one mesh, so they draw in one call. A
// slot is kept per batch and kind, with separate near and far meshes, and each is rebuilt when the
// batch's version differs from the one it was made from. A batch switching between near and far
// keeps both and does not rebuild.
const SceneRenderer::GpuMesh* SceneRenderer::BatchMeshFor(const StaticBatch& batch, bool transparent, bool far) {
    BatchGpuMesh& slot = batchMeshes_[{&batch, transparent}];
    // Protects the slot from the sweep in Render, which releases slots that were not marked during
    // the frame.
    slot.seen = true;
    CustomGpuMesh& made = slot.mesh[far];
    if (slot.version[far] == batch.version() && made.mesh.vao) return &made.mesh;
    if (made.mesh.vao) ReleaseCustomMesh(made);
    slot.version[far] = batch.version();

    // Every part's vertices into the batch's space, its colour into them (linear, as the shader
    // takes a vertex colour), round primitives at their coarsest detail (far: fewer sides yet).
    MeshData data;
    std::vector<Vector4> colors;
    MeshData primitive;
    std::vector<BuriedFaces::Part> runs;
    for (const StaticBatch::Part& part : batch.parts()) {
        if (part.transparent != transparent) continue;
        // Notes where the part's indices begin; the count is filled in once they are appended. The
        // last value tells whether the part can hide what lies inside it. Triangle meshes and the
        // flat shapes do not qualify, as they need not be closed.
        runs.push_back({data.indices.size(), 0, !part.customMesh && Solid(part.mesh)});
        Matrix4 model = part.relative;
        const MeshData* source = nullptr;
        if (part.customMesh) {
            const TriangleMesh& mesh = *part.customMesh;
            // The scratch mesh is reused from part to part, so the source pointer to it holds just
            // for the current turn of the loop.
            primitive.vertices.resize(mesh.positions().size());
            for (std::size_t i = 0; i < primitive.vertices.size(); ++i) {
                MeshVertex& v = primitive.vertices[i];
                v.position = mesh.positions()[i];
                v.normal = mesh.normals()[i];
                v.uv = mesh.uvs().empty() ? Vector2(0.0f) : mesh.uvs()[i];
                v.smoothNormal = v.normal;
            }
            primitive.indices = mesh.indices();
            source = &primitive;
        } else {
            Vector3 size = part.size;
            if (part.mesh == PrimitiveMesh::Plane) size.y = 1.0f;
            if (part.mesh == PrimitiveMesh::Quad) size.z = 1.0f;
            // Same placement as in Prepare, with the part's matrix relative to the batch in place
            // of the world one. The two must stay in step, or parts would jump when a batch
            // changes between merged and separate drawing.
            model = glm::scale(glm::translate(model, part.center), size);
            const glm::mat3 m3(model);
            const float aspect = part.mesh == PrimitiveMesh::Capsule
                                     ? MeshBuilder::CapsuleAspectFor(
                                           Vector3(glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])))
                                     : 2.0f;
            // The coarsest level is enough, because Render uses a merge just when its largest
            // round part would be drawn at that level anyway.
            const int detail = Round(part.mesh) ? MeshBuilder::kDetailLevels - 1 : 0;
            // Far shapes are stored one step past the real detail levels, which keeps them apart
            // from the normal ones in the same cache. This cache holds vertices in main memory;
            // the uploaded primitives live in meshes_.
            const int key = MeshKey(part.mesh, aspect, far ? MeshBuilder::kDetailLevels : detail);
            auto it = primitiveData_.find(key);
            if (it == primitiveData_.end())
                it = primitiveData_
                         .emplace(key, far ? MeshBuilder::BuildFar(part.mesh, aspect)
                                           : MeshBuilder::Build(part.mesh, aspect, detail))
                         .first;
            source = &it->second;
        }
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(model)));
        // Converted here because the shader multiplies vertex colours in without converting them:
        // an sRGB 0.5 is stored as about 0.215. The merge's own material is white, which the
        // shader's conversion leaves at 1.
        const Vector4 tint(ToLinear(Vector3(part.color)), part.color.a);
        const bool vertexColors = part.customMesh && part.customMesh->hasColors();
        const std::uint32_t base = std::uint32_t(data.vertices.size());
        for (std::size_t i = 0; i < source->vertices.size(); ++i) {
            MeshVertex v = source->vertices[i];
            v.position = Vector3(model * Vector4(v.position, 1.0f));
            v.normal = normals * v.normal;
            v.smoothNormal = v.normal;
            data.vertices.push_back(v);
            colors.push_back(vertexColors ? tint * part.customMesh->colors()[i] : tint);
        }
        // Part indices start from 0, so they are shifted by the vertices already in the merge:
        // after a first part of 24 vertices, index 5 of the second becomes 29.
        for (std::uint32_t index : source->indices) data.indices.push_back(base + index);
        runs.back().indexCount = data.indices.size() - runs.back().firstIndex;
    }
    // Glass shows what is inside it: only opaque parts bury.
    const std::size_t whole = data.indices.size();
    std::vector<GpuMesh::Cut> cuts;
    if (!transparent) {
        // Works out how deep the triangles lie inside the solid parts. The loop below makes index
        // lists without the buried ones; CutBuried then picks a list by distance, which saves
        // triangles that nobody can see.
        const std::vector<float> depths = BuriedFaces::Depths(data.vertices, data.indices, runs);
        for (float minDepth : kBuriedDepths) {
            // The view over the full list is made afresh in each turn, since appending a cut below
            // may move the index storage. Limiting it to the first whole indices keeps earlier
            // cuts out of the input.
            const std::vector<std::uint32_t> kept =
                BuriedFaces::Without(std::span<const std::uint32_t>(data.indices.data(), whole), depths, minDepth);
            if (kept.size() == whole) break; // none lies deeper either
            if (!cuts.empty() && std::size_t(cuts.back().count) == kept.size()) continue; // as the last cut
            // The cut is labelled with the shallowest depth it really leaves out, not with the
            // threshold. If 0.0015 happens to drop nothing shallower than 0.0032, the cut can be
            // used for as long as 0.0032 is deep enough, which is farther away.
            float shallowest = std::numeric_limits<float>::max();
            for (float d : depths)
                if (d >= minDepth) shallowest = std::min(shallowest, d);
            // Cuts sit behind the full list in the same index buffer and share its vertices. With
            // 3600 indices in full, a first cut of 3000 starts at 3600 and the next one at 6600.
            // They end up ordered from least to most depth, on which CutBuried relies.
            cuts.push_back({shallowest, GLsizei(data.indices.size()), GLsizei(kept.size())});
            data.indices.insert(data.indices.end(), kept.begin(), kept.end());
        }
    }
    made.mesh = Upload(data);
    // Upload counted the cuts as well; without this line a plain draw would run through the full
    // list and then the cuts again.
    made.mesh.count = GLsizei(whole);
    made.mesh.cuts = std::move(cuts);
    glBindVertexArray(made.mesh.vao);
    glGenBuffers(1, &made.colors);
    glBindBuffer(GL_ARRAY_BUFFER, made.colors);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(colors.size() * sizeof(Vector4)), colors.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kVertexColor);
    glVertexAttribPointer(kVertexColor, 4, GL_FLOAT, GL_FALSE, sizeof(Vector4), nullptr);
    glBindVertexArray(0);
    return &made.mesh;
}

// World box of one kind of part: the batch's local box has its eight corners transformed and
// enclosed. The bits of i choose the corner, so 5 is high x, low y, high z. It starts as a point
// on corner 0, which keeps the world origin from being swallowed into the box.
bool SceneRenderer::BatchBox(const StaticBatch& batch, bool transparent, Bounds& box) const {
    const Matrix4 model = batch.transform()->localToWorldMatrix();
    const Bounds& local = batch.bounds(transparent);
    const Vector3 lo = local.min(), hi = local.max();
    box = Bounds(Vector3(model * Vector4(lo, 1.0f)), Vector3(0.0f));
    for (int i = 1; i < 8; ++i)
        box.Encapsulate(Vector3(model * Vector4((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 1.0f)));
    return true;
}

// The Item for one half of a batch. Unlike Prepare it also sets the box. The two materials are
// static because items hold their address for the rest of the frame.
bool SceneRenderer::PrepareBatch(const StaticBatch& batch, bool transparent, bool far, const Bounds& box,
                                 const Vector3& cameraPos, const Vector3& cameraForward, Item& out) {
    // What the merge draws is white: the colours are in its vertices.
    static const Material plain;
    static const Material blended = [] {
        Material m;
        m.transparent = true;
        return m;
    }();
    const Matrix4 model = batch.transform()->localToWorldMatrix();
    const glm::mat3 m3(model);
    const float det = glm::determinant(m3);
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return false;
    const GpuMesh* mesh = BatchMeshFor(batch, transparent, far);
    if (!mesh || mesh->count == 0) return false;
    const Vector3 centre = Vector3(model * Vector4(batch.bounds(transparent).center, 1.0f));
    out.depth = glm::dot(centre - cameraPos, cameraForward);
    out.nearDepth = glm::dot(box.ClosestPoint(cameraPos) - cameraPos, cameraForward);
    out.renderer = nullptr;
    out.material = transparent ? &blended : &plain;
    // There is no renderer behind a merged item, and the shell pass reads the outline colour
    // through that pointer. The outline flag must therefore stay false here.
    out.outline = false;
    out.mesh = mesh;
    out.indexCount = mesh->count;
    out.model = model;
    out.normalMatrix = glm::transpose(glm::inverse(m3));
    out.mirrored = det < 0.0f;
    out.texture = 0;
    out.box = box;
    return true;
}

// Swaps the item's index range for a shorter one without the buried triangles, when they lie deep
// enough for the depth buffer to hide them at this distance. If no cut qualifies, the item keeps
// its full list.
void SceneRenderer::CutBuried(Item& item, const Camera& camera) const {
    const std::vector<GpuMesh::Cut>& cuts = item.mesh->cuts;
    if (cuts.empty()) return;
    // A solid cut open by the near plane shows what is inside it.
    if (!(item.nearDepth > camera.nearClipPlane() * 1.5f)) return;
    const Vector3 eye = camera.transform()->position(), forward = camera.transform()->forward();
    const Vector3 lo = item.box.min(), hi = item.box.max();
    // The farthest corner decides, since depth precision is worst there and a buried face could
    // flicker through its cover.
    float farDepth = 0.0f;
    for (int i = 0; i < 8; ++i)
        farDepth = std::max(farDepth, glm::dot(Vector3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y,
                                                       (i & 4) ? hi.z : lo.z) - eye, forward));
    // The cuts' depths are in the merge's own units.
    const glm::mat3 m3(item.model);
    // The smallest axis scale is the worst case, as depths shrink most along it. A world depth of
    // 0.004 at a scale of 0.5 needs 0.008 in the merge's units.
    const float scale = std::min({glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])});
    const float need = BuriedFaces::SafeDepth(farDepth, camera.nearClipPlane(), camera.farClipPlane(),
                                              camera.fieldOfView(), camera.aspect()) / scale;
    // The first cut that holds is the best one: cuts are stored by rising depth, and shallower
    // cuts leave out more triangles.
    for (const GpuMesh::Cut& cut : cuts)
        if (cut.minDepth >= need) {
            item.firstIndex = cut.first;
            item.indexCount = cut.count;
            return;
        }
}

// Works out the frame's light, ambient, exposure and fog, and writes them to the programs this
// frame can use. It has to run before the first LitFor, which depends on fog_.
void SceneRenderer::SetFrameUniforms(const Camera& camera, int width, int height, float outlinePixels) {
    const Matrix4 vp = camera.viewProjection();
    const Vector3 camPos = camera.transform()->position();
    // Without a sun both stay zero, so the diffuse and specular terms vanish and just ambient and
    // glow remain.
    Vector3 toLight(0.0f), lightColor(0.0f);
    if (Light* sun = Light::sun()) {
        toLight = -Normalized(sun->direction());
        lightColor = Rgb(sun->color()) * sun->intensity();
    }

    SkyColors sky = RenderSettings::sky();
    Vector3 flat = Rgb(RenderSettings::ambientLight());
    // Even a flat ambient is a little brighter from above than from below, so the faces of a
    // box in the shade still tell apart.
    Vector3 ambientSky = flat * 1.15f, ambientGround = flat * 0.7f;
    if (RenderSettings::ambientMode() == AmbientMode::Sky) {
        float k = RenderSettings::ambientIntensity();
        // The flat ambient acts as a floor under the sky's light, so a night sky with almost black
        // colours does not leave shaded sides entirely dark.
        ambientSky = glm::max(flat * 0.4f, glm::mix(sky.horizon, sky.zenith, 0.5f) * k * 0.62f);
        ambientGround = glm::max(flat * 0.3f, (sky.ground * 0.8f + sky.horizon * 0.2f) * k * 0.8f);
    }

    // Exposure follows the light an upward face gets, as an eye adapts: a strong sun is taken
    // down to show colours as authored, while dusk and night stay darker than the day.
    auto luma = [](const Vector3& c) { return glm::dot(c, Vector3(0.2126f, 0.7152f, 0.0722f)); };
    // With an ambient luma of 0.4 and a sun of 1.6 straight overhead the key is 2.0 and the
    // exposure about 0.55. Keys of 1 or less give exactly 1, so darkness is never brightened; a
    // sun below the horizon adds nothing.
    const float key = luma(ambientSky) + luma(lightColor) * std::max(toLight.y, 0.0f);
    const float exposure = key > 1.0f && std::isfinite(key) ? std::pow(key, -0.85f) : 1.0f;

    fog_ = RenderSettings::fog();
    Vector3 fogColor(0.0f);
    if (fog_) {
        Vector4 fc = RenderSettings::fogColor();
        // An alpha of 0 in the fog colour means none was chosen. The fog then takes on the colour
        // of the backdrop, so distant things melt into it instead of standing out as silhouettes.
        fogColor = fc.a > 0.0f ? Rgb(fc)
                               : (RenderSettings::skyEnabled() ? sky.horizon : Rgb(RenderSettings::backgroundColor()));
    }
    // Every variant gets the frame's values once; a draw then only picks its program.
    for (const LitProgram* p : {&lit_[fog_][0], &lit_[fog_][1], &shell_}) {
        const LitUniforms& u = p->u;
        UseProgram(p->program);
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &vp[0][0]);
        glUniform2f(u.viewport, float(width), float(height));
        glUniform1i(u.texture, 0);
        glUniform3fv(u.cameraPos, 1, &camPos[0]);
        glUniform3fv(u.lightDir, 1, &toLight[0]);
        glUniform3fv(u.lightColor, 1, &lightColor[0]);
        glUniform3fv(u.ambientSky, 1, &ambientSky[0]);
        glUniform3fv(u.ambientGround, 1, &ambientGround[0]);
        glUniform1f(u.exposure, exposure);
        glUniform3fv(u.fogColor, 1, &fogColor[0]);
        glUniform2f(u.fogRange, RenderSettings::fogStartDistance(), RenderSettings::fogEndDistance());
        glUniform1f(u.outlinePixels, outlinePixels);
    }
}

// Skips redundant switches by remembering the last program. This holds only while programs are
// changed through here; Render clears the memory at the start of a frame because other code binds
// its own.
void SceneRenderer::UseProgram(GLuint program) {
    if (program == bound_) return;
    glUseProgram(program);
    bound_ = program;
}

GLuint SceneRenderer::LitFor(const Item& item) const { return lit_[fog_][item.texture != 0].program; }

// Appends the item's per-object data and notes its place in the buffer. It must be called in final
// draw order: DrawItems reads a run as consecutive instances, so sorting the items afterwards
// would pair meshes with the wrong data.
void SceneRenderer::WriteInstance(Item& item) {
    Instance in;
    std::memcpy(in.model, &item.model[0][0], sizeof in.model);
    std::memcpy(in.normal, &item.normalMatrix[0][0], sizeof in.normal);
    const Material& mat = *item.material;
    std::memcpy(in.color, &mat.color[0], sizeof in.color);
    Vector3 emission = mat.emission ? Rgb(mat.emissionColor) : Vector3(0.0f);
    std::memcpy(in.emission, &emission[0], 3 * sizeof(float));
    // Zero tells the vertex shader to use the mesh's own texture coordinates, and a negative, NaN
    // or infinite repeat falls back to that.
    in.emission[3] = mat.textureTile > 0.0f && std::isfinite(mat.textureTile) ? mat.textureTile : 0.0f;
    item.instance = instances_.size();
    instances_.push_back(in);
}

// Draws count items as instances of one mesh. Mesh, texture, winding and index range are read from
// the first item alone, so the caller must have checked that the rest match and that their
// instances follow one another. Blending, culling, stencil and depth writes are left as the caller
// set them.
void SceneRenderer::DrawItems(const Item* first, std::size_t count, GLuint program, SceneStats& stats) {
    if (count == 0) return;
    UseProgram(program);
    const GpuMesh& mesh = *first->mesh;
    glBindVertexArray(mesh.vao);
    // No base instance in ES 3.0: the per-object attributes point at this run of objects.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // A run starting at instance 12 begins 12 * sizeof(Instance) bytes into the buffer; the field
    // offsets below are added to that. The pointers are written into the mesh's vertex array, so
    // they are set anew for each draw.
    const std::size_t base = first->instance * sizeof(Instance);
    const GLsizei stride = sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(kInstanceFirst + c, 4, GL_FLOAT, GL_FALSE, stride,
                              (void*)(base + offsetof(Instance, model) + c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(kInstanceFirst + 4 + c, 3, GL_FLOAT, GL_FALSE, stride,
                              (void*)(base + offsetof(Instance, normal) + c * 3 * sizeof(float)));
    glVertexAttribPointer(kInstanceFirst + 7, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + offsetof(Instance, color)));
    glVertexAttribPointer(kInstanceFirst + 8, 4, GL_FLOAT, GL_FALSE, stride,
                          (void*)(base + offsetof(Instance, emission)));
    if (first->texture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, first->texture);
    }
    // Clockwise is the front for an ordinary mesh here, and a mirrored one arrives reversed.
    glFrontFace(first->mirrored ? GL_CCW : GL_CW);
    // The start of the index range is given as a byte offset. It is other than zero just for
    // merged meshes drawn with one of their cuts.
    glDrawElementsInstanced(GL_TRIANGLES, first->indexCount, GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(std::intptr_t(first->firstIndex) * std::intptr_t(sizeof(std::uint32_t))),
                            GLsizei(count));
    ++stats.drawCalls;
    stats.triangles += int(count) * first->indexCount / 3;
    // A software rasteriser starts on what it was handed only at a flush: handing it the frame
    // in parts lets its threads fill pixels while this one goes on with the next draws.
    unflushed_ += std::size_t(count) * std::size_t(first->indexCount) / 3;
    if (unflushed_ >= kFlushTriangles) {
        glFlush();
        unflushed_ = 0;
    }
}

// The item must already have been through WriteInstance, and the instance buffer must be uploaded.
void SceneRenderer::DrawItem(const Item& item, GLuint program, SceneStats& stats) {
    DrawItems(&item, 1, program, stats);
}

// Covers the pixels no opaque mesh reached. The caller turns off depth writes and the stencil test
// around it; the depth test must be on with LEQUAL, or the sky would paint over the scene or not
// appear.
void SceneRenderer::DrawSky(const Camera& camera, SceneStats& stats) {
    SkyColors sky = RenderSettings::sky();
    UseProgram(skyProgram_);
    Matrix4 inv = glm::inverse(camera.viewProjection());
    glUniformMatrix4fv(sky_.invViewProj, 1, GL_FALSE, &inv[0][0]);
    Vector3 camPos = camera.transform()->position();
    glUniform3fv(sky_.cameraPos, 1, &camPos[0]);
    glUniform3fv(sky_.zenith, 1, &sky.zenith[0]);
    glUniform3fv(sky_.horizon, 1, &sky.horizon[0]);
    glUniform3fv(sky_.ground, 1, &sky.ground[0]);
    // With no sun the colour stays black, so disc and halo add nothing whatever the direction.
    Vector3 sunDir(0, 1, 0), sunColor(0.0f);
    if (Light* sun = Light::sun()) {
        sunDir = -Normalized(sun->direction());
        // Capped at the sky's own sun colour: an intensity of 0.4 in full daylight gives 0.6 + 0.2
        // = 0.8 of it.
        sunColor = sky.sun * std::min(1.0f, sun->intensity() * 1.5f + 0.2f * sky.daylight);
    }
    glUniform3fv(sky_.sunDir, 1, &sunDir[0]);
    glUniform3fv(sky_.sunColor, 1, &sunColor[0]);
    // Stars fade in below a third of full daylight: 0.2 gives a night of 0.4, and 0.34 gives none.
    glUniform1f(sky_.night, 1.0f - Mathf::Clamp01(sky.daylight * 3.0f));
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

// Places the blobs, drops those nobody would see, and draws the rest as instances of one quad. It
// belongs after the opaque pass, whose colours it darkens and whose depth it tests against, and it
// needs occluders_ filled for this frame.
void SceneRenderer::DrawBlobShadows(const Camera& camera, SceneStats& stats) {
    const std::vector<BlobShadow> blobs =
        BlobShadows::PlaceAll(blobCasters_, blobCasterAsReceiver_, blobReceivers_);
    if (blobs.empty()) return;
    const auto planes = GeometryUtility::CalculateFrustumPlanes(camera.viewProjection());
    const Vector3 camPos = camera.transform()->position();
    const bool fog = RenderSettings::fog();
    const float fogStart = RenderSettings::fogStartDistance(), fogEnd = RenderSettings::fogEndDistance();
    blobInstances_.clear();
    for (const BlobShadow& b : blobs) {
        if (!GeometryUtility::TestPlanesAABB(planes, Bounds(b.centre, Vector3(b.halfSize.x * 2, 0.01f, b.halfSize.y * 2))))
            continue;
        // Behind a panel or wall it darkens nothing that shows. Tested a centimetre larger all
        // round, so the offset that lifts it towards the eye never brings it past the panel.
        if (occluders_.Hides(Bounds(b.centre, Vector3(b.halfSize.x * 2 + 0.02f, 0.02f, b.halfSize.y * 2 + 0.02f))))
            continue;
        float strength = b.strength;
        // Into the fog they fade with what they lie on.
        if (fog) strength *= 1.0f - Mathf::Clamp01((Distance(camPos, b.centre) - fogStart) / (fogEnd - fogStart));
        // Blobs this faint would not show but would still cost their pixels. With fog from 20 to
        // 120, a blob 70 away keeps half its strength; at 120 it is dropped here.
        if (strength <= 0.01f) continue;
        blobInstances_.insert(blobInstances_.end(), {b.centre.x, b.centre.y, b.centre.z, b.halfSize.x, b.halfSize.y, strength});
    }
    const GLsizei count = GLsizei(blobInstances_.size() / 6);
    if (count == 0) return;
    UseProgram(blobProgram_);
    Matrix4 vp = camera.viewProjection();
    glUniformMatrix4fv(blob_.viewProj, 1, GL_FALSE, &vp[0][0]);
    glBindVertexArray(blobVao_);
    glBindBuffer(GL_ARRAY_BUFFER, blobVbo_);
    // Relies on the blob buffer bound just above. The attribute pointers set in Init stay valid,
    // as new storage keeps the buffer's name.
    Stream(GL_ARRAY_BUFFER, blobCapacity_, blobInstances_.data(), blobInstances_.size() * sizeof(float));
    // Darkens what is drawn there (colour times one minus the blob), never writes depth, and
    // sits a hair towards the camera so the surface under it never wins the depth test.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.0f, -4.0f);
    glEnable(GL_BLEND);
    // The second pair leaves the alpha of the framebuffer as it was, so shadows do not make the
    // picture itself see-through.
    glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);
    ++stats.drawCalls;
    stats.blobShadows = int(count);
    // Puts back the state that Render's following passes expect: no blending, depth writes and
    // culling on.
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

// Must run after the last canvas was added to worldUi_ and before the first DrawWorldUi, which
// draws by offset from these buffers.
void SceneRenderer::UploadWorldUi() {
    // One upload per frame for every world canvas: a buffer respecified between draws that
    // still read it makes a software rasteriser finish the frame so far first.
    const auto& vertices = worldUi_.vertices();
    const auto& indices = worldUi_.indices();
    if (indices.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    Stream(GL_ARRAY_BUFFER, uiVertexCapacity_, vertices.data(), vertices.size() * sizeof(WorldUiVertex));
    // The index buffer binding belongs to the bound vertex array: bind ours first, or the
    // upload would rewire whichever mesh was drawn last.
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    Stream(GL_ELEMENT_ARRAY_BUFFER, uiIndexCapacity_, indices.data(), indices.size() * sizeof(std::uint32_t));
    glBindVertexArray(0);
}

// Draws a stretch of the merged canvases; blending and depth writes are the caller's business.
// Culling is turned off so that canvases also show from behind, and left off, so Render switches
// it on again before the next mesh.
void SceneRenderer::DrawWorldUi(std::span<const WorldUiDraw> draws, const Matrix4& viewProjection,
                                SceneStats& stats) {
    if (draws.empty()) return;
    UseProgram(uiProgram_);
    glUniformMatrix4fv(ui_.mvp, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform1i(ui_.texture, 0);
    glBindVertexArray(uiVao_);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_CULL_FACE);
    for (const WorldUiDraw& draw : draws) {
        glBindTexture(GL_TEXTURE_2D, draw.texture);
        // The first index is turned into a byte offset: index 300 starts at byte 1200.
        glDrawElements(GL_TRIANGLES, GLsizei(draw.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(std::intptr_t(draw.firstIndex * sizeof(std::uint32_t))));
        ++stats.drawCalls;
    }
}

void SceneRenderer::Render(const Camera* camera, int width, int height, const std::vector<WorldUiBatch>& worldUi,
                           SceneStats& stats) {
    // A clear obeys the scissor box and the write masks, so whatever other drawing left behind is
    // opened up first. With a mask still closed, old depth or stencil values would survive into
    // this frame.
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Vector4 bg = RenderSettings::backgroundColor();
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The clear has already happened, so without a camera the screen shows the background colour
    // and not the previous frame.
    if (!camera) return;

    const Vector3 camPos = camera->transform()->position();
    const Vector3 camForward = camera->transform()->forward();
    const auto planes = GeometryUtility::CalculateFrustumPlanes(camera->viewProjection());
    // How many pixels one unit covers at distance one; dividing by a distance gives the size
    // there. A view 1080 high with a 60 degree field of view has about 935. Prepare and the batch
    // loop below both need it set.
    pixelsPerUnitAtOne_ = float(height) / (2.0f * std::tan(camera->fieldOfView() * 0.5f * Mathf::Deg2Rad));
    // The merges first, so that a renderer they take is not also drawn on its own. One seen so
    // close that a round part would show finer than its merged detail is drawn part by part.
    StaticBatch::UpdateAll();
    // The big opaque boxes drawn on their own (panels, walls) hide whole racks behind them.
    occluders_.Begin(camPos, camForward, camera->nearClipPlane());
    for (MeshRenderer* r : RendererList::Enabled()) {
        // Only a plain opaque cube fills its own box, which is what makes it fit to hide others.
        // Cubes belonging to a batch are left out.
        if (r->mesh != PrimitiveMesh::Cube || r->customMesh || r->material.transparent || r->batch()) continue;
        if (!GeometryUtility::TestPlanesAABB(planes, r->bounds())) continue;
        const Matrix4 model = glm::scale(glm::translate(r->transform()->localToWorldMatrix(), r->center), r->size);
        occluders_.AddBox(model, kOccluderArea);
    }
    batchItems_.clear();
    batchTransparent_.clear();
    for (StaticBatch* b : StaticBatch::Enabled()) {
        // Starts each batch as not merged. The renderer loop further down asks for this flag, so
        // this loop has to finish first.
        b->SetDrawnMerged(false);
        if (b->parts().empty()) continue;
        for (bool transparent : {false, true})
            if (auto kept = batchMeshes_.find({b, transparent}); kept != batchMeshes_.end()) kept->second.seen = true;
        // Opaque and glass parts have boxes of their own; the decision on detail and visibility is
        // made on both together. A batch with glass alone takes the glass box, since the other one
        // was never filled.
        Bounds box, glass;
        if (b->HasParts(false)) BatchBox(*b, false, box);
        if (b->HasParts(true)) BatchBox(*b, true, glass);
        if (!b->HasParts(false)) box = glass;
        else if (b->HasParts(true)) box.Encapsulate(glass);
        const float nearDepth = glm::dot(box.ClosestPoint(camPos) - camPos, camForward);
        bool far = false;
        if (b->roundSize() > 0.0f) {
            const glm::mat3 m3(b->transform()->localToWorldMatrix());
            const float scale = std::max({glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])});
            // Measured from the box's nearest point with the largest axis scale, so the size on
            // screen is judged at its greatest. A round part of 0.2 at 20 m with 935 pixels per
            // unit comes to about 9 pixels.
            const float pixels = nearDepth > 1e-3f ? b->roundSize() * scale / nearDepth * pixelsPerUnitAtOne_ : 1e9f;
            // Leaving here keeps the merged flag false, so the renderer loop draws the parts one
            // by one with finer detail.
            if (MeshBuilder::DetailFor(pixels) < MeshBuilder::kDetailLevels - 1) continue;
            far = farMerges_ && pixels < MeshBuilder::kFarPixels;
        }
        // Set before the culling tests on purpose: a batch that is out of view or hidden still
        // owns its parts, and they must not come back as single draws.
        b->SetDrawnMerged(true);
        if (!GeometryUtility::TestPlanesAABB(planes, box)) continue;
        {
            const Matrix4 model = b->transform()->localToWorldMatrix();
            // The batch is skipped when each half it has is hidden. The local bounds go in
            // together with the matrix, so the test works on the turned box and not on the looser
            // world box.
            if ((!b->HasParts(false) || occluders_.Hides(b->bounds(false), model)) &&
                (!b->HasParts(true) || occluders_.Hides(b->bounds(true), model))) {
                ++stats.occluded;
                continue;
            }
        }
        stats.batched += int(b->parts().size());
        for (bool transparent : {false, true}) {
            if (!b->HasParts(transparent)) continue;
            // The half's own box replaces the joint one, as it may be out of view while the other
            // half is not, and the depths for sorting are taken from it.
            BatchBox(*b, transparent, box);
            Item item;
            if (!GeometryUtility::TestPlanesAABB(planes, box) ||
                !PrepareBatch(*b, transparent, far, box, camPos, camForward, item))
                continue;
            ++stats.batches;
            // Cuts exist for opaque merges alone, because glass shows what it contains.
            if (!transparent) CutBuried(item, *camera);
            (transparent ? batchTransparent_ : batchItems_).push_back(item);
        }
    }
    opaque_.clear();
    transparent_.clear();
    blobCasters_.clear();
    blobCasterAsReceiver_.clear();
    blobReceivers_.clear();
    // Sorts each enabled renderer into one of four cases: out of view, drawn by its batch, hidden,
    // or drawn on its own. In view and opaque, it also becomes a surface for blob shadows, except
    // when Prepare refuses it.
    for (MeshRenderer* r : RendererList::Enabled()) {
        ++stats.renderers;
        const Bounds box = r->bounds();
        bool visible = GeometryUtility::TestPlanesAABB(planes, box);
        r->SetVisibleThisFrame(visible);
        const bool opaque = !r->material.transparent;
        // A caster out of view may still shade a surface in view.
        std::size_t asReceiver = SIZE_MAX;
        if (!visible) {
            ++stats.culled;
        } else if (r->batch() && r->batch()->drawnMerged()) {
            // Drawn by its batch's merged mesh below; still a surface for the blobs.
            if (opaque) {
                asReceiver = blobReceivers_.size();
                blobReceivers_.push_back(box);
            }
        } else if (!r->outline && occluders_.Hides(box)) {
            // Behind a panel or wall whole; still a surface for the blobs, which it hides too.
            ++stats.occluded;
            if (opaque) {
                asReceiver = blobReceivers_.size();
                blobReceivers_.push_back(box);
            }
        } else {
            // Outlined renderers come here even when their box is hidden, as the shell reaches
            // some pixels beyond that box.
            Item item;
            if (Prepare(r, box, camPos, camForward, item)) {
                item.box = box;
                (opaque ? opaque_ : transparent_).push_back(item);
                if (opaque) {
                    asReceiver = blobReceivers_.size();
                    blobReceivers_.push_back(box);
                }
            }
        }
        if (r->material.castShadow && opaque) {
            // Casters and their places in the receiver list are kept in two lists of equal length.
            // SIZE_MAX marks a caster that is not a receiver itself, such as one out of view.
            blobCasters_.push_back(box);
            blobCasterAsReceiver_.push_back(asReceiver);
        }
    }
    // Merged items join before the sort, so from here on they are treated like any other.
    opaque_.insert(opaque_.end(), batchItems_.begin(), batchItems_.end());
    transparent_.insert(transparent_.end(), batchTransparent_.begin(), batchTransparent_.end());
    // A batch gone or not drawn merged this frame gives its buffers back.
    for (auto it = batchMeshes_.begin(); it != batchMeshes_.end();)
        if (!it->second.seen) {
            for (CustomGpuMesh& made : it->second.mesh) ReleaseCustomMesh(made);
            it = batchMeshes_.erase(it);
        } else {
            // Cleared for the next frame, in which the batch has to mark its slot again to keep
            // it.
            it->second.seen = false;
            ++it;
        }
    stats.drawn = int(opaque_.size() + transparent_.size());
    // By mesh and texture (switching them costs more than it saves), then near to far so hidden
    // pixels fail the depth test before they are shaded.
    // Stable, so that faces at the same depth keep the order the renderers were made in whatever
    // else is drawn.
    std::stable_sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
        // Mesh addresses have no meaningful order; comparing them merely brings equal ones
        // together, so the run search below finds them as neighbours. Depth therefore sorts within
        // a group, not across the whole scene.
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.mirrored != b.mirrored) return b.mirrored;
        if (a.outline != b.outline) return b.outline;
        return a.nearDepth < b.nearDepth;
    });

    // Every object's per-draw data goes up in one buffer, in the order it is drawn.
    instances_.clear();
    for (Item& item : opaque_) WriteInstance(item);
    // Blending needs the far ones drawn first. This order is final from here on: instances,
    // rectangles and the later run search all use positions in this list.
    std::sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
    transparentRects_.clear();
    const Matrix4 viewProjection = camera->viewProjection();
    for (Item& item : transparent_) {
        WriteInstance(item);
        // The rectangle a mesh covers on screen, stored under the same index as the item; it
        // decides further down which neighbours can be drawn together.
        transparentRects_.push_back(ProjectBox(item.box, viewProjection));
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    Stream(GL_ARRAY_BUFFER, instanceCapacity_, instances_.data(), instances_.size() * sizeof(Instance));

    glEnable(GL_DEPTH_TEST);
    // LEQUAL and not LESS, because the sky is drawn at exactly the cleared depth of 1.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    bound_ = 0; // the UI backend and others draw between frames
    // The outline width is meant for a view 720 high and grows with the height, so 2 becomes 4 at
    // 1440. It never falls below one pixel.
    SetFrameUniforms(*camera, width, height, std::max(1.0f, outlineWidth_ * float(height) / 720.0f));

    // Opaque; outlined objects mark the stencil so their shell shows only around them.
    glEnable(GL_STENCIL_TEST);
    // Marks are written just where the depth test passes, so the hidden part of an outlined object
    // leaves none.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    bool anyOutline = false;
    for (std::size_t i = 0; i < opaque_.size();) {
        // A run: the same mesh, texture, winding and outline, drawn at once.
        const Item& a = opaque_[i];
        // Extends the run while neighbours match. The index range is compared here although it is
        // no sort key, as two batch items could share a mesh but not a cut; DrawItems takes the
        // range from the first one.
        std::size_t n = 1;
        while (i + n < opaque_.size()) {
            const Item& b = opaque_[i + n];
            if (b.mesh != a.mesh || b.texture != a.texture || b.mirrored != a.mirrored ||
                b.outline != a.outline || b.firstIndex != a.firstIndex || b.indexCount != a.indexCount)
                break;
            ++n;
        }
        bool outline = a.outline;
        anyOutline = anyOutline || outline;
        // Only outlined objects touch the stencil; for the rest the test is left off, which
        // spares the rasteriser the stencil work on every pixel.
        if (outline) {
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GL_ALWAYS, 1, 0xFF);
            glStencilMask(0xFF);
        } else {
            glDisable(GL_STENCIL_TEST);
        }
        DrawItems(&a, n, LitFor(a), stats);
        i += n;
    }
    glEnable(GL_STENCIL_TEST);
    // The marks are finished for opaque objects; closing the mask keeps the next passes from
    // altering them.
    glStencilMask(0x00);

    if (!blobCasters_.empty()) {
        glDisable(GL_STENCIL_TEST);
        DrawBlobShadows(*camera, stats);
        glEnable(GL_STENCIL_TEST);
    }

    // Transparent outlined objects mark the stencil too, without colour or depth.
    for (const Item& item : transparent_)
        if (item.outline) {
            // Their visible draw comes later, after the outlines. Without marks now, the shell
            // would fill the whole shape instead of its rim. Depth stays unwritten so that things
            // behind the glass still show.
            anyOutline = true;
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glDepthMask(GL_FALSE);
            glStencilFunc(GL_ALWAYS, 1, 0xFF);
            glStencilMask(0xFF);
            DrawItem(item, LitFor(item), stats);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            glStencilMask(0x00);
        }

    // The sky fills what is still at the far plane: after the opaque pass, so it shades only
    // that, and before the outlines, which would otherwise vanish against it.
    if (RenderSettings::skyEnabled()) {
        // Depth writes are off because the sky sits at the cleared depth anyway, and the stencil
        // has no say in where it shows.
        glDisable(GL_STENCIL_TEST);
        glDepthMask(GL_FALSE);
        DrawSky(*camera, stats);
        glDepthMask(GL_TRUE);
        glEnable(GL_STENCIL_TEST);
    }

    if (anyOutline) {
        // The shell is the mesh itself grown by some pixels; refusing marked pixels leaves just
        // the rim. Marks are not per object, so where two outlined objects overlap, no rim shows
        // between them. The depth test stays on, so nearer opaque things still cover an outline.
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        glStencilMask(0x00);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        UseProgram(shell_.program);
        auto shell = [&](const Item& item) {
            if (!item.outline) return;
            // The colour goes to the program bound above. DrawItem asks for that same program, so
            // the uniform is in force when it draws.
            glUniform4fv(shell_.u.solidColor, 1, &item.renderer->outlineColor[0]);
            DrawItem(item, shell_.program, stats);
        };
        for (const Item& item : opaque_) shell(item);
        for (const Item& item : transparent_) shell(item);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    }
    glDisable(GL_STENCIL_TEST);

    // Transparent meshes and world canvases, far to near, over the opaque scene.
    struct Far {
        // One entry of the joint far-to-near list: exactly one of the two pointers is set, and
        // that tells a mesh from a canvas.
        float depth;
        const Item* item;
        const WorldUiBatch* ui;
    };
    std::vector<Far> order;
    order.reserve(transparent_.size() + worldUi.size());
    for (const Item& item : transparent_) order.push_back({item.depth, &item, nullptr}); // already far to near
    for (const WorldUiBatch& b : worldUi) order.push_back({b.viewDepth, nullptr, &b});
    // Must be stable: meshes were added in transparent_ order and have to stay in it even at equal
    // depth, because runs are drawn as consecutive instances. At equal depth a mesh comes before a
    // canvas, as meshes were added first.
    std::stable_sort(order.begin(), order.end(), [](const Far& a, const Far& b) { return a.depth > b.depth; });
    // The canvases between two transparent meshes go into as few draws as their textures allow.
    worldUi_.Clear();
    std::vector<WorldUiCommand> commands;
    for (const Far& f : order) {
        if (f.item) {
            // Closes the current stretch of canvases, so that none behind this mesh is merged with
            // one in front of it.
            worldUi_.Break();
            continue;
        }
        const ImDrawList* list = f.ui->list;
        // An empty canvas adds nothing, and a missing list must not be read.
        if (!list || list->VtxBuffer.Size == 0) continue;
        commands.clear();
        // Entries with a callback hold no triangles to copy, so they are left out. The texture
        // identifier carries the GL texture name.
        for (const ImDrawCmd& cmd : list->CmdBuffer)
            if (!cmd.UserCallback && cmd.ElemCount > 0)
                commands.push_back({std::uint32_t(reinterpret_cast<std::intptr_t>(cmd.TextureId)), cmd.IdxOffset,
                                    cmd.ElemCount});
        worldUi_.Add(f.ui->model, std::span<const ImDrawVert>(list->VtxBuffer.Data, std::size_t(list->VtxBuffer.Size)),
                     std::span<const ImDrawIdx>(list->IdxBuffer.Data, std::size_t(list->IdxBuffer.Size)),
                     std::span<const WorldUiCommand>(commands), f.ui->fontTexture);
    }
    UploadWorldUi();
    if (!order.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        const Matrix4 vp = camera->viewProjection();
        const std::vector<WorldUiDraw>& draws = worldUi_.draws();
        // Segment counts the meshes passed so far, in step with the one Break per mesh above. In
        // the order canvas, mesh, mesh, canvas, the draws belong to segments 0 and 2.
        std::size_t next = 0, segment = 0;
        auto drawUi = [&] {
            const std::size_t first = next;
            while (next < draws.size() && draws[next].segment == segment) ++next;
            // Two meshes with no canvas between them leave nothing to draw here.
            if (next == first) return;
            DrawWorldUi(std::span<const WorldUiDraw>(draws).subspan(first, next - first), vp, stats);
        };
        for (std::size_t i = 0; i < order.size();) {
            // Canvas entries are passed over, as their triangles already sit in the merged draws
            // and go out through drawUi.
            if (!order[i].item) {
                ++i;
                continue;
            }
            // Canvases farther away than the coming mesh have to be on screen before it is blended
            // over them.
            drawUi();
            // Neighbours in the order that draw alike and cover no pixel in common go at once.
            std::size_t most = 0;
            while (i + most < order.size() && order[i + most].item) ++most;
            const Item& a = *order[i].item;
            // The item's position in transparent_, which is also its index in transparentRects_;
            // both lists were filled in the same loop order.
            const std::size_t first = std::size_t(&a - transparent_.data());
            const std::size_t n = RunFrom(
                std::span<const ScreenRect>(transparentRects_), first,
                [this](std::size_t p, std::size_t q) {
                    // These are the values DrawItems takes from the first item of a run, so a
                    // difference in one of them must end the run.
                    const Item& x = transparent_[p];
                    const Item& y = transparent_[q];
                    return x.mesh == y.mesh && x.texture == y.texture && x.mirrored == y.mirrored &&
                           x.firstIndex == y.firstIndex && x.indexCount == y.indexCount;
                },
                most);
            // Back faces first, so a glass box shows its far side through its near one.
            glEnable(GL_CULL_FACE);
            // The run's back faces all go before its front faces. That gives the same picture as
            // drawing object by object only because the meshes in a run share no pixel on screen.
            glCullFace(GL_FRONT);
            DrawItems(&a, n, LitFor(a), stats);
            glCullFace(GL_BACK);
            DrawItems(&a, n, LitFor(a), stats);
            i += n;
            // Steps over one Break per mesh drawn, so the next drawUi finds the canvases in front
            // of this run.
            segment += n;
        }
        // The canvases nearer than the last mesh, or the whole lot when there are no transparent
        // meshes.
        drawUi();
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    }
    // Leaves the vertex array unbound and front face, culling and depth test at GL's defaults, so
    // that the overlay drawn next does not inherit the scene's settings.
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // The scene's last part goes to the rasteriser while the overlay is made.
    glFlush();
    unflushed_ = 0;
}

} // namespace engine
