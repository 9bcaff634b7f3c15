/*
 * Runs the object model one frame at a time and owns its objects, scenes and delayed calls. Tick
 * advances the clocks, then goes through scene loads, Start calls, fixed steps, Update, invokes,
 * routines and LateUpdate, and carries out queued destroys last. Callbacks may create, disable or
 * destroy things in the middle of a pass, so passes work on snapshots or fixed counts, removed
 * components leave null slots until CompactLists, and destroyed objects stay allocated until
 * EraseDestroyed. While a scene builder runs, buildingScene_ is set and waking is put off until
 * BuildScene has the whole scene.
 */
#include "engine/Engine.h"

#include "engine/FrameProfile.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RoutineScheduler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {
// Set by the constructor and cleared at the very end of the destructor, so Current() still works
// in the callbacks that teardown runs.
Engine* current = nullptr;
constexpr const char* kDontDestroyName = "DontDestroyOnLoad";
// Bounds the catch-up after a slow frame. Without it, steps that cost more than the time they
// simulate would make each frame longer than the one before.
constexpr int kMaxFixedStepsPerFrame = 20;

// Calls every system of the list as it is now: one added meanwhile waits for the next round. The
// copy lives on the stack for the usual handful, so a frame allocates nothing for it.
template <class Fn>
void EachSystem(const std::vector<EngineSystem*>& systems, FrameProfile::Phase phase, const Fn& fn) {
    constexpr std::size_t kOnStack = 32;
    EngineSystem* local[kOnStack];
    std::vector<EngineSystem*> many;
    EngineSystem** list = local;
    const std::size_t n = systems.size();
    if (n > kOnStack) {
        many = systems;
        list = many.data();
    } else {
        std::copy(systems.begin(), systems.end(), local);
    }
    // kPhaseCount stands for "no phase": the overload without a phase passes it, and such calls
    // are not timed.
    if (phase != FrameProfile::kPhaseCount && FrameProfile::enabled()) {
        for (std::size_t i = 0; i < n; ++i) {
            FrameProfile::Scope timer(FrameProfile::SystemSection(*list[i], phase));
            fn(list[i]);
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) fn(list[i]);
}

template <class Fn>
void EachSystem(const std::vector<EngineSystem*>& systems, const Fn& fn) {
    EachSystem(systems, FrameProfile::kPhaseCount, fn);
}

// `which` is also the index into lists_ and the bit number in CallbackMask, so the three must
// change together. The numbers are not the order of the frame, which runs list 1, then 0, then 2.
void Call(Component* c, int which) {
    switch (which) {
    case 0: c->Update(); break;
    case 1: c->FixedUpdate(); break;
    default: c->LateUpdate(); break;
    }
}

// Visits a parent before its children. The activation code relies on that, since a child's flag is
// worked out from its parent's fresh one. `fn` must not reshape the tree, because children are
// looked up by index during the walk.
template <class Fn>
void ForSubtree(GameObject* go, const Fn& fn) {
    fn(go);
    Transform* t = go->transform();
    for (int i = 0; i < t->childCount(); ++i) ForSubtree(t->GetChild(i)->gameObject(), fn);
}
} // namespace

struct Engine::InvokeRecord {
    Ref<Component> owner;
    std::string name;
    // On the scaled clock, so a time scale of 0 holds the call back.
    double due;
    float rate; // <= 0: once
    // The frame the record was added or last ran in; RunInvokes skips it until a later one.
    std::int64_t frame;
    std::function<void()> fn;
    // Cancelling only sets this flag. The record is erased at the end of RunInvokes, so a cancel
    // from inside a running call does not shift the entries being walked.
    bool cancelled = false;
};

// Starts with an empty loaded scene, so that objects made before the first scene load have an
// active scene to belong to.
Engine::Engine(EngineOptions options) : options_(options), routines_(std::make_unique<RoutineScheduler>()) {
    if (current) {
        Log::Error("a second Engine was created while one exists");
        std::abort();
    }
    current = this;
    scenes_.push_back(std::make_unique<Scene>("Untitled"));
    activeScene_ = scenes_.back().get();
    activeScene_->loaded_ = true;
}

// Objects go first, while the systems and `current` still stand: their OnDestroy may use the
// engine, and DestroyNow reports each object to the systems. The list of plain pointers is emptied
// before the owned systems behind it are freed.
Engine::~Engine() {
    DestroyEverything();
    routines_->Clear();
    systems_.clear();
    ++systemsVersion_;
    ownedSystems_.clear();
    current = nullptr;
}

Engine* Engine::Current() {
    if (!current) {
        Log::Error("no Engine exists; create one before using the object model");
        std::abort();
    }
    return current;
}

