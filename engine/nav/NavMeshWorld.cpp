/*
 * Turns the enabled source boxes into a navigation mesh, moves agents over it and answers path
 * queries. Bake gathers the boxes, takes the tiles from the disk cache or voxelises them, then
 * swaps the new mesh in and puts registered obstacles and agents on it. Step hands changed
 * obstacles to the tile cache, refreshes agent steering, runs the crowd and writes positions back.
 * The rt_ state of agents and obstacles mirrors what the current mesh holds for them, so both
 * sides must be reset together. Queries bake on first use and finish pending carving before they
 * search.
 */
#include "engine/DataLock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavMeshDetour.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSource.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace engine {
namespace {

// How an agent steers this frame, from the priorities of the neighbours it saw last frame.
enum Role { kRoleAlone, kRoleNormal, kRoleHold, kRoleYield };

// The tile cache keeps at most 64 tiles queued and silently drops the rest; with at most 8
// tiles per obstacle, 8 requests at a time can never overflow it.
constexpr int kRequestsPerBatch = 8;
// In metres: a destination within 1 cm of the current one counts as the same, so a script may set
// it every frame without restarting the search.
constexpr float kRetargetDistance = 0.01f;
// A transform further than 1 mm from the last recorded position counts as moved by a script;
// anything smaller is taken as rounding.
constexpr float kExternalMove = 1e-3f;
constexpr float kTurnMinSpeed = 0.05f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float PlanarDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The radius is capped at the crowd's limit, and both ranges scale with the capped value: radius
// 0.5 gives a neighbour range of 4 and a path optimisation range of 15.
dtCrowdAgentParams CrowdParams(const NavMeshAgent& agent, int role, float maxRadius) {
    const float radius = std::min(agent.radius(), maxRadius);
    dtCrowdAgentParams p{};
    p.radius = radius;
    p.height = agent.height();
    p.maxAcceleration = agent.acceleration();
    p.maxSpeed = agent.speed();
    p.collisionQueryRange = radius * 8.0f;
    p.pathOptimizationRange = radius * 30.0f;
    // No separation force: it would push standing agents off the points they were sent to.
    p.separationWeight = 0.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // Velocity planning only with someone to avoid: alone it would merely steer round walls the
    // corridor already keeps clear of, and an agent that only has less important ones near
    // ignores them (they give way), as a higher priority means.
    if (role == kRoleNormal || role == kRoleYield) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = role == kRoleYield ? nav::kAvoidYield : nav::kAvoidNormal;
    p.queryFilterType = 0;
    return p;
}

} // namespace

// While b is null both queues are empty and cacheIdle is true: QueueObstacleAdd refuses to work
// without a mesh, and DropMesh clears the rest.
struct NavMeshWorld::Detour {
    std::unique_ptr<nav::Baked> b;
    std::vector<NavMeshObstacle*> adds;     // waiting to be handed to the tile cache
    // Ids rather than pointers, so an obstacle may be destroyed before its cut is undone.
    std::vector<dtObstacleRef> removes;     // same, for removal
    bool cacheIdle = true;                  // no request or tile rebuild in progress
    bool warnedObstacleLimit = false;
    // Scratch buffers for CalculatePath, kept to reuse their memory; two path queries must
    // therefore not run at the same time.
    std::vector<dtPolyRef> path;
    std::vector<float> straight;
    std::vector<unsigned char> straightFlags;
};

NavMeshWorld::NavMeshWorld() : dt_(std::make_unique<Detour>()) {}

// Clears the back pointers, so that components destroyed later see no world and do not call
// Unregister on it.
NavMeshWorld::~NavMeshWorld() {
    // Every object is gone before the engine frees its systems; this is only for a world
    // torn down early.
    for (auto* a : agents_) {
        a->rt_.world = nullptr;
        a->rt_.crowdIndex = -1;
    }
    for (auto* o : obstacles_) {
        o->rt_.world = nullptr;
        o->rt_.ref = 0;
        o->rt_.queued = false;
    }
}

NavMeshWorld& NavMeshWorld::Get() { return Engine::Current()->GetOrCreateSystem<NavMeshWorld>(); }

namespace {
std::mutex cacheDirMutex;
std::filesystem::path& CacheDirOverride() {
    static std::filesystem::path dir;
    return dir;
}
} // namespace

void NavMeshWorld::SetCacheDirectory(const std::filesystem::path& dir) {
    std::lock_guard lock(cacheDirMutex);
    CacheDirOverride() = dir;
}

// Returns a copy made under the lock, since another thread may replace the override right after.
// An empty result turns the disk cache off in Bake.
std::filesystem::path NavMeshWorld::cacheDirectory() {
    {
        std::lock_guard lock(cacheDirMutex);
        if (!CacheDirOverride().empty()) return CacheDirOverride();
    }
    return DataLock::processDirectory();
}

