#include "scenes/Scenes.h"

namespace scenes {

void RegisterDemoScene();
void RegisterCheckoutDemoScene();
void RegisterRenderDemoScene();
void RegisterLoadingScene();
void RegisterFurlaneScene2();
void RegisterGiftPanelsScene();
void RegisterRewardCrateDemoScene();
void RegisterTutorialRunScene();

void RegisterAll() {
    RegisterDemoScene();
    RegisterCheckoutDemoScene();
    RegisterRenderDemoScene();
    RegisterLoadingScene();
    RegisterFurlaneScene2();
    RegisterGiftPanelsScene();
    RegisterRewardCrateDemoScene();
    RegisterTutorialRunScene();
}

std::string FirstScene() { return "Loading"; }

} // namespace scenes