void Engine::DestroyEverything() {
    ++unloading_;
    // Roots are collected before the first is destroyed, since a callback may add to objects_ and
    // upset the loop. DestroyNow takes each root's subtree with it, and nothing is freed until
    // EraseDestroyed, so the later pointers stay valid.
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->transform()->parent()) roots.push_back(o.get());
    for (auto* r : roots) DestroyNow(r);
    EraseDestroyed();
    pendingDestroy_.clear();
    invokes_.clear();
    pendingStart_.clear();
    --unloading_;
}

// ---------------------------------------------------------------------------------------------
// The frame

void Engine::Tick(float unscaledDelta) {
    if (inFrame_) {
        Log::Error("Tick called from inside a frame");
        return;
    }
    // NaN, infinite and negative deltas count as 0: the frame still runs, but the clocks stand
    // still.
    if (!std::isfinite(unscaledDelta) || unscaledDelta < 0.0f) unscaledDelta = 0.0f;
    inFrame_ = true;

    TimeState& t = time_;
    t.frameCount++;
    t.realtime += unscaledDelta;
    // Realtime takes the full delta and the other clocks the capped one. With a maximumDeltaTime
    // of 0.1, a stall of 2 seconds adds 2 to realtime, 0.1 to unscaledTime and, at a time scale of
    // 0.5, 0.05 to time.
    float dt = std::min(unscaledDelta, t.maximumDeltaTime);
    t.unscaledDeltaTime = dt;
    t.deltaTime = dt * t.timeScale;
    t.unscaledTime += dt;
    t.time += t.deltaTime;

    const bool profile = FrameProfile::enabled();
    if (profile) FrameProfile::BeginFrame();
    {
        FrameProfile::Scope timer(profile ? FrameProfile::kSceneLoads : -1);
        ProcessLoads();
    }
    EachSystem(systems_, FrameProfile::kFrameStart, [](EngineSystem* s) { s->OnFrameStart(); });
    // Components woken by a scene load or by OnFrameStart get their Start before the first fixed
    // step. The second call below does the same for those woken during the fixed steps, so they
    // can take part in this frame's Update.
    RunStarts();
    RunFixedSteps();
    RunStarts();
    RunList(0);
    {
        FrameProfile::Scope timer(profile ? FrameProfile::kInvokes : -1);
        RunInvokes();
    }
    {
        FrameProfile::Scope timer(profile ? FrameProfile::kRoutinesFrame : -1);
        routines_->RunFramePhase();
    }
    EachSystem(systems_, FrameProfile::kAfterUpdate, [](EngineSystem* s) { s->OnAfterUpdate(); });
    RunList(2);
    EachSystem(systems_, FrameProfile::kAfterLateUpdate, [](EngineSystem* s) { s->OnAfterLateUpdate(); });
    {
        FrameProfile::Scope timer(profile ? FrameProfile::kRoutinesEndOfFrame : -1);
        routines_->RunEndOfFramePhase();
    }
    {
        FrameProfile::Scope timer(profile ? FrameProfile::kDestroy : -1);
        // Last in the frame, so an object destroyed in a callback stays usable until here. The
        // order matters: ProcessDestroys marks objects and nulls their list slots, EraseDestroyed
        // frees them, and CompactLists closes the gaps once no pass is walking the lists.
        ProcessDestroys(false);
        EraseDestroyed();
        CompactLists();
    }

    if (profile) FrameProfile::EndFrame();
    inFrame_ = false;
}

void Engine::RunFrames(int frames, float delta) {
    for (int i = 0; i < frames && !quitRequested_; ++i) Tick(delta);
}

void Engine::RunSeconds(double seconds, float delta) {
    // With a delta of 0 unscaledTime would never reach `end`; the negated test turns NaN away as
    // well.
    if (!(delta > 0.0f)) return;
    // The small allowance keeps rounding in the summed clock from costing an extra tick. Progress
    // is measured in capped time, so a delta above maximumDeltaTime takes more ticks than seconds
    // / delta.
    double end = time_.unscaledTime + seconds - 1e-9;
    while (time_.unscaledTime < end && !quitRequested_) Tick(delta);
}

// Runs as many whole steps as fit into the scaled time and leaves the rest for later frames. With
// a step of 0.02, fixedTime 0 and time 0.05, two steps run and 0.01 is carried over.
void Engine::RunFixedSteps() {
    TimeState& t = time_;
    int steps = 0;
    // Fixed time chases scaled time, so a time scale of 0 runs no fixed step at all.
    while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-7 && steps < kMaxFixedStepsPerFrame) {
        t.fixedTime += t.fixedDeltaTime;
        t.inFixed = true;
        RunList(1);
        EachSystem(systems_, FrameProfile::kFixedStep, [&](EngineSystem* s) { s->OnFixedStep(t.fixedDeltaTime); });
        {
            FrameProfile::Scope timer(FrameProfile::enabled() ? FrameProfile::kRoutinesFixed : -1);
            routines_->RunFixedPhase();
        }
        t.inFixed = false;
        ++steps;
    }
    // At the cap, the backlog is dropped down to one step. With a step of 0.02, fixedTime 0 and
    // time 1.0, twenty steps reach 0.4 and fixedTime then jumps to 0.98. The max keeps it from
    // going backwards when the twenty steps had nearly caught up.
    if (steps == kMaxFixedStepsPerFrame) t.fixedTime = std::max(t.fixedTime, t.time - t.fixedDeltaTime);
}

