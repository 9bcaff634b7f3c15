#include "scenes/Scenes.h"

namespace scenes {

void RegisterDemoScene();
void RegisterCheckoutDemoScene();
void RegisterRenderDemoScene();
void RegisterLoadingScene();
void RegisterFurlaneScene2();

void RegisterAll() {
    RegisterDemoScene();
    RegisterCheckoutDemoScene();
    RegisterRenderDemoScene();
    RegisterLoadingScene();
    RegisterFurlaneScene2();
}

std::string FirstScene() { return "Loading"; }

} // namespace scenes
