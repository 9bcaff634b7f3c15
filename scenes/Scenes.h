#pragma once
#include <string>

namespace scenes {

// Registers every scene builder with the engine's scene registry.
void RegisterAll();
// The scene the program starts in.
std::string FirstScene();

// The objects the first scene makes and that live on across scenes: the services object (ads, the
// main-thread dispatcher, the reminders under it) and analytics, which starts remote configuration.
// The consent popup and the loading screen are the first scene's own and are not made here.
// Makes nothing when the services object already exists.
void BuildServices();

// A run that starts in `scene` instead of the first one: its first build makes the services
// first, without the first scene's popup and waits, so every service path works there too.
void StartDirectly(const std::string& scene);

} // namespace scenes
