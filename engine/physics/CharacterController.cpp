#include "engine/physics/CharacterController.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {

CollisionFlags CharacterController::Move(const Vector3& motion) {
    if (!inWorld()) {
        Log::Warning(Str("CharacterController.Move on '", name(), "' while it is disabled or inactive"));
        return CollisionFlags::None;
    }
    return PhysicsWorld::Current().impl().Move(this, motion);
}

void CharacterController::SetIsTrigger(bool value) {
    if (value) Log::Warning(Str("CharacterController on '", name(), "' cannot be a trigger"));
}

detail::ShapeDesc CharacterController::shapeDesc() const {
    detail::ShapeDesc d;
    d.type = detail::ShapeType::Capsule;
    d.center = center_;
    d.radius = radius_;
    d.height = height_;
    d.axis = 1;
    d.upright = true;
    return d;
}

namespace detail {
namespace {
constexpr float kBackoff = 1e-3f;     // stop this short of a hit so the next sweep starts clear
constexpr float kGroundProbe = 0.01f; // ground this close under the end of a downward move counts
constexpr int kSlideIterations = 4;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

PhysicsImpl::SweepHit PhysicsImpl::Sweep(btConvexShape& shape, const ColliderState* self,
                                         const GameObject* selfObject, const Vector3& from, const Vector3& delta) {
    SweepHit out;
    float len = glm::length(delta);
    if (len < 1e-7f) return out;
    struct Closest : btCollisionWorld::ClosestConvexResultCallback {
        const ColliderState* self = nullptr;
        const Transform* selfTransform = nullptr;
        Closest(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            auto* s = static_cast<ColliderState*>(obj->getUserPointer());
            if (!s || s == self || s->trigger) return false;
            // The character's own parts never block it.
            return !(selfTransform && s->collider->transform()->IsChildOf(selfTransform));
        }
    } cb(ToBt(from), ToBt(from + delta));
    cb.self = self;
    cb.selfTransform = selfObject ? selfObject->transform() : nullptr;
    btTransform a(btQuaternion::getIdentity(), ToBt(from));
    btTransform b(btQuaternion::getIdentity(), ToBt(from + delta));
    query_->convexSweepTest(&shape, a, b, cb, 0.0f);
    if (!cb.hasHit()) return out;
    out.hit = true;
    out.distance = cb.m_closestHitFraction * len;
    out.normal = Normalized(FromBt(cb.m_hitNormalWorld));
    if (glm::dot(out.normal, delta) > 0.0f) out.normal = -out.normal;
    out.point = FromBt(cb.m_hitPointWorld);
    return out;
}

// A contact on an edge has a slanted normal even when the surface behind it is flat; look at
// the surface itself, just past the contact and a little above it.
bool PhysicsImpl::WalkableAt(const SweepHit& hit, const GameObject* selfObject, float cosLimit) {
    if (hit.normal.y >= cosLimit) return true;
    Vector3 flat(hit.normal.x, 0.0f, hit.normal.z);
    if (glm::length2(flat) < 1e-10f) return hit.normal.y > 0.0f;
    Vector3 inward = -glm::normalize(flat);
    RayFilter f;
    f.hitTriggers = false;
    f.solidOnly = true;
    f.ignoreSubtree = selfObject;
    auto hits = Raycast(hit.point + inward * 0.02f + Vec3::up * 0.05f, Vec3::down, 0.1f, f, false, false);
    return !hits.empty() && hits.front().normal.y >= cosLimit;
}

CollisionFlags PhysicsImpl::Move(CharacterController* cc, const Vector3& motion) {
    ColliderState* self = cc->slot_.state;
    if (!Finite(motion)) {
        Log::Warning(Str("CharacterController.Move on '", cc->name(), "' with a non-finite motion is ignored"));
        return CollisionFlags::None;
    }
    Sync();
    const std::uint64_t seen = changes_;
    GameObject* go = cc->gameObject();
    WorldShape ws = ComputeWorldShape(*cc);
    float skin = std::max(cc->skinWidth_, kBackoff);
    // Sweeps use the capsule grown by the skin, so the body itself stays that far from walls.
    btCapsuleShape capsule(ws.radius + skin, ws.halfHeight * 2.0f);
    float cosLimit = std::cos(Mathf::Clamp(cc->slopeLimit_, 0.0f, 90.0f) * Mathf::Deg2Rad) - 1e-4f;
    const Vector3 start = ws.center;
    const float startFeet = start.y - ws.halfHeight - ws.radius - skin; // the grown capsule's lowest point
    const Vector3 flat(motion.x, 0.0f, motion.z);
    const float stepOffset = std::max(0.0f, cc->stepOffset_);

    struct Attempt {
        Vector3 pos;
        CollisionFlags flags = CollisionFlags::None;
        bool refused = false; // the step up landed where it may not
        float downHit = -1.0f; // how far below the ground was, when the move down found it
    };
    // Up by the step height (and any upward motion), across with sliding, then down again.
    auto attempt = [&](float stepUp) {
        Attempt r;
        r.pos = start;
        float lifted = 0.0f;
        float up = stepUp + std::max(motion.y, 0.0f);
        if (up > 0.0f) {
            SweepHit h = Sweep(capsule, self, go, r.pos, Vector3(0.0f, up, 0.0f));
            float d = h.hit ? std::max(0.0f, h.distance - kBackoff) : up;
            r.pos.y += d;
            if (h.hit && motion.y > 0.0f) r.flags |= CollisionFlags::Above;
            lifted = std::min(stepUp, d);
        }
        Vector3 rest = flat;
        for (int i = 0; i < kSlideIterations && glm::length2(rest) > 1e-12f; ++i) {
            SweepHit h = Sweep(capsule, self, go, r.pos, rest);
            if (!h.hit) {
                r.pos += rest;
                break;
            }
            float len = glm::length(rest);
            Vector3 dir = rest / len;
            float d = std::min(len, std::max(0.0f, h.distance - kBackoff));
            r.pos += dir * d;
            rest = dir * (len - d);
            Vector3 n = h.normal;
            if (n.y >= cosLimit) {
                rest -= n * glm::dot(rest, n); // a walkable slope: follow it up
            } else {
                r.flags |= CollisionFlags::Sides;
                Vector3 wall(n.x, 0.0f, n.z); // anything steeper acts as a vertical wall
                if (glm::length2(wall) < 1e-10f) break;
                wall = glm::normalize(wall);
                rest -= wall * glm::dot(rest, wall);
                rest.y = 0.0f;
            }
            if (glm::dot(rest, flat) <= 0.0f) break; // never slide back the way we came
        }
        float down = lifted + std::max(-motion.y, 0.0f);
        if (down > 0.0f) {
            SweepHit h = Sweep(capsule, self, go, r.pos, Vector3(0.0f, -(down + kGroundProbe), 0.0f));
            if (h.hit) {
                r.downHit = h.distance;
                r.pos.y -= std::min(down, std::max(0.0f, h.distance - kBackoff));
                if (h.normal.y > 1e-3f) r.flags |= CollisionFlags::Below;
                // A step is only a step up to stepOffset above the feet, and onto a surface we may stand on.
                if (lifted > 0.0f && r.pos.y > start.y + 1e-4f &&
                    (h.point.y - startFeet > stepOffset + 1e-3f || !WalkableAt(h, go, cosLimit)))
                    r.refused = true;
            } else {
                r.pos.y -= down;
            }
        }
        return r;
    };

    // Standing on the ground and pressed down again, with nothing changed: the ground is where it
    // was, within the back-off, and the move ends where it starts, on it.
    const bool straightDown = motion.x == 0.0f && motion.z == 0.0f && motion.y < 0.0f;
    CharacterController::Rest& rest = cc->rest_;
    Attempt result;
    const bool resting = straightDown && rest.valid && rest.center == start && rest.radius == ws.radius &&
        rest.halfHeight == ws.halfHeight && rest.settings == physicsSettingsClock &&
        rest.colliders == collidersVersion_ && rest.bodies == bodiesVersion_ &&
        std::none_of(colliders_.begin(), colliders_.end(), [&](const std::unique_ptr<ColliderState>& s) {
            return s.get() != self && s->changedAt > rest.changes;
        });
    if (resting) {
        result.pos = start;
        result.flags = CollisionFlags::Below;
    } else {
        bool stepping = stepOffset > 0.0f && glm::length2(flat) > 1e-12f && motion.y <= 1e-6f;
        result = attempt(stepping ? stepOffset : 0.0f);
        if (result.refused) result = attempt(0.0f);
        // Resting: the ground was found closer than the back-off, so the move did not go down at all.
        rest.valid = straightDown && result.flags == CollisionFlags::Below && result.pos == start &&
                     result.downHit >= 0.0f && result.downHit + 1e-5f <= kBackoff;
        rest.center = start;
        rest.radius = ws.radius;
        rest.halfHeight = ws.halfHeight;
        rest.changes = seen;
        rest.colliders = collidersVersion_;
        rest.bodies = bodiesVersion_;
        rest.settings = physicsSettingsClock;
    }

    Vector3 delta = result.pos - start;
    Transform* t = cc->transform();
    if (!resting) t->SetPosition(t->position() + delta); // at rest it stays exactly where it is
    float dt = Time::deltaTime();
    cc->velocity_ = dt > 0.0f ? delta / dt : Vector3(0.0f);
    cc->collisionFlags_ = result.flags;
    Refresh(*self, true);
    return result.flags;
}

} // namespace detail
} // namespace engine
