#pragma once
// The store scene with its audit alongside, for the suites that check what the audit finds.
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/services/SplashScene.h"
#include "game/world/StoreAudit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace audittest {

inline std::string All(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

inline void AddAudit() { engine::GameObject::Create("StoreAudit")->AddComponent<Tovanix::StoreAudit>(); }

constexpr const char* kAuditedStore = "AuditedStore";

// Registers the game scene with an audit as kAuditedStore (once per process).
inline void RegisterAuditedStore() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::SceneManager::Register(kAuditedStore, [](engine::Scene& scene) {
        const engine::SceneBuilder* store = engine::SceneManager::FindBuilder(SplashScene::kGameScene);
        ASSERT_TRUE(store);
        (*store)(scene);
        AddAudit();
    });
}

} // namespace audittest
