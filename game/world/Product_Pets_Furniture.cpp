/*
 * Runs the shop's cart from the catalogue tiles to the delivery queue. Each goods type in the cart
 * has one row on screen and one InventoryShop entry, and both must be changed together. Every
 * change ends in TotalMoneyBought, which sums the rows into totalBuy; the two ways of paying
 * compare their price with the player's money. Both take the money first and then call Buy, which
 * books the cost, queues the boxes and empties the cart, so nothing after Buy can still read the
 * total.
 */
#include "game/world/Product_Pets_Furniture.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "game/services/AdsController.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/BtnSelectGoodType.h"
#include "game/world/BtnWaitingBuyGoods.h"
#include "game/world/DeliveryTime.h"
#include "game/world/GameExtension.h"
#include "game/world/GameController.h"
#include "game/world/MusicController.h"
#include "game/world/PanelShop.h"
#include "game/world/SlotsItems.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Tovanix {

namespace {

constexpr int kNotEnoughMoney = 5;

// Both ends count: steps 1 and 29 are guided, 0 and 30 are not. During these steps the player
// cannot clear the cart or change its rows.
bool InGuidedSteps(int step) { return step >= 1 && step <= 29; }
// The tutorial steps that wait for the cart to be bought.
bool BuyStep(int step) { return step == 17 || step == 24 || step == 27; }

// Takes a pointer to the member instead of the clip itself, so a caller can name a sound without
// first checking that the controller exists.
void Play(engine::AudioClipPtr MusicController::*clip) {
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->*clip);
}

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (auto* text = t.Get()) text->SetText(s);
}

void NotEnoughMoney() {
    if (UIInGame* hud = UIInGame::ins) {
        hud->SpawnTxtInforWrong(kNotEnoughMoney);
        hud->ActiveOutOfMoney();
    }
}

// Without a game controller the player counts as having no money, so a cart with a positive total
// is refused.
float Money() { return GameController::ins ? GameController::ins->moneyCurrent : 0.0f; }

} // namespace

Product_Pets_Furniture* Product_Pets_Furniture::Current() {
    if (ins) return ins;
    return PanelShop::ins ? PanelShop::ins->product.Get() : nullptr;
}

void Product_Pets_Furniture::Awake() { ins = this; }

void Product_Pets_Furniture::OnDestroy() {
    // The check keeps another instance that has registered since from being wiped out by this
    // one's late destruction.
    if (ins == this) ins = nullptr;
}

void Product_Pets_Furniture::Start() {
    // The listeners hold a Ref instead of a bare this and look the component up at each click; a
    // click that finds none does nothing.
    engine::Ref<Product_Pets_Furniture> self(this);
    if (auto* b = btnClear.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->OnClickClear(true);
        });
    if (auto* b = btnBuy.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->OnClickBuy();
        });
    if (auto* b = btnCoupon.Get())
        b->onClick().AddListener([self] {
            if (auto* s = self.Get()) s->OnClickCoupon();
        });
}

void Product_Pets_Furniture::OnEnable() { OnClickBtnSelectGoodType(0); }

void Product_Pets_Furniture::OnClickBtnSelectGoodType(int id) {
    // A button is matched by its own index field, but its page by the button's position in the
    // list. If the button at position 2 has index 5, id 5 shows listObjPage[2], so the two lists
    // must keep the same order.
    for (std::size_t i = 0; i < listBtnSelectGoodTypes.size(); ++i) {
        BtnSelectGoodType* b = listBtnSelectGoodTypes[i].Get();
        if (!b) continue;
        const bool on = b->index == id;
        if (auto* mark = b->imgSelect.Get()) mark->gameObject()->SetActive(on);
        if (i < listObjPage.size())
            if (auto* page = listObjPage[i].Get()) page->SetActive(on);
    }
}

// The result points into inventoryShops, so the next push_back or erase can invalidate it; use it
// at once and do not store it.
InventoryShop* Product_Pets_Furniture::Entry(GoodsType type) {
    auto it = std::find_if(inventoryShops.begin(), inventoryShops.end(),
                           [type](const InventoryShop& e) { return e.goodsType == type; });
    return it == inventoryShops.end() ? nullptr : &*it;
}

void Product_Pets_Furniture::SpawnWaitingBuyGoods(SlotsItems* tile) {
    if (tile) AddItemSlotWaitingBuyGoods(tile->goodsType, tile->quantity, tile);
}

