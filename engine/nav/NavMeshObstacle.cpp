#include "engine/nav/NavMeshObstacle.h"

#include "engine/GameObject.h"
#include "engine/nav/NavMesh.h"

#include <cmath>

namespace engine {

bool NavMeshObstacle::isCarved() const { return rt_.ref != 0 && !rt_.queued; }

NavMeshObstacle::~NavMeshObstacle() {
    // Normally gone through OnDisable already; never leave the world a dangling pointer.
    if (rt_.world) rt_.world->Unregister(this);
}

void NavMeshObstacle::OnEnable() { NavMeshWorld::Get().Register(this); }

void NavMeshObstacle::OnDisable() {
    if (rt_.world) rt_.world->Unregister(this);
}

void NavMeshObstacle::OnDestroy() {
    if (rt_.world) rt_.world->Unregister(this);
}

NavMeshObstacle::Box NavMeshObstacle::WorldBox() const {
    Transform* t = transform();
    Box b;
    b.center = t->TransformPoint(center_);
    b.halfExtents = glm::abs(size_ * t->lossyScale()) * 0.5f;
    Vector3 f = t->forward();
    f.y = 0.0f;
    if (glm::length2(f) < 1e-8f) {
        // Tipped onto its front or back: the up vector tells the heading instead.
        f = t->up();
        f.y = 0.0f;
    }
    b.yaw = glm::length2(f) < 1e-8f ? 0.0f : std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    return b;
}

} // namespace engine
