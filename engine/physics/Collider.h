#pragma once
#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/Math.h"

#include <cstdint>

namespace engine {

class PhysicsWorld;
class Rigidbody;

namespace detail {
class PhysicsImpl;
struct ColliderState;
struct BodyState;

// The physics world's record behind a component. A copy (Instantiate) starts unregistered.
template <class T>
struct PhysicsSlot {
    T* state = nullptr;
    PhysicsSlot() = default;
    PhysicsSlot(const PhysicsSlot&) {}
    PhysicsSlot& operator=(const PhysicsSlot&) { return *this; }
};

// Bumped by every setter of a collider, controller or body property: while it, the transforms and
// the set of components stay as they were, the physics world has nothing to bring up to date.
inline std::uint64_t physicsSettingsClock = 1;

enum class ShapeType { Box, Sphere, Capsule };

// A collider's shape in its object's local frame, before the world scale is applied.
struct ShapeDesc {
    ShapeType type = ShapeType::Box;
    Vector3 center{0.0f};
    Vector3 size{1.0f}; // box
    float radius = 0.5f; // sphere, capsule
    float height = 2.0f; // capsule, end to end
    int axis = 1;        // capsule: 0 X, 1 Y, 2 Z
    bool upright = false; // character capsule: ignores the object's rotation
};
} // namespace detail

// Base of every collider. It takes part in the physics world while it is enabled on an active
// object; the object's world scale applies to its shape. A collider without a Rigidbody on its
// object or an ancestor is static; with one, it moves with that body (child colliders included).
class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider&) = default;
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    // Switchable at run time; a trigger reports overlaps instead of blocking.
    virtual void SetIsTrigger(bool value) {
        isTrigger_ = value;
        ++detail::physicsSettingsClock;
    }
    // The body this collider moves with, null when static or not in the world.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; an empty box at the position while not in the world.
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    virtual detail::ShapeDesc shapeDesc() const = 0;

protected:
    bool inWorld() const { return slot_.state != nullptr; }
    bool isTrigger_ = false;

private:
    friend class detail::PhysicsImpl;
    detail::PhysicsSlot<detail::ColliderState> slot_;
};

class BoxCollider final : public Collider {
    ENGINE_COMPONENT(BoxCollider)
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c) {
        center_ = c;
        ++detail::physicsSettingsClock;
    }
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& s) {
        size_ = s;
        ++detail::physicsSettingsClock;
    }
    detail::ShapeDesc shapeDesc() const override;

private:
    Vector3 center_{0.0f};
    Vector3 size_{1.0f};
};

class SphereCollider final : public Collider {
    ENGINE_COMPONENT(SphereCollider)
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c) {
        center_ = c;
        ++detail::physicsSettingsClock;
    }
    float radius() const { return radius_; }
    void SetRadius(float r) {
        radius_ = r;
        ++detail::physicsSettingsClock;
    }
    detail::ShapeDesc shapeDesc() const override;

private:
    Vector3 center_{0.0f};
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
    ENGINE_COMPONENT(CapsuleCollider)
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c) {
        center_ = c;
        ++detail::physicsSettingsClock;
    }
    float radius() const { return radius_; }
    void SetRadius(float r) {
        radius_ = r;
        ++detail::physicsSettingsClock;
    }
    // End to end, caps included; never less than the diameter in effect.
    float height() const { return height_; }
    void SetHeight(float h) {
        height_ = h;
        ++detail::physicsSettingsClock;
    }
    // 0 = X, 1 = Y, 2 = Z in the object's local frame.
    int direction() const { return direction_; }
    void SetDirection(int axis);
    detail::ShapeDesc shapeDesc() const override;

private:
    Vector3 center_{0.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace engine
