#pragma once
// What a renderer draws, as scene data. The desktop renderer reads these; headless runs keep
// them as plain state so game code and tests behave the same with or without a window.
#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/TriangleMesh.h"

#include <cstdint>
#include <string>

namespace engine {

class StaticBatch;

struct Material {
    glm::vec4 color{1.0f};
    std::string texture;          // sprite or image name; empty: plain colour
    bool emission = false;
    glm::vec4 emissionColor{0.0f};
    bool transparent = false;
    // > 0: the texture repeats every this many metres across each face, laid from the face's
    // centre (floors, walls, counters); 0: each face shows it once.
    float textureTile = 0.0f;
    // A soft dark blob on the surface right under it (figures, boxes, fixtures).
    bool castShadow = false;
};

enum class PrimitiveMesh { Cube, Plane, Quad, Cylinder, Sphere, Capsule, Cone };

class Renderer : public Component {
public:
    Material material;
    // A selectable object's highlight, drawn as an outline in this colour.
    bool outline = false;
    glm::vec4 outlineColor{1.0f, 0.85f, 0.2f, 1.0f};

    // The box around the mesh in the object's own space.
    virtual Bounds localBounds() const = 0;
    // World-space box around the mesh (the local box's corners through the object's transform).
    Bounds bounds() const;
    // True while the last drawn frame showed it; headless, while it is enabled on an active object.
    bool isVisible() const;
    void SetVisibleThisFrame(bool visible) { visibleThisFrame_ = visible; drawnOnce_ = true; }

private:
    bool visibleThisFrame_ = false;
    bool drawnOnce_ = false;
    // The world box as last worked out, kept while the local box and the transform (and everything
    // above it) stay as they were. A copy works its own out.
    struct BoundsCache {
        Bounds local, world;
        std::uint64_t stamp = 0;
        // Its object's transform, which never changes: read once, it saves the renderer pass a
        // trip through the object for each of thousands of renderers every frame.
        const Transform* transform = nullptr;
        bool valid = false;
        BoundsCache() = default;
        BoundsCache(const BoundsCache&) {}
        BoundsCache& operator=(const BoundsCache&) {
            valid = false;
            return *this;
        }
    };
    mutable BoundsCache boundsCache_;
};

class MeshRenderer : public Renderer {
    ENGINE_COMPONENT(MeshRenderer)
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    Vector3 size{1.0f}; // the mesh's extent before the transform's scale
    Vector3 center{0.0f};
    // When set, drawn instead of the primitive, as it is in the object's space: `mesh`, `size`
    // and `center` are not used then.
    TriangleMeshPtr customMesh;

    Bounds localBounds() const override { return customMesh ? customMesh->bounds() : Bounds(center, size); }

    void OnEnable() override;
    void OnDisable() override;

    // The batch whose merged mesh draws this one in its place, or null: drawn on its own.
    const StaticBatch* batch() const { return listSlot_.batch; }

private:
    friend class RendererList;
    friend class StaticBatch;
    // Where it stands among the renderers: made earlier, drawn earlier where nothing else decides
    // (a copy is a new renderer, made now); whether the engine's RendererList holds it; and the
    // batch that draws it (a copy is in none until the batches look again).
    struct Slot {
        static inline std::uint64_t made = 0;
        std::uint64_t order = ++made;
        bool listed = false;
        const StaticBatch* batch = nullptr;
        Slot() = default;
        Slot(const Slot&) {}
        Slot& operator=(const Slot&) { return *this; }
    };
    Slot listSlot_;
};

} // namespace engine
