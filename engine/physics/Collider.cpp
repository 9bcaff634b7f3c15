/*
 * Ties collider components to the physics world and describes the box, sphere and capsule shapes
 * in local space. Enabling registers a collider; disabling, destroying or destructing one that
 * still holds a record in slot_ unregisters it. That same record decides whether the body and
 * bounds queries consult the physics side at all.
 */
#include "engine/physics/Collider.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
// Null when the engine has no PhysicsWorld system, so teardown can then skip unregistering.
detail::PhysicsImpl* ExistingWorld() {
    auto* w = Engine::Current()->GetSystem<PhysicsWorld>();
    return w ? &w->impl() : nullptr;
}
} // namespace

Collider::~Collider() {
    // Only reached registered when the object went away without its disable step.
    if (slot_.state)
        if (auto* w = ExistingWorld()) w->Unregister(this, false);
}

void Collider::OnEnable() { PhysicsWorld::Current().impl().Register(this); }

void Collider::OnDisable() {
    if (slot_.state)
        if (auto* w = ExistingWorld()) w->Unregister(this, true);
}

void Collider::OnDestroy() { OnDisable(); }

Rigidbody* Collider::attachedRigidbody() const {
    if (!slot_.state) return nullptr;
    auto* w = ExistingWorld();
    return w ? w->AttachedBody(this) : nullptr;
}

Bounds Collider::bounds() const {
    // The shape's center offset is not applied here.
    if (!slot_.state) return Bounds(transform()->position(), Vector3(0.0f));
    return detail::WorldBounds(detail::ComputeWorldShape(*this));
}

detail::ShapeDesc BoxCollider::shapeDesc() const {
    detail::ShapeDesc d;
    d.type = detail::ShapeType::Box;
    d.center = center_;
    d.size = size_;
    return d;
}

detail::ShapeDesc SphereCollider::shapeDesc() const {
    detail::ShapeDesc d;
    d.type = detail::ShapeType::Sphere;
    d.center = center_;
    d.radius = radius_;
    return d;
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Warning(Str("CapsuleCollider on '", name(), "': direction ", axis, " is not 0, 1 or 2; it stays ",
                         direction_));
        return;
    }
    direction_ = axis;
    // A resting CharacterController compares this clock, so the bump makes its next downward Move
    // sweep again.
    ++detail::physicsSettingsClock;
}

detail::ShapeDesc CapsuleCollider::shapeDesc() const {
    // upright stays false, so unlike a CharacterController this capsule follows the object's
    // rotation.
    detail::ShapeDesc d;
    d.type = detail::ShapeType::Capsule;
    d.center = center_;
    d.radius = radius_;
    d.height = height_;
    d.axis = direction_;
    return d;
}

} // namespace engine
