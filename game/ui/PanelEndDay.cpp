/*
 * Fills the end-of-day report from a copy of GameController's running record, moves the tax
 * between wallet and report, and runs the change to the next day. OnEnable re-arms the per-opening
 * flags that guard both buttons. The plain button goes straight to OnClickNewDay; the rewarded one
 * goes through a video answer to LoadData(1) and then to OnClickNewDay, which ends by hiding the
 * panel. The stored tax keys carry the charge over from one opening to the next.
 */
#include "game/ui/PanelEndDay.h"

#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TextFormat.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCSalesperson.h"
#include "game/services/AdsController.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MusicController.h"
#include "game/world/Sky.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Tovanix {

namespace {

void SetText(const engine::Ref<engine::Text>& ref, const std::string& s) {
    if (auto* t = ref.Get()) t->SetText(s);
}

std::string Money2(float v) { return engine::FormatFixed(double(v), 2); }

// An empty reference and a switched-off object both count as off duty, so a caller may use the
// reference directly once this returns true.
template <class T>
bool OnDuty(const engine::Ref<T>& ref) {
    T* c = ref.Get();
    return c && c->gameObject()->activeSelf();
}

} // namespace

void PanelEndDay::Start() {
    if (auto* b = btnStartNewDay.Get()) b->onClick().AddListener([this] { OnClickNewDay(); });
    if (auto* b = btnX2iIncome.Get()) b->onClick().AddListener([this] { OnClickX2Income(); });
}

void PanelEndDay::OnEnable() {
    opening_ += 1;
    // These flags hold for one showing. Without the reset the new-day button would do nothing
    // after its first use, because OnClickNewDay returns at once while newDayStarted_ is set.
    newDayStarted_ = false;
    refunded_ = false;
    videoAsked_ = false;
}

void PanelEndDay::LoadData(int idFree) {
    GameController* gc = GameController::ins;
    InforNewDay* day = InforNewDay::ins;
    // A copy, so the sums below work on the panel's own record; with no GameController the
    // previous record stays and is shown again.
    if (gc) dataEndDay = gc->dataEndDay;
    const int dayIndex = day ? day->indexNewDay : 0;
    dataEndDay.day = float(dayIndex);

    // The index counts from 0 and the player's days from 1: index 0 is shown as day 1.
    SetText(txtDay, "Day" + engine::FormatGeneral(dataEndDay.day + 1.0f));
    SetText(txtsatisfiedCustomers, std::to_string(dataEndDay.satisfiedCustomers));
    SetText(txtincome, "+$" + Money2(dataEndDay.income));
    // The sign is put on by hand: costs of 25 read "-$25.00", while 0 reads "$0.00" without a
    // minus.
    SetText(txtsupplyCosts, (dataEndDay.supplyCosts <= 0.0f ? "$" : "-$") + Money2(dataEndDay.supplyCosts));

    // Rounded to whole cents before it is used, so the charge, the text and the profit agree: an
    // income of 120.40 gives a tax of 12.04. A negative or non-finite result is replaced by 0
    // below.
    float tax = engine::RoundCents(dataEndDay.income * kTaxRate);
    if (!std::isfinite(tax) || tax < 0.0f) {
        engine::Log::Warning("end of day: the day's income gives no usable tax; none is charged");
        tax = 0.0f;
    }
    dataEndDay.otherCosts = tax;
    const float net = dataEndDay.income - dataEndDay.supplyCosts;

    if (idFree == 0) {
        // The default of -1 means no charge is stored yet, which keeps day index 0 from looking
        // charged on a fresh save.
        if (engine::PlayerPrefs::GetInt(kKeyTaxDay, -1) == dayIndex) {
            // Charged already (an earlier opening, or before a restart): the same figures again.
            taxTaken = std::max(0.0f, engine::PlayerPrefs::GetFloat(kKeyTaxTaken, 0.0f));
            // std::max has already turned a negative number or a NaN into 0, so what this still
            // catches is a stored infinity.
            if (!std::isfinite(taxTaken)) taxTaken = 0.0f;
        } else {
            // With a tax of 12.00 and 5.00 in the wallet, taxTaken becomes 5.00, yet the report
            // still lists the full 12.00 as the cost. Only taxTaken can be refunded.
            taxTaken = gc ? std::min(tax, gc->moneyCurrent) : 0.0f;
            engine::PlayerPrefs::SetInt(kKeyTaxDay, dayIndex);
            engine::PlayerPrefs::SetFloat(kKeyTaxTaken, taxTaken);
            // The wallet's flush carries the two keys: the tax and the record of it land together.
            if (gc) gc->UpdateMoney(-taxTaken);
            else engine::PlayerPrefs::Save();
        }
        // An income of 200 with supply costs of 50 gives a tax of 20 and a net of 150, so the
        // profit shown is 130; after a refund it is the whole 150.
        ShowFigures(tax, net - tax, false);
    } else {
        if (!refunded_ && taxTaken > 0.0f) {
            const float back = taxTaken;
            refunded_ = true;
            // The stored amount is zeroed along with the refund, so a later LoadData(0) for the
            // same day reads back 0 and leaves nothing to give back, even though refunded_ has
            // been reset by then.
            engine::PlayerPrefs::SetFloat(kKeyTaxTaken, 0.0f);
            if (gc) gc->UpdateMoney(back);
            else engine::PlayerPrefs::Save();
            SetText(txtotherCosts, "+$" + Money2(back));
        }
        ShowFigures(tax, net, true);
    }
    if (gc) {
        gc->dataEndDay.day = dataEndDay.day;
        gc->dataEndDay.otherCosts = dataEndDay.otherCosts;
        gc->dataEndDay.totalProfit = dataEndDay.totalProfit;
    }
}

