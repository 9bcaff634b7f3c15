#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class NavMeshWorld;

// Walks its object over the navigation mesh. Enabling places it at the transform's position
// (snapped to the mesh) with no destination; disabling takes it off the mesh, and the script
// owns the transform again. While enabled, the crowd writes position (y from the mesh) and
// yaw (towards the velocity, at angularSpeed) into the transform each frame.
class NavMeshAgent final : public Component {
    ENGINE_COMPONENT(NavMeshAgent)

    float speed() const { return speed_; }
    void SetSpeed(float metresPerSecond);
    float acceleration() const { return acceleration_; }
    void SetAcceleration(float metresPerSecond2);
    float angularSpeed() const { return angularSpeed_; }
    void SetAngularSpeed(float degreesPerSecond);
    float radius() const { return radius_; }
    void SetRadius(float metres);
    float height() const { return height_; }
    void SetHeight(float metres);
    // 0..99; a lower number is more important: others give way to it.
    int avoidancePriority() const { return priority_; }
    void SetAvoidancePriority(int priority);

    // False when the agent is not on a mesh or nothing walkable is near the target. Calling it
    // every frame with (nearly) the same point is cheap: the path is only redone when the
    // target moved by more than a centimetre.
    bool SetDestination(const Vector3& target);
    Vector3 destination() const { return destination_; } // the snapped target
    void ResetPath();

    bool isStopped() const { return stopped_; }
    void SetIsStopped(bool stopped);

    bool isOnNavMesh() const;
    bool hasPath() const;
    bool pathPending() const;
    // Along the path's corners; beyond the corners known to the crowd it is estimated in a straight line.
    float remainingDistance() const;
    Vector3 velocity() const;

    ~NavMeshAgent() override;
    NavMeshAgent() = default;
    NavMeshAgent(const NavMeshAgent&) = default;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavMeshWorld;
    // Engine-side state; a copy (Instantiate) starts without any.
    struct Runtime {
        NavMeshWorld* world = nullptr;
        int crowdIndex = -1;
        bool hasTarget = false;  // a destination was set and not reset
        bool requested = false;  // the crowd has been given the current target
        Vector3 target{0.0f};    // as asked by the script
        Vector3 lastWritten{0.0f}; // transform position we last set (or found at attach)
        bool paramsDirty = true;
        int role = -1;           // priority role the crowd params were made for
        bool warnedOffMesh = false;
        bool warnedTarget = false;
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) { return *this; }
    };

    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float radius_ = 0.4f;
    float height_ = 2.0f;
    int priority_ = 50;
    bool stopped_ = false;
    Vector3 destination_{0.0f};
    Runtime rt_;
};

} // namespace engine
