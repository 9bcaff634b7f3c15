// STAND-IN for the game scene "FurlaneScene2", so the loading flow runs end to end before the store
// exists. It only shows a label, asks for the banner and tries one rewarded video and one
// interstitial through the ads facade. The real scene builder replaces this file.
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Ui.h"
#include "game/services/AdsController.h"
#include "game/services/SplashScene.h"
#include "scenes/Scenes.h"

namespace {
using namespace engine;

struct GameScenePlaceholder : Component {
    ENGINE_COMPONENT(GameScenePlaceholder)

    void Start() override {
        Log::Info("game scene placeholder: the store is not built yet");
        if (AdsController::instance) AdsController::instance->ShowBannerAd();
        Invoke("TryRewarded", 3.0f, [] {
            AdsController* ads = AdsController::instance;
            if (!ads || !ads->IsRewardedVideoAvailable()) return Log::Info("game scene placeholder: no rewarded video");
            ads->ShowRewardedVideo([](bool rewarded) {
                Log::Info(rewarded ? "game scene placeholder: rewarded" : "game scene placeholder: closed without reward");
            }, {}, "FreeMoney");
        });
        Invoke("TryInter", 12.0f, [] {
            AdsController* ads = AdsController::instance;
            if (ads && ads->IsInterAdAvailable()) ads->ShowInterAd({}, "ShowInter");
        });
    }
};

void BuildPlaceholder(Scene&) {
    GameObject* canvas = Ui::CreateCanvas("PlaceholderCanvas");
    auto* label = Ui::Create<Text>("Label", canvas->transform(), {0, 0}, {1400, 200});
    label->SetText("Pet Shop: the store opens here (placeholder scene)");
    label->SetFontSize(48);
    label->SetAlignment(TextAnchor::MiddleCenter);
    GameObject::Create("GameScenePlaceholder")->AddComponent<GameScenePlaceholder>();
}

} // namespace

namespace scenes {

void RegisterFurlaneScene2Placeholder() { SceneManager::Register(SplashScene::kGameScene, BuildPlaceholder); }

} // namespace scenes
