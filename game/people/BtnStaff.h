#pragma once
// A row of the services panel's Staff tab: a candidate for today's cashier (index 0) or
// cleaner (index 1), hired for money or for a rewarded video. Until someone is hired each
// showing draws a new candidate; a hired row shows who was hired and takes no taps.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace Tovanix {

class BtnStaff : public engine::Component {
    ENGINE_COMPONENT(BtnStaff)

    static constexpr const char* kVideoCashier = "BuyHireCashier";
    static constexpr const char* kVideoCleaner = "BuyCleaningStaff";

    int index = 0;      // 0 the cashier, 1 the cleaner
    float price = 0.0f; // in dollars
    int indexGender = 0; // 0 female, 1 male
    int indexSkin = 0;   // 0 or 1
    engine::Ref<engine::Text> txtNameNPC;
    engine::Ref<engine::Button> btnHire;     // for money
    engine::Ref<engine::Button> btnHireFree; // for a rewarded video
    std::vector<engine::SpritePtr> listSprFmale; // portraits by skin
    std::vector<engine::SpritePtr> listSprMale;
    engine::Ref<engine::Image> imgIconNpc;

    static const std::vector<std::string>& MaleNames();
    static const std::vector<std::string>& FemaleNames();

    // Both hire buttons usable or not.
    void ActiveBtn(bool active);
    // A first name for the candidate's gender.
    std::string NameNPC() const;
    void OnClickHire();
    void OnClickHireFree();
    // The cashier and the cleaner put on duty for today, with their look; what every hire path
    // of the store shares. The keys are written before anything is charged by the caller.
    static void HireCashier(int gender, int skin);
    static void HireCleaner(int gender, int skin);
    void SaveCashier();
    void SaveCleaningStaff();

    void Awake() override;
    void OnEnable() override;

private:
    bool Hired() const;
    void ShowRow();
    void Hire();
    void ShowPortrait();
};

} // namespace Tovanix
