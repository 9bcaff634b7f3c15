/*
 * Rereads the selected pet every frame, so happiness and needs follow the pet without any event.
 * AddDataPet only stores the selection; the next Update draws it. With no selection, or goods
 * without an NPC_Pet, the card keeps its last contents.
 */
#include "game/ui/ShowInforPet.h"

#include "engine/GameObject.h"
#include "game/people/NPC_Pet.h"
#include "game/world/Goods.h"

#include <string>

namespace Tovanix {

namespace {

void Show(const engine::Ref<engine::Image>& image, bool on) {
    if (auto* i = image.Get()) i->gameObject()->SetActive(on);
}

} // namespace

void ShowInforPet::AddDataPet(Goods* goods) { goodsSelect = goods; }

void ShowInforPet::Update() {
    Goods* goods = goodsSelect.Get();
    if (!goods) return;
    NPC_Pet* pet = goods->GetComponent<NPC_Pet>();
    if (!pet) return;
    if (const DataPriceMarket* entry = goods->dataPriceMarket.get()) {
        // The sprite is set only when its name differs, which spares setting and resizing the same
        // icon every frame.
        if (auto* icon = imgIcon.Get(); icon && !entry->spriteIcon.name.empty() &&
                                        icon->spriteName() != entry->spriteIcon.name) {
            icon->SetSprite(entry->spriteIcon.name);
            icon->SetNativeSize();
        }
        if (auto* name = txtName.Get()) name->SetText(entry->nameGoods);
    }
    if (auto* happy = txtStatHappy.Get()) happy->SetText(std::to_string(pet->idPetHappiness) + "/100");
    // A happiness of 75 fills 0.75 of the bar.
    if (auto* fill = imgFillHappy.Get()) fill->SetFillAmount(float(pet->idPetHappiness) / 100.0f);
    Show(imgHungry, pet->isHungry);
    Show(imgCaress, pet->isCaress);
    Show(imgCleanUp, pet->quantityExcrement > 0);
}

} // namespace Tovanix
