#include "scenes/Scenes.h"

namespace scenes {

void RegisterDemoScene();
void RegisterRenderDemoScene();
void RegisterLoadingScene();
void RegisterFurlaneScene2Placeholder();

void RegisterAll() {
    RegisterDemoScene();
    RegisterRenderDemoScene();
    RegisterLoadingScene();
    // A stand-in until the store scene is built.
    RegisterFurlaneScene2Placeholder();
}

std::string FirstScene() { return "Loading"; }

} // namespace scenes