void PanelEndDay::ShowFigures(float tax, float profit, bool refunded) {
    dataEndDay.totalProfit = profit;
    // After a refund this text is left alone, because LoadData has just written the returned
    // amount into it.
    if (!refunded) SetText(txtotherCosts, "-$" + Money2(tax));
    if (auto* t = txttotalProfit.Get()) {
        if (profit >= 0.0f) {
            t->SetText("+$" + Money2(profit));
            t->SetColor(colorGreen);
        } else {
            // The minus stands before the dollar sign, so the number itself must be positive; -3.5
            // would otherwise read "-$-3.50".
            t->SetText("-$" + Money2(std::fabs(profit)));
            t->SetColor(colorRed);
        }
    }
    GameController* gc = GameController::ins;
    // Read after LoadData has called UpdateMoney, so the balance belongs to the same moment as the
    // other figures.
    SetText(txtbalance, "$" + Money2(gc ? gc->moneyCurrent : 0.0f));
    // The refund is what the wallet really gave, which a small wallet makes less than the tax.
    SetText(txtFreeTax, "Free Tax +$" + Money2(std::fabs(refunded ? 0.0f : taxTaken)));
}

void PanelEndDay::OpenPanel() {
    GameController::ShowBannerAd();
    for (auto& ref : listObj)
        if (engine::GameObject* row = ref.Get()) {
            engine::Transform* t = row->transform();
            // A tween left from an earlier opening would go on changing the scale that is set to
            // zero here.
            engine::Tweens::KillTweensOf(t);
            t->SetLocalScale(engine::Vector3(0.0f, 0.0f, t->localScale().z));
        }
    StartCoroutine(ScaleRows());
}

engine::Routine PanelEndDay::ScaleRows() {
    co_await engine::WaitForSeconds{0.0f};
    // The delay comes from the index: row 0 starts at once, row 3 after 0.6 s. An empty entry is
    // skipped but still uses up its 0.2 s.
    for (std::size_t i = 0; i < listObj.size(); ++i)
        if (engine::GameObject* row = listObj[i].Get())
            engine::Tweens::Scale(row->transform(), 1.0f, kRowSeconds)
                .SetEase(engine::Ease::OutBack)
                .SetDelay(float(i) * kRowGapSeconds);
}

