/*
 * Settings, velocities and forces of a simulated body, and its entry into and exit from the
 * physics world. While slot_.state is set and a world exists, velocity calls and sleep calls go
 * straight to the world; otherwise velocities live in the body's own fields and sleep calls do
 * nothing. Setters for mass, drag, gravity, constraints and the kinematic flag store the value and
 * bump a shared settings counter instead of calling the world. Non-finite input is logged and
 * dropped, leaving the old value.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

namespace engine {
namespace {
// Looks the world up without creating it, so teardown and queries get null when there is none.
detail::PhysicsImpl* ExistingWorld() {
    auto* w = Engine::Current()->GetSystem<PhysicsWorld>();
    return w ? &w->impl() : nullptr;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

// Covers a body that is destroyed while still registered.
Rigidbody::~Rigidbody() {
    if (slot_.state)
        if (auto* w = ExistingWorld()) w->Unregister(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Current().impl().Register(this); }

void Rigidbody::OnDisable() {
    if (slot_.state)
        if (auto* w = ExistingWorld()) w->Unregister(this);
}

void Rigidbody::OnDestroy() { OnDisable(); }

void Rigidbody::SetMass(float m) {
    // NaN passes the comparison, so it needs the finite test; zero is refused because impulses
    // divide by mass.
    if (!std::isfinite(m) || m <= 0.0f) {
        Log::Warning(Str("Rigidbody on '", name(), "': mass ", m, " refused; it stays ", mass_));
        return;
    }
    mass_ = m;
    ++detail::physicsSettingsClock;
}

void Rigidbody::SetIsKinematic(bool value) {
    // A repeated call must not wipe the velocity of a body that is already dynamic.
    if (isKinematic_ == value) return;
    if (!value) {
        // A body let go starts at rest; the thrower adds its impulse afterwards.
        velocity_ = Vector3(0.0f);
        angularVelocity_ = Vector3(0.0f);
    }
    isKinematic_ = value;
    ++detail::physicsSettingsClock;
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity_ = value;
    ++detail::physicsSettingsClock;
}

void Rigidbody::SetDrag(float d) {
    // Zero is accepted here, unlike for mass.
    if (!std::isfinite(d) || d < 0.0f) {
        Log::Warning(Str("Rigidbody on '", name(), "': drag ", d, " refused"));
        return;
    }
    drag_ = d;
    ++detail::physicsSettingsClock;
}

void Rigidbody::SetAngularDrag(float d) {
    if (!std::isfinite(d) || d < 0.0f) {
        Log::Warning(Str("Rigidbody on '", name(), "': angular drag ", d, " refused"));
        return;
    }
    angularDrag_ = d;
    ++detail::physicsSettingsClock;
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    ++detail::physicsSettingsClock;
}

Vector3 Rigidbody::velocity() const {
    auto* w = slot_.state ? ExistingWorld() : nullptr;
    return w ? w->Velocity(this) : velocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    if (!Finite(v)) {
        Log::Warning(Str("Rigidbody on '", name(), "': a non-finite velocity is refused"));
        return;
    }
    if (auto* w = slot_.state ? ExistingWorld() : nullptr)
        w->SetVelocity(this, v);
    else
        velocity_ = v;
}

Vector3 Rigidbody::angularVelocity() const {
    auto* w = slot_.state ? ExistingWorld() : nullptr;
    return w ? w->AngularVelocity(this) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& v) {
    if (!Finite(v)) {
        Log::Warning(Str("Rigidbody on '", name(), "': a non-finite angular velocity is refused"));
        return;
    }
    if (auto* w = slot_.state ? ExistingWorld() : nullptr)
        w->SetAngularVelocity(this, v);
    else
        angularVelocity_ = v;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!Finite(force)) {
        Log::Warning(Str("Rigidbody on '", name(), "': a non-finite force is refused"));
        return;
    }
    if (isKinematic_) return;
    switch (mode) {
    case ForceMode::Force: pendingForce_ += force; break;
    // Scaled by mass to share one sum with Force: 3 on a mass of 2 queues 6.
    case ForceMode::Acceleration: pendingForce_ += force * mass_; break;
    // Changes velocity at once: an impulse of 10 on a mass of 2 adds 5 metres per second.
    case ForceMode::Impulse: SetVelocity(velocity() + force / mass_); break;
    case ForceMode::VelocityChange: SetVelocity(velocity() + force); break;
    }
    WakeUp();
}

void Rigidbody::Sleep() {
    if (auto* w = slot_.state ? ExistingWorld() : nullptr) w->Sleep(this);
}

void Rigidbody::WakeUp() {
    if (auto* w = slot_.state ? ExistingWorld() : nullptr) w->WakeUp(this);
}

// A body outside the world reports false, even after Sleep.
bool Rigidbody::IsSleeping() const {
    auto* w = slot_.state ? ExistingWorld() : nullptr;
    return w && w->IsSleeping(this);
}

} // namespace engine