// Values out of range are not clamped but fall back to the setting in force: a cell size of 5
// against 0.02..2 keeps the previous one. A mesh already built stays as it is; what shapes its
// tiles needs another Bake, while queryExtents or completeDistance are read at each use.
void NavMeshWorld::SetSettings(const NavMeshSettings& in) {
    NavMeshSettings s = in;
    auto check = [](const char* what, auto& value, auto lo, auto hi, auto fallback) {
        // Negated on purpose: NaN fails both comparisons and is rejected too.
        if (!(value >= lo && value <= hi)) {
            Log::Warning(Str("navigation settings: ", what, " ", value, " is outside ", lo, "..", hi, "; using ",
                             fallback));
            value = fallback;
        }
    };
    check("agent radius", s.agentRadius, 0.0f, 5.0f, settings_.agentRadius);
    check("agent height", s.agentHeight, 0.1f, 10.0f, settings_.agentHeight);
    check("max climb", s.maxClimb, 0.0f, 5.0f, settings_.maxClimb);
    check("max slope", s.maxSlope, 0.0f, 89.0f, settings_.maxSlope);
    check("cell size", s.cellSize, 0.02f, 2.0f, settings_.cellSize);
    check("cell height", s.cellHeight, 0.01f, 1.0f, settings_.cellHeight);
    check("tile size", s.tileSize, 16, 250, settings_.tileSize);
    check("edge error", s.maxEdgeError, 0.1f, 10.0f, settings_.maxEdgeError);
    check("max agents", s.maxAgents, 1, 1024, settings_.maxAgents);
    check("max agent radius", s.maxAgentRadius, 0.05f, 5.0f, settings_.maxAgentRadius);
    check("max obstacles", s.maxObstacles, 1, 65000, settings_.maxObstacles);
    check("max path polygons", s.maxPathPolys, 16, 65536, settings_.maxPathPolys);
    check("complete distance", s.completeDistance, 0.0f, 100.0f, settings_.completeDistance);
    check("complete height", s.completeHeight, 0.0f, 100.0f, settings_.completeHeight);
    check("tile rebuilds per frame", s.tileRebuildsPerFrame, 1, 100000, settings_.tileRebuildsPerFrame);
    if (!Finite(s.queryExtents) || s.queryExtents.x <= 0 || s.queryExtents.y <= 0 || s.queryExtents.z <= 0) {
        Log::Warning("navigation settings: query extents must be positive; keeping the old ones");
        s.queryExtents = settings_.queryExtents;
    }
    settings_ = s;
}

bool NavMeshWorld::isBaked() const { return dt_->b != nullptr; }

int NavMeshWorld::tileCount() const {
    if (!dt_->b) return 0;
    int n = 0;
    const dtNavMesh* mesh = dt_->b->mesh;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* t = mesh->getTile(i);
        if (t && t->header) ++n;
    }
    return n;
}

int NavMeshWorld::attachedAgentCount() const {
    int n = 0;
    for (auto* a : agents_) n += a->rt_.crowdIndex >= 0 ? 1 : 0;
    return n;
}

