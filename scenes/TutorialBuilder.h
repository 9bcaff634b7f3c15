#pragma once
// The tutorial's objects in the store: its message panels (texts from store_texts.json, key
// "tutorial"), the hands over the controls they point at, the world arrow and the four cut-in
// cameras, wired into the HUD's Tutorial.
#include "game/ui/Tutorial.h"
#include "game/world/GameController.h"

#include <filesystem>
#include <string>
#include <vector>

namespace scenes {

// The panel texts, 21 of them; a missing or short list is logged and filled with placeholders.
std::vector<std::string> LoadTutorialTexts(const std::filesystem::path& path);

// Builds under the HUD's tutorial (after the HUD, the player, the catalogue and the store).
Tovanix::Tutorial* BuildTutorial(Tovanix::GameController& gc);

} // namespace scenes