void Engine::RunList(int which) {
    auto& list = lists_[which];
    const std::size_t n = list.size(); // components added during the pass wait for the next frame
    // Profiling decides once per list, so the plain loop carries no timer.
    auto run = [&](auto timed) {
        // Indexed, because a callback that wakes a component appends to this same vector and may
        // reallocate it.
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = list[i];
            // Checked right before each call, since an earlier callback in the pass may have
            // switched this component or its object off. A null is a slot left by RemoveFromLists,
            // and a component whose Start has not run yet gets none of these callbacks.
            if (!c || !c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_) continue;
            if constexpr (decltype(timed)::value) {
                static constexpr FrameProfile::Callback kCallback[3] = {
                    FrameProfile::kUpdate, FrameProfile::kFixedUpdate, FrameProfile::kLateUpdate};
                FrameProfile::Scope timer(FrameProfile::ComponentSection(c->TypeName(), kCallback[which]));
                Call(c, which);
            } else {
                Call(c, which);
            }
        }
    };
    if (FrameProfile::enabled()) run(std::true_type{});
    else run(std::false_type{});
}

void Engine::RunStarts() {
    // Start may create or enable more components. They land in the emptied pendingStart_ and form
    // the next batch, so the loop ends only when a round adds none.
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        batch.swap(pendingStart_);
        std::erase(batch, nullptr);
        // The scene's rank for the component type decides first, then creation order. A type of
        // rank 1 created last still starts before a type of rank 2 created first.
        std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) {
            Scene* sa = a->gameObject_->scene_;
            Scene* sb = b->gameObject_->scene_;
            int ra = sa->StartRank(a->TypeName());
            int rb = sb->StartRank(b->TypeName());
            if (ra != rb) return ra < rb;
            return a->sequence_ < b->sequence_;
        });
        // Destruction waits for the end of the frame, so nothing in `batch` is freed while it runs.
        for (Component* c : batch) {
            // Cleared even when the component is skipped. Otherwise one that was disabled while
            // waiting could not be queued again by Enable, and its Start would never run.
            c->startQueued_ = false;
            if (c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_) continue;
            // Set before the call, so that Enable does not queue a second Start if the component
            // is toggled from inside it.
            c->started_ = true;
            FrameProfile::Scope timer(
                FrameProfile::enabled() ? FrameProfile::ComponentSection(c->TypeName(), FrameProfile::kStart) : -1);
            c->Start();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Objects and components

GameObject* Engine::NewObject(std::string name, bool isTemplate) {
    auto go = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = go.get();
    raw->sequence_ = nextSequence_++;
    raw->isTemplate_ = isTemplate;
    // Templates are never active, which keeps their components from waking and from entering the
    // callback lists.
    raw->activeInHierarchy_ = !isTemplate;
    // The scene being built comes first, because during an additive load activeScene_ is still the
    // older scene.
    raw->scene_ = buildingScene_ ? buildingScene_ : activeScene_;
    raw->wakeDeferred_ = buildingScene_ != nullptr;
    objects_.push_back(std::move(go));
    raw->transform_ = static_cast<Transform*>(raw->AttachComponent(std::make_unique<Transform>()));
    return raw;
}

// A component added to a live object wakes right here, before control returns to the caller, while
// its Start waits for RunStarts. On an inactive object it stays asleep until AwakeAndEnable
// reaches it.
void Engine::OnComponentAttached(Component* c) {
    c->sequence_ = nextSequence_++;
    ++componentsVersion_;
    GameObject* go = c->gameObject_;
    if (!c->ReceivesCallbacks() || go->isTemplate_ || !go->activeInHierarchy_) return;
    if (go->wakeDeferred_) return; // wakes when the builder is done
    c->awoken_ = true;
    AddToLists(c);
    c->Awake();
    // Awake may have disabled the component or switched its object off, so the state is read again
    // before OnEnable.
    if (c->enabled_ && go->activeInHierarchy_ && !c->destroyed_) Enable(c);
}

void Engine::Enable(Component* c) {
    c->OnEnable();
    // startQueued_ stops a component that is switched off and on before its Start from being
    // queued twice; started_ keeps later enables from starting it again.
    if (!c->started_ && !c->startQueued_) {
        c->startQueued_ = true;
        pendingStart_.push_back(c);
    }
}

void Engine::Disable(Component* c) { c->OnDisable(); }

// Wakes an object's components in order, then goes down into its children, so a parent's Awake and
// OnEnable run before theirs. Components that are already awake only get OnEnable. The loop is
// indexed because a callback may add components.
void Engine::AwakeAndEnable(GameObject* go) {
    if (!go->activeInHierarchy_ || go->destroyQueued_) return;
    auto& comps = go->components_;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->ReceivesCallbacks() || c->destroyed_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            AddToLists(c);
            c->Awake();
        }
        if (c->enabled_ && go->activeInHierarchy_) Enable(c);
        if (!go->activeInHierarchy_) return; // a callback switched it off again
    }
    // Callbacks may destroy or move children, so the list is copied as Refs first. A child that is
    // gone, or has another parent by its turn, is skipped.
    std::vector<Ref<GameObject>> kids;
    for (Transform* t : go->transform_->children_) kids.emplace_back(t->gameObject());
    for (auto& k : kids)
        if (k && k->transform_->parent_ == go->transform_) AwakeAndEnable(k.Get());
}

