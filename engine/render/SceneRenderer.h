#pragma once
// Draws the 3D world from one camera: the primitive meshes with their materials under the sun
// and ambient light, outlines, the sky, then transparent meshes and world canvases from far to
// near.
#include "engine/Math.h"
#include "engine/Plane.h"
#include "engine/Renderer.h"
#include "engine/render/BoxOccluders.h"
#include "engine/render/GlUtil.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/TransparentRuns.h"
#include "engine/render/WorldUiMerge.h"

#include <array>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

struct ImDrawList;

namespace engine {

class Camera;
class Canvas;
class StaticBatch;

// A world canvas's UI, built in canvas space and drawn with the scene's depth.
struct WorldUiBatch {
    const ImDrawList* list = nullptr;
    Matrix4 model{1.0f}; // canvas space to world
    float viewDepth = 0; // of the canvas's origin, for sorting among transparent things
    GLuint fontTexture = 0;
};

struct SceneStats {
    int renderers = 0; // active and enabled
    int drawn = 0;
    int culled = 0;
    int drawCalls = 0;
    int triangles = 0; // lit meshes, outline shells included
    int blobShadows = 0;
    int batches = 0; // merged meshes drawn
    int batched = 0; // renderers those draw
    int occluded = 0; // merged meshes and renderers in view but wholly behind a panel or wall: not drawn
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(const GlInfo& gl, TextureCache* textures);

    // Marks every renderer visible or not for `camera` and draws what is seen into the current
    // framebuffer of `width` x `height` pixels. Without a camera: the background only.
    void Render(const Camera* camera, int width, int height, const std::vector<WorldUiBatch>& worldUi,
                SceneStats& stats);

    // Outline thickness in pixels at 720 lines; it scales with the framebuffer height.
    void SetOutlineWidth(float pixels) { outlineWidth_ = pixels; }
    // Whether merged goods far away are drawn with fewer sides to their round parts (on by
    // default; off draws them as near ones, for comparing frames).
    void SetFarMerges(bool on) { farMerges_ = on; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0; // indices of the whole mesh, from the buffer's start
        // Further runs in the same index buffer: the mesh without its triangles buried at least
        // `minDepth` inside another part, shallowest first (BuriedFaces).
        struct Cut {
            float minDepth;
            GLsizei first, count;
        };
        std::vector<Cut> cuts;
    };
    struct Item {
        const Material* material;
        const MeshRenderer* renderer; // null for a batch's merged mesh
        bool outline;
        const GpuMesh* mesh;
        GLsizei firstIndex = 0, indexCount = 0; // the run of the mesh's indices drawn
        Matrix4 model;
        glm::mat3 normalMatrix;
        GLuint texture;
        float depth;     // of the centre, along the view
        float nearDepth; // of the bounds' point nearest the camera
        bool mirrored;
        std::size_t instance = 0; // its slot in this frame's instance buffer
        Bounds box;               // in the world
    };
    // What the lit shader reads per object (attributes 4..12).
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
        float emission[4]; // rgb: glow; a: the texture's repeat in metres (0: the mesh's UVs)
    };
    static constexpr GLuint kInstanceFirst = 4, kInstanceAttributes = 9;
    static constexpr GLuint kVertexColor = kInstanceFirst + kInstanceAttributes; // white unless a mesh has colours

