/*
 * Answers ray and overlap queries against the physics world that is current at the time of the
 * call. The public functions settle the trigger mode and turn away unusable probes, then hand over
 * to PhysicsImpl. There the worlds are synced with the transforms, the query broadphase names
 * colliders whose boxes are met, and filters and an exact shape test decide which of them count.
 * Results are sorted, rays by distance and then collider id, overlaps by id, so that the
 * broadphase's visiting order never shows. Gravity and the global trigger flag live in the same
 * implementation object.
 */
#include "engine/physics/Physics.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {

// The hit keeps a plain collider pointer and these accessors read through it when called, so a hit
// must not outlive its collider. A hit with no collider gives null.
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

namespace detail {
namespace {
// Rays longer than this (an infinite one included) are cut here: far beyond any scene.
constexpr float kMaxRayLength = 1e5f;
// Used twice in Overlap, to widen the broadphase box and as the exact test's tolerance. Two
// spheres of radius 1 whose centres are 2.00005 apart still count as touching.
constexpr float kOverlapTouch = 1e-4f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

// With `all` false, at most one hit is kept and replaced as nearer ones turn up. With `sync`
// false, the ray sees the poses of the last sync, so the caller answers for their being current.
std::vector<RaycastHit> PhysicsImpl::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                             const RayFilter& filter, bool all, bool sync) {
    std::vector<RaycastHit> hits;
    // Only NaN is refused for the length, since infinity is the public default and is cut below.
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance)) {
        Log::Warning("Physics.Raycast with a non-finite origin, direction or length hits nothing");
        return hits;
    }
    float len = glm::length(direction);
    if (len < 1e-6f || !(maxDistance > 0.0f)) return hits;
    // A unit direction makes ray parameters distances: direction (0, 0, 5) with maxDistance 10
    // reaches 10 units, not 50.
    Vector3 dir = direction / len;
    // The end point needs a finite reach: infinity times a zero component of `dir` would be NaN.
    float reach = std::min(maxDistance, kMaxRayLength);
    if (sync) Sync();

    // The broadphase visits boxes in tree order, not by distance, so no hit can end the search
    // early; a rejected collider just returns true to go on.
    struct RayCallback : btBroadphaseRayCallback {
        const RayFilter* filter = nullptr;
        Vector3 origin, dir;
        float reach = 0.0f;
        bool all = false;
        std::vector<std::pair<ColliderState*, RaycastHit>> found;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* s = static_cast<ColliderState*>(obj->getUserPointer());
            if (!s) return true;
            GameObject* go = s->collider->gameObject();
            if (!LayerMask::Contains(filter->layerMask, go->layer())) return true;
            if (s->trigger && (!filter->hitTriggers || filter->solidOnly)) return true;
            if (filter->ignoreSubtree && go->transform()->IsChildOf(filter->ignoreSubtree->transform())) return true;
            float t = 0.0f;
            Vector3 n(0.0f);
            // The best hit so far shortens later tests. RayShape accepts a hit exactly at the
            // limit, so ties still reach the id comparison: after id 7 at 5.0, id 3 at 5.0 takes
            // its place.
            float limit = all || found.empty() ? reach : found.front().second.distance;
            if (!RayShape(s->world, origin, dir, limit, t, n)) return true;
            RaycastHit h;
            h.collider = s->collider;
            h.distance = t;
            h.point = origin + dir * t;
            h.normal = n;
            if (all || found.empty()) {
                found.emplace_back(s, h);
            } else if (t < found.front().second.distance ||
                       (t == found.front().second.distance && s->id < found.front().first->id)) {
                found.front() = {s, h};
            }
            return true;
        }
    } cb;
    cb.filter = &filter;
    cb.origin = origin;
    cb.dir = dir;
    cb.reach = reach;
    cb.all = all;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * reach);
    btVector3 d = ToBt(dir);
    for (int i = 0; i < 3; ++i) {
        // rayTest reads these fields from the callback, so they must be set before the call. A
        // zero component gets a huge inverse instead of a division by zero; direction (0, 0, -1)
        // sets only the third sign.
        cb.m_rayDirectionInverse[i] = d[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / d[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
    }
    cb.m_lambda_max = reach;
    queryBroadphase_->rayTest(from, to, cb);

    std::stable_sort(cb.found.begin(), cb.found.end(), [](const auto& a, const auto& b) {
        if (a.second.distance != b.second.distance) return a.second.distance < b.second.distance;
        return a.first->id < b.first->id;
    });
    for (auto& f : cb.found) hits.push_back(f.second);
    return hits;
}

std::vector<Collider*> PhysicsImpl::Overlap(const WorldShape& probe, int layerMask, bool hitTriggers) {
    Sync();
    // The probe object holds a raw pointer to this shape, so the shape is declared first and
    // destroyed last. The object is never added to the query world, so it can't find itself.
    auto shape = MakeShape(probe);
    btCollisionObject probeObject;
    probeObject.setCollisionShape(shape.get());
    probeObject.setWorldTransform(ToBt(probe.center, probe.rotation));
    Bounds b = WorldBounds(probe);
    btVector3 margin(kOverlapTouch, kOverlapTouch, kOverlapTouch);
    std::vector<ColliderState*> hits, found;
    // Without the margin, a collider within the tolerance but outside the bare box would be
    // dropped before the exact test.
    Candidates(ToBt(b.min()) - margin, ToBt(b.max()) + margin, found);
    for (ColliderState* s : found) {
        if (s->trigger && !hitTriggers) continue;
        if (!LayerMask::Contains(layerMask, s->collider->gameObject()->layer())) continue;
        if (Touch(probe, &probeObject, *s, kOverlapTouch)) hits.push_back(s);
    }
    std::sort(hits.begin(), hits.end(), [](const ColliderState* a, const ColliderState* b) { return a->id < b->id; });
    std::vector<Collider*> out;
    out.reserve(hits.size());
    for (ColliderState* s : hits) out.push_back(s->collider);
    return out;
}

} // namespace detail