// The counterpart of AwakeAndEnable. Routines are stopped even on disabled components, while
// OnDisable goes only to those that are awake and enabled.
void Engine::Deactivate(GameObject* go, bool isRoot) {
    // Flags are already off; below the root only objects whose own switch is on were active.
    if (!isRoot && !go->activeSelf_) return;
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (!c->ReceivesCallbacks()) continue;
        routines_->StopAll(c);
        if (c->awoken_ && c->enabled_) Disable(c);
    }
    std::vector<Ref<GameObject>> kids;
    for (Transform* t : go->transform_->children_) kids.emplace_back(t->gameObject());
    for (auto& k : kids)
        if (k) Deactivate(k.Get(), false);
}

// `wasActive` is the root's effective state before the change. If that state did not flip, nothing
// happens: switching an object on beneath an inactive parent gives false before and false after,
// so no callback runs.
void Engine::ActivationChanged(GameObject* root, bool wasActive) {
    if (root->isTemplate_) return;
    Transform* p = root->transform_->parent_;
    bool parentActive = !p || p->gameObject()->activeInHierarchy_;
    bool now = root->activeSelf_ && parentActive;
    if (now == wasActive) return;
    // The flags of the whole subtree are settled before the first callback, so callbacks see a
    // consistent tree.
    ForSubtree(root, [&](GameObject* g) {
        Transform* gp = g->transform_->parent_;
        g->activeInHierarchy_ = g->activeSelf_ && (g == root ? parentActive : gp->gameObject()->activeInHierarchy_);
    });
    // During a build only the flags change; BuildScene does the waking.
    if (root->wakeDeferred_) return;
    if (now)
        AwakeAndEnable(root);
    else
        Deactivate(root, true);
}

void Engine::ParentChanged(GameObject* go, bool wasActive) {
    Transform* p = go->transform_->parent_;
    // The subtree joins the new parent's scene. An object moved to the top level keeps the scene
    // it had.
    if (p) {
        Scene* s = p->gameObject()->scene_;
        ForSubtree(go, [&](GameObject* g) { g->scene_ = s; });
    }
    ActivationChanged(go, wasActive);
}

void Engine::ComponentEnabledChanged(Component* c, bool wasEnabled) {
    // A component that is not awake, or whose object is inactive, needs no callback now:
    // AwakeAndEnable reads enabled_ when the object becomes active.
    if (!c->ReceivesCallbacks() || !c->awoken_ || !c->gameObject_->activeInHierarchy_ || c->destroyed_) return;
    if (c->enabled_ && !wasEnabled)
        Enable(c);
    else if (!c->enabled_ && wasEnabled)
        Disable(c);
}

// Bit i of the mask puts the component in list i, so a mask of 5 means Update and LateUpdate. The
// slot is stored so that RemoveFromLists can clear it without a search.
void Engine::AddToLists(Component* c) {
    unsigned mask = c->CallbackMask();
    for (int i = 0; i < 3; ++i) {
        if (mask & (1u << i)) {
            c->listIndex_[i] = int(lists_[i].size());
            lists_[i].push_back(c);
        }
    }
}

void Engine::RemoveFromLists(Component* c) {
    for (int i = 0; i < 3; ++i) {
        if (c->listIndex_[i] >= 0) {
            // Nulled and not erased: erasing would shift the slots other components have stored.
            // CompactLists closes the gap later.
            lists_[i][std::size_t(c->listIndex_[i])] = nullptr;
            c->listIndex_[i] = -1;
            listsDirty_ = true;
        }
    }
    std::replace(pendingStart_.begin(), pendingStart_.end(), c, static_cast<Component*>(nullptr));
}

