// The store played by the scripted first-time player: from wherever the saved tutorial stands
// through the tutorial proper and the garbage hint, by taps and aim alone. A run stopped part
// way goes on from the saved step the next time (`petshop --headless --scene TutorialRun
// --data-dir DIR`).
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/services/SplashScene.h"
#include "game/ui/TutorialAutoPlay.h"

namespace scenes {

void RegisterTutorialRunScene() {
    engine::SceneManager::Register("TutorialRun", [](engine::Scene& scene) {
        const engine::SceneBuilder* store = engine::SceneManager::FindBuilder(SplashScene::kGameScene);
        if (!store) {
            engine::Log::Error("TutorialRun: the game scene is not registered; nothing to play");
            return;
        }
        (*store)(scene);
        // On through the garbage hint; the licence hint waits for store level 2, which takes days of trade.
        engine::GameObject::Create("TutorialAutoPlay")->AddComponent<Tovanix::TutorialAutoPlay>()->stopAt = 37;
    });
}

} // namespace scenes
