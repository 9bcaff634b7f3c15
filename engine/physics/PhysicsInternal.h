#pragma once
// Shared by the physics sources only: Bullet stays out of the public headers.
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine::detail {

// A collider's shape placed in the world: scale applied, centre and rotation in world space.
struct WorldShape {
    ShapeType type = ShapeType::Box;
    Vector3 center{0.0f};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 halfExtents{0.5f}; // box
    float radius = 0.5f;       // sphere, capsule
    float halfHeight = 0.0f;   // capsule: half the length of the core segment
    int axis = 1;              // capsule axis in the shape's frame

    bool SameGeometry(const WorldShape& o) const;
    bool SamePose(const WorldShape& o) const;
    Vector3 AxisDirection() const;
};

WorldShape ComputeWorldShape(const Collider& c);
WorldShape ComputeWorldShape(const Collider& c, const ShapeDesc& d);
bool SameDesc(const ShapeDesc& a, const ShapeDesc& b);
Bounds WorldBounds(const WorldShape& s);
// Whether two shapes overlap or lie within `tolerance` of each other. `decided` is false for the
// pairs left to Bullet's general solver (capsule against box).
bool ShapesTouch(const WorldShape& a, const WorldShape& b, float tolerance, bool& decided);
// Entry distance of a ray (unit direction) into the shape; false when it misses, starts inside
// or enters beyond maxDistance.
bool RayShape(const WorldShape& s, const Vector3& origin, const Vector3& dir, float maxDistance, float& t,
              Vector3& normal);

std::unique_ptr<btCollisionShape> MakeShape(const WorldShape& s);

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

struct BodyState;

struct ColliderState {
    Collider* collider = nullptr;
    Ref<Collider> ref;
    std::uint64_t id = 0;
    bool isController = false;

    BodyState* body = nullptr; // the body it moves with, if any
    bool trigger = false;
    WorldShape world;
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject queryObject;                 // always in the query world
    std::unique_ptr<btCollisionObject> staticObject; // in the simulation while solid and static
    // Pose in the body's frame, as it was when the body was built.
    Vector3 localPosition{0.0f};
    Quaternion localRotation{1, 0, 0, 0};
    // What `world` was computed from: the shape as described and the transform clock then.
    ShapeDesc desc;
    std::uint64_t poseStamp = 0;
    bool posed = false;
    // The body found up the hierarchy, valid while neither bodies nor parents changed.
    BodyState* owner = nullptr;
    std::uint64_t ownerBodies = 0;
    std::uint64_t ownerHierarchy = 0;
    bool ownerKnown = false;
    // Trigger tests: when its shape, pose, trigger flag or body last changed (PhysicsImpl::changes_).
    std::uint64_t changedAt = 0;
    // Whether a stay reaches anyone (HearsStay), valid while the versions it was found under hold.
    bool hearsStay = false;
    std::uint64_t hearsComponents = 0, hearsBodies = 0, hearsHierarchy = 0;
    bool hearsKnown = false;
};

struct BodyState {
    Rigidbody* rigidbody = nullptr;
    std::uint64_t id = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> placeholder; // a body without solid colliders still falls
    std::unique_ptr<btRigidBody> body;
    bool kinematic = false;
    Vector3 centerOfMass{0.0f}; // in the body's frame
    Vector3 writtenPosition{0.0f};
    Quaternion writtenRotation{1, 0, 0, 0};
    std::vector<ColliderState*> members;    // solid colliders the built body is made of
    std::vector<ColliderState*> candidates; // gathered during a sync
    bool membersChanged = false;            // a collider of it was re-posed since the last body sync
    std::uint64_t poseStamp = 0;            // transform clock when the body was last synced
    // Properties as applied to the built body.
    float appliedMass = -1, appliedDrag = -1, appliedAngularDrag = -1;
    int appliedGravity = -1;
    unsigned appliedConstraints = ~0u;
};

enum class TriggerEvent { Enter, Stay, Exit };

class PhysicsImpl {
public:
    PhysicsImpl();
    ~PhysicsImpl();

    void Register(Collider* c);
    void Unregister(Collider* c, bool deliver);
    void Register(Rigidbody* rb);
    void Unregister(Rigidbody* rb);

    void Step(float dt);
    // Brings the worlds in line with every component and transform.
    void Sync();
    void SetGravity(const Vector3& g);

    // Rigidbody state.
    Vector3 Velocity(const Rigidbody* rb) const;
    void SetVelocity(Rigidbody* rb, const Vector3& v);
    Vector3 AngularVelocity(const Rigidbody* rb) const;
    void SetAngularVelocity(Rigidbody* rb, const Vector3& w);
    void Sleep(Rigidbody* rb);
    void WakeUp(Rigidbody* rb);
    bool IsSleeping(const Rigidbody* rb) const;
    Rigidbody* AttachedBody(const Collider* c) const;

    // Queries.
    struct RayFilter {
        int layerMask = ~0;
        bool hitTriggers = true;
        bool solidOnly = false;                   // also leaves out triggers (controller probes)
        const GameObject* ignoreSubtree = nullptr; // leaves out this object and its children
    };
    std::vector<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                    const RayFilter& filter, bool all, bool sync = true);
    std::vector<Collider*> Overlap(const WorldShape& probe, int layerMask, bool hitTriggers);
    CollisionFlags Move(CharacterController* cc, const Vector3& motion);

    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;

    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t bodyCount() const { return bodies_.size(); }
    std::size_t pairCount() const { return pairs_.size(); }
    // Poses written into Bullet (query, static and body objects): all time, and by the last step.
    std::uint64_t posesPushed() const { return posesPushed_; }
    std::uint64_t posesPushedLastStep() const { return posesPushedLastStep_; }

private:
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    struct Pair {
        Ref<Collider> a, b;
        std::uint64_t serial = 0;
    };
    struct Event {
        TriggerEvent type;
        PairKey key;
        std::uint64_t serial;
        Ref<Collider> a, b;
    };
    struct SweepHit {
        bool hit = false;
        float distance = 0.0f;
        Vector3 normal{0.0f};
        Vector3 point{0.0f};
    };

    // True when the collider's shape or pose was recomputed.
    bool Refresh(ColliderState& s, bool wakeNeighbours);
    void RebuildShape(ColliderState& s);
    void SetStaticPresence(ColliderState& s, bool present);
    void PlaceObjects(ColliderState& s, bool wakeNeighbours);
    BodyState* FindOwner(const Collider* c) const;
    BodyState* OwnerOf(ColliderState& s) const; // cached FindOwner
    void SyncBody(BodyState& b);
    void BuildBody(BodyState& b, const Vector3& pos, const Quaternion& rot);
    bool LiveDynamic(const BodyState& b) const;
    void DestroyBody(BodyState& b, bool keepVelocity);
    void ApplyBodyProperties(BodyState& b);
    void WriteBack();
    static btVector3 FreeLinear(const Rigidbody& rb);
    static btVector3 FreeAngular(const Rigidbody& rb);
    void WakeAround(const btVector3& aabbMin, const btVector3& aabbMax);
    bool Excluded(const ColliderState& a, const ColliderState& b) const;
    // Colliders whose broadphase box meets this one.
    void Candidates(const btVector3& lo, const btVector3& hi, std::vector<ColliderState*>& found);
    // Exact: overlapping or within `tolerance`. `aObject` carries `a` for the general solver.
    bool Touch(const WorldShape& a, btCollisionObject* aObject, ColliderState& b, float tolerance);
    void UpdateTriggers();
    // Every pair that touches now, into touching_: all of them tested, or only those with a collider
    // changed since the last pass (the others touch as they did).
    void FindAllTouching();
    void FindChangedTouching();
    void AddIfTouching(ColliderState& a, ColliderState& b);
    void DropPairsOf(const ColliderState& s, bool report);
    void Deliver();
    void Send(const Ref<Collider>& self, const Ref<Collider>& other, TriggerEvent type);
    bool HearsStay(const Collider* me) const;
    bool FindsStayListener(const Collider* me) const;
    void DeliverFront();
    Vector3 BodyPosition(const BodyState& b) const;
    Quaternion BodyRotation(const BodyState& b) const;
    SweepHit Sweep(btConvexShape& shape, const ColliderState* self, const GameObject* selfObject,
                   const Vector3& from, const Vector3& delta);
    bool WalkableAt(const SweepHit& hit, const GameObject* selfObject, float cosLimit);

    // Simulation.
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    // Queries, triggers and the controller: every collider, posed from its transform.
    std::unique_ptr<btCollisionDispatcher> queryDispatcher_;
    std::unique_ptr<btOverlappingPairCache> queryPairs_;
    std::unique_ptr<btDbvtBroadphase> queryBroadphase_;
    std::unique_ptr<btCollisionWorld> query_;

    std::vector<std::unique_ptr<ColliderState>> colliders_; // in joining order
    std::vector<std::unique_ptr<BodyState>> bodies_;
    std::unordered_map<const GameObject*, BodyState*> bodyByObject_;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextSerial_ = 1;
    std::uint64_t bodiesVersion_ = 1; // bumped whenever a body joins or leaves
    std::uint64_t posesPushed_ = 0;
    std::uint64_t posesPushedLastStep_ = 0;
    // Trigger passes: a clock of collider changes, and what the last pass saw.
    std::uint64_t changes_ = 1;
    std::uint64_t triggersSeen_ = 0;
    std::uint64_t triggersBodies_ = 0, triggersHierarchy_ = 0;
    bool triggersValid_ = false;
    std::vector<ColliderState*> changed_;
    // What the last Sync was made against: while all of it holds, there is nothing to sync.
    struct SyncStamp {
        std::uint64_t transforms = 0, settings = 0, components = 0, bodies = 0, colliders = 0;
        bool operator==(const SyncStamp&) const = default;
    };
    SyncStamp CurrentStamp() const;
    SyncStamp synced_;
    bool everSynced_ = false;
    std::uint64_t collidersVersion_ = 1; // bumped whenever a collider joins or leaves

    std::map<PairKey, Pair> pairs_;
    std::deque<Event> events_;
    bool delivering_ = false;
    // Kept between steps so that a step of unchanged overlaps allocates nothing.
    struct Touching {
        PairKey key;
        ColliderState* lo;
        ColliderState* hi;
    };
    std::vector<Touching> touching_;
    std::vector<std::pair<PairKey, std::uint64_t>> stays_;
    std::vector<ColliderState*> candidates_;
    std::vector<Ref<Component>> receivers_;
};

} // namespace engine::detail
