#pragma once
// One licence row of the licences tab: the goods or pets it makes orderable, its price and
// level, and whether it is owned ("UnlockLicenses" + kind name + row index).
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/world/GoodsType.h"
#include "game/world/TypeLicenses.h"

#include <string>
#include <vector>

namespace Tovanix {

class Btn_Licenses : public engine::Component {
    ENGINE_COMPONENT(Btn_Licenses)

    TypeLicenses typeLicenses = TypeLicenses::Licenses;
    int index = 0;         // position in the tab's list
    int indexLicenses = 0; // 0: owned from the first start
    int lv = 0;
    int price = 0;
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Button> btnPurchase;
    engine::Ref<engine::Button> btnUnlock; // the locked face
    engine::Ref<engine::Button> btnOwned;  // the owned face
    engine::Ref<engine::Text> txtName;
    engine::Ref<engine::Text> txtPrice;
    engine::Ref<engine::Text> txtLv;
    int statusBtn = 0;    // 1: while not owned only the purchase button shows
    int statusUnlock = 0; // 1 once owned
    std::vector<GoodsType> listGoodsTypesProduct;

    std::string Key() const;
    // The stored ownership; absent reads owned for a row of indexLicenses 0.
    bool IsOwned() const;

    void ActiveBtn();
    // At the row's level the purchase button shows on a row not owned; below it the row is inert.
    void SetStatusUnLock();
    // The locked face takes no action: a licence is had only by paying for it.
    void OnClickUnlock() {}
    void OnClickPurchase();
    // Owns the licence: its goods become orderable at once and the lists are saved. False (and
    // nothing changes) when it is owned already.
    bool Buy();

    void Start() override;
};

} // namespace Tovanix