void Engine::CompactLists() {
    if (!listsDirty_) return;
    for (int i = 0; i < 3; ++i) {
        auto& list = lists_[i];
        std::erase(list, nullptr);
        // Entries behind a gap have moved, so the slots are stored anew. With slot 1 empty, the
        // component from slot 2 now finds itself at 1.
        for (std::size_t k = 0; k < list.size(); ++k) list[k]->listIndex_[i] = int(k);
    }
    listsDirty_ = false;
}

// Copies the whole subtree without running any callback, then redirects references, sets the pose
// and flags, and wakes it last, so the first Awake sees a finished copy. Returns null for a
// template parent, under which nothing could become active.
GameObject* Engine::CloneObject(const GameObject* original, Transform* parent, const Vector3* position,
                                const Quaternion* rotation) {
    if (parent && parent->gameObject()->isTemplate_) {
        Log::Error(Str("cannot instantiate '", original->name(), "' under the template '", parent->name(), "'"));
        return nullptr;
    }
    // The copies skip OnComponentAttached, which would otherwise count this change.
    ++componentsVersion_;
    std::unordered_map<const Object*, Object*> map;
    detail::CloneContext ctx;
    detail::CloneContext::SetCurrent(&ctx);
    Scene* scene = parent ? parent->gameObject()->scene_ : (buildingScene_ ? buildingScene_ : activeScene_);

    std::function<GameObject*(const GameObject*, Transform*, bool)> copy = [&](const GameObject* src, Transform* into,
                                                                               bool isRoot) {
        // Only the root's name is marked: "Cat" becomes "Cat(Clone)", and its children keep their
        // names.
        auto go = std::unique_ptr<GameObject>(new GameObject(isRoot ? src->name_ + "(Clone)" : src->name_));
        GameObject* g = go.get();
        g->sequence_ = nextSequence_++;
        g->tag_ = src->tag_;
        g->layer_ = src->layer_;
        g->activeSelf_ = src->activeSelf_;
        // Stays off until the flags are worked out below, once all parents are linked.
        g->activeInHierarchy_ = false;
        g->scene_ = scene;
        g->wakeDeferred_ = buildingScene_ != nullptr;
        objects_.push_back(std::move(go));
        map[src] = g;
        for (auto& sc : src->components_) {
            std::unique_ptr<Component> c = sc->Clone();
            c->gameObject_ = g;
            c->sequence_ = nextSequence_++;
            map[sc.get()] = c.get();
            if (sc.get() == src->transform_) g->transform_ = static_cast<Transform*>(c.get());
            g->components_.push_back(std::move(c));
        }
        Transform* t = g->transform_;
        // The links are set to the copies here, so the new tree does not hang on the original's
        // parent or children. A root copy becomes the last child of `parent`.
        t->parent_ = into;
        t->children_.clear();
        if (into) into->children_.push_back(t);
        for (Transform* child : src->transform_->children_) copy(child->gameObject(), t, false);
        return g;
    };
    GameObject* root = copy(original, parent, true);
    detail::CloneContext::SetCurrent(nullptr);
    // Waits until the whole subtree is copied, because only then does the map hold the counterpart
    // of every original object and component.
    ctx.Apply(map);

    Transform* rt = root->transform_;
    if (!parent) {
        // A root copy takes the original's world pose.
        rt->localPosition_ = original->transform_->position();
        rt->localRotation_ = original->transform_->rotation();
    }
    // An explicit position or rotation replaces the one set so far, each on its own.
    if (position) rt->SetPosition(*position);
    if (rotation) rt->SetRotation(*rotation);

    bool parentActive = !parent || parent->gameObject()->activeInHierarchy_;
    ForSubtree(root, [&](GameObject* g) {
        Transform* gp = g->transform_->parent_;
        g->activeInHierarchy_ = g->activeSelf_ && (g == root ? parentActive : gp->gameObject()->activeInHierarchy_);
    });
    if (!root->wakeDeferred_) AwakeAndEnable(root);
    return root;
}

void Engine::QueueDestroy(Object* object, float delay) {
    if (auto* t = dynamic_cast<Transform*>(object)) {
        Log::Error(Str("a Transform cannot be destroyed on its own ('", t->name(), "'); destroy its object"));
        return;
    }
    // The token travels with the raw pointer so that ProcessDestroys can tell whether the object
    // has died in the meantime. A negative delay counts as 0, which means the end of the current
    // frame, and the delay runs on scaled time.
    pendingDestroy_.push_back({object, object->LifeToken(), time_.time + std::max(0.0f, delay)});
}

void Engine::ProcessDestroys(bool all) {
    if (pendingDestroy_.empty()) return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& p : pendingDestroy_) (all || p.due <= time_.time + 1e-5 ? due : later).push_back(p);
    // Put back before any callback runs. A destroy queued from an OnDestroy therefore goes into
    // the new list and waits for the next ProcessDestroys.
    pendingDestroy_ = std::move(later);
    for (auto& p : due) {
        auto* token = static_cast<detail::LifeToken*>(p.life.get());
        // Must come before the casts, which read the object itself. If a component was queued
        // twice, the first entry frees it and the second stops here.
        if (!token->object) continue; // already gone
        if (auto* go = dynamic_cast<GameObject*>(p.object))
            DestroyNow(go);
        else if (auto* c = dynamic_cast<Component*>(p.object))
            DestroyComponentNow(c);
    }
}

