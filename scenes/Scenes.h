#pragma once
#include <string>

namespace scenes {

// Registers every scene builder with the engine's scene registry.
void RegisterAll();
// The scene the program starts in.
std::string FirstScene();

} // namespace scenes