    GpuMesh Upload(const MeshData& data);
    // Puts `bytes` of `data` into the buffer bound to `target`, keeping its storage of `capacity`.
    void Stream(GLenum target, std::size_t& capacity, const void* data, std::size_t bytes);
    const GpuMesh& MeshFor(PrimitiveMesh mesh, float capsuleAspect, int detail);
    // `box`: the renderer's world bounds.
    bool Prepare(MeshRenderer* r, const Bounds& box, const Vector3& cameraPos, const Vector3& cameraForward, Item& out);
    // Triangle meshes (models' parts): uploaded at first sight, kept while the mesh lives.
    // A batch's merged mesh; `box`: its world bounds.
    // `far`: its round parts with the fewest sides (MeshBuilder::BuildFar).
    bool PrepareBatch(const StaticBatch& batch, bool transparent, bool far, const Bounds& box,
                      const Vector3& cameraPos, const Vector3& cameraForward, Item& out);
    bool BatchBox(const StaticBatch& batch, bool transparent, Bounds& box) const;
    // Leaves out of a merged mesh's draw the buried triangles the depth buffer cannot mistake
    // for the surface in front of them from where `camera` sees them.
    void CutBuried(Item& item, const Camera& camera) const;
    struct CustomGpuMesh {
        std::weak_ptr<const TriangleMesh> source; // tells a new mesh at a freed one's address apart
        GpuMesh mesh;
        GLuint colors = 0; // per-vertex colours, when the mesh has them
    };
    const GpuMesh* CustomMeshFor(const TriangleMeshPtr& mesh);
    void ReleaseCustomMesh(CustomGpuMesh& m);
    bool PrepareCustom(MeshRenderer* r, const Bounds& box, const Vector3& cameraPos, const Vector3& cameraForward,
                       Item& out);
    // Sets this frame's camera, light and fog on every lit program; `outlinePixels` is the shell's
    // push.
    void SetFrameUniforms(const Camera& camera, int width, int height, float outlinePixels);
    void UseProgram(GLuint program);
    void WriteInstance(Item& item);
    // `count` items from `first` that share mesh, texture and winding, in one instanced draw.
    void DrawItems(const Item* first, std::size_t count, GLuint program, SceneStats& stats);
    void DrawItem(const Item& item, GLuint program, SceneStats& stats);
    void DrawSky(const Camera& camera, SceneStats& stats);
    // The blob shadows of this frame's casters on the visible surfaces under them.
    void DrawBlobShadows(const Camera& camera, SceneStats& stats);
    void UploadWorldUi();
    // A run of world canvas draws, with the UI program and its state set once for all of them.
    void DrawWorldUi(std::span<const WorldUiDraw> draws, const Matrix4& viewProjection, SceneStats& stats);

    GlInfo gl_;
    TextureCache* textures_ = nullptr;
    GLuint skyProgram_ = 0, uiProgram_ = 0, blobProgram_ = 0;
    GLuint blobVao_ = 0, blobQuadVbo_ = 0, blobVbo_ = 0;
    std::vector<Bounds> blobCasters_, blobReceivers_;
    std::vector<std::size_t> blobCasterAsReceiver_;
    std::vector<float> blobInstances_;
    GLuint emptyVao_ = 0, uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0, instanceVbo_ = 0;
    std::vector<Instance> instances_;
    std::size_t instanceCapacity_ = 0, blobCapacity_ = 0, uiVertexCapacity_ = 0, uiIndexCapacity_ = 0; // bytes
    std::map<int, GpuMesh> meshes_; // key: mesh kind, capsules also by aspect
    std::unordered_map<const TriangleMesh*, CustomGpuMesh> customMeshes_;
    // Each batch's merged mesh, near and far, as of the batch's version; dropped once the
    // batch is gone.
    struct BatchGpuMesh {
        std::uint64_t version[2] = {0, 0};
        CustomGpuMesh mesh[2];
        bool seen = false;
    };
    const GpuMesh* BatchMeshFor(const StaticBatch& batch, bool transparent, bool far);
    std::map<std::pair<const StaticBatch*, bool>, BatchGpuMesh> batchMeshes_; // by batch, and blended or not
    std::map<int, MeshData> primitiveData_; // the primitives as merges take them
    std::vector<Item> batchItems_, batchTransparent_;
    BoxOccluders occluders_; // this frame's
    float outlineWidth_ = 3.0f;
    bool farMerges_ = true;
    float pixelsPerUnitAtOne_ = 600.0f; // screen pixels a unit spans one unit in front of the camera
    std::vector<Item> opaque_, transparent_;
    std::vector<ScreenRect> transparentRects_; // where each transparent item lands on screen
    WorldUiMerge worldUi_; // this frame's world canvases, in world space, in drawing order

    struct LitUniforms {
        GLint viewProj, outlinePixels, viewport, solidColor, texture, lightDir, lightColor, ambientSky, ambientGround,
            cameraPos, fogColor, fogRange, exposure;
    };
    // The lit shader in the variants a frame picks from, so that no pixel pays for a branch on a
    // uniform: [fog][textured], and the outline shell (a solid colour pushed out on screen).
    struct LitProgram {
        GLuint program = 0;
        LitUniforms u{};
    };
    LitProgram lit_[2][2];
    LitProgram shell_;
    GLuint LitFor(const Item& item) const;
    GLuint bound_ = 0; // the program in use, as the scene pass left it
    // Triangles handed to GL since the last flush; a flush once there are this many.
    static constexpr std::size_t kFlushTriangles = 4000;
    std::size_t unflushed_ = 0;
    bool fog_ = false; // this frame's
    struct BlobUniforms {
        GLint viewProj;
    } blob_{};
    struct SkyUniforms {
        GLint invViewProj, cameraPos, zenith, horizon, ground, sunDir, sunColor, night;
    } sky_{};
    struct UiUniforms {
        GLint mvp, texture;
    } ui_{};
};

} // namespace engine
