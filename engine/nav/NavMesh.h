#pragma once
// The navigation mesh: baked from the boxes the scene marks with NavMeshSource, carved at run
// time by NavMeshObstacle, walked by NavMeshAgent. NavMeshWorld owns all of it.
#include "engine/Engine.h"
#include "engine/Math.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_set>
#include <vector>

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;

// Bake settings. Changing them takes effect at the next Bake().
struct NavMeshSettings {
    float agentRadius = 0.4f;  // walls and carved obstacles keep agents' centres this far away
    float agentHeight = 2.0f;  // minimum clearance under overhangs
    float maxClimb = 0.3f;     // steps up to this height are walkable
    float maxSlope = 45.0f;    // degrees
    float cellSize = 0.15f;    // horizontal voxel size
    float cellHeight = 0.05f;  // vertical voxel size; agents' y is exact to about this
    int tileSize = 48;         // cells per tile side (tiles are rebuilt one by one when carving)
    float maxEdgeError = 1.3f; // contour simplification, in cells
    int maxAgents = 64;
    float maxAgentRadius = 0.6f; // agents with a larger radius are clamped to it
    int maxObstacles = 1024;
    int maxPathPolys = 512;
    // Half size of the box searched for the nearest polygon of a path end or a destination.
    Vector3 queryExtents{1.0f, 1.0f, 1.0f};
    // A path is complete only if its end lies this close (planar) to the requested target...
    float completeDistance = 0.2f;
    // ...and within this height of it.
    float completeHeight = 0.5f;
    // Tiles rebuilt per frame at most while carving catches up (queries always catch up fully).
    int tileRebuildsPerFrame = 64;
};

enum class NavMeshPathStatus { Complete, Partial, Invalid };

struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    std::vector<Vector3> corners; // start, turning points, end (the reachable end when partial)
    void Clear() {
        status = NavMeshPathStatus::Invalid;
        corners.clear();
    }
};

struct NavMeshHit {
    Vector3 position{0.0f};
    float distance = 0.0f;
    bool hit = false;
};

// Queries on the current engine's navigation mesh.
class NavMesh {
public:
    // False (status Invalid) when either end has no polygon nearby; true for complete and
    // partial paths alike, so check path.status for "can really get there".
    static bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path);
    // The nearest mesh point within maxDistance of point.
    static bool SamplePosition(const Vector3& point, float maxDistance, NavMeshHit& hit);
};

// Owns the Detour objects; made on first use by Engine::GetOrCreateSystem and freed with the engine.
//
// Agents move in OnAfterUpdate: a destination set in Update is acted on in the same frame and
// the new position is in the transform for the next frame's Update (and for this LateUpdate).
class NavMeshWorld final : public EngineSystem {
public:
    NavMeshWorld();
    ~NavMeshWorld() override;
    NavMeshWorld(const NavMeshWorld&) = delete;
    NavMeshWorld& operator=(const NavMeshWorld&) = delete;

    static NavMeshWorld& Get(); // the current engine's, made on first use

    const NavMeshSettings& settings() const { return settings_; }
    void SetSettings(const NavMeshSettings& s);

    // Builds the mesh from every active NavMeshSource; replaces the previous mesh, and agents
    // and obstacles re-attach to the new one. False (and no mesh) when there is nothing walkable.
    bool Bake();
    bool isBaked() const;
    // Time the last successful bake took, for logs and benchmarks.
    double lastBakeMilliseconds() const { return lastBakeMs_; }
    // Whether the last successful bake took its tiles from the cache file.
    bool lastBakeFromCache() const { return lastBakeFromCache_; }

    // Baked tiles are kept in this directory, one file per bake input, and a bake whose sources and
    // settings match a file takes its tiles from there. Empty (the default) means the data directory
    // this process holds (DataLock::AcquireForProcess), and no cache at all without one.
    static void SetCacheDirectory(const std::filesystem::path& dir);
    static std::filesystem::path cacheDirectory();

    bool CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path);
    bool SamplePosition(const Vector3& point, float maxDistance, NavMeshHit& hit);

    // Obstacle sync, carving and the crowd update; OnAfterUpdate calls it with Time::deltaTime().
    // Agents do not move for dt <= 0.
    void Step(float dt);
    // Applies every pending carve now.
    void FlushCarving();
    bool carvingUpToDate() const;

    int attachedAgentCount() const;
    int carvedObstacleCount() const;
    int tileCount() const;

    void OnAfterUpdate() override;
    void OnSceneUnloaded(Scene* scene) override;

    // --- used by the navigation components ---
    void Register(NavMeshAgent* agent);
    void Unregister(NavMeshAgent* agent);
    void Register(NavMeshObstacle* obstacle);
    void Unregister(NavMeshObstacle* obstacle);
    bool AgentSetDestination(NavMeshAgent* agent, const Vector3& target);
    void AgentResetPath(NavMeshAgent* agent);
    void AgentStoppedChanged(NavMeshAgent* agent);
    Vector3 AgentVelocity(const NavMeshAgent* agent) const;
    bool AgentHasPath(const NavMeshAgent* agent) const;
    bool AgentPathPending(const NavMeshAgent* agent) const;
    float AgentRemainingDistance(const NavMeshAgent* agent) const;

private:
    struct Detour;

    bool EnsureBaked();
    void DropMesh();
    void Attach(NavMeshAgent* agent);
    void Detach(NavMeshAgent* agent);
    bool RequestTarget(NavMeshAgent* agent);
    void ApplyAgentParams(NavMeshAgent* agent, int role);
    int PriorityRole(const NavMeshAgent* agent) const;
    void WriteBack(NavMeshAgent* agent, float dt);
    void SyncObstacles();
    void QueueObstacleAdd(NavMeshObstacle* obstacle);
    void QueueObstacleRemove(NavMeshObstacle* obstacle);
    void PumpCarving(int budget);
    bool FindNearest(const Vector3& p, const Vector3& extents, std::uint32_t& ref, Vector3& nearest) const;

    NavMeshSettings settings_;
    std::unique_ptr<Detour> dt_;
    std::vector<NavMeshAgent*> agents_;       // registered: enabled on an active object
    std::vector<NavMeshAgent*> byCrowdIndex_; // attached agents by their crowd slot
    std::vector<NavMeshObstacle*> obstacles_;
    std::unordered_set<Scene*> bakedScenes_; // scenes whose geometry is in the mesh
    bool bakeAttempted_ = false;
    double lastBakeMs_ = 0.0;
    bool lastBakeFromCache_ = false;
};

} // namespace engine
