#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
class GameObject;

using SceneBuilder = std::function<void(Scene&)>;
enum class LoadSceneMode { Single, Additive };

// A loaded scene. Its objects are created by a registered builder; they all wake up together
// when the builder has finished, as if they had been loaded from a file.
class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }

    // Components of these types start first, in this order; every other component starts
    // afterwards in creation order.
    void SetStartOrder(std::vector<std::string> typeNames) { startOrder_ = std::move(typeNames); }
    const std::vector<std::string>& startOrder() const { return startOrder_; }
    int StartRank(std::string_view typeName) const;

    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class Engine;
    std::string name_;
    bool loaded_ = false;
    std::vector<std::string> startOrder_;
};

// A scene load in progress. Progress stops at 0.9 while activation is held.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }

private:
    friend class Engine;
    std::string sceneName_;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    bool unload_ = false;
    float progress_ = 0.0f;
    double startedReal_ = 0;
    bool allowActivation_ = true;
    bool done_ = false;
};

class SceneManager {
public:
    // Scene names map to builders registered in code; a name never becomes a file path.
    static void Register(const std::string& name, SceneBuilder builder);
    static bool Exists(std::string_view name);
    static std::vector<std::string> RegisteredNames();

    // Loads at the start of the next frame. Unknown names log an error and do nothing.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Unknown names log an error and return nullptr.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads a loaded scene (its objects are destroyed) at the start of the next frame; the
    // operation is done from then on. Unknown or not loaded: an error log and nullptr.
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    static Scene* GetActiveScene();
    static Scene* GetSceneByName(std::string_view name);
    static int sceneCount();

    // How long (real seconds) a background load takes before it reaches 0.9.
    static void SetSimulatedLoadSeconds(float seconds);
    static float SimulatedLoadSeconds();

    static const SceneBuilder* FindBuilder(std::string_view name);
};

} // namespace engine
