#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
class Transform;

class GameObject final : public Object {
public:
    // A new, active object at the root of the active scene.
    static GameObject* Create(std::string name = "GameObject");
    // A template (an asset): never updated, never found, only copied by Instantiate.
    // It lives as long as the scene that was active when it was made.
    static GameObject* CreateTemplate(std::string name);
    // A new object under `parent` (a template's child is part of the template).
    static GameObject* Create(std::string name, Transform* parent);

    static GameObject* Find(std::string_view nameOrPath); // active objects only; "A/B/C" walks children
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    bool isTemplate() const { return isTemplate_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AttachComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Full path from the root, "Root/Child/Leaf".
    std::string Path() const;

private:
    friend class Engine;
    friend class Transform;
    explicit GameObject(std::string name);
    Component* AttachComponent(std::unique_ptr<Component> c);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool isTemplate_ = false;
    bool destroyQueued_ = false;
    bool wakeDeferred_ = false; // made while a scene builder runs: wakes when the builder returns
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::uint64_t sequence_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

// Copies a template (or any object) with its children, components and field values. The copy
// is active if the original is; references inside the copied hierarchy point into the copy.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* originalComponent, Transform* parent = nullptr);

// Deferred to the end of the frame (or after `delay` scaled seconds). Safe to call twice.
void Destroy(Object* object, float delay = 0.0f);
// Keeps a root object (and its children) alive across single scene loads.
void DontDestroyOnLoad(GameObject* object);

template <class T>
T* FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

} // namespace engine

#include "engine/Transform.h"
#include "engine/Engine.h"

namespace engine {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* p = GetComponent<T>()) return p;
    for (int i = 0; i < transform_->childCount(); ++i)
        if (auto* p = transform_->GetChild(i)->gameObject()->template GetComponentInChildren<T>(includeInactive))
            return p;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto* p : GetComponents<T>()) out.push_back(p);
    for (int i = 0; i < transform_->childCount(); ++i)
        for (auto* p : transform_->GetChild(i)->gameObject()->template GetComponentsInChildren<T>(includeInactive))
            out.push_back(p);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
        if (t->gameObject()->activeInHierarchy())
            if (auto* p = t->gameObject()->template GetComponent<T>()) return p;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }

template <class T>
T* Instantiate(const T* originalComponent, Transform* parent) {
    if (!originalComponent) return nullptr;
    const GameObject* src = originalComponent->gameObject();
    // The copy's component sits at the same index as the original's.
    std::size_t index = 0;
    for (; index < src->components().size(); ++index)
        if (src->components()[index].get() == originalComponent) break;
    GameObject* copy = Instantiate(src, parent);
    return copy ? dynamic_cast<T*>(copy->components()[index].get()) : nullptr;
}

template <class T>
T* FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    Engine::Current()->ForEachSceneObject([&](GameObject* go) {
        if (found || (!includeInactive && !go->activeInHierarchy())) return;
        found = go->GetComponent<T>();
    });
    return found;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    Engine::Current()->ForEachSceneObject([&](GameObject* go) {
        if (!includeInactive && !go->activeInHierarchy()) return;
        for (auto* c : go->GetComponents<T>()) out.push_back(c);
    });
    return out;
}

} // namespace engine