void Product_Pets_Furniture::AddItemSlotWaitingBuyGoods(GoodsType goodsType, int quantity, SlotsItems* tile) {
    if (!tile || !tile->dataPrice) {
        engine::Log::Warning("Product_Pets_Furniture: a tile without a catalogue entry cannot go into the cart");
        return;
    }
    // A tile adds at least one unit, whatever quantity the caller passes.
    quantity = std::clamp(quantity, 1, SlotsItems::kMaxQuantity);
    if (InventoryShop* entry = Entry(goodsType)) {
        // The row is given the entry's new total, not the amount added: 3 more on an entry of 2
        // makes both 5, as long as the maximum allows it.
        entry->quantity = std::min(entry->quantity + quantity, SlotsItems::kMaxQuantity);
        for (auto& r : listWaitingBuyGoods)
            if (BtnWaitingBuyGoods* row = r.Get(); row && row->goodsType == goodsType) row->UpdatePrice(entry->quantity);
    } else {
        // The row is made before the entry is stored, so a missing or unsuitable template leaves
        // no entry in the cart without a row to show it.
        engine::GameObject* tmpl = btnWaitingBuyGoodsPref.Get();
        engine::GameObject* go = tmpl ? engine::Instantiate(tmpl, page_Cart.Get()) : nullptr;
        BtnWaitingBuyGoods* row = go ? go->GetComponent<BtnWaitingBuyGoods>() : nullptr;
        if (!row) {
            engine::Log::Warning("Product_Pets_Furniture: no cart row template");
            if (go) engine::Destroy(go);
            return;
        }
        go->SetName("Row_" + std::string(GoodsTypeName(goodsType)));
        inventoryShops.push_back(InventoryShop{goodsType, nullptr, quantity});
        row->goodsType = tile->goodsType;
        row->dataPrice = tile->dataPrice;
        listWaitingBuyGoods.emplace_back(row);
        row->UpdatePrice(tile->quantity);
    }
    TotalMoneyBought();
}

void Product_Pets_Furniture::RemoveItemSlotWaitingBuyGoods(int delta, BtnWaitingBuyGoods* row) {
    if (!row || InGuidedSteps(Tutorial::CurrentStep())) return;
    // The delta is signed: a negative one takes units off, a positive one adds them up to the
    // maximum. There is no lower bound here because zero or less means that the row goes, as
    // handled below.
    row->quantity = std::min(row->quantity + delta, SlotsItems::kMaxQuantity);
    row->SetPrice();
    InventoryShop* entry = Entry(row->goodsType);
    if (entry) entry->quantity = row->quantity;
    if (row->quantity <= 0) {
        // Entry returned an address inside the vector; subtracting data() turns it into the index
        // that erase needs.
        if (entry) inventoryShops.erase(inventoryShops.begin() + (entry - inventoryShops.data()));
        // The row leaves the list before its object is destroyed, so the sum below no longer
        // counts it.
        std::erase(listWaitingBuyGoods, engine::Ref<BtnWaitingBuyGoods>(row));
        engine::Destroy(row->gameObject());
    }
    TotalMoneyBought();
    Play(&MusicController::checkProduct);
}

// Adds the rows up afresh each time instead of adjusting the old total, so it must run after any
// change to a row or to the list.
void Product_Pets_Furniture::TotalMoneyBought() {
    totalBuy = 0.0f;
    for (auto& r : listWaitingBuyGoods)
        if (BtnWaitingBuyGoods* row = r.Get()) totalBuy += row->totalPrice;
    SetText(txtTotalMonetBought, engine::MoneyText(totalBuy));
    // An empty cart needs its own case: its coupon price of 0 would pass the money test below and
    // enable the button.
    if (listWaitingBuyGoods.empty()) {
        if (auto* b = btnCoupon.Get()) b->SetInteractable(false);
        return;
    }
    SetText(txtBeforeCoupon, engine::MoneyText(totalBuy));
    // With the 20 % coupon a cart of $50 shows 50 - 50 * 0.2 = $40 here.
    SetText(txtAfterCoupon, engine::MoneyText(CouponTotal()));
    if (auto* b = btnCoupon.Get()) b->SetInteractable(CouponTotal() <= Money());
}

// With isTut true the guided steps block the clearing, as for the player's button; with false the
// cart is emptied regardless.
void Product_Pets_Furniture::OnClickClear(bool isTut) {
    if (isTut && InGuidedSteps(Tutorial::CurrentStep())) return;
    ClearData();
}

void Product_Pets_Furniture::ClearData() {
    for (auto& r : listWaitingBuyGoods)
        if (BtnWaitingBuyGoods* row = r.Get()) engine::Destroy(row->gameObject());
    listWaitingBuyGoods.clear();
    inventoryShops.clear();
    // Runs once both lists are empty, which brings totalBuy to 0 and switches the coupon button
    // off.
    TotalMoneyBought();
    SetText(txtBeforeCoupon, "$0");
    SetText(txtAfterCoupon, "$0");
}

void Product_Pets_Furniture::OnClickBuy() {
    if (!listWaitingBuyGoods.empty()) {
        // Having exactly the total is enough.
        if (totalBuy <= Money()) {
            // Only a purchase that goes through moves the tutorial on.
            if (Tutorial* tut = Tutorial::Current(); tut && BuyStep(tut->numberTut)) tut->SetTutorial();
            // The money paid and the boxes bought reach the disk together, or neither does.
            engine::PlayerPrefs::FlushScope flush;
            // Must come before Buy, which ends in ClearData and so sets totalBuy to 0; the other
            // way round nothing would be paid.
            if (GameController::ins) GameController::ins->UpdateMoney(-totalBuy);
            Buy();
        } else {
            NotEnoughMoney();
            if (Tutorial* tut = Tutorial::Current()) tut->BuyRefused();
        }
    }
    if (UIInGame* hud = UIInGame::ins) hud->ShowAdsInter();
}

