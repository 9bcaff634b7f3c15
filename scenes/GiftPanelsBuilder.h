#pragma once
// The gift popup, the money suitcases with their popup, the rate-us prompt and, in developer
// builds, the developer panel.
#include "game/ui/ListDataGift.h"

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Transform;
}
namespace Tovanix {
class GameController;
class UIInGame;
} // namespace Tovanix

namespace scenes {

// Keys "gifts" and "rateUs" of assets/data/offers.json. Whatever part cannot be used is logged as
// an error and keeps these defaults.
struct GiftOffers {
    static constexpr int kSlots = 4;      // gift slots in the popup
    static constexpr int kTiers = 5;      // gift tiers 0 to 4
    static constexpr int kStars = 5;
    static constexpr int kMostMoney = 1000000;
    static constexpr int kLeastSets[kTiers] = {2, 3, 3, 3, 4}; // what the roll table reaches

    std::vector<Tovanix::ListDataGift> tiers = Defaults();
    int money1 = 150; // suitcase 0
    int money2 = 300; // suitcase 1
    std::vector<int> starIndices{1, 2, 3, 4, 5};

    static std::vector<Tovanix::ListDataGift> Defaults();
    static GiftOffers Parse(const std::string& text, const std::string& source);
    static GiftOffers Load(const std::filesystem::path& path);
};

// Fills only the registry fields still empty.
void BuildGiftPanels(Tovanix::UIInGame& hud, engine::Transform* hudCanvas);
// The two suitcases' looks, colliders and kinds, on the objects the hub already holds.
void BuildSuitcases(Tovanix::GameController& gc);
// "GiftPanels": the store with one of these popups open ("GiftPanelsShow": 0 gift, 1 and 2 the
// suitcases, 3 rate us; 4 the player before the suitcases, 5 the developer panel), for looking at them.
void RegisterGiftPanelsScene();

} // namespace scenes