void Engine::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    // Set before the callbacks, so a nested destroy of the same component returns at once.
    c->destroyed_ = true;
    ++componentsVersion_;
    GameObject* go = c->gameObject_;
    routines_->StopAll(c);
    if (c->awoken_ && c->enabled_ && go->activeInHierarchy_) c->OnDisable();
    if (c->awoken_) c->OnDestroy();
    // Lists, invokes and routines must let go of the component first, because erasing it from its
    // object frees it immediately.
    RemoveFromLists(c);
    CancelInvokes(c, {}, true);
    auto& comps = go->components_;
    auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
    if (it != comps.end()) comps.erase(it);
}

// Ends a whole subtree but frees none of it. For a parent and child that are both active, the
// order is OnDisable on the parent, OnDisable on the child, OnDestroy on the parent, OnDestroy on
// the child.
void Engine::DestroyNow(GameObject* go) {
    if (go->destroyQueued_) return;
    ++componentsVersion_;
    std::vector<GameObject*> subtree;
    ForSubtree(go, [&](GameObject* g) { subtree.push_back(g); });
    // The whole subtree is marked before the first callback, so a nested DestroyNow on one of its
    // members does nothing.
    for (auto* g : subtree) g->destroyQueued_ = true;
    // Disable first (active ones), then destroy, each parent before its children.
    for (auto* g : subtree) {
        bool active = g->activeInHierarchy_;
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (!c->ReceivesCallbacks()) continue;
            routines_->StopAll(c);
            if (active && c->awoken_ && c->enabled_ && !c->destroyed_) c->OnDisable();
        }
    }
    for (auto* g : subtree) g->activeInHierarchy_ = false;
    for (auto* g : subtree) {
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            if (c->destroyed_) continue;
            c->destroyed_ = true;
            if (c->ReceivesCallbacks() && c->awoken_) c->OnDestroy();
        }
    }
    // Runs after the callbacks, so that routines and invokes they started are dropped too. The
    // systems hear of each object while it is still allocated.
    for (auto* g : subtree) {
        for (auto& c : g->components_) {
            routines_->StopAll(c.get());
            RemoveFromLists(c.get());
            CancelInvokes(c.get(), {}, true);
        }
        EachSystem(systems_, [g](EngineSystem* s) { s->OnObjectDestroyed(g); });
    }
    Transform* t = go->transform_;
    // Only the top of the subtree is cut loose, from a parent that may live on. The links inside
    // stay, since those objects are freed together.
    if (t->parent_) {
        auto& sib = t->parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), t));
        t->parent_ = nullptr;
        // Off its parent it is a root: what it cached came through the parent.
        t->Touch();
    }
    objectsErased_ = true;
}

void Engine::EraseDestroyed() {
    if (!objectsErased_) return;
    objectsErased_ = false;
    // Move the doomed out first so that destructors never see a half-erased vector.
    std::vector<std::unique_ptr<GameObject>> doomed;
    std::size_t keep = 0;
    // Survivors keep their relative order, which BuildScene relies on to wake objects in the order
    // they were made.
    for (auto& o : objects_) {
        if (o->destroyQueued_)
            doomed.push_back(std::move(o));
        else
            objects_[keep++] = std::move(o);
    }
    objects_.resize(keep);
    doomed.clear();
}

// Moves the whole tree of `go` to a scene that is made on first use and that a Single load leaves
// alone.
void Engine::MarkDontDestroyOnLoad(GameObject* go) {
    GameObject* root = go->transform_->root()->gameObject();
    if (root != go) Log::Warning(Str("'", go->name(), "' is not a root; its root '", root->name(), "' is kept"));
    if (!dontDestroyScene_) {
        scenes_.push_back(std::make_unique<Scene>(kDontDestroyName));
        dontDestroyScene_ = scenes_.back().get();
        dontDestroyScene_->loaded_ = true;
    }
    ForSubtree(root, [&](GameObject* g) { g->scene_ = dontDestroyScene_; });
}

void Engine::ForEachSceneObject(const std::function<void(GameObject*)>& fn) const {
    const std::size_t n = objects_.size();
    // Objects created by `fn` are not visited, as the count is fixed up front. The second bound
    // covers a list that shrinks during the walk.
    for (std::size_t i = 0; i < n && i < objects_.size(); ++i) {
        GameObject* go = objects_[i].get();
        if (!go->isTemplate_ && !go->destroyQueued_) fn(go);
    }
}

