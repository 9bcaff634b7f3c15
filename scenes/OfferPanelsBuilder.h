#pragma once
// The HUD's offer and reward popups (each with its way out), the offers' loading overlay and the
// reward page's place in the registry.
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Transform;
}
namespace Tovanix {
class UIInGame;
}

namespace scenes {

// The amounts of the pack offers, from key "packs" of assets/data/offers.json. Whatever part of
// it cannot be used is logged as an error and keeps these defaults.
struct OfferPacks {
    struct Pair {
        int money = 0;
        int energy = 0;
    };
    Pair starter{1000, 100};
    Pair welcome{500, 50};
    // Three packs each: the amount and its value badge in percent.
    std::vector<int> money{300, 1000, 2500};
    std::vector<int> moneyValue{20, 40, 80};
    std::vector<int> energy{30, 100, 250};
    std::vector<int> energyValue{20, 40, 80};

    static constexpr int kPacks = 3;
    static constexpr int kMostAmount = 1000000;
    static constexpr int kMostValue = 1000;

    static OfferPacks Parse(const std::string& text, const std::string& source);
    static OfferPacks Load(const std::filesystem::path& path);
    static std::filesystem::path DefaultPath();
};

// Fills only the registry fields still empty.
void BuildOfferPanels(Tovanix::UIInGame& hud, engine::Transform* hudCanvas);

} // namespace scenes
