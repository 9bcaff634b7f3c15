/*
 * Works out a renderer's world box on demand, reusing the last one until the local box or the
 * transform changes, and keeps mesh renderers in the shared list while they are enabled.
 */
#include "engine/Renderer.h"

#include "engine/GameObject.h"
#include "engine/RendererList.h"
#include "engine/Transform.h"

namespace engine {

Bounds Renderer::bounds() const {
    const Bounds local = localBounds();
    BoundsCache& c = boundsCache_;
    if (!c.transform) c.transform = transform();
    const Transform* t = c.transform;
    if (c.valid && !t->ChangedSince(c.stamp) && local.center == c.local.center && local.extents == c.local.extents)
        return c.world;
    const Matrix4 m = t->localToWorldMatrix();
    Vector3 lo = local.min(), hi = local.max();
    Bounds out(Vector3(m * Vector4(lo, 1.0f)), Vector3(0.0f));
    // Bits 0, 1 and 2 of i pick hi or lo for x, y and z: i = 5 is (hi.x, lo.y, hi.z). Corner 0
    // already seeded the box.
    for (int i = 1; i < 8; ++i) {
        Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        out.Encapsulate(Vector3(m * Vector4(corner, 1.0f)));
    }
    c.local = local;
    c.world = out;
    c.stamp = Transform::changeClock();
    c.valid = true;
    return out;
}

bool Renderer::isVisible() const {
    if (!isActiveAndEnabled()) return false;
    return drawnOnce_ ? visibleThisFrame_ : true;
}

void MeshRenderer::OnEnable() { RendererList::Add(this); }

void MeshRenderer::OnDisable() { RendererList::Remove(this); }

} // namespace engine
