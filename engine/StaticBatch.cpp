/*
 * Gathers the enabled mesh renderers below each enabled StaticBatch and records them as parts to
 * be drawn together in the batch's own space. UpdateAll drives it: Collect reassigns renderers
 * when the renderer list, the hierarchy or the set of batches has changed, Refresh looks for moves
 * and altered looks, and Merge rebuilds the parts where needed. The batches share one list and
 * update counter in an engine system, and each merged renderer points back at its batch through
 * its list slot.
 */
#include "engine/StaticBatch.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/RendererList.h"
#include "engine/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <cmath>
#include <unordered_map>

namespace engine {
namespace {

class StaticBatchSystem final : public EngineSystem {
public:
    std::vector<StaticBatch*> enabled;
    // Incremented before use, so the first update is 1 and 0 stays free to mean "not moved" in
    // Member::movedAt.
    std::uint64_t updates = 0;
    // What the members were last collected from: any change to these means looking again.
    bool stale = true;
    std::uint64_t rendererList = 0;
    std::uint64_t hierarchy = 0;
};

StaticBatchSystem* System() {
    Engine* e = Engine::Current();
    return e ? e->GetSystem<StaticBatchSystem>() : nullptr;
}

// What the merged mesh can show as its own: a plain, opaque colour that does not glow, no
// outline. The rest keeps its own draw.
bool Mergeable(const MeshRenderer& r) {
    const Material& m = r.material;
    return !r.outline && m.texture.empty() && !m.emission && m.textureTile == 0.0f;
}

bool Round(PrimitiveMesh m) {
    return m == PrimitiveMesh::Sphere || m == PrimitiveMesh::Capsule || m == PrimitiveMesh::Cylinder ||
           m == PrimitiveMesh::Cone;
}

// The shape as drawn has changed.
bool OtherShape(const MeshRenderer& r, const TriangleMeshPtr& mesh, PrimitiveMesh primitive, const Vector3& size,
                const Vector3& center) {
    // With a custom mesh on either side only the mesh handles are compared: swapping it for a
    // primitive counts as a change, a new size or center on it does not.
    if (r.customMesh || mesh) return r.customMesh != mesh;
    return r.mesh != primitive || r.size != size || r.center != center;
}

// Moving the whole batch recomputes relative matrices from changed world matrices, and rounding
// must not pass for a move. An element off by 0.000004 is the same; one off by 0.001 is not.
bool SameMatrix(const Matrix4& a, const Matrix4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (std::fabs(a[c][r] - b[c][r]) > 1e-5f) return false;
    return true;
}

} // namespace

const std::vector<StaticBatch*>& StaticBatch::Enabled() {
    static const std::vector<StaticBatch*> none;
    const StaticBatchSystem* s = System();
    return s ? s->enabled : none;
}

void StaticBatch::OnEnable() {
    auto& s = Engine::Current()->GetOrCreateSystem<StaticBatchSystem>();
    s.enabled.push_back(this);
    s.stale = true;
}

void StaticBatch::OnDisable() {
    // Must run before the members are cleared, since it reaches the renderers through them.
    Release();
    state_.members.clear();
    state_.parts.clear();
    state_.count[0] = state_.count[1] = 0;
    if (StaticBatchSystem* s = System()) {
        std::erase(s->enabled, this);
        s->stale = true;
    }
}

void StaticBatch::Release() {
    for (Member& m : state_.members)
        if (MeshRenderer* r = m.renderer.Get(); r && r->listSlot_.batch == this) r->listSlot_.batch = nullptr;
}

std::vector<StaticBatch*> StaticBatch::Collect() {
    StaticBatchSystem* s = System();
    std::unordered_map<const Transform*, StaticBatch*> roots;
    std::unordered_map<StaticBatch*, std::vector<MeshRenderer*>> found;
    for (StaticBatch* b : s->enabled) {
        // emplace keeps the first entry, so of two batches on one object the one enabled first
        // takes the renderers.
        roots.emplace(b->transform(), b);
        found[b];
    }
    for (MeshRenderer* r : RendererList::Enabled()) {
        StaticBatch* batch = nullptr;
        for (const Transform* t = r->transform(); t && !batch; t = t->parent()) {
            auto it = roots.find(t);
            if (it != roots.end()) batch = it->second;
        }
        if (batch) found[batch].push_back(r);
    }
    // Only a batch whose renderers are others than before is merged again: something switched
    // on or off elsewhere leaves the rest as they are. One left out for moving stays out.
    std::vector<StaticBatch*> changed;
    for (StaticBatch* b : s->enabled) {
        const std::vector<MeshRenderer*>& now = found[b];
        std::vector<Member>& before = b->state_.members;
        // Order counts as well, and a member whose renderer is gone reads as null, which matches
        // nothing in the list.
        const bool same = now.size() == before.size() &&
                          std::equal(now.begin(), now.end(), before.begin(),
                                     [](const MeshRenderer* r, const Member& m) { return m.renderer.Get() == r; });
        if (same) continue;
        std::unordered_map<const MeshRenderer*, std::uint64_t> moved;
        for (const Member& m : before)
            if (const MeshRenderer* r = m.renderer.Get(); r && m.movedAt) moved[r] = m.movedAt;
        b->Release();
        before.clear();
        for (MeshRenderer* r : now) {
            Member m;
            m.renderer = r;
            // Keeps the wait running: moved at update 100 and collected again at 120, it can still
            // join at 130.
            if (auto it = moved.find(r); it != moved.end()) m.movedAt = it->second;
            // Taken afresh, so the Refresh that follows sees no move and a new member can be
            // merged in this same update.
            m.relative = b->transform()->worldToLocalMatrix() * r->transform()->localToWorldMatrix();
            before.push_back(std::move(m));
        }
        changed.push_back(b);
    }
    s->stale = false;
    s->rendererList = RendererList::version();
    s->hierarchy = Transform::hierarchyClock();
    return changed;
}

void StaticBatch::UpdateAll() {
    StaticBatchSystem* s = System();
    if (!s || s->enabled.empty()) return;
    const std::uint64_t update = ++s->updates;
    std::vector<StaticBatch*> collected;
    if (s->stale || s->rendererList != RendererList::version() || s->hierarchy != Transform::hierarchyClock())
        collected = Collect();
    for (StaticBatch* b : s->enabled) {
        // Runs for collected batches too, because it records the moves that Merge reads from
        // movedAt.
        const bool changed = b->Refresh(update);
        if (changed || std::find(collected.begin(), collected.end(), b) != collected.end()) b->Merge(update);
        b->state_.stamp = Transform::changeClock();
    }
}

bool StaticBatch::Refresh(std::uint64_t update) {
    bool changed = false;
    const Transform* self = transform();
    for (Member& m : state_.members) {
        const MeshRenderer* r = m.renderer.Get();
        if (!r) {
            changed = true;
            continue;
        }
        if (r->transform()->ChangedSince(state_.stamp)) {
            const Matrix4 relative = self->worldToLocalMatrix() * r->transform()->localToWorldMatrix();
            if (!SameMatrix(relative, m.relative)) {
                m.relative = relative;
                m.movedAt = update;
                // A member already left out needs no new merge when it moves again; only its wait
                // starts over.
                changed = changed || m.merged;
            }
        }
        const bool still = m.movedAt == 0 || update - m.movedAt >= std::uint64_t(kStillUpdates);
        if (still && m.movedAt != 0 && !m.merged) changed = true; // it may join again
        if (m.merged && (!Mergeable(*r) || OtherShape(*r, m.mesh, m.primitive, m.size, m.center) ||
                         r->material.color != m.color || r->material.transparent != m.transparent))
            changed = true;
        // Catches a member that has become suitable since the last merge, such as one whose
        // outline was removed. Flat ones are excluded, or they would ask for a merge at every
        // update.
        if (!m.merged && still && m.movedAt == 0 && !m.flat && Mergeable(*r)) changed = true;
    }
    return changed;
}

void StaticBatch::Merge(std::uint64_t update) {
    state_.parts.clear();
    state_.roundSize = 0.0f;
    state_.count[0] = state_.count[1] = 0;
    state_.bounds[0] = state_.bounds[1] = Bounds();
    for (Member& m : state_.members) {
        MeshRenderer* r = m.renderer.Get();
        m.merged = false;
        if (!r) continue;
        const bool still = m.movedAt == 0 || update - m.movedAt >= std::uint64_t(kStillUpdates);
        const glm::mat3 m3(m.relative);
        // Scale (-1, 1, 1) gives -1 and (1, 1, 0) gives 0, so both are left out. Writing the test
        // below as !(det > ...) makes NaN fail it too.
        const float det = glm::determinant(m3);
        // A mirrored one would turn its faces inside out among the others.
        m.flat = !(det > 1e-12f) || !std::isfinite(det);
        if (!still || !Mergeable(*r) || m.flat) {
            if (r->listSlot_.batch == this) r->listSlot_.batch = nullptr;
            // Ends the wait of one that stood still but cannot be merged; otherwise Refresh would
            // ask for a merge at every update. One still waiting keeps its number.
            if (still) m.movedAt = 0;
            continue;
        }
        m.movedAt = 0;
        m.merged = true;
        m.mesh = r->customMesh;
        m.primitive = r->mesh;
        m.size = r->size;
        m.center = r->center;
        m.color = r->material.color;
        m.transparent = r->material.transparent;
        r->listSlot_.batch = this;

        Part part;
        part.mesh = r->mesh;
        part.size = r->size;
        part.center = r->center;
        part.customMesh = r->customMesh;
        part.relative = m.relative;
        part.color = m.color;
        part.transparent = m.transparent;
        part.renderer = r;
        // Its box in this object's space, from the corners of its own.
        const Bounds local = r->localBounds();
        const Vector3 lo = local.min(), hi = local.max();
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
            const Vector3 p(m.relative * Vector4(corner, 1.0f));
            Bounds& box = state_.bounds[m.transparent];
            // The first corner of the first part replaces the default box, which therefore cannot
            // widen the result.
            if (state_.count[m.transparent] == 0 && i == 0) box = Bounds(p, Vector3(0.0f));
            else box.Encapsulate(p);
        }
        ++state_.count[m.transparent];
        if (!r->customMesh && Round(r->mesh)) {
            // Column lengths are the shape's own axes after size and relative matrix: size (1, 2,
            // 1) under a uniform scale of 2 gives 2, 4 and 2, so 4 is kept.
            const glm::mat3 drawn = m3 * glm::mat3(glm::scale(Matrix4(1.0f), r->size));
            state_.roundSize = std::max({state_.roundSize, glm::length(drawn[0]), glm::length(drawn[1]),
                                         glm::length(drawn[2])});
        }
        state_.parts.push_back(std::move(part));
    }
    // The counter is shared by the batches, so a version also tells one batch's merge from
    // another's; 0 means not merged yet.
    state_.version = ++versions_;
}

} // namespace engine
