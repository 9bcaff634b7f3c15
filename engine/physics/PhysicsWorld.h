#pragma once
#include "engine/Engine.h"
#include "engine/Math.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

namespace detail {
class PhysicsImpl;
}

// The engine's physics: colliders and bodies join it when enabled and leave it when disabled,
// deactivated or destroyed. Each fixed step it runs one simulation step of exactly the fixed
// time, writes dynamic bodies back to their transforms, then reports trigger overlaps.
// Get it with Engine::Current()->GetOrCreateSystem<PhysicsWorld>().
class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& Current();

    void OnFixedStep(float dt) override;

    Vector3 gravity() const;
    void SetGravity(const Vector3& g);
    bool queriesHitTriggers() const;
    void SetQueriesHitTriggers(bool value);

    // What is in the world now (tests and benchmarks).
    std::size_t colliderCount() const;
    std::size_t bodyCount() const;
    std::size_t triggerPairCount() const;
    // Poses written into the physics worlds by the last fixed step; nothing when nothing moved.
    std::uint64_t posesPushedLastStep() const;

    detail::PhysicsImpl& impl() { return *impl_; }

private:
    std::unique_ptr<detail::PhysicsImpl> impl_;
};

} // namespace engine