int NavMeshWorld::carvedObstacleCount() const {
    int n = 0;
    for (auto* o : obstacles_) n += o->isCarved() ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Baking

bool NavMeshWorld::Bake() {
    const auto start = std::chrono::steady_clock::now();
    // Set before any work, so that EnsureBaked does not repeat a failed bake every frame.
    bakeAttempted_ = true;
    std::vector<nav::SourceBox> boxes;
    std::unordered_set<Scene*> scenes;
    Engine::Current()->ForEachSceneObject([&](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        for (auto* src : go->GetComponents<NavMeshSource>()) {
            if (!src->enabled()) continue;
            const Vector3 size = src->size();
            if (!Finite(size) || !Finite(src->center()) || size.x <= 0 || size.y <= 0 || size.z <= 0) {
                Log::Warning(Str("navigation source on '", go->Path(), "' has a bad size; left out of the bake"));
                continue;
            }
            nav::SourceBox box;
            box.walkable = src->kind() == NavMeshSourceKind::Walkable;
            // Corner numbers are bit patterns, as SourceBox expects: i = 5 has bits 1 and 4 set,
            // so it takes the maximum x and z and the minimum y.
            const Vector3 lo = src->center() - size * 0.5f;
            for (int i = 0; i < 8; ++i) {
                Vector3 local = lo + Vector3(i & 1 ? size.x : 0.0f, i & 2 ? size.y : 0.0f, i & 4 ? size.z : 0.0f);
                box.corners[std::size_t(i)] = go->transform()->TransformPoint(local);
            }
            boxes.push_back(box);
            scenes.insert(go->scene());
        }
    });

    std::string error;
    std::unique_ptr<nav::Baked> baked;
    const std::filesystem::path dir = cacheDirectory();
    // The key covers settings and boxes, so a change to either no longer matches the stored
    // layers. Without a directory the cache is neither read nor written.
    const std::string key = dir.empty() ? std::string() : nav::BakeKey(settings_, boxes);
    const std::filesystem::path file = dir.empty() ? std::filesystem::path() : nav::CacheFile(dir, key);
    bool fromCache = false;
    if (!dir.empty())
        if (auto layers = nav::ReadCache(file, key)) {
            // Stored layers replace only the voxelising; the mesh is still built from them and
            // that can fail. Then baked stays null and the full bake below runs.
            baked = nav::Build(settings_, boxes, error, &*layers);
            if (baked)
                fromCache = true;
            else
                Log::Warning(Str("navigation cache '", file.string(), "' cannot be used (", error, "); baking again"));
        }
    if (!baked) {
        std::vector<nav::TileLayer> made;
        baked = nav::Build(settings_, boxes, error, nullptr, dir.empty() ? nullptr : &made);
        if (baked && !dir.empty()) nav::WriteCache(file, key, made);
    }
    if (!baked) {
        Log::Warning(Str("navigation bake failed (", error, ", ", boxes.size(), " sources)",
                         dt_->b ? "; the previous mesh stays" : "; there is no navigation mesh"));
        return false;
    }
    // Reached only with a finished mesh, so a failed bake leaves the old one in use. DropMesh has
    // to come first: it resets the old refs and crowd indices, without which QueueObstacleAdd and
    // Attach would return early. byCrowdIndex_ needs its size before Attach writes to it.
    DropMesh();
    dt_->b = std::move(baked);
    bakedScenes_ = std::move(scenes);
    byCrowdIndex_.assign(std::size_t(settings_.maxAgents), nullptr);
    for (auto* o : obstacles_) QueueObstacleAdd(o);
    // Carves everything now, whatever the budget per frame, so that the agents attached next snap
    // to a mesh that already has its holes.
    FlushCarving();
    for (auto* a : agents_) Attach(a);
    lastBakeMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    lastBakeFromCache_ = fromCache;
    Log::Info(Str("navigation mesh ", fromCache ? "loaded from its cache: " : "baked: ", boxes.size(), " sources, ",
                  tileCount(), " tiles, ", obstacles_.size(), " obstacles, ", attachedAgentCount(), " agents, ",
                  lastBakeMs_, " ms"));
    return true;
}

// Bakes on demand, but only once: after a failure it returns false until OnSceneUnloaded clears
// bakeAttempted_ or Bake is called directly.
bool NavMeshWorld::EnsureBaked() {
    if (dt_->b) return true;
    if (bakeAttempted_) return false;
    return Bake();
}

// Forgets the mesh and the handles into it, since crowd indices and obstacle refs mean nothing to
// the next one. Agents and obstacles stay registered and hasTarget is left alone, so the next Bake
// can put them back and resume their targets.
void NavMeshWorld::DropMesh() {
    for (auto* a : agents_) {
        a->rt_.crowdIndex = -1;
        a->rt_.requested = false;
    }
    std::fill(byCrowdIndex_.begin(), byCrowdIndex_.end(), nullptr);
    for (auto* o : obstacles_) {
        o->rt_.ref = 0;
        o->rt_.queued = false;
    }
    dt_->adds.clear();
    dt_->removes.clear();
    dt_->cacheIdle = true;
    dt_->b.reset();
    bakedScenes_.clear();
}

void NavMeshWorld::OnSceneUnloaded(Scene* scene) {
    // The mesh was made from that scene's boxes; the next scene bakes its own (or on first use).
    if (bakedScenes_.count(scene)) DropMesh();
    // With no mesh left, allow another attempt: the next scene may succeed where this one failed.
    if (!dt_->b) bakeAttempted_ = false;
}

// ---------------------------------------------------------------------------------------------
// Frame

void NavMeshWorld::OnAfterUpdate() { Step(Time::deltaTime()); }

// Obstacles come first, so that the crowd moves over the newest mesh. Agents are then attached or
// given new parameters before the single crowd update, and transforms are written only after it.
// With nobody registered, no bake is started.
void NavMeshWorld::Step(float dt) {
    if (!dt_->b) {
        if (agents_.empty() && obstacles_.empty()) return;
        if (!EnsureBaked()) return;
    }
    SyncObstacles();
    PumpCarving(settings_.tileRebuildsPerFrame);
    if (!(dt > 0.0f)) return; // paused: the crowd's collision pass would still shove agents

    dtCrowd* crowd = dt_->b->crowd;
    for (auto* a : agents_) {
        auto& rt = a->rt_;
        const Vector3 now = a->transform()->position();
        if (rt.crowdIndex < 0) {
            // Off the mesh: try again once the script has put it somewhere else.
            if (glm::distance(now, rt.lastWritten) > kExternalMove) Attach(a);
            if (rt.crowdIndex < 0) continue;
        } else if (glm::distance(now, rt.lastWritten) > kExternalMove) {
            // The script moved an enabled agent: start again from there.
            Detach(a);
            // Snaps to the new spot and, as Detach kept hasTarget, requests the old target again.
            Attach(a);
            if (rt.crowdIndex < 0) continue;
        }
        const int role = PriorityRole(a);
        if (rt.paramsDirty || role != rt.role) ApplyAgentParams(a, role);
    }
    crowd->update(dt, nullptr);
    for (auto* a : agents_)
        if (a->rt_.crowdIndex >= 0) WriteBack(a, dt);
}

// A lower number is more important. An agent of priority 50 yields with 30 and 70 near, holds its
// course with only 70 near, and avoids normally with 50 and 70 near. With no neighbours it counts
// as alone. The agent must have a crowd index.
int NavMeshWorld::PriorityRole(const NavMeshAgent* agent) const {
    const dtCrowdAgent* ag = dt_->b->crowd->getAgent(agent->rt_.crowdIndex);
    bool moreImportant = false, lessImportant = false, equal = false;
    for (int j = 0; j < ag->nneis; ++j) {
        const int idx = ag->neis[j].idx;
        if (idx < 0 || idx >= int(byCrowdIndex_.size())) continue;
        const NavMeshAgent* other = byCrowdIndex_[std::size_t(idx)];
        if (!other || other == agent) continue;
        if (other->priority_ < agent->priority_)
            moreImportant = true;
        else if (other->priority_ > agent->priority_)
            lessImportant = true;
        else
            equal = true;
    }
    if (moreImportant) return kRoleYield;
    if (lessImportant && !equal) return kRoleHold;
    if (lessImportant || equal) return kRoleNormal;
    return kRoleAlone;
}

void NavMeshWorld::ApplyAgentParams(NavMeshAgent* agent, int role) {
    auto& rt = agent->rt_;
    const dtCrowdAgentParams p = CrowdParams(*agent, role, settings_.maxAgentRadius);
    if (rt.crowdIndex >= 0) dt_->b->crowd->updateAgentParameters(rt.crowdIndex, &p);
    rt.paramsDirty = false;
    rt.role = role;
}

void NavMeshWorld::WriteBack(NavMeshAgent* agent, float dt) {
    auto& rt = agent->rt_;
    const dtCrowdAgent* ag = dt_->b->crowd->getAgent(rt.crowdIndex);
    if (!ag || !ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) return;
    Transform* t = agent->transform();
    t->SetPosition(nav::V(ag->npos));
    // Read back instead of taken from npos, so that rounding in the transform is not mistaken for
    // a script's move in the next Step.
    rt.lastWritten = t->position();

    Vector3 v = nav::V(ag->vel);
    v.y = 0.0f;
    if (glm::length(v) < kTurnMinSpeed) return;
    Vector3 f = t->forward();
    f.y = 0.0f;
    // Headings run from +z towards +x. An object facing straight up or down has no planar forward,
    // so its Euler yaw is used.
    const float current = glm::length2(f) > 1e-8f ? std::atan2(f.x, f.z) * Mathf::Rad2Deg : t->eulerAngles().y;
    const float wanted = std::atan2(v.x, v.z) * Mathf::Rad2Deg;
    const float maxStep = agent->angularSpeed_ * dt;
    // Turns the short way, no faster than angularSpeed_: from 170 to -170 degrees is +20, and 120
    // degrees per second with dt 0.05 allows 6 of them this frame.
    const float turn = Mathf::Clamp(Mathf::DeltaAngle(current, wanted), -maxStep, maxStep);
    if (std::fabs(turn) > 1e-4f) t->SetRotation(Quat::AngleAxis(turn, Vec3::up) * t->rotation());
}

// ---------------------------------------------------------------------------------------------
// Agents

void NavMeshWorld::Register(NavMeshAgent* agent) {
    if (std::find(agents_.begin(), agents_.end(), agent) != agents_.end()) return;
    agents_.push_back(agent);
    auto& rt = agent->rt_;
    rt.world = this;
    rt.crowdIndex = -1;
    rt.hasTarget = false;
    rt.requested = false;
    rt.paramsDirty = true;
    rt.role = -1;
    rt.warnedOffMesh = false;
    rt.warnedTarget = false;
    if (EnsureBaked()) Attach(agent);
    // Attach records where it looked; a failed attempt is retried once the transform moves.
    rt.lastWritten = agent->transform()->position();
}

void NavMeshWorld::Unregister(NavMeshAgent* agent) {
    auto it = std::find(agents_.begin(), agents_.end(), agent);
    if (it == agents_.end()) return;
    Detach(agent);
    agents_.erase(it);
    agent->rt_.world = nullptr;
    agent->rt_.hasTarget = false;
    agent->rt_.requested = false;
}

// Snaps p to the closest polygon within a box of half size extents. Detour reports success with a
// zero ref when the box holds none, hence both tests; nearest is written only on success.
bool NavMeshWorld::FindNearest(const Vector3& p, const Vector3& extents, std::uint32_t& ref, Vector3& nearest) const {
    ref = 0;
    if (!dt_->b) return false;
    dtPolyRef r = 0;
    float pt[3];
    const dtStatus st = dt_->b->query->findNearestPoly(nav::F(p), nav::F(extents), &dt_->b->filter, &r, pt);
    if (dtStatusFailed(st) || !r) return false;
    ref = r;
    nearest = nav::V(pt);
    return true;
}

// Gives the agent a crowd slot at the mesh point nearest its transform. lastWritten is recorded
// before anything can fail, so that Step tries again only after the transform has moved, not every
// frame.
void NavMeshWorld::Attach(NavMeshAgent* agent) {
    auto& rt = agent->rt_;
    if (rt.crowdIndex >= 0 || !dt_->b) return;
    const Vector3 at = agent->transform()->position();
    rt.lastWritten = at;
    std::uint32_t ref = 0;
    Vector3 snapped;
    if (!FindNearest(at, settings_.queryExtents, ref, snapped)) {
        if (!rt.warnedOffMesh)
            Log::Warning(Str("NavMeshAgent on '", agent->gameObject()->Path(), "' at (", at.x, ", ", at.y, ", ", at.z,
                             ") is not close enough to the navigation mesh"));
        rt.warnedOffMesh = true;
        return;
    }
    if (agent->radius_ > settings_.maxAgentRadius && !rt.warnedOffMesh)
        Log::Warning(Str("NavMeshAgent on '", agent->gameObject()->Path(), "': radius ", agent->radius_,
                         " is above the crowd's limit ", settings_.maxAgentRadius, "; clamped"));
    const dtCrowdAgentParams p = CrowdParams(*agent, kRoleAlone, settings_.maxAgentRadius);
    const int idx = dt_->b->crowd->addAgent(nav::F(snapped), &p);
    if (idx < 0) {
        Log::Warning(Str("NavMeshAgent on '", agent->gameObject()->Path(), "': the crowd is full (",
                         settings_.maxAgents, " agents)"));
        return;
    }
    rt.crowdIndex = idx;
    // Leads PriorityRole from a neighbour's slot back to its agent. Detach must clear it, since
    // the crowd hands freed slots out again.
    byCrowdIndex_[std::size_t(idx)] = agent;
    rt.requested = false;
    rt.paramsDirty = false;
    rt.role = kRoleAlone;
    // The target outlives the crowd slot, so an agent that was moved or got a new mesh carries on
    // towards it.
    if (rt.hasTarget && !agent->stopped_) RequestTarget(agent);
}

void NavMeshWorld::Detach(NavMeshAgent* agent) {
    auto& rt = agent->rt_;
    if (rt.crowdIndex < 0) return;
    if (dt_->b) dt_->b->crowd->removeAgent(rt.crowdIndex);
    byCrowdIndex_[std::size_t(rt.crowdIndex)] = nullptr;
    rt.crowdIndex = -1;
    rt.requested = false;
}

// Starts from rt.target, the point as the caller gave it, and not from the snapped destination_:
// the mesh may have changed since, and the nearest point with it. The agent must have a crowd
// index.
bool NavMeshWorld::RequestTarget(NavMeshAgent* agent) {
    auto& rt = agent->rt_;
    std::uint32_t ref = 0;
    Vector3 snapped;
    if (!FindNearest(rt.target, settings_.queryExtents, ref, snapped)) return false;
    agent->destination_ = snapped;
    rt.requested = dt_->b->crowd->requestMoveTarget(rt.crowdIndex, ref, nav::F(snapped));
    return rt.requested;
}

// True means the target was accepted, not that a path exists: the crowd searches during later
// updates. A target off the mesh is refused and leaves the previous one in force.
bool NavMeshWorld::AgentSetDestination(NavMeshAgent* agent, const Vector3& target) {
    auto& rt = agent->rt_;
    if (!EnsureBaked()) return false;
    if (rt.crowdIndex < 0) Attach(agent);
    if (rt.crowdIndex < 0) return false;
    // Same target again: keep the path in progress. If the crowd has given up on it, fall through
    // and ask anew; a stopped agent has nothing in progress and just keeps its stored target.
    if (rt.hasTarget && (rt.requested || agent->stopped_) && glm::distance(target, rt.target) <= kRetargetDistance) {
        const dtCrowdAgent* ag = dt_->b->crowd->getAgent(rt.crowdIndex);
        if (agent->stopped_ || ag->targetState != DT_CROWDAGENT_TARGET_FAILED) return true;
    }
    std::uint32_t ref = 0;
    Vector3 snapped;
    if (!FindNearest(target, settings_.queryExtents, ref, snapped)) {
        if (!rt.warnedTarget)
            Log::Warning(Str("NavMeshAgent on '", agent->gameObject()->Path(), "': no navigation mesh near (",
                             target.x, ", ", target.y, ", ", target.z, ")"));
        rt.warnedTarget = true;
        return false;
    }
    rt.target = target;
    rt.hasTarget = true;
    agent->destination_ = snapped;
    if (agent->stopped_) {
        rt.requested = false;
        return true;
    }
    rt.requested = dt_->b->crowd->requestMoveTarget(rt.crowdIndex, ref, nav::F(snapped));
    return rt.requested;
}

void NavMeshWorld::AgentResetPath(NavMeshAgent* agent) {
    if (agent->rt_.crowdIndex >= 0 && dt_->b) dt_->b->crowd->resetMoveTarget(agent->rt_.crowdIndex);
}

// Stopping drops the crowd's move target but keeps hasTarget, so releasing the agent requests the
// same place again.
void NavMeshWorld::AgentStoppedChanged(NavMeshAgent* agent) {
    auto& rt = agent->rt_;
    if (rt.crowdIndex < 0 || !dt_->b) return;
    if (agent->stopped_) {
        dt_->b->crowd->resetMoveTarget(rt.crowdIndex);
        rt.requested = false;
    } else if (rt.hasTarget) {
        RequestTarget(agent);
    }
}

Vector3 NavMeshWorld::AgentVelocity(const NavMeshAgent* agent) const {
    if (agent->rt_.crowdIndex < 0 || !dt_->b) return Vector3(0.0f);
    return nav::V(dt_->b->crowd->getAgent(agent->rt_.crowdIndex)->vel);
}

bool NavMeshWorld::AgentHasPath(const NavMeshAgent* agent) const {
    if (agent->rt_.crowdIndex < 0 || !dt_->b || !agent->rt_.hasTarget) return false;
    const dtCrowdAgent* ag = dt_->b->crowd->getAgent(agent->rt_.crowdIndex);
    return ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
}

bool NavMeshWorld::AgentPathPending(const NavMeshAgent* agent) const {
    if (agent->rt_.crowdIndex < 0 || !dt_->b || !agent->rt_.hasTarget) return false;
    const unsigned char s = dt_->b->crowd->getAgent(agent->rt_.crowdIndex)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavMeshWorld::AgentRemainingDistance(const NavMeshAgent* agent) const {
    if (agent->rt_.crowdIndex < 0 || !dt_->b || !agent->rt_.hasTarget) return 0.0f;
    const dtCrowdAgent* ag = dt_->b->crowd->getAgent(agent->rt_.crowdIndex);
    Vector3 at = nav::V(ag->npos);
    float d = 0.0f;
    for (int i = 0; i < ag->ncorners; ++i) {
        const Vector3 c = nav::V(&ag->cornerVerts[i * 3]);
        d += glm::distance(at, c);
        at = c;
    }
    // The crowd knows only the next few corners. Unless the last one ends the path, the rest is
    // added as a straight line, a low estimate when walls are in the way: corners after 3 and 4 m
    // with the destination 5 m beyond give 12.
    if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        d += glm::distance(at, agent->destination_);
    return d;
}

// ---------------------------------------------------------------------------------------------
// Obstacles

void NavMeshWorld::Register(NavMeshObstacle* obstacle) {
    if (std::find(obstacles_.begin(), obstacles_.end(), obstacle) != obstacles_.end()) return;
    obstacles_.push_back(obstacle);
    obstacle->rt_.world = this;
    obstacle->rt_.ref = 0;
    obstacle->rt_.queued = false;
    if (dt_->b) QueueObstacleAdd(obstacle);
}

void NavMeshWorld::Unregister(NavMeshObstacle* obstacle) {
    auto it = std::find(obstacles_.begin(), obstacles_.end(), obstacle);
    if (it == obstacles_.end()) return;
    // Must happen while the obstacle is still alive: it takes the pointer out of adds, which
    // PumpCarving would otherwise follow later. A cut already made is undone by its ref alone.
    QueueObstacleRemove(obstacle);
    obstacles_.erase(it);
    obstacle->rt_.world = nullptr;
}

// An obstacle that is queued or already cut is left alone. To redo a cut, call QueueObstacleRemove
// first, which clears both marks.
void NavMeshWorld::QueueObstacleAdd(NavMeshObstacle* obstacle) {
    auto& rt = obstacle->rt_;
    if (rt.queued || rt.ref || !dt_->b) return;
    rt.queued = true;
    dt_->adds.push_back(obstacle);
}

// An add that never reached the tile cache is simply withdrawn; a cut already handed over needs a
// real removal.
void NavMeshWorld::QueueObstacleRemove(NavMeshObstacle* obstacle) {
    auto& rt = obstacle->rt_;
    if (rt.queued) {
        std::erase(dt_->adds, obstacle);
        rt.queued = false;
    }
    if (rt.ref) {
        dt_->removes.push_back(rt.ref);
        rt.ref = 0;
    }
}

void NavMeshWorld::SyncObstacles() {
    for (auto* o : obstacles_) {
        auto& rt = o->rt_;
        if (rt.queued) continue; // its box is read when it is handed over
        if (!rt.ref) {
            QueueObstacleAdd(o);
            continue;
        }
        // Compared with the box last carved, not with last frame's, so slow drift adds up: at 0.02
        // m a frame and a threshold of 0.05, the third frame redoes the cut.
        const NavMeshObstacle::Box now = o->WorldBox();
        const bool moved = glm::distance(now.center, rt.carved.center) > o->moveThreshold_ ||
                           std::fabs(Mathf::DeltaAngle(now.yaw, rt.carved.yaw)) > o->turnThreshold_ ||
                           glm::any(glm::greaterThan(glm::abs(now.halfExtents - rt.carved.halfExtents),
                                                     Vector3(0.005f)));
        if (!moved) continue;
        QueueObstacleRemove(o);
        QueueObstacleAdd(o);
    }
}

// Runs at most budget rounds. Each hands over a batch if the tile cache is idle, then lets it
// rebuild one tile. The next batch waits until the tiles of the last one are done, which is what
// keeps the cache's queue within its limit.
void NavMeshWorld::PumpCarving(int budget) {
    if (!dt_->b) return;
    Detour& d = *dt_;
    dtTileCache* cache = d.b->cache;
    const float tileWorld = float(settings_.tileSize) * settings_.cellSize;
    for (int i = 0; i < budget; ++i) {
        if (d.cacheIdle && d.removes.empty() && d.adds.empty()) return;
        if (d.cacheIdle) {
            int handed = 0;
            while (!d.removes.empty() && handed < kRequestsPerBatch) {
                // Removals go before adds, so a moved obstacle never gets its new cut before the
                // old one is given up, and slots are freed for waiting adds. Their order among
                // themselves does not matter.
                cache->removeObstacle(d.removes.back());
                d.removes.pop_back();
                ++handed;
            }
            std::size_t next = 0;
            while (next < d.adds.size() && handed < kRequestsPerBatch) {
                NavMeshObstacle* o = d.adds[next];
                const NavMeshObstacle::Box box = o->WorldBox();
                // Grown by the agent radius (the layers are eroded already, the cut is not) and
                // reaching down by the climb height, so a box resting on the floor cuts it.
                Vector3 half = box.halfExtents + Vector3(settings_.agentRadius, settings_.maxClimb * 0.5f,
                                                         settings_.agentRadius);
                // Keeps the top in place while the bottom sinks: centre height 1, half height 1
                // and climb 0.4 become 0.8 and 1.2, reaching from -0.4 to 2 instead of from 0 to
                // 2.
                Vector3 centre = box.center - Vector3(0.0f, settings_.maxClimb * 0.5f, 0.0f);
                // The tile cache remembers at most 8 tiles per obstacle, over its (generous) bounds.
                const float reach = 1.41f * std::max(half.x, half.z);
                const float* orig = cache->getParams()->orig;
                // Tiles touched along one axis: with 10 m tiles, origin 0, c = 12 and reach 3 the
                // box runs from 9 to 15, over tiles 0 and 1, which gives 1 - 0 + 1 = 2.
                auto span = [&](float c, float origin) {
                    return int(std::floor((c + reach - origin) / tileWorld)) -
                           int(std::floor((c - reach - origin) / tileWorld)) + 1;
                };
                if (span(centre.x, orig[0]) * span(centre.z, orig[2]) > DT_MAX_TOUCHED_TILES)
                    Log::Warning(Str("NavMeshObstacle on '", o->gameObject()->Path(),
                                     "' spans too many navigation tiles; parts of it may not cut"));
                dtObstacleRef ref = 0;
                const dtStatus st = cache->addBoxObstacle(nav::F(centre), nav::F(half), box.yaw * Mathf::Deg2Rad, &ref);
                if (dtStatusFailed(st)) {
                    if (!d.warnedObstacleLimit)
                        Log::Warning(Str("navigation: more than ", settings_.maxObstacles,
                                         " obstacles; the rest wait for a free slot"));
                    d.warnedObstacleLimit = true;
                    // This obstacle and those behind it stay queued for a later round, when a
                    // removal may have freed a slot.
                    break;
                }
                o->rt_.ref = ref;
                o->rt_.queued = false;
                o->rt_.carved = box;
                ++next;
                ++handed;
            }
            d.adds.erase(d.adds.begin(), d.adds.begin() + std::ptrdiff_t(next));
            // Another update would change nothing here, so leave instead of spinning through the
            // budget, which FlushCarving makes very large.
            if (handed == 0) return; // only adds that cannot be placed yet
        }
        bool upToDate = false;
        const dtStatus st = cache->update(0.0f, d.b->mesh, &upToDate);
        if (dtStatusFailed(st)) Log::Warning("navigation: a tile could not be rebuilt after carving");
        d.cacheIdle = upToDate;
    }
}

// The budget is meant never to run out; the loop ends by itself once all is carved or only adds
// without a free slot remain.
void NavMeshWorld::FlushCarving() { PumpCarving(1 << 20); }

bool NavMeshWorld::carvingUpToDate() const { return dt_->cacheIdle && dt_->adds.empty() && dt_->removes.empty(); }

// ---------------------------------------------------------------------------------------------
// Queries

bool NavMeshWorld::CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) {
    // Cleared before any check, so a false return leaves an empty path.
    path.Clear();
    if (!Finite(from) || !Finite(to)) {
        Log::Warning("NavMesh::CalculatePath: the ends must be finite points");
        return false;
    }
    if (!EnsureBaked()) return false;
    if (!carvingUpToDate()) FlushCarving();
    Detour& d = *dt_;
    std::uint32_t startRef = 0, endRef = 0;
    Vector3 start, end;
    if (!FindNearest(from, settings_.queryExtents, startRef, start)) return false;
    if (!FindNearest(to, settings_.queryExtents, endRef, end)) return false;

    // A path cut short by this limit does not end in endRef and so counts as partial.
    d.path.resize(std::size_t(settings_.maxPathPolys));
    int count = 0;
    const dtStatus st = d.b->query->findPath(startRef, endRef, nav::F(start), nav::F(end), &d.b->filter,
                                             d.path.data(), &count, settings_.maxPathPolys);
    if (dtStatusFailed(st) || count <= 0) return false;

    // Detour calls a path complete when it found the end polygon, even if that polygon is only
    // the one nearest to a target off the mesh; the snapped end must also be near the target.
    const bool reachedEnd = d.path[std::size_t(count - 1)] == endRef;
    Vector3 last = end;
    if (!reachedEnd) {
        float p[3];
        if (dtStatusSucceed(d.b->query->closestPointOnPoly(d.path[std::size_t(count - 1)], nav::F(end), p, nullptr)))
            last = nav::V(p);
    }
    // Distance and height are tested apart: with limits of 0.5 and 1, an end snapped 0.3 m
    // sideways but 2 m down gives Partial.
    const bool complete = reachedEnd && PlanarDistance(end, to) <= settings_.completeDistance &&
                          std::fabs(end.y - to.y) <= settings_.completeHeight;
    path.status = complete ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial;

    constexpr int kMaxCorners = 256;
    d.straight.resize(kMaxCorners * 3);
    d.straightFlags.resize(kMaxCorners);
    int corners = 0;
    if (dtStatusSucceed(d.b->query->findStraightPath(nav::F(start), nav::F(last), d.path.data(), count,
                                                     d.straight.data(), d.straightFlags.data(), nullptr, &corners,
                                                     kMaxCorners))) {
        path.corners.reserve(std::size_t(corners));
        for (int i = 0; i < corners; ++i) path.corners.push_back(nav::V(&d.straight[std::size_t(i) * 3]));
    }
    return true;
}

bool NavMeshWorld::SamplePosition(const Vector3& point, float maxDistance, NavMeshHit& hit) {
    hit = NavMeshHit{};
    if (!Finite(point) || !std::isfinite(maxDistance) || maxDistance <= 0.0f) {
        Log::Warning("NavMesh::SamplePosition: needs a finite point and a positive distance");
        return false;
    }
    if (!EnsureBaked()) return false;
    if (!carvingUpToDate()) FlushCarving();
    std::uint32_t ref = 0;
    Vector3 nearest;
    if (!FindNearest(point, Vector3(maxDistance), ref, nearest)) return false;
    const float dist = glm::distance(nearest, point);
    // The search box reaches further at its corners than maxDistance: with 1, a point 0.8 off in
    // both x and z lies inside it but 1.13 away, and is rejected here.
    if (dist > maxDistance) return false;
    hit.position = nearest;
    hit.distance = dist;
    hit.hit = true;
    return true;
}

// Forwards to the world of the current engine, which is created on first use.
bool NavMesh::CalculatePath(const Vector3& from, const Vector3& to, NavMeshPath& path) {
    return NavMeshWorld::Get().CalculatePath(from, to, path);
}

bool NavMesh::SamplePosition(const Vector3& point, float maxDistance, NavMeshHit& hit) {
    return NavMeshWorld::Get().SamplePosition(point, maxDistance, hit);
}

} // namespace engine