void PanelEndDay::OnClickX2Income() {
    GameController::HideBannerAd();
    if (newDayStarted_ || videoAsked_) return;
    AdsController* ads = AdsController::instance;
    if (!ads) {
        engine::Log::Warning("end of day: no ads service for the tax refund's video");
        return;
    }
    // Blocks a second request until this opening's answer arrives.
    videoAsked_ = true;
    // The answer may come after the panel is destroyed, so the callback holds a Ref it can test,
    // plus the number of the opening that asked.
    engine::Ref<PanelEndDay> self(this);
    const int opening = opening_;
    ads->ShowRewardedVideo(
        [self, opening](bool ok) {
            PanelEndDay* panel = self.Get();
            // The report was closed (or opened again) meanwhile: this video refunds nothing.
            if (!panel || panel->opening_ != opening || panel->newDayStarted_ || !panel->gameObject()->activeSelf())
                return;
            // Cleared before the reward is checked, so after a video without a reward the player
            // can ask again.
            panel->videoAsked_ = false;
            if (!ok) return;
            // The refund and the new day reach the disk in one flush.
            engine::PlayerPrefs::FlushScope flush;
            if (UIInGame* hud = UIInGame::ins) hud->ActiveRemoveAds(0);
            // The refund has to come first: OnClickNewDay resets the day that LoadData reads and
            // hides the panel.
            panel->LoadData(1);
            panel->OnClickNewDay();
        },
        {}, "NoTaxEndDay");
}

void PanelEndDay::OnClickNewDay() {
    if (newDayStarted_) return;
    // Set before any work, so a second tap, or the plain button after the rewarded one, cannot run
    // the sequence twice.
    newDayStarted_ = true;
    // Every write of the new day, the hire flags too, lands in one flush.
    engine::PlayerPrefs::FlushScope flush;
    GameController* gc = GameController::ins;
    InforNewDay* day = InforNewDay::ins;
    UIInGame* hud = UIInGame::ins;

    GameController::HideBannerAd();
    if (MusicController* hub = MusicController::ins) hub->SetSoundInGame(hub->startNewDay);
    if (day) day->ResetDay();
    if (CharacterControl* player = CharacterControl::ins) player->isClickUI = false;
    if (gc && OnDuty(gc->npcSalesperson)) {
        gc->npcSalesperson->TimeOut();
        engine::PlayerPrefs::SetInt("SaveHireCashier", 0);
        if (day) day->SetActiveBtnCashier(true);
    }
    if (gc && OnDuty(gc->npcCleaningStaff)) {
        gc->npcCleaningStaff->TimeOut();
        engine::PlayerPrefs::SetInt("SaveCleaningStaff", 0);
        if (day) day->SetActiveBtnCleaner(true);
    }
    if (Sky* sky = Sky::ins) sky->SetSky();
    if (hud) hud->ActiveRateUs();
    // Read after ResetDay, so the day cases below go by the index as that call leaves it. They
    // exclude each other: 1 only sets a flag, 2 and 3 each ask for an interstitial by a different
    // route.
    const int d = day ? day->indexNewDay : 0;
    if (d == 2) {
        if (AdsController* ads = AdsController::instance; ads && ads->IsInterAdAvailable())
            ads->ShowInterAd({}, "ShowInterEndLDay2");
    } else if (d == 1 && day) {
        day->isInterDay2 = true;
    }
    if (day) {
        day->ActiveNPCGift();
        day->ActiveValiMoney();
    }
    if (d == 3 && hud) {
        hud->breakTimeInter = 0.0f;
        hud->ShowAdsInter();
    }
    // The cached tutorial step is brought back only while the second entry of listObjInfor is not
    // active; a missing day, a short list or an empty entry counts as not active.
    bool stripLineShown = false;
    if (day && day->listObjInfor.size() > 1)
        if (engine::GameObject* line = day->listObjInfor[1].Get()) stripLineShown = line->activeSelf();
    if (!stripLineShown)
        if (Tutorial* tut = Tutorial::Current(); tut && tut->idCacheTut != 0) tut->SetActivePanelTut(tut->idCacheTut);
    // Hidden last; the next showing runs OnEnable, which re-arms the buttons.
    gameObject()->SetActive(false);
}

} // namespace Tovanix
