#pragma once
// Many still meshes under one object, drawn as one. The enabled mesh renderers in this object's
// subtree that show a plain opaque colour are merged, in this object's own space, into one mesh
// that carries their colours in its vertices; the renderer draws that once instead of each of
// them. A software rasteriser pays for every object it is handed, however small, so a rack of
// goods costs it one object instead of dozens.
//
// Transparent ones (films, glass) are merged apart, into a second mesh that is blended in the
// far-to-near order as one; both faces of each, the back ones first, as when drawn on their own.
//
// The merge is made again only when what it holds changes: a renderer switched on or off,
// re-parented, recoloured, given another mesh or an outline, or moved against this object. One
// that keeps moving (an animated figure) is left out and drawn on its own until it has stood
// still for a while. Moving the object itself carries the merge along as it is. The nearest
// batch up the hierarchy takes a renderer. Round primitives are merged at their coarsest detail:
// a batch seen close enough for one of them to show finer is drawn one by one that frame.
#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/Renderer.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/TriangleMesh.h"

#include <cstdint>
#include <vector>

namespace engine {

class StaticBatch final : public Component {
    ENGINE_COMPONENT(StaticBatch)

    // Brings every enabled batch of the running engine up to date; the renderer calls it before
    // each frame it draws (headless runs draw nothing and never need it).
    static void UpdateAll();
    // The enabled batches of the running engine, in the order they were switched on.
    static const std::vector<StaticBatch*>& Enabled();
    // Updates a renderer must stand still for, after moving against its batch, to be merged again.
    static constexpr int kStillUpdates = 30;

    // One merged renderer, as it was when merged: what to draw and where, in this object's space.
    struct Part {
        PrimitiveMesh mesh = PrimitiveMesh::Cube;
        Vector3 size{1.0f};
        Vector3 center{0.0f};
        TriangleMeshPtr customMesh;
        Matrix4 relative{1.0f};
        Vector4 color{1.0f};
        bool transparent = false; // blended: merged apart from the opaque ones
        const MeshRenderer* renderer = nullptr; // for reading only while it is merged
    };
    // What the merged mesh draws, in the order the renderers were made; empty: nothing merged.
    const std::vector<Part>& parts() const { return state_.parts; }
    // Around every opaque (or every transparent) part, in this object's space.
    const Bounds& bounds(bool transparent = false) const { return state_.bounds[transparent]; }
    // Whether any part is opaque (or transparent).
    bool HasParts(bool transparent) const { return state_.count[transparent] > 0; }
    // The largest diameter among the round parts (0: none), in this object's space.
    float roundSize() const { return state_.roundSize; }
    // Changes each time the parts are made again, to a value no merge of any batch has had.
    std::uint64_t version() const { return state_.version; }

    // Set by the renderer for each frame it draws: whether the merge stood in for its parts.
    void SetDrawnMerged(bool merged) { state_.drawnMerged = merged; }
    bool drawnMerged() const { return state_.drawnMerged; }

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Member {
        Ref<MeshRenderer> renderer;
        // As last merged.
        TriangleMeshPtr mesh;
        PrimitiveMesh primitive = PrimitiveMesh::Cube;
        Vector3 size{1.0f}, center{0.0f};
        Vector4 color{1.0f};
        bool transparent = false;
        Matrix4 relative{1.0f};  // its world matrix in this object's space
        std::uint64_t movedAt = 0; // the update it last moved against this object in; 0: never
        bool merged = false;
        bool flat = false; // squashed or mirrored against this object: drawn on its own
    };
    // What a batch has found and made; a copy (Instantiate) starts with nothing and looks again.
    struct State {
        std::vector<Member> members;
        std::vector<Part> parts;
        Bounds bounds[2];
        int count[2] = {0, 0};
        float roundSize = 0.0f;
        std::uint64_t stamp = 0; // the transforms' change clock at the last update
        std::uint64_t version = 0;
        bool drawnMerged = false;
        State() = default;
        State(const State&) {}
        State& operator=(const State&) { return *this; }
    };

    // Finds each batch's renderers again; returns the batches whose renderers are others now.
    static std::vector<StaticBatch*> Collect();
    void Release();
    // Re-reads every member; true when the merged mesh no longer shows them as they are.
    bool Refresh(std::uint64_t update);
    void Merge(std::uint64_t update);

    static inline std::uint64_t versions_ = 0;
    State state_;
};

} // namespace engine
