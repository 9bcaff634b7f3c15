#pragma once
// The catalogue's reward page (tab 3), built on the page object the catalogue window gives it.
//
// Element paths under the HUD canvas (for the desktop keys and the tests):
//   PanelShop/Window/PageRewards/Slots/SlotIAP<i>/BtnIAP     i = 0..13 (0 free money, 7 free energy)
//   PanelShop/Window/PageRewards/NoAds/BtnRemoveAds
#include "engine/Transform.h"
#include "game/ui/PanelIAP.h"

#include <filesystem>
#include <string>
#include <vector>

namespace scenes {

// The page's amounts, key "rewardPage" of assets/data/offers.json:
//   {"amounts": [14 whole numbers]}: entries 0 and 7 label the free slots, 1-6 are the money
//   packs and 8-13 the energy packs.
struct RewardPageData {
    static constexpr int kSlots = 14;
    std::vector<int> amounts;

    static RewardPageData Defaults();
    // Anything but the expected shape is logged as an error and gives the defaults.
    static RewardPageData Parse(const std::string& text, const std::string& source);
    static RewardPageData Load(const std::filesystem::path& path);
    static std::filesystem::path DefaultPath();
};

Tovanix::PanelIAP* BuildRewardPage(engine::Transform* page, const RewardPageData& data);

} // namespace scenes
