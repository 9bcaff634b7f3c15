#pragma once
// One store expansion row of the licences tab. Expansions are bought strictly in order; each one
// moves the store's side wall out by one wall set ("UnlockExpansion" + index, 1 once owned).
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <string>

namespace Tovanix {

class Licenses_Expansion_Store;

class BtnExpansion : public engine::Component {
    ENGINE_COMPONENT(BtnExpansion)

    int index = 1; // the expansion's number: position in the tab's list + 1
    int lv = 0;
    int price = 0;
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Button> btnPurchase;
    engine::Ref<engine::Button> btnUnlock; // the locked face
    engine::Ref<engine::Button> btnOwned;  // the owned face
    engine::Ref<engine::Text> txtPrice;
    engine::Ref<engine::Text> txtLv;
    int statusBtn = 0;    // 1: while not owned only the purchase button shows
    int statusUnlock = 0; // 1 once owned
    // False when the store has no wall set for this expansion: the row can never be bought.
    bool hasWallSet = true;
    engine::Ref<Licenses_Expansion_Store> store; // the tab the row sits on

    std::string Key() const { return "UnlockExpansion" + std::to_string(index); }

    void ActiveBtn();
    // The locked face takes no action.
    void OnClickUnlock() {}
    void OnClickPurchase();
    // Owns the expansion: the next wall set stands, the floor behind the old wall is walkable at
    // once, and the next expansion becomes the one on offer. Refused (with a log line) for an
    // owned row, a row out of order or one without a wall set.
    bool Buy();

    void OnEnable() override;
    void Start() override;
};

} // namespace Tovanix
