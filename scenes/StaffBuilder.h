#pragma once
// The store's staff: the hired cashier's figure and walk, the services panel with its Service
// and Staff tabs and the HUD button that opens it, the greeters' hire panel, and the day
// strip's hire buttons on the lines that call for them.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Tovanix {
class GameController;
class InforNewDay;
class UIInGame;
} // namespace Tovanix

namespace scenes {

struct StaffPrices {
    float cashier = 120.0f;
    float cleaner = 100.0f;
    static std::filesystem::path DefaultPath();
    // A missing or unusable file or value keeps the price above, logged.
    static StaffPrices Load(const std::filesystem::path& path);
};

// Body `body` (0 female, 1 male) of a staff figure under `root`, in the figure's two skins, each
// posed from `root`'s animator; the skins are appended to `skins`.
engine::GameObject* StaffBody(int body, const std::string& file, engine::GameObject* root,
                              std::vector<engine::Ref<engine::GameObject>>& skins);
// The walking agent every member of staff has.
void AddStaffAgent(engine::GameObject* root, float speed);

// Dresses the hub's cashier: two bodies with two skins each, animator, agent, its own camera.
void BuildCashier(Tovanix::GameController& gc);
// The services panel and the greeters' panel into the registry, the services button on the HUD,
// and the strip's hire buttons onto their lines.
void BuildStaffPanels(Tovanix::UIInGame& hud, Tovanix::InforNewDay& day, engine::Transform* root);

} // namespace scenes
