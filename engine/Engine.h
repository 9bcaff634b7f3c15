#pragma once
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Math.h"
#include "engine/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Object;
class RoutineScheduler;
class Transform;

// A part of the engine that hooks into the frame loop (physics, navigation, tweens, UI, ...).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnFrameStart() {}            // before any script callback of the frame
    virtual void OnFixedStep(float /*dt*/) {} // after the scripts' FixedUpdate
    virtual void OnAfterUpdate() {}           // after Update, routines and delayed calls
    virtual void OnAfterLateUpdate() {}       // rendering happens here
    virtual void OnObjectDestroyed(GameObject*) {}
    virtual void OnSceneUnloaded(Scene*) {}
};

struct EngineOptions {
    bool headless = true;
};

// Owns every object and runs the frame loop. One exists at a time; the static script APIs
// (Time, SceneManager, GameObject::Find, ...) talk to the current one.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();
    const EngineOptions& options() const { return options_; }

    // One frame: pending loads, starts, fixed steps, Update, routines, LateUpdate, end of frame.
    void Tick(float unscaledDelta);
    void RunFrames(int frames, float delta);
    // Runs whole frames of `delta` until at least `seconds` of unscaled time have passed.
    void RunSeconds(double seconds, float delta);

    // Builds a registered scene at once (outside a frame): the test harness and the runner use it.
    Scene* LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);

    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);
    // Scripts ask for systems many times a frame: each type's answer (null too) is kept until the
    // list of systems changes.
    template <class T>
    T* GetSystem() const {
        const std::size_t id = SystemTypeId<T>();
        if (id < systemCache_.size() && systemCache_[id].version == systemsVersion_)
            return static_cast<T*>(systemCache_[id].system);
        T* found = nullptr;
        for (auto* s : systems_)
            if ((found = dynamic_cast<T*>(s))) break;
        if (id >= systemCache_.size()) systemCache_.resize(id + 1);
        systemCache_[id] = {found, systemsVersion_};
        return found;
    }
    // A system the engine owns, made on first use and destroyed with the engine (after every
    // object is gone), e.g. the tween runner.
    template <class T>
    T& GetOrCreateSystem() {
        if (T* p = GetSystem<T>()) return *p;
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        ownedSystems_.push_back(std::move(owned));
        AddSystem(raw);
        return *raw;
    }

    void SetApplicationPaused(bool paused);
    void SetApplicationFocused(bool focused);
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // True while a scene unload or the engine's teardown destroys objects: systems stay silent
    // then (no trigger exits into half-torn scenes).
    bool isUnloading() const { return unloading_ > 0; }
    TimeState& time() { return time_; }
    RoutineScheduler& routines() { return *routines_; }
    Scene* activeScene() const { return activeScene_; }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    std::size_t objectCount() const { return objects_.size(); }
    // Changes whenever a component is added to or removed from any object: what a system remembers
    // about the components of objects holds while it stays the same.
    std::uint64_t componentsVersion() const { return componentsVersion_; }

    // Every live, non-template object in creation order (the callback may not create or destroy).
    void ForEachSceneObject(const std::function<void(GameObject*)>& fn) const;

    // --- used by GameObject / Component / Transform ---
    GameObject* NewObject(std::string name, bool isTemplate);
    void OnComponentAttached(Component* c);
    void ActivationChanged(GameObject* root, bool wasActiveInHierarchy);
    void ParentChanged(GameObject* go, bool wasActiveInHierarchy);
    void ComponentEnabledChanged(Component* c, bool wasEnabled);
    GameObject* CloneObject(const GameObject* original, Transform* parent, const Vector3* position = nullptr,
                            const Quaternion* rotation = nullptr);
    void QueueDestroy(Object* object, float delay);
    void MarkDontDestroyOnLoad(GameObject* go);
    void QueueSceneLoad(const std::string& name, LoadSceneMode mode);
    std::shared_ptr<AsyncOperation> QueueSceneLoadAsync(const std::string& name, LoadSceneMode mode);
    std::shared_ptr<AsyncOperation> QueueSceneUnload(const std::string& name);

    // Delayed calls.
    void AddInvoke(Component* owner, std::string name, double due, float rate, std::function<void()> fn);
    void CancelInvokes(const Component* owner, std::string_view name, bool all);
    bool HasInvoke(const Component* owner, std::string_view name, bool any) const;

private:
    struct InvokeRecord;
    struct CachedSystem {
        void* system = nullptr; // already the asked-for type
        std::uint64_t version = 0;
    };
    static std::size_t NextSystemTypeId();
    template <class T>
    static std::size_t SystemTypeId() {
        static const std::size_t id = NextSystemTypeId();
        return id;
    }
    struct PendingDestroy {
        Object* object;
        std::shared_ptr<void> life; // keeps the token to tell whether it is still alive
        double due;
    };
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op; // null for a plain load
    };

    void RunStarts();
    void RunFixedSteps();
    void RunList(int which);
    void RunInvokes();
    void ProcessDestroys(bool all);
    void ProcessLoads();
    Scene* BuildScene(const std::string& name, LoadSceneMode mode);
    void UnloadScene(Scene* scene);
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void EraseDestroyed();
    void AwakeAndEnable(GameObject* go);
    void Deactivate(GameObject* go, bool isRoot);
    void Enable(Component* c);
    void Disable(Component* c);
    void AddToLists(Component* c);
    void RemoveFromLists(Component* c);
    void CompactLists();
    void DestroyEverything();
    void BroadcastToActive(const std::function<void(Component*)>& call);

    EngineOptions options_;
    TimeState time_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::vector<std::unique_ptr<GameObject>> objects_; // creation order
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* dontDestroyScene_ = nullptr;
    Scene* buildingScene_ = nullptr; // objects made while a builder runs wake up when it returns
    std::vector<Component*> lists_[3]; // Update, FixedUpdate, LateUpdate
    bool listsDirty_ = false;
    std::vector<Component*> pendingStart_;
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<std::shared_ptr<AsyncOperation>> asyncLoads_;
    std::vector<std::unique_ptr<InvokeRecord>> invokes_;
    std::vector<EngineSystem*> systems_;
    std::uint64_t systemsVersion_ = 1; // changes with systems_; no cache entry starts valid
    mutable std::vector<CachedSystem> systemCache_; // by SystemTypeId
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems_;
    std::uint64_t nextSequence_ = 1;
    std::uint64_t componentsVersion_ = 1;
    bool objectsErased_ = false;
    bool inFrame_ = false;
    int unloading_ = 0;
    bool quitRequested_ = false;
};

} // namespace engine
