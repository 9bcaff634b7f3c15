// The store played by the scripted first-time player: from wherever the saved tutorial stands
// through the tutorial proper, the garbage hint, the trade up to store level 2 and the licence
// hint, by taps and aim alone. A run stopped part way goes on from the saved step the next time
// (`petshop --headless --scene TutorialRun --data-dir DIR`).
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
        // To the end of the licence hint, which waits for store level 2: the script trades for it.
        engine::GameObject::Create("TutorialAutoPlay")->AddComponent<Tovanix::TutorialAutoPlay>()->stopAt = 37;
    });
}

} // namespace scenes