void Product_Pets_Furniture::Buy() {
    // The day's costs and every box of the cart: one flush, the queue written once.
    engine::PlayerPrefs::FlushScope flush;
    if (GameController* gc = GameController::ins) {
        // totalBuy still holds the cart's sum here because the cart is cleared only at the end.
        gc->dataEndDay.supplyCosts += totalBuy;
        gc->SaveDataEndDay();
    }
    DeliveryTime* delivery = DeliveryTime::ins;
    if (!delivery) engine::Log::Warning("Product_Pets_Furniture: no delivery queue; the boxes are lost");
    std::vector<DataItemsPurchased> orders;
    for (auto& r : listWaitingBuyGoods) {
        BtnWaitingBuyGoods* row = r.Get();
        if (!row || !row->dataPrice || !delivery) continue;
        // One order per unit: a row with quantity 3 adds three equal entries, each with the
        // delivery time and energy of its catalogue entry.
        for (int i = 0; i < row->quantity; ++i)
            orders.push_back({row->goodsType, row->dataPrice->deliveryTime, row->dataPrice->energy});
    }
    if (delivery) delivery->AddDataItemsPurchased(orders);
    ClearData();
    Play(&MusicController::confirmMoney);
}

void Product_Pets_Furniture::OnClickCoupon() {
    if (listWaitingBuyGoods.empty()) return;
    const float discounted = CouponTotal();
    // Checked before the video, so the player is not made to watch one for a cart that even the
    // coupon leaves too dear.
    if (discounted > Money()) {
        NotEnoughMoney();
        if (Tutorial* tut = Tutorial::Current()) tut->BuyRefused();
        return;
    }
    AdsController* ads = AdsController::instance;
    if (!ads) {
        engine::Log::Warning("Product_Pets_Furniture: no ads service for the coupon");
        return;
    }
    engine::Ref<Product_Pets_Furniture> self(this);
    ads->ShowRewardedVideo(
        [self, discounted](bool rewarded) {
            Product_Pets_Furniture* p = self.Get();
            // The answer may come much later, so the state is looked at again: with no reward, no
            // component or an empty cart, nothing is paid and the tutorial stays where it is.
            if (!rewarded || !p || p->listWaitingBuyGoods.empty()) return;
            if (Tutorial* tut = Tutorial::Current(); tut && BuyStep(tut->numberTut)) tut->SetTutorial();
            if (UIInGame* hud = UIInGame::ins) hud->ActiveRemoveAds(0);
            engine::PlayerPrefs::FlushScope flush; // paid and bought together, as at the buy button
            if (GameController::ins) GameController::ins->UpdateMoney(-discounted);
            p->Buy();
        },
        {}, "Coupon");
}

SlotsItems* Product_Pets_Furniture::MakeSlot(GoodsType type, engine::Transform* parent) {
    engine::GameObject* tmpl = slotsItemsPref.Get();
    if (!tmpl) {
        engine::Log::Warning("Product_Pets_Furniture: no tile template");
        return nullptr;
    }
    // The catalogue is asked before anything is instantiated, so an unknown type leaves no object
    // to destroy.
    if (!GameExtension::SetDataItems(type)) {
        engine::Log::Warning("Product_Pets_Furniture: no catalogue row for " + std::string(GoodsTypeName(type)) +
                             " (" + std::to_string(int(type)) + "); no tile made");
        return nullptr;
    }
    engine::GameObject* go = engine::Instantiate(tmpl, parent);
    SlotsItems* tile = go ? go->GetComponent<SlotsItems>() : nullptr;
    if (!tile) {
        engine::Log::Warning("Product_Pets_Furniture: the tile template has no SlotsItems");
        if (go) engine::Destroy(go);
        return nullptr;
    }
    go->SetName("Slot_" + std::string(GoodsTypeName(type)));
    tile->AddData(type);
    tile->LoadData();
    listSlotsItems.emplace_back(tile);
    return tile;
}

// A type that gets no tile is skipped and the rest are still made.
void Product_Pets_Furniture::LoadDataSlotItems(const std::vector<GoodsType>& types, engine::Transform* parent) {
    for (GoodsType type : types) MakeSlot(type, parent);
}

// Empties the cart along with the tiles.
void Product_Pets_Furniture::ResetSlot() {
    for (auto& t : listSlotsItems)
        if (SlotsItems* tile = t.Get()) engine::Destroy(tile->gameObject());
    listSlotsItems.clear();
    ClearData();
}

// Uses the panel's type lists, not this component's own. Tiles are appended, so calling it again
// without ResetSlot shows each one twice; fixtures get no tile here.
void Product_Pets_Furniture::SpawnSlot() {
    PanelShop* panel = PanelShop::ins;
    if (!panel) return;
    LoadDataSlotItems(panel->listGoodsTypesProduct, page_Product.Get());
    LoadDataSlotItems(panel->listGoodsTypesPet, page_Pet.Get());
}

} // namespace Tovanix
