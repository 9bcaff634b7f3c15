// Physics in a store-sized scene: fixtures with racks, lying boxes, a walking player, the floor
// trigger and a lifted fixture; one fixed step, one aim ray, one overlap.
#include "engine/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

namespace {
using namespace engine;

// Walks a circle: at 7.5 m/s with the heading turning one radian a second, the radius is 7.5 m if
// nothing is in the way.
struct Walk : Component {
    ENGINE_COMPONENT(Walk)
    float t = 0;
    float posY = 0;
    void Start() override { posY = transform()->position().y; }
    void FixedUpdate() override {
        t += Time::deltaTime();
        Vector3 dir(std::cos(t), 0, std::sin(t));
        auto* cc = GetComponent<CharacterController>();
        // The 0.2 m downwards presses the controller against the floor on each step, so the cost
        // of that contact is part of the figure. The height is put back below.
        cc->Move(dir * 7.5f * Time::deltaTime() + Vector3(0, -0.2f, 0));
        Vector3 p = transform()->position();
        transform()->SetPosition({p.x, posY, p.z}); // the game keeps its height
    }
};

// Counts one for each collider reported to it, which gives the callback a little work.
struct Placement : Component {
    ENGINE_COMPONENT(Placement)
    int touching = 0;
    void OnTriggerStay(Collider*) override { ++touching; }
};

// pos is in world space, for children too: it is set while the object still has no parent.
// BuildStore passes the racks' places that way.
BoxCollider* Box(const char* name, const Vector3& pos, const Vector3& size, Transform* parent = nullptr) {
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    if (parent) go->transform()->SetParent(parent);
    auto* b = go->AddComponent<BoxCollider>();
    b->SetSize(size);
    return b;
}

// `fixtures` fixtures of four racks each, `boxes` dynamic boxes.
void BuildStore(int fixtures, int boxes) {
    Box("floor", {0, -0.5f, 0}, {60, 1, 60});
    // Reaches from y = -0.05 to 1.05, so it overlaps the top of the floor and whatever stands on
    // it.
    auto* ground = Box("Ground", {0, 0.5f, 0}, {40, 1.1f, 40});
    ground->SetIsTrigger(true);
    // Walls 0 and 1 stand at x = -20 and 20 and run along z; walls 2 and 3 stand at z = -20 and 20
    // and run along x.
    for (int i = 0; i < 4; ++i) Box("wall", {i < 2 ? (i ? 20.f : -20.f) : 0, 2, i >= 2 ? (i == 3 ? 20.f : -20.f) : 0},
                                    {i < 2 ? 1.f : 40.f, 4, i < 2 ? 40.f : 1.f});
    for (int f = 0; f < fixtures; ++f) {
        // Ten to a row, 3 m apart both ways: fixture 25 is in column 5 of row 2, at x = 0, z = -9.
        Vector3 at(-15.0f + float(f % 10) * 3.0f, 1.0f, -15.0f + float(f / 10) * 3.0f);
        auto* shelf = Box("Shelves", at, {2, 2, 0.8f});
        // The racks lie at heights 0.2, 0.7, 1.2 and 1.7, inside the shelf's own box, which spans
        // 0 to 2.
        for (int r = 0; r < 4; ++r)
            Box("Rack", at + Vector3(0, -0.8f + 0.5f * float(r), 0), {1.9f, 0.05f, 0.7f}, shelf->transform());
    }
    for (int b = 0; b < boxes; ++b) {
        // Ten to a layer. The first layer rests on the floor; each further one starts 0.7 m
        // higher, a gap of 0.1 m over boxes 0.6 m tall, and so has to fall into place.
        auto* box = Box("Box", {-10.0f + float(b % 10) * 2.0f, 0.3f + float(b / 10) * 0.7f, 12.0f}, {0.6f, 0.6f, 0.6f});
        box->gameObject()->AddComponent<Rigidbody>();
    }
    auto* player = GameObject::Create("player");
    player->transform()->SetPosition({0, 0.08f, 0});
    auto* cc = player->AddComponent<CharacterController>();
    cc->SetCenter({0, 1, 0});
    player->AddComponent<Walk>();
    auto* held = Box("held", {0, 0.55f, 5}, {2, 1, 0.8f});
    held->SetIsTrigger(true);
    held->gameObject()->AddComponent<Placement>();
}

void BM_FixedStepStore(benchmark::State& state) {
    Engine e;
    BuildStore(int(state.range(0)), int(state.range(1)));
    e.RunFrames(100, 0.02f); // boxes settle and sleep
    for (auto _ : state) e.Tick(0.02f); // one frame, one fixed step
    auto& w = PhysicsWorld::Current();
    state.counters["colliders"] = double(w.colliderCount());
    state.counters["bodies"] = double(w.bodyCount());
    state.counters["triggerPairs"] = double(w.triggerPairCount());
}
// Each fixture brings five colliders, so 20 fixtures and 10 boxes make 110; the floor, Ground,
// four walls and the held fixture add seven.
BENCHMARK(BM_FixedStepStore)->Args({20, 10})->Args({40, 30})->Args({80, 60})->Unit(benchmark::kMicrosecond);

void BM_AimRay(benchmark::State& state) {
    Engine e;
    BuildStore(int(state.range(0)), 30);
    e.RunFrames(100, 0.02f);
    RaycastHit hit;
    int hits = 0, i = 0;
    for (auto _ : state) {
        // The ray turns by 0.01 radians a pass, a full circle in about 628 passes, so the figure
        // is a mean over all directions. It slopes down by about half a metre over its 5 m.
        float a = float(i++) * 0.01f;
        hits += Physics::Raycast(Vector3(0, 1.6f, 0), Vector3(std::cos(a), -0.1f, std::sin(a)), hit, 5.0f) ? 1 : 0;
    }
    // Uses the result, so that the compiler cannot drop the casts.
    benchmark::DoNotOptimize(hits);
    state.counters["colliders"] = double(PhysicsWorld::Current().colliderCount());
}
BENCHMARK(BM_AimRay)->Arg(40)->Arg(80)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
    Engine e;
    BuildStore(40, 30);
    e.RunFrames(100, 0.02f);
    std::size_t found = 0;
    // Centred on the first fixture: it reaches the shelf, its racks and the floor 1 m below, but
    // not the next shelf, whose near side is 2 m away.
    for (auto _ : state) found += Physics::OverlapSphere({-15, 1, -15}, 1.5f).size();
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

// The player's move on a frame when it stands still (pressed down by gravity onto the floor, as the
// game does), against one when it walks: arg 0 stands, 1 walks.
void BM_PlayerMove(benchmark::State& state) {
    Engine e;
    BuildStore(40, 30);
    auto* player = GameObject::Find("player");
    // Switched off before any frame runs, so that only the moves made here shift the player.
    player->GetComponent<Walk>()->SetEnabled(false);
    auto* cc = player->GetComponent<CharacterController>();
    e.RunFrames(100, 0.02f);
    const bool walks = state.range(0) == 1;
    const Vector3 down(0, -0.2f, 0);
    // Settles the player on the floor first, since each timed pass asks isGrounded before its own
    // move and so sees the outcome of the move before.
    for (int i = 0; i < 3; ++i) cc->Move(down);
    int grounded = 0, i = 0;
    for (auto _ : state) {
        const float a = float(i++) * 0.05f;
        // Steps of 0.15 m, each turned by 0.05 radians, close into a circle of 3 m radius, so the
        // player stays in the same area however many passes run.
        const Vector3 step = walks ? Vector3(std::cos(a), 0, std::sin(a)) * 0.15f : Vector3(0.0f);
        grounded += cc->isGrounded() ? 1 : 0;
        cc->Move(step + down);
    }
    benchmark::DoNotOptimize(grounded);
    state.counters["grounded"] = double(grounded) / double(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_PlayerMove)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
