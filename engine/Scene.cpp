/*
 * Keeps a process-wide table of scene builders by name and passes loading, unloading and scene
 * queries on to the current engine. The table and the simulated load time live outside the engine,
 * so they can be set before one is running; the other calls need a current engine. Loads and
 * unloads are only queued here.
 */
#include "engine/Scene.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

#include <map>

namespace engine {
namespace {
struct Registry {
    std::map<std::string, SceneBuilder, std::less<>> builders;
    float loadSeconds = 0.5f;
};
// Built on first use, so registering from another file's static initialiser works.
Registry& Reg() {
    static Registry r;
    return r;
}
} // namespace

int Scene::StartRank(std::string_view typeName) const {
    for (std::size_t i = 0; i < startOrder_.size(); ++i)
        if (startOrder_[i] == typeName) return int(i);
    // Far above real positions: with {"A", "B"}, B ranks 1 and an unlisted C 1048576. Unlisted
    // types tie.
    return 1 << 20;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    Engine::Current()->ForEachSceneObject([&](GameObject* go) {
        if (go->scene() == this && !go->transform()->parent()) roots.push_back(go);
    });
    return roots;
}

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
    // A name registered twice keeps the later builder.
    Reg().builders[name] = std::move(builder);
}

bool SceneManager::Exists(std::string_view name) { return Reg().builders.find(name) != Reg().builders.end(); }

std::vector<std::string> SceneManager::RegisteredNames() {
    std::vector<std::string> names;
    for (auto& [n, b] : Reg().builders) names.push_back(n);
    return names;
}

const SceneBuilder* SceneManager::FindBuilder(std::string_view name) {
    auto it = Reg().builders.find(name);
    // Map nodes stay put, so the pointer survives later registrations of other names.
    return it == Reg().builders.end() ? nullptr : &it->second;
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    Engine::Current()->QueueSceneLoad(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    return Engine::Current()->QueueSceneLoadAsync(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    return Engine::Current()->QueueSceneUnload(name);
}

Scene* SceneManager::GetActiveScene() { return Engine::Current()->activeScene(); }

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (auto& s : Engine::Current()->scenes())
        if (s->name() == name) return s.get();
    return nullptr;
}

int SceneManager::sceneCount() {
    int n = 0;
    // The DontDestroyOnLoad scene is left out of the count, though GetSceneByName can still return
    // it.
    for (auto& s : Engine::Current()->scenes())
        if (s->name() != "DontDestroyOnLoad") ++n;
    return n;
}

void SceneManager::SetSimulatedLoadSeconds(float seconds) { Reg().loadSeconds = seconds < 0 ? 0 : seconds; }
float SceneManager::SimulatedLoadSeconds() { return Reg().loadSeconds; }

} // namespace engine
