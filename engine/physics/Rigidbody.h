#pragma once
#include "engine/physics/Collider.h"

namespace engine {

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

enum class RigidbodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(unsigned(a) | unsigned(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (unsigned(set) & unsigned(flag)) == unsigned(flag);
}

// A simulated body made of the colliders on its object and its children. Dynamic bodies write
// their pose to the transform after every fixed step; a script that moves the transform of a
// dynamic body teleports it. Kinematic bodies follow their transform. A Rigidbody next to a
// CharacterController is always kinematic: the controller moves that object.
class Rigidbody final : public Component {
    ENGINE_COMPONENT(Rigidbody)
    Rigidbody() = default;
    Rigidbody(const Rigidbody&) = default;
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float m);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    float drag() const { return drag_; }
    void SetDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float d);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints c);

    // World-space, metres per second; a kinematic body reports what was last set.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    // World-space, radians per second.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);

    // Force and Acceleration act over the next fixed step; Impulse and VelocityChange at once.
    // Kinematic bodies ignore it.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class detail::PhysicsImpl;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    // Held here while the body is not in the world (or is being rebuilt).
    Vector3 velocity_{0.0f};
    Vector3 angularVelocity_{0.0f};
    Vector3 pendingForce_{0.0f};
    detail::PhysicsSlot<detail::BodyState> slot_;
};

} // namespace engine
