/*
 * Turns a slot's idGift into a concrete gift: a drawn item with its catalogue entry, or an amount
 * of energy or money. LoadData draws it, fills the text and icon and shows the slot; on failure it
 * hides the slot and returns false. The result stays in quantity, goodsType and dataPriceMarket,
 * and gives tells whether there is something to hand out.
 */
#include "game/ui/SlotGift.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/TextFormat.h"
#include "engine/Transform.h"
#include "game/world/GameExtension.h"
#include "game/world/PanelShop.h"

namespace Tovanix {

namespace {

// Both tables are indexed by Range(0, 3) in LoadData, so a change in their length must be matched
// there.
constexpr int kEnergyAmounts[] = {5, 10, 15};
constexpr int kMoneyAmounts[] = {50, 80, 100};

} // namespace

GoodsType SlotGift::DrawGoodsType() const {
    switch (idGift) {
    case kSingleFixture:
        return engine::Random::Range(0, 2) == 0 ? GoodsType::SingleDryRack : GoodsType::SingleDoorFridge;
    case kDoubleFixture:
        return engine::Random::Range(0, 2) == 0 ? GoodsType::DoubleDryRack : GoodsType::DoubleDoorFridge;
    case kProduct:
        return PanelShop::ins ? PanelShop::ins->SelectGoodsType() : GoodsType::Null;
    case kPet: {
        if (!PanelShop::ins) return GoodsType::Null;
        const auto& pets = PanelShop::ins->dataSaveGoodsInLicenses.listLicensesPet;
        // An empty list has to be caught before the draw, since Range(0, 0) could not give a valid
        // index.
        if (pets.empty()) return GoodsType::Null;
        return pets[std::size_t(engine::Random::Range(0, int(pets.size())))];
    }
    default:
        return GoodsType::Null;
    }
}

bool SlotGift::LoadData(const std::string& sprMoney, const std::string& sprEnergy) {
    // Clears the previous draw first. Energy and money set only quantity, so goods from an earlier
    // load would otherwise stay attached to them.
    quantity = 0;
    goodsType = GoodsType::Null;
    dataPriceMarket.reset();
    switch (idGift) {
    case kSingleFixture:
    case kDoubleFixture:
    case kProduct:
    case kPet: {
        const GoodsType type = DrawGoodsType();
        std::shared_ptr<DataPriceMarket> entry = type == GoodsType::Null ? nullptr : GameExtension::SetDataItems(type);
        // Two failures meet here: no type could be drawn, or the drawn type has no catalogue
        // entry. The log text tells them apart.
        if (!entry) {
            engine::Log::Warning(engine::Str("gift: nothing to draw for gift ", idGift,
                                             type == GoodsType::Null ? " (none unlocked)" : " (no catalogue entry)",
                                             "; the slot stays empty"));
            Hide();
            return false;
        }
        quantity = 1;
        goodsType = type;
        dataPriceMarket = entry;
        if (auto* t = txtNumber.Get()) t->SetText(std::to_string(quantity));
        SetIcon(entry->spriteIcon.name, kGoodsIconScale);
        break;
    }
    case kEnergy:
        quantity = kEnergyAmounts[engine::Random::Range(0, 3)];
        if (auto* t = txtNumber.Get()) t->SetText(std::to_string(quantity));
        SetIcon(sprEnergy, kCurrencyIconScale);
        break;
    case kMoney:
        quantity = kMoneyAmounts[engine::Random::Range(0, 3)];
        if (auto* t = txtNumber.Get()) t->SetText("$" + std::to_string(quantity));
        SetIcon(sprMoney, kCurrencyIconScale);
        break;
    default:
        // kNone is a valid empty slot and hides without a warning; only an id that matches no case
        // is logged.
        if (idGift != kNone) engine::Log::Warning(engine::Str("gift: unknown gift id ", idGift, "; the slot stays empty"));
        Hide();
        return false;
    }
    gameObject()->SetActive(true);
    return true;
}

// The active check means that a slot hidden from outside gives nothing, even if its quantity is
// still set.
bool SlotGift::gives() const { return idGift != kNone && quantity > 0 && gameObject()->activeSelf(); }

void SlotGift::SetIcon(const std::string& sprite, float scale) {
    engine::Image* icon = imgIcon.Get();
    if (!icon) return;
    // An empty name keeps the current picture, which is still resized and scaled.
    if (!sprite.empty()) icon->SetSprite(sprite);
    icon->SetNativeSize();
    icon->transform()->SetLocalScale(engine::Vector3(scale));
}

void SlotGift::Hide() {
    // The data is cleared along with the picture, so a hidden slot holds no gift that could still
    // be read from its fields.
    quantity = 0;
    goodsType = GoodsType::Null;
    dataPriceMarket.reset();
    gameObject()->SetActive(false);
}

} // namespace Tovanix
