#pragma once
// Drives the real frame loop from C++ tests: its own data directory and preference store,
// a named scene, frames or seconds stepped on a fixed frame step.
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class Harness {
public:
    struct Options {
        std::optional<std::uint32_t> seed = 12345u;
        float frameStep = 1.0f / 60.0f;
        // Empty: a fresh temporary directory, removed again by the destructor.
        std::filesystem::path dataDir;
    };

    Harness();
    explicit Harness(Options options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Engine& engine() { return *engine_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    Scene* Load(const std::string& sceneName);
    void Frames(int n);
    void Seconds(double s);

    GameObject* Find(const std::string& path) const { return GameObject::Find(path); }
    template <class T>
    T* Get(const std::string& path) const {
        GameObject* go = Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }

    // Ends this engine as a player's quit would (the store is flushed) and starts a new one on
    // the same data directory: what survives is what a restart would see.
    void Restart();
    // Ends it as a crash would: nothing held in memory reaches the store.
    void Crash();

private:
    void Start();
    void Stop(bool flush);

    Options options_;
    std::filesystem::path dataDir_;
    bool ownsDir_ = false;
    std::unique_ptr<Engine> engine_;
};

} // namespace engine