// ---------------------------------------------------------------------------------------------
// Delayed calls

void Engine::AddInvoke(Component* owner, std::string name, double due, float rate, std::function<void()> fn) {
    auto rec = std::make_unique<InvokeRecord>();
    rec->owner = owner;
    rec->name = std::move(name);
    rec->due = due;
    rec->rate = rate;
    // Keeps even a call that is already due from running before the next frame.
    rec->frame = time_.frameCount;
    rec->fn = std::move(fn);
    invokes_.push_back(std::move(rec));
}

void Engine::RunInvokes() {
    // Calls added by a running call lie beyond `n` and wait. The records are held by pointer, so
    // `r` stays valid when the vector grows.
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        InvokeRecord* r = invokes_[i].get();
        if (r->cancelled) continue;
        if (!r->owner) {
            r->cancelled = true;
            continue;
        }
        if (r->frame >= time_.frameCount || time_.time + 1e-5 < r->due) continue;
        if (r->rate > 0.0f) {
            // Counted from the due time and not from now, so lateness does not add up: due at 1.0
            // with a rate of 0.5 and run at 1.02, it is next due at 1.5. After a long frame it
            // catches up with one call per frame.
            r->due += r->rate;
            r->frame = time_.frameCount;
        } else {
            r->cancelled = true;
        }
        auto fn = r->fn; // the call may cancel (and so release) its own record
        fn();
    }
    std::erase_if(invokes_, [](auto& r) { return r->cancelled; });
}

void Engine::CancelInvokes(const Component* owner, std::string_view name, bool all) {
    for (auto& r : invokes_)
        if (r->owner.Get() == owner && (all || r->name == name)) r->cancelled = true;
}

