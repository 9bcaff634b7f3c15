#pragma once
#include "engine/Object.h"
#include "engine/Routine.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

class GameObject;
class Transform;
class Collider;
class Engine;

namespace detail {
enum CallbackBits : unsigned {
    kUpdate = 1u << 0,
    kFixedUpdate = 1u << 1,
    kLateUpdate = 1u << 2,
    kTriggerStay = 1u << 3, // not an update list: physics sends stays only to these
};
} // namespace detail

// Base of every script and engine component. Callbacks follow the usual engine order:
// Awake when the object is first active, OnEnable on each enabling (synchronously inside
// SetActive), Start once before the first update, then Update / FixedUpdate / LateUpdate
// while the component is enabled on an active object; OnDisable and OnDestroy on the way out.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other); // copies fields for Instantiate; engine state starts fresh
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Lifecycle, overridden by scripts.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerStay(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}

    // Routines stop when the object is deactivated or destroyed (not when only disabled).
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Delayed calls by name, on scaled time. They keep running while the object is inactive.
    void Invoke(std::string name, float delay, std::function<void()> fn);
    void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual const char* TypeName() const = 0;
    virtual unsigned CallbackMask() const { return 0; }
    // Transform and other engine parts that never receive script callbacks say so.
    virtual bool ReceivesCallbacks() const { return true; }

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class Engine;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    std::uint64_t sequence_ = 0; // creation order, for deterministic start and update order
    int listIndex_[3] = {-1, -1, -1};
};


} // namespace engine

// Put inside every concrete component class. Gives Instantiate its copy and the engine the
// type's name and which per-frame callbacks it overrides. Leaves access at public.
#define ENGINE_COMPONENT(T)                                                                        \
public:                                                                                            \
    std::unique_ptr<::engine::Component> Clone() const override { return std::make_unique<T>(*this); } \
    const char* TypeName() const override { return #T; }                                           \
    unsigned CallbackMask() const override {                                                       \
        using Base_ = ::engine::Component;                                                         \
        unsigned m = 0;                                                                            \
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Base_::*)()>) m |= ::engine::detail::kUpdate; \
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Base_::*)()>) m |= ::engine::detail::kFixedUpdate; \
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Base_::*)()>) m |= ::engine::detail::kLateUpdate; \
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), void (Base_::*)(::engine::Collider*)>) m |= ::engine::detail::kTriggerStay; \
        return m;                                                                                  \
    }                                                                                              \
                                                                                                   \
public:
