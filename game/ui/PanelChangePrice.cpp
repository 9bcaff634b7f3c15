/*
 * Lets the player pick a new price for the goods on one rack and pays for it with energy. Open
 * takes the goods and their catalogue entry from the rack and activates the panel, and OnEnable
 * copies the entry's prices into working fields. The slider and the plus and minus buttons change
 * only the working price, and each change refreshes the texts and the energy cost. The set button
 * then writes the price to the entry and the save data, refreshes the racks and takes the energy.
 * Close drops the entry, so the next opening reads fresh values.
 */
#include "game/ui/PanelChangePrice.h"

#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/DataInGame.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MusicController.h"
#include "game/world/Rack.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Tovanix {

namespace {

// The tutorial step at which both the set button and the exit button call SetTutorial.
constexpr int kStepSetOrExit = 9;

// Whole cents of a dollar amount; a value no price can be counts as 0.
long long Cents(float dollars) {
    // NaN and infinity stop here, and the clamp below keeps huge amounts within what the cast to
    // an integer can hold.
    if (!std::isfinite(dollars)) return 0;
    double c = std::nearbyint(double(dollars) * 100.0);
    return (long long)std::clamp(c, -1e15, 1e15);
}

float Dollars(long long cents) { return float(double(cents) / 100.0); }

void SetText(const engine::Ref<engine::Text>& ref, const std::string& s) {
    if (auto* t = ref.Get()) t->SetText(s);
}

Tutorial* Tut() { return Tutorial::Current(); }

} // namespace

// Energy is free up to the market price, then costs one point for each started tenth of the way to
// the maximum, capped at kMaxEnergy. With market 2.00, maximum 4.00 and price 2.50 the band is 200
// cents, so (500 + 199) / 200 gives 3; a single cent above market already costs 1. Whole cents
// keep float noise from starting an extra tenth.
int PanelChangePrice::EnergyFor(float price, float market, float max) {
    const long long p = Cents(price), m = Cents(market), band = Cents(max) - m;
    if (p <= m || band <= 0) return 0;
    const long long started = (10 * (p - m) + band - 1) / band;
    return int(std::min<long long>(kMaxEnergy, started));
}

bool PanelChangePrice::Open(Rack* rack) {
    if (isOpen()) {
        engine::Log::Debug("price panel: already open");
        return false;
    }
    const DataRack* record = rack ? rack->dataRack.get() : nullptr;
    if (!record || record->goodsType == GoodsType::Null || record->quantityCurrent < 1) {
        engine::Log::Info(std::string("price panel: rack '") + (rack ? rack->name() : std::string("?")) +
                          "' holds no goods, nothing to price");
        return false;
    }
    // The catalogue entry comes first; the rack's own record is only the fallback.
    std::shared_ptr<DataPriceMarket> e = GameExtension::SetDataItems(record->goodsType);
    if (!e) e = record->dataPriceMarket;
    if (!e) {
        engine::Log::Warning(std::string("price panel: goods type ") + std::string(GoodsTypeName(record->goodsType)) +
                             " has no catalogue entry; no panel");
        return false;
    }
    // These must be set before SetActive, because OnEnable fills the panel from them.
    goodsType = record->goodsType;
    entry = std::move(e);
    rackHit = rack;
    // Close clears this flag again, so the panel should be hidden through Close.
    if (CharacterControl* player = CharacterControl::ins) player->isClickUI = true;
    gameObject()->SetActive(true);
    OpenPanel();
    return true;
}

// Matters to OnEnable only while no entry is held, when the panel is activated without Open.
void PanelChangePrice::AddRack(Rack* r) { rackHit = r; }

void PanelChangePrice::Awake() {
    if (auto* b = btnMinus.Get()) b->onClick().AddListener([this] { OnClickMinus(); });
    if (auto* b = btnPlus.Get()) b->onClick().AddListener([this] { OnClickPlus(); });
    if (auto* b = btnSetPrice.Get()) b->onClick().AddListener([this] { OnClickSetPrice(); });
    if (auto* b = btnExit.Get()) b->onClick().AddListener([this] { OnClickExit(); });
    if (auto* s = slider.Get()) s->onValueChanged().AddListener([this](float x) { LoadSlider(x); });
}

void PanelChangePrice::OnEnable() {
    // Shown by someone who set only the rack: take what it holds now.
    if (!entry) {
        if (Rack* rack = rackHit.Get(); rack && rack->dataRack && rack->dataRack->goodsType != GoodsType::Null) {
            goodsType = rack->dataRack->goodsType;
            entry = GameExtension::SetDataItems(goodsType);
            if (!entry) entry = rack->dataRack->dataPriceMarket;
        }
    }
    if (!entry) {
        engine::Log::Warning("price panel: shown without goods to price");
        return;
    }
    const DataPriceMarket& e = *entry;
    UnitPrice = e.UnitPrice;
    marketPrice = e.marketPrice;
    priceCurrent = e.priceCurrent;
    priceMin = e.priceMin;
    priceMax = e.priceMax;
    if (priceMax < priceMin) {
        engine::Log::Warning("price panel: " + e.nameGoods + " has its upper price bound below the lower one; " +
                             "the range is the lower bound alone");
        priceMax = priceMin;
    }
    if (auto* s = slider.Get()) {
        // Changing the limits can move the slider's old value and call LoadSlider, which would
        // overwrite priceCurrent before it is put on the slider. The flag makes LoadSlider ignore
        // those calls, so the texts and energy are filled in by hand below.
        configuring_ = true;
        s->SetMaxValue(priceMax);
        s->SetMinValue(priceMin);
        s->SetValue(priceCurrent);
        configuring_ = false;
    }
    LoadDataPriceInRack(priceCurrent, UnitPrice, marketPrice);
    SetText(txtNameItems, e.nameGoods);
    if (auto* icon = imgIcon.Get(); icon && !e.spriteIcon.name.empty()) icon->SetSprite(e.spriteIcon.name);
    SetEnergy();
}

void PanelChangePrice::OpenPanel() {
    if (engine::Image* body = img.Get()) {
        engine::Transform* t = body->transform();
        // An opening animation still running from before would fight the new one over the scale.
        engine::Tweens::KillTweensOf(t);
        t->SetLocalScale(engine::Vector3(0.0f));
        engine::Tweens::Scale(t, 1.0f, kOpenSeconds).SetEase(engine::Ease::OutBack);
    }
    GameController::ShowBannerAd();
}

void PanelChangePrice::LoadDataPriceInRack(float p, float u, float m) {
    // Profit per unit is subtracted in whole cents, so a price equal to the cost gives exactly 0
    // and shows green. A price of 2.00 against a cost of 2.10 gives -10 cents, which is formatted
    // as a positive amount behind "-$".
    const long long profit = Cents(p) - Cents(u);
    if (auto* t = txtProfit.Get()) {
        if (profit < 0) {
            t->SetText("-$" + engine::FormatGeneral(Dollars(-profit)));
            t->SetColor(colorRed);
        } else {
            t->SetText("$" + engine::FormatGeneral(Dollars(profit)));
            t->SetColor(colorGreen);
        }
    }
    SetText(txtCost, "$" + engine::FormatGeneral(u));
    SetText(txtPrice, "$" + engine::FormatGeneral(p));
    SetText(txtMarketPrice, "$" + engine::FormatGeneral(m));
}

// Must run after each change of priceCurrent, since OnClickSetPrice checks and charges the energy
// stored here rather than working it out again.
void PanelChangePrice::SetEnergy() {
    if (Tutorial* tut = Tut()) tut->TxtChangePrice();
    energy = EnergyFor(priceCurrent, marketPrice, priceMax);
    SetText(txtEnergy, std::to_string(energy));
}

void PanelChangePrice::LoadSlider(float x) {
    if (configuring_) return;
    if (Tutorial* tut = Tut(); tut && tut->IsContainsKey())
        if (auto* hand = tut->handTut_3.Get()) hand->SetActive(false);
    // The slider can stop between cents, so the price is rounded before it is shown or charged
    // for.
    priceCurrent = engine::RoundCents(x);
    LoadDataPriceInRack(priceCurrent, UnitPrice, marketPrice);
    // The price is only chosen here; it is kept when it is set (and paid for).
    SetEnergy();
}

void PanelChangePrice::StepPrice(int cents) {
    const long long lo = Cents(priceMin), hi = Cents(priceMax);
    // Steps in whole cents so repeated taps don't drift, and stops at the bounds: at a maximum of
    // 4.00, plus gives 401 cents, clamped back to 400. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow.
    priceCurrent = Dollars(std::clamp(Cents(priceCurrent) + cents, lo, std::max(lo, hi)));
    LoadDataPriceInRack(priceCurrent, UnitPrice, marketPrice);
    if (auto* s = slider.Get()) s->SetValue(priceCurrent);
    SetEnergy();
}

void PanelChangePrice::OnClickMinus() { StepPrice(-1); }
void PanelChangePrice::OnClickPlus() { StepPrice(+1); }

void PanelChangePrice::OnClickSetPrice() {
    if (Tutorial* tut = Tut(); tut && tut->numberTut == kStepSetOrExit) tut->SetTutorial();
    GameController* gc = GameController::ins;
    // Energy equal to the cost is enough. On a refusal the panel stays open with the chosen price,
    // so the player can lower it and try again.
    if (!gc || gc->energyCurrent < energy) {
        if (UIInGame* hud = UIInGame::ins) {
            hud->SpawnTxtInforWrong(kToastNoEnergy);
            hud->ActiveOutOfEnergy();
        }
        return;
    }
    if (!entry || goodsType == GoodsType::Null) {
        engine::Log::Warning("price panel: nothing to set the price of");
        Close();
        return;
    }
    {
        // The new price and its energy reach the disk together or not at all.
        engine::PlayerPrefs::FlushScope flush;
        entry->priceCurrent = priceCurrent;
        if (DataInGame* data = DataInGame::ins) data->AddDataPriceCurrent(goodsType, priceCurrent);
        // The price belongs to the goods type, so each listed rack holding these goods is
        // refreshed, not just the one that was tapped.
        for (const auto& ref : gc->listRack)
            if (Rack* r = ref.Get(); r && r->dataRack && r->dataRack->goodsType == goodsType) r->SetPriceRack();
        // Covers the tapped rack even if it is not in the list.
        if (Rack* r = rackHit.Get()) r->SetPriceRack();
        // Close resets entry and goodsType, so it has to follow their last use above; it leaves
        // energy alone, which is still needed for the charge.
        Close();
        gc->UpdateEnergy(-energy);
    }
    if (MusicController* hub = MusicController::ins) hub->SetSoundInGame(hub->updatedPrice);
    GameController::HideBannerAd();
}

// Drops the chosen price: the slider and buttons never write to the entry, so the next opening
// shows the stored price again.
void PanelChangePrice::OnClickExit() {
    GameController::HideBannerAd();
    if (Tutorial* tut = Tut(); tut && tut->numberTut == kStepSetOrExit) tut->SetTutorial();
    Close();
}

// Leaves rackHit in place and does not hide the banner that OpenPanel showed; the set and exit
// handlers do that themselves.
void PanelChangePrice::Close() {
    if (CharacterControl* player = CharacterControl::ins) player->isClickUI = false;
    gameObject()->SetActive(false);
    entry.reset();
    goodsType = GoodsType::Null;
}

} // namespace Tovanix