bool Engine::HasInvoke(const Component* owner, std::string_view name, bool any) const {
    for (auto& r : invokes_)
        if (!r->cancelled && r->owner.Get() == owner && (any || r->name == name)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::QueueSceneLoad(const std::string& name, LoadSceneMode mode) {
    if (!SceneManager::Exists(name)) {
        Log::Error(Str("no scene named '", name, "' is registered"));
        return;
    }
    pendingLoads_.push_back({name, mode, nullptr});
}

std::shared_ptr<AsyncOperation> Engine::QueueSceneLoadAsync(const std::string& name, LoadSceneMode mode) {
    if (!SceneManager::Exists(name)) {
        Log::Error(Str("no scene named '", name, "' is registered"));
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = name;
    op->mode_ = mode;
    op->startedReal_ = time_.realtime;
    asyncLoads_.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> Engine::QueueSceneUnload(const std::string& name) {
    Scene* scene = nullptr;
    for (auto& s : scenes_)
        if (s->name() == name && s->isLoaded() && s.get() != dontDestroyScene_) scene = s.get();
    if (!scene) {
        Log::Error(Str("cannot unload '", name, "': no such scene is loaded"));
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName_ = name;
    op->unload_ = true;
    asyncLoads_.push_back(op);
    return op;
}

void Engine::ProcessLoads() {
    if (!pendingLoads_.empty()) {
        // Taken out first, so a load queued while a scene is being built or woken waits for the
        // next frame.
        auto loads = std::move(pendingLoads_);
        pendingLoads_.clear();
        for (auto& l : loads) BuildScene(l.name, l.mode);
    }
    if (asyncLoads_.empty()) return;
    // A copy, because finished operations are erased from asyncLoads_ during the loop and
    // callbacks may add new ones.
    auto ops = asyncLoads_;
    for (auto& op : ops) {
        if (op->unload_) {
            std::erase(asyncLoads_, op);
            for (auto& s : scenes_)
                if (s->name() == op->sceneName_ && s.get() != dontDestroyScene_) {
                    Scene* doomed = s.get();
                    UnloadScene(doomed);
                    break;
                }
            // Unloading may have taken the active scene. Another loaded one takes its place, or a
            // fresh empty one, so that new objects have a scene.
            if (!activeScene_) {
                for (auto& s : scenes_)
                    if (s.get() != dontDestroyScene_) activeScene_ = s.get();
                if (!activeScene_) {
                    scenes_.push_back(std::make_unique<Scene>("Untitled"));
                    activeScene_ = scenes_.back().get();
                    activeScene_->loaded_ = true;
                }
            }
            op->progress_ = 1.0f;
            op->done_ = true;
            continue;
        }
        float seconds = SceneManager::SimulatedLoadSeconds();
        double elapsed = time_.realtime - op->startedReal_;
        // Climbs to 0.9 over the simulated time, then holds there until activation is allowed.
        // With 2 seconds to load and 1 elapsed it reads 0.45; only the built scene brings 1.0.
        op->progress_ = seconds <= 0.0f ? 0.9f : float(std::min(0.9, 0.9 * elapsed / seconds));
        if (op->progress_ >= 0.9f && op->allowActivation_) {
            std::erase(asyncLoads_, op);
            BuildScene(op->sceneName_, op->mode_);
            op->progress_ = 1.0f;
            op->done_ = true;
        }
    }
}

Scene* Engine::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    // A Single load frees the old scenes' objects at once, while a callback on one of them could
    // still be running.
    if (inFrame_) {
        Log::Error("LoadSceneNow inside a frame; use SceneManager::LoadScene");
        return nullptr;
    }
    if (!SceneManager::Exists(name)) {
        Log::Error(Str("no scene named '", name, "' is registered"));
        return nullptr;
    }
    return BuildScene(name, mode);
}

// Frees the scene's objects at once instead of at the end of the frame. The systems are told while
// the scene still exists. activeScene_ may be null afterwards, and the callers here fill it again.
void Engine::UnloadScene(Scene* scene) {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (o->scene_ == scene && !o->transform_->parent_ && !o->destroyQueued_) roots.push_back(o.get());
    ++unloading_;
    for (auto* r : roots) DestroyNow(r);
    EraseDestroyed();
    --unloading_;
    EachSystem(systems_, [scene](EngineSystem* s) { s->OnSceneUnloaded(scene); });
    if (activeScene_ == scene) activeScene_ = nullptr;
    std::erase_if(scenes_, [scene](auto& s) { return s.get() == scene; });
}

Scene* Engine::BuildScene(const std::string& name, LoadSceneMode mode) {
    const SceneBuilder* builder = SceneManager::FindBuilder(name);
    if (!builder) return nullptr;
    if (mode == LoadSceneMode::Single) {
        // A copy of the list, since UnloadScene erases from scenes_.
        std::vector<Scene*> old;
        for (auto& s : scenes_)
            if (s.get() != dontDestroyScene_) old.push_back(s.get());
        for (auto* s : old) UnloadScene(s);
    }
    scenes_.push_back(std::make_unique<Scene>(name));
    Scene* scene = scenes_.back().get();
    if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = scene;

    // While this is set, new objects are marked wakeDeferred_ and join this scene, so the builder
    // can finish the scene before the first Awake.
    buildingScene_ = scene;
    (*builder)(*scene);
    buildingScene_ = nullptr;
    scene->loaded_ = true;

    // Everything the builder made wakes now, in the order it was made (also what it moved to the
    // survivors' scene).
    std::vector<Ref<GameObject>> made;
    // The marks of all objects are cleared before the first callback, so that activation changes
    // made by an Awake take effect at once. Templates lose the mark but are not woken.
    for (auto& o : objects_) {
        if (!o->wakeDeferred_) continue;
        o->wakeDeferred_ = false;
        if (!o->isTemplate_) made.emplace_back(o.get());
    }
    for (auto& r : made) {
        GameObject* go = r.Get();
        if (!go || !go->activeInHierarchy_ || go->destroyQueued_) continue;
        auto& comps = go->components_;
        for (std::size_t i = 0; i < comps.size(); ++i) {
            Component* c = comps[i].get();
            // An earlier Awake may already have woken this object by activating it. Children need
            // no descent here, because they have their own entries in `made`.
            if (!c->ReceivesCallbacks() || c->awoken_ || c->destroyed_) continue;
            c->awoken_ = true;
            AddToLists(c);
            c->Awake();
            if (c->enabled_ && go->activeInHierarchy_) Enable(c);
            if (!go->activeInHierarchy_) break;
        }
    }
    Log::Info(Str("scene '", name, "' loaded"));
    return scene;
}

// ---------------------------------------------------------------------------------------------

std::size_t Engine::NextSystemTypeId() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1);
}

void Engine::AddSystem(EngineSystem* system) {
    // Adding a system twice has no effect. Systems are called in the order they were added.
    if (std::find(systems_.begin(), systems_.end(), system) != systems_.end()) return;
    systems_.push_back(system);
    ++systemsVersion_;
}

void Engine::RemoveSystem(EngineSystem* system) {
    if (std::erase(systems_, system) > 0) ++systemsVersion_;
}

// Pause and focus reach every awake component on an active object; a callback may destroy others.
void Engine::BroadcastToActive(const std::function<void(Component*)>& call) {
    // Collected before the first call, so callbacks cannot disturb the walk; a target destroyed by
    // an earlier one is skipped.
    std::vector<Ref<Component>> targets;
    ForEachSceneObject([&](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        for (auto& c : go->components())
            if (c->ReceivesCallbacks() && c->awoken_) targets.emplace_back(c.get());
    });
    for (auto& c : targets)
        if (c) call(c.Get());
}

void Engine::SetApplicationPaused(bool paused) {
    BroadcastToActive([paused](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::SetApplicationFocused(bool focused) {
    BroadcastToActive([focused](Component* c) { c->OnApplicationFocus(focused); });
}

} // namespace engine
