/*
 * Forwards a category click to the current catalogue page, then moves the tutorial on if its step
 * waits for that category.
 */
#include "game/world/BtnSelectGoodType.h"

#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/Product_Pets_Furniture.h"

namespace Tovanix {

void BtnSelectGoodType::Start() {
    engine::Ref<BtnSelectGoodType> self(this);
    if (auto* b = btn.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->SelectBtn();
        });
}

void BtnSelectGoodType::SelectBtn() {
    if (auto* p = Product_Pets_Furniture::Current()) p->OnClickBtnSelectGoodType(index);
    Tutorial* tut = Tutorial::Current();
    if (!tut) return;
    // The two tests need different indexes, so one click advances the tutorial at most once.
    if (tut->numberTut == 22 && index == 2) tut->SetTutorial();
    if (tut->numberTut == 25 && index == 0) tut->SetTutorial();
}

} // namespace Tovanix
