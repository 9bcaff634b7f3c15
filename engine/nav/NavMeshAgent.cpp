/*
 * Holds an agent's tuning values and passes its movement requests on to the navigation world it is
 * registered with. Setters check and store a value, and those for speed, acceleration, radius and
 * height mark the crowd parameters dirty instead of calling the world. Path requests and queries
 * go through rt_.world; while that is null, queries give false or zero and SetDestination refuses.
 * Enabling registers the agent, and each way of ending it unregisters it if it still has a world.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/nav/NavMesh.h"

#include <cmath>

namespace engine {
namespace {
// The game sets some of these every frame; only a real change may reach the crowd.
bool Changed(float a, float b) { return std::fabs(a - b) > 1e-5f; }

// NaN and both infinities fail isfinite, so none of them can reach a stored value; lo itself is
// accepted.
bool CheckValue(const GameObject* go, const char* what, float v, float lo) {
    if (std::isfinite(v) && v >= lo) return true;
    Log::Warning(Str("NavMeshAgent on '", go ? go->name() : std::string("?"), "': ", what, " ", v,
                     " refused; it keeps its value"));
    return false;
}
} // namespace

void NavMeshAgent::SetSpeed(float v) {
    if (!CheckValue(gameObject(), "speed", v, 0.0f) || !Changed(v, speed_)) return;
    speed_ = v;
    rt_.paramsDirty = true;
}

void NavMeshAgent::SetAcceleration(float v) {
    if (!CheckValue(gameObject(), "acceleration", v, 0.0f) || !Changed(v, acceleration_)) return;
    acceleration_ = v;
    rt_.paramsDirty = true;
}

// No dirty mark here, unlike the speed and acceleration setters: the new rate simply stays in the
// field until it is next read.
void NavMeshAgent::SetAngularSpeed(float v) {
    if (CheckValue(gameObject(), "angular speed", v, 0.0f)) angularSpeed_ = v;
}

void NavMeshAgent::SetRadius(float v) {
    if (!CheckValue(gameObject(), "radius", v, 0.001f) || !Changed(v, radius_)) return;
    radius_ = v;
    rt_.paramsDirty = true;
}

void NavMeshAgent::SetHeight(float v) {
    if (!CheckValue(gameObject(), "height", v, 0.001f) || !Changed(v, height_)) return;
    height_ = v;
    rt_.paramsDirty = true;
}

void NavMeshAgent::SetAvoidancePriority(int p) {
    if (p < 0 || p > 99) {
        Log::Warning(Str("NavMeshAgent on '", gameObject() ? gameObject()->name() : std::string("?"),
                         "': avoidance priority ", p, " is outside 0..99; clamped"));
        // Clamped, not refused like the float setters: -5 becomes 0 and 120 becomes 99.
        p = p < 0 ? 0 : 99;
    }
    priority_ = p;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
        Log::Warning(Str("NavMeshAgent on '", gameObject()->name(), "': destination is not a finite point"));
        return false;
    }
    if (!rt_.world) {
        // Scripts may call this every frame, so the flag limits the warning to one per agent; a
        // copied agent starts with the flag clear.
        if (!rt_.warnedTarget)
            Log::Warning(Str("NavMeshAgent on '", gameObject()->name(),
                             "': SetDestination needs an enabled agent on an active object"));
        rt_.warnedTarget = true;
        return false;
    }
    return rt_.world->AgentSetDestination(this, target);
}

void NavMeshAgent::ResetPath() {
    // Cleared even without a world, so that no earlier target stays marked as set.
    rt_.hasTarget = false;
    rt_.requested = false;
    if (rt_.world) rt_.world->AgentResetPath(this);
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (stopped == stopped_) return;
    // Stored before the call, so the world already finds the new state in the agent.
    stopped_ = stopped;
    if (rt_.world) rt_.world->AgentStoppedChanged(this);
}

bool NavMeshAgent::isOnNavMesh() const { return rt_.crowdIndex >= 0; }
bool NavMeshAgent::hasPath() const { return rt_.world && rt_.world->AgentHasPath(this); }
bool NavMeshAgent::pathPending() const { return rt_.world && rt_.world->AgentPathPending(this); }
float NavMeshAgent::remainingDistance() const {
    return rt_.world ? rt_.world->AgentRemainingDistance(this) : 0.0f;
}
Vector3 NavMeshAgent::velocity() const { return rt_.world ? rt_.world->AgentVelocity(this) : Vector3(0.0f); }

NavMeshAgent::~NavMeshAgent() {
    // Normally gone through OnDisable already; never leave the world a dangling pointer.
    if (rt_.world) rt_.world->Unregister(this);
}

void NavMeshAgent::OnEnable() { NavMeshWorld::Get().Register(this); }

void NavMeshAgent::OnDisable() {
    if (rt_.world) rt_.world->Unregister(this);
}

void NavMeshAgent::OnDestroy() {
    if (rt_.world) rt_.world->Unregister(this);
}

} // namespace engine
