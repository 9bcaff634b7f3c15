#pragma once
#include "engine/physics/Collider.h"

#include <cstdint>

namespace engine {

enum class CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return CollisionFlags(unsigned(a) | unsigned(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return CollisionFlags(unsigned(a) & unsigned(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool Any(CollisionFlags f) { return f != CollisionFlags::None; }

// An upright capsule moved only by Move: it slides along what it hits, steps onto ledges up to
// stepOffset, does not walk up slopes steeper than slopeLimit and keeps skinWidth away from
// solid colliders. It never pushes bodies; triggers report it like any collider. Move starts
// from the transform as it is, so a script may set the position between moves.
class CharacterController final : public Collider {
    ENGINE_COMPONENT(CharacterController)

    // Returns what the capsule touched on the way.
    CollisionFlags Move(const Vector3& motion);

    bool isGrounded() const { return Any(collisionFlags_ & CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return collisionFlags_; }
    // The last move's displacement over the step time.
    Vector3 velocity() const { return velocity_; }

    float radius() const { return radius_; }
    void SetRadius(float r) {
        radius_ = r;
        ++detail::physicsSettingsClock;
    }
    float height() const { return height_; }
    void SetHeight(float h) {
        height_ = h;
        ++detail::physicsSettingsClock;
    }
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& c) {
        center_ = c;
        ++detail::physicsSettingsClock;
    }
    float stepOffset() const { return stepOffset_; }
    void SetStepOffset(float s) {
        stepOffset_ = s;
        ++detail::physicsSettingsClock;
    }
    float slopeLimit() const { return slopeLimit_; } // degrees
    void SetSlopeLimit(float degrees) {
        slopeLimit_ = degrees;
        ++detail::physicsSettingsClock;
    }
    float skinWidth() const { return skinWidth_; }
    void SetSkinWidth(float s) {
        skinWidth_ = s;
        ++detail::physicsSettingsClock;
    }

    // A controller is always solid.
    void SetIsTrigger(bool value) override;
    detail::ShapeDesc shapeDesc() const override;

private:
    friend class detail::PhysicsImpl;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Vector3 center_{0.0f};
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    float skinWidth_ = 0.08f;
    CollisionFlags collisionFlags_ = CollisionFlags::None;
    Vector3 velocity_{0.0f};
    // Where the last move straight down found it resting on the ground: while neither it nor
    // anything else in the world has changed since, another move straight down ends the same
    // way, so a standing character costs no sweep. A copy has not moved yet.
    struct Rest {
        bool valid = false;
        Vector3 center{0.0f};
        float radius = 0.0f, halfHeight = 0.0f;
        std::uint64_t changes = 0, colliders = 0, bodies = 0, settings = 0;
        Rest() = default;
        Rest(const Rest&) {}
        Rest& operator=(const Rest&) {
            valid = false;
            return *this;
        }
    };
    Rest rest_;
};

} // namespace engine
