/*
 * Gives scripts their way to create, find, copy, switch and destroy objects. The lasting work goes
 * to the current Engine, which owns the objects, so one must exist before these calls. Searches
 * walk the engine's objects in creation order, which leaves templates out and makes the oldest
 * match win.
 */
#include "engine/GameObject.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) { return Engine::Current()->NewObject(std::move(name), false); }

GameObject* GameObject::CreateTemplate(std::string name) {
    return Engine::Current()->NewObject(std::move(name), true);
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    if (!parent) return Create(std::move(name));
    // The template flag is taken from the parent at creation, so a template's child is never
    // treated as a scene object, not even before SetParent links it.
    GameObject* go = Engine::Current()->NewObject(std::move(name), parent->gameObject()->isTemplate());
    go->transform()->SetParent(parent, false);
    return go;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    // The engine is told last, when the component already knows its object and sits in the list,
    // so whatever runs from here can look it up.
    Engine::Current()->OnComponentAttached(raw);
    return raw;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    // Only the object's own flag changes here. An inactive parent can still keep it inactive, so
    // the engine gets the earlier effective state to compare with.
    bool was = activeInHierarchy_;
    activeSelf_ = value;
    Engine::Current()->ActivationChanged(this, was);
}

std::string GameObject::Path() const {
    std::string p = name_;
    for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
    return p;
}

namespace {
// Looks at direct children and takes the first active one with the name; a later sibling of the
// same name is not tried.
Transform* ActiveChild(Transform* t, std::string_view name) {
    for (int i = 0; i < t->childCount(); ++i) {
        Transform* c = t->GetChild(i);
        if (c->gameObject()->activeInHierarchy() && c->gameObject()->name() == name) return c;
    }
    return nullptr;
}

// Empty pieces are dropped, so "/A//B/" gives "A" and "B". The pieces are views into `path` and
// must not outlive its text.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}
} // namespace

// Without a leading slash the first name may match at any depth; with one, only an object without
// a parent counts. An empty string or a lone "/" finds nothing.
GameObject* GameObject::Find(std::string_view nameOrPath) {
    bool fromRoot = !nameOrPath.empty() && nameOrPath.front() == '/';
    auto parts = SplitPath(nameOrPath);
    if (parts.empty()) return nullptr;
    GameObject* found = nullptr;
    Engine::Current()->ForEachSceneObject([&](GameObject* go) {
        if (found || !go->activeInHierarchy() || go->name() != parts[0]) return;
        if (fromRoot && go->transform()->parent()) return;
        Transform* t = go->transform();
        // A missing child ends this candidate with null, and the walk goes on to the next object
        // bearing the first name.
        for (std::size_t i = 1; t && i < parts.size(); ++i) t = ActiveChild(t, parts[i]);
        if (t) found = t->gameObject();
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    Engine::Current()->ForEachSceneObject([&](GameObject* go) {
        // The walk can't be stopped early, so the check on `found` keeps the first match from
        // being replaced.
        if (!found && go->activeInHierarchy() && go->tag() == tag) found = go;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    Engine::Current()->ForEachSceneObject([&](GameObject* go) {
        if (go->activeInHierarchy() && go->tag() == tag) out.push_back(go);
    });
    return out;
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) {
        Log::Error("Instantiate of a null object");
        return nullptr;
    }
    return Engine::Current()->CloneObject(original, parent);
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    // The pose must be in place before the copy wakes up, so clone under a held wake.
    GameObject* go = Engine::Current()->CloneObject(original, parent, &position, &rotation);
    return go;
}

void Destroy(Object* object, float delay) {
    // A null object is ignored here, unlike in Instantiate above, which logs an error for it.
    if (object) Engine::Current()->QueueDestroy(object, delay);
}

void DontDestroyOnLoad(GameObject* object) {
    if (object) Engine::Current()->MarkDontDestroyOnLoad(object);
}

} // namespace engine
