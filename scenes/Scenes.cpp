/*
 * Calls the register function of each scene listed here; the functions are declared by hand, so a
 * new scene needs both a declaration and a call in RegisterAll, while FirstScene must name a
 * registered scene.
 */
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
void RegisterAutoplayScene();

void RegisterAll() {
    RegisterDemoScene();
    RegisterCheckoutDemoScene();
    RegisterRenderDemoScene();
    RegisterLoadingScene();
    RegisterFurlaneScene2();
    RegisterGiftPanelsScene();
    RegisterRewardCrateDemoScene();
    RegisterTutorialRunScene();
    RegisterAutoplayScene();
}

std::string FirstScene() { return "Loading"; }

} // namespace scenes
