/*
 * Wires a tab button of the shop window to the current PanelShop by its index, and for the rewards
 * tab starts a scale effect on its badge and sets the badge's visibility every frame.
 */
#include "game/world/BtnPageInShop.h"

#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "game/world/GameExtension.h"
#include "game/world/PanelShop.h"

namespace Tovanix {

void BtnPageInShop::Start() {
    // The listener looks the component up on each click and does nothing when that yields null.
    engine::Ref<BtnPageInShop> self(this);
    if (auto* b = btn.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->OnclickBtn();
        });
    if (index == kRewardsTab && imgInfor) GameExtension::DoScaleObj(imgInfor->transform(), 1.0f, 0.85f, 1.0f);
}

void BtnPageInShop::Update() {
    if (index != kRewardsTab || !imgInfor) return;
    // Shown while at least one of the two free rewards is not cooling down.
    const bool bothCooling =
        engine::PlayerPrefs::HasKey("SaveTimeIAPReward0") && engine::PlayerPrefs::HasKey("SaveTimeIAPReward7");
    imgInfor->gameObject()->SetActive(!bothCooling);
}

void BtnPageInShop::OnclickBtn() {
    if (PanelShop* panel = PanelShop::ins) panel->OnClickBtnPage(index);
}

} // namespace Tovanix
