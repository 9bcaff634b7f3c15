/*
 * Drives Bullet from the engine's components and turns overlaps into trigger callbacks. Two Bullet
 * worlds live side by side: one is stepped and holds rigid bodies and static solids, the other has
 * an object for each registered collider and is used to find overlaps. A fixed step syncs
 * components into both, steps the first, writes moved poses to the transforms, syncs again, then
 * compares the touching pairs with the previous set to raise enter, stay and exit. Version
 * counters let a sync or trigger test be skipped, so state read here must advance its counter when
 * it changes.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/FrameProfile.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace engine {

// ---------------------------------------------------------------------------------------------
// The system

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::PhysicsImpl>()) {}
// Defaulted here and not in the header because the unique_ptr needs the complete PhysicsImpl type
// to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// The system is created by the first call that asks for it. It needs a current engine, since the
// pointer is used unchecked.
PhysicsWorld& PhysicsWorld::Current() { return Engine::Current()->GetOrCreateSystem<PhysicsWorld>(); }

void PhysicsWorld::OnFixedStep(float dt) { impl_->Step(dt); }

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::SetGravity(const Vector3& g) { impl_->SetGravity(g); }
bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool value) { impl_->queriesHitTriggers = value; }
std::size_t PhysicsWorld::colliderCount() const { return impl_->colliderCount(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }
std::size_t PhysicsWorld::triggerPairCount() const { return impl_->pairCount(); }
std::uint64_t PhysicsWorld::posesPushedLastStep() const { return impl_->posesPushedLastStep(); }

namespace detail {
namespace {
// Bullet multiplies the friction of the two objects in a contact, so two surfaces with this value
// meet with 0.6 * 0.6 = 0.36.
constexpr float kFriction = 0.6f;
// Bullet may let a body fall asleep once its linear and angular speeds have both stayed under
// these limits for a while.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;
// Two shapes closer than this count as touching for triggers.
constexpr float kTouchDistance = 1e-3f;
// Slack for a collider's pose relative to its body. SyncBody recomputes it through an inverse
// rotation, so rounding alone must not count as a move.
constexpr float kLocalPoseTolerance = 1e-4f;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
// Static objects mask out their own group, so two of them are never paired with each other, while
// bodies still collide with them.
constexpr int kStaticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;

float Volume(const WorldShape& s) {
    switch (s.type) {
    case ShapeType::Box: return 8.0f * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
    case ShapeType::Sphere: return 4.0f / 3.0f * Mathf::PI * s.radius * s.radius * s.radius;
    case ShapeType::Capsule:
        return Mathf::PI * s.radius * s.radius * (2.0f * s.halfHeight + 4.0f / 3.0f * s.radius);
    }
    return 0.0f;
}

// The engine's drag slows a body by 1 / (1 + dt * drag) per step; Bullet's damping d by (1 - d)^dt.
float DampingFor(float drag) {
    // Written as a negated comparison so that NaN ends here too, along with zero and negative
    // drag.
    if (!(drag > 0.0f)) return 0.0f;
    float dt = Time::fixedDeltaTime();
    // Solves (1 - d)^dt = 1 / (1 + dt * drag) for d. With dt 0.02 and drag 1, d = 1 - 1.02^-50,
    // about 0.63, and 0.37^0.02 is again 1 / 1.02 per step.
    float d = 1.0f - std::pow(1.0f + dt * drag, -1.0f / dt);
    // Kept below 1, since a damping of 1 would take away all speed in a single step.
    return Mathf::Clamp(d, 0.0f, 0.999f);
}

bool SamePose(const Vector3& p, const Quaternion& q, const Vector3& p2, const Quaternion& q2, float tol) {
    // One tolerance serves both halves: a distance for the position, and a difference of
    // quaternion components for the rotation.
    if (glm::length2(p - p2) > tol * tol) return false;
    Vector4 a(q.x, q.y, q.z, q.w), b(q2.x, q2.y, q2.z, q2.w);
    return std::min(glm::length2(a - b), glm::length2(a + b)) <= tol * tol; // q and -q are one turn
}

// Marks a delivery as running for the length of a scope. The destructor clears the flag on each
// way out, an exception included; a flag left set would make Deliver return early from then on.
struct DeliveryGuard {
    bool& flag;
    explicit DeliveryGuard(bool& f) : flag(f) { flag = true; }
    ~DeliveryGuard() { flag = false; }
};
} // namespace

// The shape is centred on its own origin; position and rotation come from the collision object or
// compound child that carries it. A type outside the three cases gives null.
std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s) {
    switch (s.type) {
    case ShapeType::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
        // The margin lives inside the box; a thin box needs a thinner one.
        float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
        // Half the smallest half extent, at most 0.04: a box with a half extent of 0.02 gets a
        // margin of 0.01, one of 0.5 gets 0.04.
        box->setMargin(std::min(0.04f, smallest * 0.5f));
        return box;
    }
    case ShapeType::Sphere: return std::make_unique<btSphereShape>(s.radius);
    case ShapeType::Capsule:
        // With next to no cylinder between the caps the capsule is a sphere. Otherwise Bullet
        // wants the full distance between the cap centres, hence halfHeight * 2; an axis other
        // than 0 or 2 means Y.
        if (s.halfHeight < 1e-5f) return std::make_unique<btSphereShape>(s.radius);
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, s.halfHeight * 2.0f);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, s.halfHeight * 2.0f);
        return std::make_unique<btCapsuleShape>(s.radius, s.halfHeight * 2.0f);
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Worlds

PhysicsImpl::PhysicsImpl() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                          config_.get());
    dynamics_->setGravity(ToBt(gravity));
    dynamics_->setForceUpdateAllAabbs(false); // static objects are updated when they move

    // The query world shares the collision configuration but has its own dispatcher and
    // broadphase, so looking for overlaps leaves the contacts of the simulation alone.
    queryDispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    queryPairs_ = std::make_unique<btNullPairCache>(); // only queried, never stepped
    queryBroadphase_ = std::make_unique<btDbvtBroadphase>(queryPairs_.get());
    query_ = std::make_unique<btCollisionWorld>(queryDispatcher_.get(), queryBroadphase_.get(), config_.get());
    query_->setForceUpdateAllAabbs(false);
}

PhysicsImpl::~PhysicsImpl() {
    // Normally empty by now: every object is gone before the engine's systems.
    for (auto& b : bodies_) {
        // Bodies go before colliders because a compound points at the shapes its colliders own.
        // Clearing the slots tells components that outlive this object that they are no longer
        // registered.
        DestroyBody(*b, false);
        if (b->rigidbody) b->rigidbody->slot_.state = nullptr;
    }
    for (auto& s : colliders_) {
        SetStaticPresence(*s, false);
        if (s->queryObject.getBroadphaseHandle()) query_->removeCollisionObject(&s->queryObject);
        if (s->collider) s->collider->slot_.state = nullptr;
    }
    colliders_.clear();
    bodies_.clear();
    // Bullet's worlds refer to their broadphase, dispatcher and solver by raw pointer, so both are
    // destroyed here while those members still exist.
    query_.reset();
    dynamics_.reset();
}

void PhysicsImpl::SetGravity(const Vector3& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
        Log::Warning("Physics gravity must be finite; it is unchanged");
        return;
    }
    gravity = g;
    dynamics_->setGravity(ToBt(g));
    // No real value of appliedGravity is -1 (it holds 0 or 1), so the next ApplyBodyProperties
    // hands the new vector to the body and wakes it. Bodies ignore the world's own gravity, see
    // BuildBody.
    for (auto& b : bodies_) b->appliedGravity = -1;
}

// ---------------------------------------------------------------------------------------------
// Colliders

void PhysicsImpl::Register(Collider* c) {
    // A filled slot means the collider is already registered, so a second call changes nothing.
    if (c->slot_.state) return;
    // Bullet objects, the component's slot and the body lists keep raw pointers to this state, so
    // it lives on the heap and stays put when the vector grows.
    auto owned = std::make_unique<ColliderState>();
    ColliderState& s = *owned;
    s.collider = c;
    s.ref = c;
    // Ids come from one rising counter shared with bodies, so a smaller id means registered
    // earlier. Pair keys and the choice of the testing side rely on that order.
    s.id = nextId_++;
    s.isController = dynamic_cast<CharacterController*>(c) != nullptr;
    s.world = ComputeWorldShape(*c);
    s.queryObject.setUserPointer(&s);
    s.queryObject.setActivationState(ISLAND_SLEEPING);
    RebuildShape(s);
    // The query object was just added with a default transform; this moves it, and its box in the
    // broadphase, to the real pose.
    PlaceObjects(s, false);
    c->slot_.state = &s;
    colliders_.push_back(std::move(owned));
    ++collidersVersion_;
    // The state has not been posed yet, so this takes the full path: it finds the owning body,
    // sets the trigger flag and adds the static object if the collider needs one.
    Refresh(s, true);
}

void PhysicsImpl::Unregister(Collider* c, bool deliver) {
    ColliderState* s = c->slot_.state;
    if (!s) return;
    // Being owned by a body is not the same as being in its compound: triggers and colliders added
    // since the last sync have an owner but are no members. Destroying the Bullet body is enough,
    // as the next sync builds it again from the colliders that remain.
    if (s->body && std::find(s->body->members.begin(), s->body->members.end(), s) != s->body->members.end())
        DestroyBody(*s->body, true); // its compound holds this shape
    SetStaticPresence(*s, false);
    if (s->queryObject.getBroadphaseHandle()) query_->removeCollisionObject(&s->queryObject);
    for (auto& b : bodies_) std::erase(b->candidates, s);
    // Must come before the state is erased, because pairs are matched by its id.
    DropPairsOf(*s, deliver);
    c->slot_.state = nullptr;
    std::erase_if(colliders_, [s](const auto& p) { return p.get() == s; });
    ++collidersVersion_;
    // Last on purpose: callbacks may re-enter this class, and by now no list holds the collider.
    // Its slot is empty, so Send looks up the owning body through the hierarchy.
    if (deliver) Deliver();
}

void PhysicsImpl::RebuildShape(ColliderState& s) {
    auto shape = MakeShape(s.world);
    // The object leaves the query world while its old shape is still alive; adding it again
    // computes a box from the new one. The static object and any compound using the old shape must
    // be gone before this call, since the assignment to s.shape frees it.
    if (s.queryObject.getBroadphaseHandle()) query_->removeCollisionObject(&s.queryObject);
    s.queryObject.setCollisionShape(shape.get());
    s.shape = std::move(shape);
    query_->addCollisionObject(&s.queryObject, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsImpl::SetStaticPresence(ColliderState& s, bool present) {
    // Asking for the state that already holds does nothing, so Refresh can call this on each pass
    // without waking the neighbours.
    if (present == bool(s.staticObject)) return;
    if (present) {
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(s.shape.get());
        obj->setWorldTransform(ToBt(s.world.center, s.world.rotation));
        obj->setFriction(kFriction);
        obj->setUserPointer(&s);
        // An object marked asleep is left out of Bullet's per-step box update. PlaceObjects
        // refreshes the box when the collider moves.
        obj->setActivationState(ISLAND_SLEEPING);
        dynamics_->addCollisionObject(obj.get(), kStaticGroup, kStaticMask);
        s.staticObject = std::move(obj);
        btVector3 lo, hi;
        s.staticObject->getCollisionShape()->getAabb(s.staticObject->getWorldTransform(), lo, hi);
        WakeAround(lo, hi);
    } else {
        // The box has to be read before the object is reset, but the neighbours are woken after
        // the removal.
        btVector3 lo, hi;
        s.staticObject->getCollisionShape()->getAabb(s.staticObject->getWorldTransform(), lo, hi);
        dynamics_->removeCollisionObject(s.staticObject.get());
        s.staticObject.reset();
        WakeAround(lo, hi); // whatever rested on it falls
    }
}

void PhysicsImpl::PlaceObjects(ColliderState& s, bool wakeNeighbours) {
    ++posesPushed_;
    btTransform t = ToBt(s.world.center, s.world.rotation);
    s.queryObject.setWorldTransform(t);
    // Neither world updates the boxes of resting objects by itself, so without this call overlap
    // searches would still find the collider at its old place.
    if (s.queryObject.getBroadphaseHandle()) query_->updateSingleAabb(&s.queryObject);
    if (!s.staticObject) return;
    btBroadphaseProxy* h = s.staticObject->getBroadphaseHandle();
    // Copied before the update overwrites them: bodies that rested at the old place must wake as
    // well as those at the new one.
    btVector3 oldLo = h->m_aabbMin, oldHi = h->m_aabbMax;
    s.staticObject->setWorldTransform(t);
    dynamics_->updateSingleAabb(s.staticObject.get());
    if (wakeNeighbours) {
        WakeAround(oldLo, oldHi);
        WakeAround(h->m_aabbMin, h->m_aabbMax);
    }
}

BodyState* PhysicsImpl::FindOwner(const Collider* c) const {
    if (bodyByObject_.empty()) return nullptr;
    // The walk starts at the collider's own object and goes up, so the nearest Rigidbody wins when
    // several sit above each other.
    for (Transform* t = c->transform(); t; t = t->parent()) {
        auto it = bodyByObject_.find(t->gameObject());
        if (it != bodyByObject_.end()) return it->second;
    }
    return nullptr;
}

// Remembers the result of FindOwner, null included, until a body is registered or removed or the
// hierarchy clock moves. A stale owner pointer is therefore not handed out after its body is gone.
BodyState* PhysicsImpl::OwnerOf(ColliderState& s) const {
    if (!s.ownerKnown || s.ownerBodies != bodiesVersion_ || s.ownerHierarchy != Transform::hierarchyClock()) {
        s.owner = FindOwner(s.collider);
        s.ownerBodies = bodiesVersion_;
        s.ownerHierarchy = Transform::hierarchyClock();
        s.ownerKnown = true;
    }
    return s.owner;
}

Rigidbody* PhysicsImpl::AttachedBody(const Collider* c) const {
    // Character controllers belong to no body, even below one, and a collider that is not
    // registered has none either.
    if (!c->slot_.state || c->slot_.state->isController) return nullptr;
    BodyState* b = OwnerOf(*c->slot_.state);
    return b ? b->rigidbody : nullptr;
}

// Brings one collider in line with its component and transform. Its world shape is only
// recomputed when the shape or a transform up its hierarchy changed since the last time.
bool PhysicsImpl::Refresh(ColliderState& s, bool wakeNeighbours) {
    Collider* c = s.collider;
    ShapeDesc desc = c->shapeDesc();
    BodyState* owner = s.isController ? nullptr : OwnerOf(s);
    bool trigger = !s.isController && c->isTrigger_;
    // The cheap path still compares owner and trigger flag, since both can change without a move.
    // A difference stamps the collider as changed so that its trigger pairs are tested again.
    if (s.posed && SameDesc(desc, s.desc) && !c->transform()->ChangedSince(s.poseStamp)) {
        if (s.body != owner || s.trigger != trigger) s.changedAt = ++changes_;
        s.body = owner;
        s.trigger = trigger;
        SetStaticPresence(s, !owner && !trigger);
        return false;
    }
    s.changedAt = ++changes_;
    WorldShape ws = ComputeWorldShape(*c, desc);
    s.desc = desc;
    s.poseStamp = Transform::changeClock();
    s.posed = true;
    // The body must check its members' local poses: a collider may have moved relative to it, not
    // just along with it.
    if (owner) owner->membersChanged = true;
    bool geometryChanged = !ws.SameGeometry(s.world);
    bool poseChanged = !ws.SamePose(s.world);
    if (geometryChanged) {
        if (s.body && std::find(s.body->members.begin(), s.body->members.end(), &s) != s.body->members.end())
            DestroyBody(*s.body, true);
        // The static object and the compound refer to the old shape by raw pointer, so both are
        // dropped before RebuildShape replaces it. DestroyBody keeps the velocity for the rebuilt
        // body.
        SetStaticPresence(s, false);
        s.world = ws;
        RebuildShape(s);
    }
    s.world = ws;
    s.body = owner;
    s.trigger = trigger;
    // Solid colliders without a body, character controllers among them, stand in the stepped world
    // as static objects. This runs before PlaceObjects, so an object that is going away wakes its
    // neighbours where it stood.
    SetStaticPresence(s, !owner && !trigger);
    if (geometryChanged || poseChanged) PlaceObjects(s, wakeNeighbours);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Bodies

void PhysicsImpl::Register(Rigidbody* rb) {
    if (rb->slot_.state) return;
    GameObject* go = rb->gameObject();
    // One body per object. The second component keeps an empty slot, so its velocity calls just
    // read and write its own fields.
    if (bodyByObject_.count(go)) {
        Log::Warning(Str("'", go->name(), "' has two Rigidbodies; the second one is left out"));
        return;
    }
    auto owned = std::make_unique<BodyState>();
    owned->rigidbody = rb;
    owned->id = nextId_++;
    rb->velocity_ = Vector3(0.0f);
    rb->angularVelocity_ = Vector3(0.0f);
    rb->pendingForce_ = Vector3(0.0f);
    rb->slot_.state = owned.get();
    bodyByObject_[go] = owned.get();
    // Makes each collider look up its owner again. The Bullet body itself is built by the next
    // sync, when the member shapes are known.
    ++bodiesVersion_;
    bodies_.push_back(std::move(owned));
}

void PhysicsImpl::Unregister(Rigidbody* rb) {
    BodyState* b = rb->slot_.state;
    if (!b) return;
    DestroyBody(*b, false);
    // No collider may keep a pointer to the state that is freed below; the version bump does the
    // same for the remembered owners.
    for (auto& s : colliders_)
        if (s->body == b) s->body = nullptr; // static until the next sync says otherwise
    bodyByObject_.erase(rb->gameObject());
    ++bodiesVersion_;
    rb->slot_.state = nullptr;
    std::erase_if(bodies_, [b](const auto& p) { return p.get() == b; });
}

// Bullet puts a body's origin at its centre of mass, so the rotated offset is taken off again to
// get the object's position. With a centre of mass of (0, 1, 0), no rotation and Bullet's origin
// at (0, 5, 0), the object is at (0, 4, 0).
Vector3 PhysicsImpl::BodyPosition(const BodyState& b) const {
    const btTransform& t = b.body->getWorldTransform();
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * b.centerOfMass;
}

Quaternion PhysicsImpl::BodyRotation(const BodyState& b) const {
    return glm::normalize(FromBt(b.body->getWorldTransform().getRotation()));
}

void PhysicsImpl::SyncBody(BodyState& b) {
    Rigidbody* rb = b.rigidbody;
    Transform* t = rb->transform();
    bool kinematic = rb->isKinematic_ || rb->GetComponent<CharacterController>() != nullptr;
    // The member lists are compared by pointer and order. Sync fills candidates in the order of
    // colliders_, so an unchanged set compares equal.
    if (b.body && kinematic == b.kinematic && !b.membersChanged && b.candidates == b.members &&
        !t->ChangedSince(b.poseStamp)) {
        ApplyBodyProperties(b); // nothing moved: Bullet already holds this pose
        return;
    }
    b.membersChanged = false;
    b.poseStamp = Transform::changeClock();
    Vector3 pos = t->position();
    Quaternion rot = t->rotation();
    if (b.body) {
        bool rebuild = kinematic != b.kinematic || b.candidates != b.members;
        if (!rebuild) {
            Quaternion inv = glm::inverse(rot);
            for (ColliderState* m : b.members) {
                // Moving the whole object changes the members' world poses but not these local
                // ones. A collider 0.5 from its body is still at 0.5 after both move by 3, and the
                // compound is kept; a child that shifted forces a rebuild.
                if (!SamePose(inv * (m->world.center - pos), inv * m->world.rotation, m->localPosition,
                              m->localRotation, kLocalPoseTolerance)) {
                    rebuild = true;
                    break;
                }
            }
        }
        // Saves the current velocity in the component, from where BuildBody picks it up, so a
        // rebuild does not stop a moving body.
        if (rebuild) DestroyBody(b, true);
    }
    if (!b.body) {
        b.kinematic = kinematic;
        BuildBody(b, pos, rot);
        return;
    }
    // The inverse of BodyPosition: Bullet gets the centre of mass, not the object's origin.
    btTransform pose = ToBt(pos + rot * b.centerOfMass, rot);
    if (b.kinematic) {
        // Bullet derives the kinematic velocity that pushes other bodies from this move.
        b.body->setWorldTransform(pose);
        ++posesPushed_;
        b.writtenPosition = pos;
        b.writtenRotation = rot;
    } else if (!SamePose(pos, rot, b.writtenPosition, b.writtenRotation, 1e-5f)) {
        // A script moved the transform: the body goes there and keeps its velocity.
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        b.body->activate(true);
        ++posesPushed_;
        b.writtenPosition = pos;
        b.writtenRotation = rot;
    }
    ApplyBodyProperties(b);
}

void PhysicsImpl::BuildBody(BodyState& b, const Vector3& pos, const Quaternion& rot) {
    Rigidbody* rb = b.rigidbody;
    b.members = b.candidates;
    b.centerOfMass = Vector3(0.0f);
    btCollisionShape* shape = nullptr;
    // A body without solid colliders still falls and takes forces. The small sphere exists to give
    // it an inertia, and it is added further down with an empty group and mask.
    if (b.members.empty()) {
        b.placeholder = std::make_unique<btSphereShape>(0.1f);
        shape = b.placeholder.get();
    } else {
        Quaternion inv = glm::inverse(rot);
        float total = 0.0f;
        Vector3 weighted(0.0f), plain(0.0f);
        for (ColliderState* m : b.members) {
            m->localPosition = inv * (m->world.center - pos);
            m->localRotation = glm::normalize(inv * m->world.rotation);
            float v = Volume(m->world);
            total += v;
            weighted += m->localPosition * v;
            plain += m->localPosition;
        }
        // The centre is weighted by volume: volumes 1 at x = 0 and 3 at x = 2 give (0 + 6) / 4 =
        // 1.5. Shapes with practically no volume fall back to the plain average, which avoids
        // dividing by zero.
        b.centerOfMass = total > 1e-12f ? weighted / total : plain / float(b.members.size());
        // Bullet's tree over the child boxes is switched on from five members up; with fewer, the
        // children are simply walked. The compound points at the colliders' shapes and does not
        // own them.
        b.compound = std::make_unique<btCompoundShape>(b.members.size() > 4);
        for (ColliderState* m : b.members)
            b.compound->addChildShape(ToBt(m->localPosition - b.centerOfMass, m->localRotation), m->shape.get());
        shape = b.compound.get();
    }
    // Bullet takes zero mass to mean an immovable body, which suits kinematic ones; a dynamic body
    // therefore gets at least 1e-4.
    float mass = b.kinematic ? 0.0f : std::max(rb->mass_, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_friction = kFriction;
    info.m_restitution = 0.0f;
    b.body = std::make_unique<btRigidBody>(info);
    btTransform pose = ToBt(pos + rot * b.centerOfMass, rot);
    b.body->setWorldTransform(pose);
    // Bullet computes a kinematic body's velocity from the step between this transform and the
    // world transform. Starting them equal keeps a new body from seeming to race in from the
    // origin.
    b.body->setInterpolationWorldTransform(pose);
    ++posesPushed_;
    b.body->setUserPointer(&b);
    // Otherwise Bullet would assign the world's gravity when the body is added and undo the
    // per-body useGravity_ choice.
    b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (b.kinematic) {
        b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A kinematic body must stay active, because Bullet's step skips inactive objects when it
        // updates boxes.
        b.body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        b.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
        b.body->setLinearVelocity(ToBt(rb->velocity_) * FreeLinear(*rb));
        b.body->setAngularVelocity(ToBt(rb->angularVelocity_) * FreeAngular(*rb));
        if (!b.members.empty()) {
            // Fast throws must not tunnel through thin walls.
            btVector3 lo, hi;
            shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 ext = (hi - lo) * 0.5f;
            float smallest = std::min({ext.x(), ext.y(), ext.z()});
            // The swept test starts once a step moves the body further than half its smallest half
            // extent. With 0.2 that is 0.1 per step, swept with a sphere of radius 0.08 that fits
            // inside the shape.
            b.body->setCcdMotionThreshold(smallest * 0.5f);
            b.body->setCcdSweptSphereRadius(smallest * 0.4f);
        }
    }
    if (b.members.empty())
        dynamics_->addRigidBody(b.body.get(), 0, 0); // collides with nothing
    else
        dynamics_->addRigidBody(b.body.get());
    b.writtenPosition = pos;
    b.writtenRotation = rot;
    // Mass is at least 1e-4 and gravity 0 or 1, so these markers match neither and the call below
    // writes both to the fresh body.
    b.appliedMass = b.appliedDrag = b.appliedAngularDrag = -1.0f;
    b.appliedGravity = -1;
    b.appliedConstraints = ~0u;
    ApplyBodyProperties(b);
}

void PhysicsImpl::DestroyBody(BodyState& b, bool keepVelocity) {
    if (!b.body) return;
    // The velocity is saved only if Bullet was simulating the body and the component still wants
    // that. For a kinematic body the component's own field is the one that counts.
    if (keepVelocity && !b.kinematic && !b.rigidbody->isKinematic_) {
        b.rigidbody->velocity_ = FromBt(b.body->getLinearVelocity());
        b.rigidbody->angularVelocity_ = FromBt(b.body->getAngularVelocity());
    }
    btVector3 lo, hi;
    // The box is read while the body exists and used after its removal, so that whatever leaned on
    // it wakes and finds it gone.
    b.body->getAabb(lo, hi);
    dynamics_->removeRigidBody(b.body.get());
    b.body.reset();
    b.compound.reset();
    b.placeholder.reset();
    b.members.clear();
    WakeAround(lo, hi);
}

void PhysicsImpl::ApplyBodyProperties(BodyState& b) {
    // A kinematic body takes no part in mass, gravity, damping or constraints. For the others each
    // value is compared with the one last applied, which keeps an idle sync cheap and does not
    // wake sleepers.
    if (!b.body || b.kinematic) return;
    Rigidbody* rb = b.rigidbody;
    float mass = std::max(rb->mass_, 1e-4f);
    if (mass != b.appliedMass) {
        btVector3 inertia(0, 0, 0);
        // Inertia depends on the mass as well as on the shape, so the two are set together.
        b.body->getCollisionShape()->calculateLocalInertia(mass, inertia);
        b.body->setMassProps(mass, inertia);
        b.body->updateInertiaTensor();
        b.appliedMass = mass;
    }
    int g = rb->useGravity_ ? 1 : 0;
    if (g != b.appliedGravity) {
        b.body->setGravity(g ? ToBt(gravity) : btVector3(0, 0, 0));
        b.appliedGravity = g;
        // A sleeping body would otherwise hang in place after its gravity was switched on.
        b.body->activate(true);
    }
    if (rb->drag_ != b.appliedDrag || rb->angularDrag_ != b.appliedAngularDrag) {
        b.body->setDamping(DampingFor(rb->drag_), DampingFor(rb->angularDrag_));
        b.appliedDrag = rb->drag_;
        b.appliedAngularDrag = rb->angularDrag_;
    }
    unsigned c = unsigned(rb->constraints_);
    if (c != b.appliedConstraints) {
        // The factors stop forces and contacts; the velocity on a frozen axis goes too.
        b.body->setLinearFactor(FreeLinear(*rb));
        b.body->setAngularFactor(FreeAngular(*rb));
        b.body->setLinearVelocity(b.body->getLinearVelocity() * FreeLinear(*rb));
        b.body->setAngularVelocity(b.body->getAngularVelocity() * FreeAngular(*rb));
        b.appliedConstraints = c;
    }
}

// Gives 0 for a frozen axis and 1 for a free one, usable both as Bullet's factor and as a mask by
// multiplying: freezing only Y gives (1, 0, 1), which turns a velocity (2, 3, 4) into (2, 0, 4).
btVector3 PhysicsImpl::FreeLinear(const Rigidbody& rb) {
    auto freeOf = [&](RigidbodyConstraints f) { return HasConstraint(rb.constraints_, f) ? 0.0f : 1.0f; };
    return btVector3(freeOf(RigidbodyConstraints::FreezePositionX), freeOf(RigidbodyConstraints::FreezePositionY),
                     freeOf(RigidbodyConstraints::FreezePositionZ));
}

btVector3 PhysicsImpl::FreeAngular(const Rigidbody& rb) {
    auto freeOf = [&](RigidbodyConstraints f) { return HasConstraint(rb.constraints_, f) ? 0.0f : 1.0f; };
    return btVector3(freeOf(RigidbodyConstraints::FreezeRotationX), freeOf(RigidbodyConstraints::FreezeRotationY),
                     freeOf(RigidbodyConstraints::FreezeRotationZ));
}

// Bullet does not notice by itself that the support of a sleeping body was moved or removed, so
// callers pass the box that changed. Only sleeping dynamic bodies are activated.
void PhysicsImpl::WakeAround(const btVector3& lo, const btVector3& hi) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (auto* rb = btRigidBody::upcast(obj); rb && !rb->isStaticOrKinematicObject() && !rb->isActive())
                rb->activate(true);
            return true;
        }
    } waker;
    // Resting bodies may sit a hair away from the changed box; the margin still reaches them.
    btVector3 margin(0.05f, 0.05f, 0.05f);
    broadphase_->aabbTest(lo - margin, hi + margin, waker);
}

// True while Bullet's velocity is the current one. A component just switched to kinematic fails
// the test at once, before the next sync rebuilds its body; from then on the component's fields
// are used.
bool PhysicsImpl::LiveDynamic(const BodyState& b) const {
    return b.body && !b.kinematic && !b.rigidbody->isKinematic_;
}

Vector3 PhysicsImpl::Velocity(const Rigidbody* rb) const {
    const BodyState* b = rb->slot_.state;
    return b && LiveDynamic(*b) ? FromBt(b->body->getLinearVelocity()) : rb->velocity_;
}

void PhysicsImpl::SetVelocity(Rigidbody* rb, const Vector3& v) {
    // Stored in the component as well, so a velocity set before the Bullet body exists is not
    // lost: BuildBody starts from this field.
    rb->velocity_ = v;
    BodyState* b = rb->slot_.state;
    if (b && LiveDynamic(*b)) {
        b->body->setLinearVelocity(ToBt(v) * FreeLinear(*rb));
        b->body->activate(true);
    }
}

Vector3 PhysicsImpl::AngularVelocity(const Rigidbody* rb) const {
    const BodyState* b = rb->slot_.state;
    return b && LiveDynamic(*b) ? FromBt(b->body->getAngularVelocity()) : rb->angularVelocity_;
}

void PhysicsImpl::SetAngularVelocity(Rigidbody* rb, const Vector3& w) {
    rb->angularVelocity_ = w;
    BodyState* b = rb->slot_.state;
    if (b && LiveDynamic(*b)) {
        b->body->setAngularVelocity(ToBt(w) * FreeAngular(*rb));
        b->body->activate(true);
    }
}

void PhysicsImpl::Sleep(Rigidbody* rb) {
    BodyState* b = rb->slot_.state;
    if (!b || !LiveDynamic(*b)) return;
    // The speeds are cleared so that the body starts from rest when something wakes it.
    b->body->setLinearVelocity(btVector3(0, 0, 0));
    b->body->setAngularVelocity(btVector3(0, 0, 0));
    b->body->setActivationState(ISLAND_SLEEPING);
}

void PhysicsImpl::WakeUp(Rigidbody* rb) {
    BodyState* b = rb->slot_.state;
    if (b && b->body) b->body->activate(true);
}

bool PhysicsImpl::IsSleeping(const Rigidbody* rb) const {
    const BodyState* b = rb->slot_.state;
    // A body that is kinematic or not built yet counts as awake.
    return b && LiveDynamic(*b) && !b->body->isActive();
}

// ---------------------------------------------------------------------------------------------
// The step

PhysicsImpl::SyncStamp PhysicsImpl::CurrentStamp() const {
    // Covers the inputs of a sync: transforms, physics settings, components, and the sets of
    // bodies and colliders. Equal stamps make Sync return at once, so a setting that SyncBody or
    // Refresh reads has to move one of these counters.
    return {Transform::changeClock(), physicsSettingsClock, Engine::Current()->componentsVersion(), bodiesVersion_,
            collidersVersion_};
}

void PhysicsImpl::Sync() {
    // A step syncs twice and every query once more: most of those find nothing changed anywhere.
    // The stamp is taken first, so that whatever the sync itself moves is seen by the next one.
    const SyncStamp now = CurrentStamp();
    if (everSynced_ && now == synced_) return;
    FrameProfile::Scope timer(FrameProfile::enabled() ? FrameProfile::kPhysicsSync : -1);
    synced_ = now;
    everSynced_ = true;
    // Colliders come first, because SyncBody needs their new world shapes, their owners and the
    // complete candidate lists. A body whose Bullet object was destroyed by Refresh is built again
    // in the last loop.
    for (auto& b : bodies_) b->candidates.clear();
    for (auto& s : colliders_) {
        Refresh(*s, true);
        // Triggers know their owner but stay out of the compound, so they add no contacts, mass or
        // inertia.
        if (s->body && !s->trigger) s->body->candidates.push_back(s.get());
    }
    for (auto& b : bodies_) SyncBody(*b);
}

void PhysicsImpl::Step(float dt) {
    std::uint64_t pushedBefore = posesPushed_;
    Sync();
    for (auto& b : bodies_) {
        Rigidbody* rb = b->rigidbody;
        if (LiveDynamic(*b) && (rb->pendingForce_ != Vector3(0.0f))) {
            b->body->applyCentralForce(ToBt(rb->pendingForce_));
            b->body->activate(true);
        }
        // Forces last for one step. Those on a body that is not simulated are dropped here and do
        // not pile up until it becomes dynamic.
        rb->pendingForce_ = Vector3(0.0f);
    }
    // With a dt of zero or less nothing is simulated, but poses and triggers are still brought up
    // to date.
    if (dt > 0.0f) dynamics_->stepSimulation(dt, 0); // no substeps: exactly one step of dt
    WriteBack();
    // The second sync carries the poses just written to the colliders' query objects; without it
    // triggers would be tested where things stood before the step.
    Sync();
    UpdateTriggers();
    posesPushedLastStep_ = posesPushed_ - pushedBefore;
}

void PhysicsImpl::WriteBack() {
    for (auto& b : bodies_) {
        // Sleeping bodies are skipped so that their transforms are not written, which would
        // advance the change clock and give the next sync needless work.
        if (!b->body || b->kinematic || !b->body->isActive()) continue;
        Transform* t = b->rigidbody->transform();
        t->SetPositionAndRotation(BodyPosition(*b), BodyRotation(*b));
        // Read back what the transform holds, so that only a script's write looks like a move.
        b->writtenPosition = t->position();
        b->writtenRotation = t->rotation();
    }
}

// ---------------------------------------------------------------------------------------------
// Triggers

bool PhysicsImpl::Excluded(const ColliderState& a, const ColliderState& b) const {
    // If just one of the two has a body, the comparison with null is false and the pair counts.
    if (a.body || b.body) return a.body == b.body; // parts of one body never report each other
    // Static parts of one hierarchy (a fixture and its racks) do not either.
    Transform* ta = a.collider->transform();
    Transform* tb = b.collider->transform();
    return ta->IsChildOf(tb) || tb->IsChildOf(ta);
}

// Shape pairs that ShapesTouch can settle by calculation are answered first; the rest go to
// Bullet's contact test. aObject must carry the same shape and pose as a, because either path may
// decide.
bool PhysicsImpl::Touch(const WorldShape& a, btCollisionObject* aObject, ColliderState& b, float tolerance) {
    bool decided = false;
    bool touching = ShapesTouch(a, b.world, tolerance, decided);
    if (decided) return touching;
    struct Any : btCollisionWorld::ContactResultCallback {
        bool hit = false;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            if (cp.getDistance() <= m_closestDistanceThreshold) hit = true;
            return 0;
        }
    } any;
    // Lets Bullet report points that are still apart by up to the tolerance, which the callback
    // then accepts as touching.
    any.m_closestDistanceThreshold = tolerance;
    query_->contactPairTest(aObject, &b.queryObject, any);
    return any.hit;
}

// Finds overlapping boxes only, so callers still need an exact test. The result can include the
// collider that asks.
void PhysicsImpl::Candidates(const btVector3& lo, const btVector3& hi, std::vector<ColliderState*>& found) {
    struct Gather : btBroadphaseAabbCallback {
        std::vector<ColliderState*>* found = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (auto* s = static_cast<ColliderState*>(obj->getUserPointer())) found->push_back(s);
            return true;
        }
    } gather;
    found.clear();
    gather.found = &found;
    queryBroadphase_->aabbTest(lo, hi, gather);
}

// A pair counts when one side is a trigger; it is tested from the trigger's side, and two triggers
// from the older one's.
void PhysicsImpl::AddIfTouching(ColliderState& a, ColliderState& b) {
    if (!a.trigger && !b.trigger) return;
    ColliderState* lo = a.id < b.id ? &a : &b;
    ColliderState* hi = lo == &a ? &b : &a;
    // The older side tests if it is a trigger, otherwise the younger one: a solid with id 3 and a
    // trigger with id 9 are tested from 9 but stored under the key (3, 9). FindAllTouching picks
    // the same side, so both searches give a pair the same answer.
    ColliderState* tester = lo->trigger ? lo : hi;
    ColliderState* other = tester == lo ? hi : lo;
    if (Excluded(*tester, *other) || !Touch(tester->world, &tester->queryObject, *other, kTouchDistance)) return;
    touching_.push_back({PairKey(lo->id, hi->id), lo, hi});
}

void PhysicsImpl::FindAllTouching() {
    for (auto& owned : colliders_) {
        ColliderState* s = owned.get();
        if (!s->trigger) continue;
        btBroadphaseProxy* h = s->queryObject.getBroadphaseHandle();
        Candidates(h->m_aabbMin, h->m_aabbMax, candidates_);
        for (ColliderState* o : candidates_) {
            // Two triggers are tested once, from the older one.
            if (o == s || (o->trigger && o->id < s->id) || Excluded(*s, *o)) continue;
            if (!Touch(s->world, &s->queryObject, *o, kTouchDistance)) continue;
            ColliderState* lo = s->id < o->id ? s : o;
            ColliderState* hi = lo == s ? o : s;
            touching_.push_back({PairKey(lo->id, hi->id), lo, hi});
        }
    }
}

// Most colliders stand still between two steps (fixtures, goods on racks, the floor trigger under
// them): a pair of two unchanged colliders touches exactly as it did, so only pairs with a changed
// collider are tested again.
void PhysicsImpl::FindChangedTouching() {
    // Refresh numbers each change from a rising counter, so a collider stamped 41 is new to a
    // trigger pass that last saw 40.
    auto changed = [this](const ColliderState& s) { return s.changedAt > triggersSeen_; };
    for (const auto& [key, pair] : pairs_) {
        Collider* a = pair.a.Get();
        Collider* b = pair.b.Get();
        ColliderState* sa = a ? a->slot_.state : nullptr;
        ColliderState* sb = b ? b->slot_.state : nullptr;
        // Pairs with a changed or missing side are not carried over. If the tests below do not
        // find them again, UpdateTriggers reports them as ended.
        if (!sa || !sb || changed(*sa) || changed(*sb)) continue;
        touching_.push_back({key, sa, sb});
    }
    changed_.clear();
    for (auto& owned : colliders_)
        if (changed(*owned)) changed_.push_back(owned.get());
    for (ColliderState* d : changed_) {
        btBroadphaseProxy* h = d->queryObject.getBroadphaseHandle();
        if (!h) continue;
        Candidates(h->m_aabbMin, h->m_aabbMax, candidates_);
        for (ColliderState* o : candidates_) {
            // A pair of two changed ones is tested from the older one only.
            if (o == d || (changed(*o) && o->id < d->id)) continue;
            AddIfTouching(*d, *o);
        }
    }
}

void PhysicsImpl::UpdateTriggers() {
    touching_.clear();
    // Bodies joining or leaving, or any change of parents, can change which pairs count at all.
    const bool full = !triggersValid_ || triggersBodies_ != bodiesVersion_ ||
                      triggersHierarchy_ != Transform::hierarchyClock();
    if (full)
        FindAllTouching();
    else
        FindChangedTouching();
    // Recorded before any callback runs, so what the callbacks change is still newer than this
    // mark and gets tested in the next pass.
    triggersSeen_ = changes_;
    triggersBodies_ = bodiesVersion_;
    triggersHierarchy_ = Transform::hierarchyClock();
    triggersValid_ = true;
    // The walks below need the same order as the map's keys, and each key only once.
    std::sort(touching_.begin(), touching_.end(), [](const Touching& a, const Touching& b) { return a.key < b.key; });
    touching_.erase(std::unique(touching_.begin(), touching_.end(),
                                [](const Touching& a, const Touching& b) { return a.key == b.key; }),
                    touching_.end());

    // Both sides are sorted by key: one walk finds the exits, a second the enters and stays.
    auto cur = touching_.begin();
    // Old pairs (1,4) and (2,5) against touching (2,5) and (3,7): this walk ends (1,4), and the
    // next one keeps (2,5) as a stay and enters (3,7).
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        while (cur != touching_.end() && cur->key < it->first) ++cur;
        if (cur == touching_.end() || cur->key != it->first) {
            events_.push_back({TriggerEvent::Exit, it->first, it->second.serial, it->second.a, it->second.b});
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    stays_.clear();
    auto it = pairs_.begin();
    for (const Touching& t : touching_) {
        while (it != pairs_.end() && it->first < t.key) ++it;
        if (it != pairs_.end() && it->first == t.key) {
            stays_.emplace_back(t.key, it->second.serial);
            ++it;
        } else {
            // The serial tells this contact from an earlier or later one between the same two
            // colliders, so a queued event can be matched to the contact it was raised for.
            Pair p{t.lo->ref, t.hi->ref, nextSerial_++};
            events_.push_back({TriggerEvent::Enter, t.key, p.serial, p.a, p.b});
            it = std::next(pairs_.emplace_hint(it, t.key, std::move(p)));
        }
    }

    // Exits and enters first, then the stays, then whatever the callbacks queued.
    if (delivering_) {
        for (const auto& [key, serial] : stays_) {
            const Pair& p = pairs_.at(key);
            events_.push_back({TriggerEvent::Stay, key, serial, p.a, p.b});
        }
        return;
    }
    DeliveryGuard guard(delivering_);
    // The count is taken up front, so events queued by these callbacks wait until the stays are
    // out.
    for (std::size_t n = events_.size(); n > 0 && !events_.empty(); --n) DeliverFront();
    for (const auto& [key, serial] : stays_) {
        auto p = pairs_.find(key);
        // A callback may have ended the pair since the list was made, or ended it and begun it
        // anew; neither gets this stay.
        if (p == pairs_.end() || p->second.serial != serial) continue;
        Collider* a = p->second.a.Get();
        Collider* b = p->second.b.Get();
        if (!a || !b) continue;
        // Most pairs (everything lying on the floor trigger) have nobody listening.
        if (!HearsStay(a) && !HearsStay(b)) continue;
        // Copies, because the first Send may run a callback that erases the pair behind p.
        Ref<Collider> ra = p->second.a, rb = p->second.b;
        Send(ra, rb, TriggerEvent::Stay);
        Send(rb, ra, TriggerEvent::Stay);
    }
    while (!events_.empty()) DeliverFront();
}

// Without a report the pairs vanish silently. Erasing them here also keeps the next UpdateTriggers
// from raising a second exit.
void PhysicsImpl::DropPairsOf(const ColliderState& s, bool report) {
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->first.first == s.id || it->first.second == s.id) {
            if (report)
                events_.push_back({TriggerEvent::Exit, it->first, it->second.serial, it->second.a, it->second.b});
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
}

// Callbacks may destroy, deactivate, flip or move anything, including re-entering here through
// a collider's OnDisable: events are queued, and each one re-checks what it refers to.
void PhysicsImpl::Deliver() {
    // During a delivery the new events simply stay in the queue, and the loop that is already
    // running picks them up.
    if (delivering_) return;
    DeliveryGuard guard(delivering_);
    while (!events_.empty()) DeliverFront();
}

void PhysicsImpl::DeliverFront() {
    // Taken out of the queue before anything is sent, since callbacks may append to it.
    Event e = std::move(events_.front());
    events_.pop_front();
    if (!e.a || !e.b) return;
    if (e.type != TriggerEvent::Exit) {
        // An enter or stay is dropped if its contact is over by now. An exit skips this check
        // because its pair left the map when the event was queued.
        auto it = pairs_.find(e.key);
        if (it == pairs_.end() || it->second.serial != e.serial) return;
    }
    Send(e.a, e.b, e.type);
    Send(e.b, e.a, e.type);
}

namespace {
// Reads the component's callback mask, so listeners for stays are found without calling them.
bool ListensForStay(const Component& c) { return (c.CallbackMask() & engine::detail::kTriggerStay) != 0; }
} // namespace

// Whether a stay for this collider reaches any component: on its object, or on the body's
// object for a child collider.
bool PhysicsImpl::HearsStay(const Collider* me) const {
    // Asked for every touching pair on every step: remembered while no component, body or parent
    // anywhere changed.
    ColliderState* s = me->slot_.state;
    const std::uint64_t components = Engine::Current()->componentsVersion();
    if (s && s->hearsKnown && s->hearsComponents == components && s->hearsBodies == bodiesVersion_ &&
        s->hearsHierarchy == Transform::hierarchyClock())
        return s->hearsStay;
    // The collider's own object and its body's object are both searched. The result is stored
    // along with the three counters it depends on; a collider without state is searched anew each
    // time.
    const bool hears = FindsStayListener(me);
    if (s) {
        s->hearsStay = hears;
        s->hearsComponents = components;
        s->hearsBodies = bodiesVersion_;
        s->hearsHierarchy = Transform::hierarchyClock();
        s->hearsKnown = true;
    }
    return hears;
}

bool PhysicsImpl::FindsStayListener(const Collider* me) const {
    for (auto& c : me->gameObject()->components())
        if (ListensForStay(*c)) return true;
    ColliderState* s = me->slot_.state;
    // Mirrors the routing in Send: a controller's events do not go on to a body above it. The two
    // must agree, or stays would be left out for a component that listens.
    if (s ? s->isController : dynamic_cast<const CharacterController*>(me) != nullptr) return false;
    BodyState* b = s ? OwnerOf(*s) : FindOwner(me);
    // With the body on the collider's own object, its components were already searched above.
    if (!b || b->rigidbody->gameObject() == me->gameObject()) return false;
    for (auto& c : b->rigidbody->gameObject()->components())
        if (ListensForStay(*c)) return true;
    return false;
}

void PhysicsImpl::Send(const Ref<Collider>& self, const Ref<Collider>& other, TriggerEvent type) {
    Collider* me = self.Get();
    if (!me || !other) return;
    if (Engine::Current()->isUnloading()) return; // a scene being torn down hears nothing more
    GameObject* go = me->gameObject();
    // If the collider's object is inactive, the body's object does not hear of the event either.
    if (!go->activeInHierarchy()) return;
    // Stays go only to the components that override them.
    auto hears = [type](const Component& c) { return type != TriggerEvent::Stay || ListensForStay(c); };
    // Delivery never nests (see Deliver), so one list serves every call.
    std::vector<Ref<Component>>& receivers = receivers_;
    // The receivers are collected as references before the first call, because a callback may add
    // or destroy components and so change the lists walked here.
    receivers.clear();
    for (auto& c : go->components())
        if (hears(*c)) receivers.emplace_back(c.get());
    // A child collider's events also reach the body's object.
    if (!dynamic_cast<CharacterController*>(me)) {
        BodyState* b = me->slot_.state ? OwnerOf(*me->slot_.state) : FindOwner(me);
        GameObject* bodyObject = b ? b->rigidbody->gameObject() : nullptr;
        if (bodyObject && bodyObject != go && bodyObject->activeInHierarchy())
            for (auto& c : bodyObject->components())
                if (hears(*c)) receivers.emplace_back(c.get());
    }
    // Everything is looked up again for each receiver: an earlier callback may have destroyed or
    // deactivated it. If the other collider is gone, the rest hear nothing, as there is no
    // argument left to pass.
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        Component* c = receivers[i].Get();
        Collider* arg = other.Get();
        if (!arg) break;
        if (!c || !c->awoken() || !c->ReceivesCallbacks() || !c->gameObject()->activeInHierarchy()) continue;
        switch (type) {
        case TriggerEvent::Enter: c->OnTriggerEnter(arg); break;
        case TriggerEvent::Stay: c->OnTriggerStay(arg); break;
        case TriggerEvent::Exit: c->OnTriggerExit(arg); break;
        }
    }
    receivers.clear();
}

} // namespace detail
} // namespace engine