namespace {
detail::PhysicsImpl& World() { return PhysicsWorld::Current().impl(); }

// UseGlobal reads the flag at each query, so a change applies from the next one on; Ignore yields
// false.
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::UseGlobal ? World().queriesHitTriggers : q == QueryTriggerInteraction::Collide;
}

std::vector<RaycastHit> Cast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers, bool all) {
    detail::PhysicsImpl::RayFilter f;
    f.layerMask = layerMask;
    f.hitTriggers = HitTriggers(triggers);
    return World().Raycast(origin, direction, maxDistance, f, all);
}
} // namespace

// `hit` is written only on success; after a miss it keeps its former content.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    auto hits = Cast(origin, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

// Runs the same nearest-hit search as the overload above and only drops the hit, so it is no
// cheaper.
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return !Cast(origin, direction, maxDistance, layerMask, triggers, false).empty();
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction triggers) {
    return Cast(origin, direction, maxDistance, layerMask, triggers, true);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    // The negated comparison also catches a NaN radius, besides zero and negative ones.
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z) || !(radius > 0.0f) ||
        !std::isfinite(radius))
        return {};
    detail::WorldShape probe;
    probe.type = detail::ShapeType::Sphere;
    probe.center = center;
    probe.radius = radius;
    return World().Overlap(probe, layerMask, HitTriggers(triggers));
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask,
                                           QueryTriggerInteraction triggers) {
    // Negative extents count by size, so (-1, 2, 3) is the box (1, 2, 3), while a zero extent
    // finds nothing.
    Vector3 he = glm::abs(halfExtents);
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z) || !std::isfinite(he.x) ||
        !std::isfinite(he.y) || !std::isfinite(he.z) || std::min({he.x, he.y, he.z}) <= 0.0f)
        return {};
    detail::WorldShape probe;
    probe.type = detail::ShapeType::Box;
    probe.center = center;
    // The box tests turn this quaternion into a matrix, which is a pure rotation only for unit
    // length.
    probe.rotation = glm::normalize(orientation);
    probe.halfExtents = he;
    return World().Overlap(probe, layerMask, HitTriggers(triggers));
}

Vector3 Physics::gravity() { return World().gravity; }
void Physics::SetGravity(const Vector3& g) { World().SetGravity(g); }
bool Physics::queriesHitTriggers() { return World().queriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { World().queriesHitTriggers = value; }

} // namespace engine
