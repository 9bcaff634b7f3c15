#include "scenes/Scenes.h"

namespace scenes {

void RegisterDemoScene();

void RegisterAll() { RegisterDemoScene(); }

std::string FirstScene() { return "Demo"; }

} // namespace scenes
