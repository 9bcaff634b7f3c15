/*
 * Runs the in-game HUD: it wires buttons to handlers, raises toasts, paces interstitial ads, opens
 * offers and passes presses on to the player, catalogue and game controller. Start connects the
 * buttons and sets the ad countdown; Update runs that countdown once ShowBreakTime has started it,
 * and a later button press spends it. Rewards earned by video go through WithVideo, which calls a
 * grant method after the video reports success. Scene objects are looked up at the time of use and
 * checked for null, so a scene may leave parts of the HUD out.
 */
#include "game/ui/UIInGame.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "game/people/CheckOut.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCSalesperson.h"
#include "game/people/PanelService.h"
#include "game/services/AdsController.h"
#include "game/services/Config.h"
#include "game/ui/PanelEndDay.h"
#include "game/ui/PanelEnergyPack.h"
#include "game/ui/PanelHireCashier.h"
#include "game/ui/PanelLevelUp.h"
#include "game/ui/PanelMoneyPack.h"
#include "game/ui/PanelOutOfEnergy.h"
#include "game/ui/PanelOutOfMoney.h"
#include "game/ui/PanelRateUs.h"
#include "game/ui/PanelRemoveADS.h"
#include "game/ui/PanelSetting.h"
#include "game/ui/PanelWelcomePack.h"
#include "game/ui/Tutorial.h"
#include "game/ui/TxtInforWrong.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/MusicController.h"
#include "game/world/PanelSellShelves.h"
#include "game/world/PanelShop.h"
#include "game/world/Shelves.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>

namespace Tovanix {

UIInGame::UIInGame() = default;
UIInGame::UIInGame(const UIInGame& other) = default;
UIInGame::~UIInGame() = default;

void UIInGame::Awake() { ins = this; }

void UIInGame::Start() {
    engine::Application::SetTargetFrameRate(60);
    breakTimeInter = kBreakTimeSeconds;
    // A button the scene does not have is skipped, so its handler is simply never reached from
    // here.
    auto wire = [this](const engine::Ref<engine::Button>& button, void (UIInGame::*handler)()) {
        if (engine::Button* b = button.Get()) b->onClick().AddListener([this, handler] { (this->*handler)(); });
    };
    wire(btnPlace, &UIInGame::OnClickPlace);
    wire(btnThrow, &UIInGame::OnClickThrow);
    wire(btnOpenBox, &UIInGame::OnClickOpenBox);
    wire(btnLeaveCheckOut, &UIInGame::OnClickLeaveCheckOut);
    wire(btnRotateLeft, &UIInGame::OnClickRotateLeft);
    wire(btnRotateRight, &UIInGame::OnClickRotateRight);
    wire(btnSetting, &UIInGame::OnClickSetting);
    wire(btnCanelShelves, &UIInGame::OnClickCancel);
    wire(btnPlaceShelves, &UIInGame::OnCickPlaceShelves);
    wire(btnSellShelves, &UIInGame::OnclickSellShelves);
    wire(btnEat, &UIInGame::OnClickBtnEat);
    wire(btnCaress, &UIInGame::OnClickBtnCaress);
    wire(btnCleanUp, &UIInGame::OnClickBtnCleanUp);
    wire(btnX2Speed, &UIInGame::OnClickBtnX2Speed);
    wire(btnCustomer, &UIInGame::OnClickBtnX2Customer);
    wire(btnHireCashier, &UIInGame::OnClickHireCashier);
    wire(btnShop, &UIInGame::OnClickShopInUI);
    wire(btnPlusEnergy, &UIInGame::OnClickShowPanelIAP);
    wire(btnPlusMoney, &UIInGame::OnClickShowPanelIAP);
#if PETSHOP_DEV_TOOLS
    wire(btnHackLv, &UIInGame::HackLv);
    wire(btnCleaningStaff, &UIInGame::OnClickCleaningStaff);
#else
    // A player's build has no developer buttons, whatever the scene holds.
    for (auto* dev : {&btnHackLv, &btnCleaningStaff})
        if (engine::Button* b = dev->Get()) b->gameObject()->SetActive(false);
#endif
    StartCoroutine(DelayActiveRemoveAds());
}

// Mode 1 is the start-up check: it offers packs or repeats the remove-ads offer, but never makes
// that offer for the first time.
engine::Routine UIInGame::DelayActiveRemoveAds() {
    co_await engine::WaitForSeconds{0.5f};
    ActiveRemoveAds(1);
}

void UIInGame::OnDestroy() {
    // A newer HUD may already have registered itself in Awake; clearing ins without this test
    // would unregister that one.
    if (ins == this) ins = nullptr;
}

void UIInGame::SpawnTxtInforWrong(int id) {
    // Recorded before the checks, so it holds the last id asked for even when no toast appears.
    lastToastId = id;
    GameController* gc = GameController::ins;
    if (!gc) {
        engine::Log::Warning("toast " + std::to_string(id) + ": no game controller with the texts");
        return;
    }
    // The showing toast raised this flag in SetTxtInfor and lowers it in OnDestroy. Requests made
    // meanwhile are dropped, not queued.
    if (gc->isCheckTxtInfor) {
        engine::Log::Debug("toast " + std::to_string(id) + " dropped: another one is showing");
        return;
    }
    if (gc->listTxtInfor.empty()) {
        engine::Log::Warning("toast " + std::to_string(id) + ": the scene has no toast texts; nothing shown");
        return;
    }
    TxtInforWrong* pref = txtInforWrongPref.Get();
    engine::Transform* point = pointTxtInfor.Get();
    if (!pref || !point) {
        engine::Log::Warning("toast " + std::to_string(id) + ": the HUD has no toast template or place for it");
        return;
    }
    const bool known = id >= 0 && id < int(gc->listTxtInfor.size());
    if (!known) engine::Log::Info("toast id " + std::to_string(id) + " has no text of its own; showing id 0's");
    engine::Log::Info("toast: " + gc->listTxtInfor[known ? std::size_t(id) : 0]);
    // Over any window opened since the HUD was made (the catalogue, the payment panels).
    point->SetAsLastSibling();
    if (TxtInforWrong* toast = engine::Instantiate(pref, point)) {
        // Activated here so that a template kept inactive in the scene still gives a visible
        // toast.
        toast->gameObject()->SetActive(true);
        toast->SetTxtInfor(id);
    }
}

// Offers the cashier from day index 1 on, unless one is already active. The badges are found by
// child position, so reordering the hire button's children would switch the wrong objects; with
// fewer than three children the badges are left alone.
void UIInGame::ActiveObjHireCashier() {
    InforNewDay* day = InforNewDay::ins;
    GameController* gc = GameController::ins;
    if (!day || day->indexNewDay < 1) return;
    NPCSalesperson* cashier = gc ? gc->npcSalesperson.Get() : nullptr;
    if (cashier && cashier->gameObject()->activeSelf()) return;
    if (engine::GameObject* prompt = salePerson.Get()) prompt->SetActive(true);
    engine::Button* hire = btnHireCashier.Get();
    engine::Transform* t = hire ? hire->transform() : nullptr;
    if (!t || t->childCount() < 3) return;
    // The key's presence decides, not its value: even a stored 0 counts as used.
    const bool usedFree = engine::PlayerPrefs::HasKey("SaveFirstTimeHireCashier");
    t->GetChild(1)->gameObject()->SetActive(usedFree);  // the video badge
    t->GetChild(2)->gameObject()->SetActive(!usedFree); // the free badge
}

// Shared end of the free and the video hire. It applies the stored choice of cashier before
// sending them to work, then hides the controls the hire replaces: the leave button, the service
// panel's cashier button and the prompt.
void UIInGame::SpawnHireCashier() {
    GameController* gc = GameController::ins;
    NPCSalesperson* cashier = gc ? gc->npcSalesperson.Get() : nullptr;
    if (!cashier) {
        engine::Log::Warning("HUD: no cashier to hire in this scene");
        return;
    }
    cashier->SaveData(engine::PlayerPrefs::GetInt("SaveHireCashierNpc", 0),
                      engine::PlayerPrefs::GetInt("SaveHireCashierSkin", 0));
    if (auto* leave = btnLeaveCheckOut.Get()) leave->gameObject()->SetActive(false);
    gc->SpawnSalePerson();
    if (auto* cam = cashier->cam.Get()) cam->SetActive(true);
    if (PanelService* service = panelService.Get()) service->ActiveBtnCashier(false);
    if (auto* prompt = salePerson.Get()) prompt->SetActive(false);
}

void UIInGame::ActiveRateUs() {
    InforNewDay* day = InforNewDay::ins;
    // An exact match, so later days do not ask again through this call.
    if (!day || day->indexNewDay != 2) return;
    if (PanelRateUs* rate = panelRateUs.Get()) rate->OpenPanel();
    else engine::Log::Info("HUD: the rate-us prompt is due, but the scene has none");
}

void UIInGame::OnClickLeaveCheckOut() {
    if (CheckOut* checkOut = CheckOut::ins) checkOut->LeaveCheckOut();
    ShowAdsInter();
}

void UIInGame::ActiveUIControll(bool isCheck) {
    if (auto* controls = uiControll.Get()) controls->SetActive(isCheck);
}

// ---------------------------------------------------------------------------------------------
// Interstitial pacing and the offers

namespace {

// Returns whether a panel was there to open. ActiveRemoveAds relies on this to avoid recording an
// offer the player never saw.
template <class T>
bool OpenPopup(const engine::Ref<T>& panel, const char* what) {
    T* p = panel.Get();
    if (!p) {
        // Test scenes and demos leave the offers out on purpose.
        engine::Log::Info(std::string("HUD: the ") + what + " is due, but the scene has none");
        return false;
    }
    p->OpenPanel();
    return true;
}

// A wallet amount as stored; absent or not a number reads as nothing.
std::optional<double> StoredNumber(const char* key) {
    // Reads the raw value because the amount may be stored as a float or an int. A missing key is
    // passed over quietly, while another type is logged; both give no value, which callers must
    // not treat as zero.
    std::optional<engine::PrefValue> raw = engine::PlayerPrefs::GetRaw(key);
    if (!raw) return std::nullopt;
    if (auto* f = std::get_if<float>(&*raw)) return double(*f);
    if (auto* i = std::get_if<int>(&*raw)) return double(*i);
    engine::Log::Warning(std::string("HUD: \"") + key + "\" is not a number; no pack offer for it");
    return std::nullopt;
}

} // namespace

// Counts down only between ShowBreakTime and ReArmInter. Reaching zero shows no ad by itself: it
// hides the notice and leaves breakTimeInter at or below zero for ShowAdsInter to find.
void UIInGame::Update() {
    if (!isBreakTimeInter) return;
    breakTimeInter -= engine::Time::deltaTime();
    if (breakTimeInter > 0.0f) {
        WriteBreakTime();
        return;
    }
    // The flag stays up: the next qualifying action shows the ad and re-arms.
    if (auto* notice = objBreakTime.Get(); notice && notice->activeSelf()) notice->SetActive(false);
}

// With 2.4 s left, ceil gives 3 and the notice reads 2; from 1 s down it reads 0.
void UIInGame::WriteBreakTime() {
    // Whole seconds still to wait before the next action may show the ad: 3, 2, 1, 0.
    const int left = breakTimeInter > 0.0f ? int(std::ceil(breakTimeInter)) - 1 : 0;
    if (auto* t = txtBreakTime.Get()) t->SetText(std::to_string(std::max(0, left)));
}

// Starts the countdown from whatever breakTimeInter holds; ReArmInter is what refills it. Calls
// while one is already running or spent do nothing, so repeated calls cannot prolong the wait.
void UIInGame::ShowBreakTime() {
    if (isBreakTimeInter) return;
    isBreakTimeInter = true;
    WriteBreakTime();
    if (auto* notice = objBreakTime.Get()) notice->SetActive(breakTimeInter > 0.0f);
}

// Without an available ad this returns before the remove-ads offer too, so that offer follows an
// ad request and never stands in for one.
void UIInGame::ShowInter() {
    AdsController* ads = AdsController::instance;
    if (!ads || !ads->IsInterAdAvailable(kPlacementInter)) return;
    ads->ShowInterAd({}, kPlacementInter, false);
    ActiveRemoveAds(0);
}

// Refills the countdown but leaves it stopped: Update stays idle until ShowBreakTime is called
// again. The day's own timeInter goes back to zero with it, keeping both timers in step.
void UIInGame::ReArmInter() {
    if (InforNewDay* day = InforNewDay::ins) day->timeInter = 0.0f;
    breakTimeInter = kBreakTimeSeconds;
    isBreakTimeInter = false;
    if (auto* notice = objBreakTime.Get()) notice->SetActive(false);
}

// Called after actions that may be interrupted by an ad. A pending day-2 ad takes precedence, and
// the regular countdown is then left untouched: if it was spent, it stays spent for the next such
// action.
void UIInGame::ShowAdsInter() {
    InforNewDay* day = InforNewDay::ins;
    const bool day2Due = day && day->isInterDay2;
    if (!day2Due && breakTimeInter <= 0.0f) {
        ShowInter();
        // Re-arms whether or not an ad could be shown, so an unavailable ad also costs a full new
        // wait.
        ReArmInter();
    }
    ShowAdsInterDay2();
}

// A one-shot ad for actions that do not spend the regular countdown. The flag is cleared even when
// no ad was available, so there is no second try.
void UIInGame::ShowAdsInterDay2() {
    InforNewDay* day = InforNewDay::ins;
    if (!day || !day->isInterDay2) return;
    ShowInter();
    day->isInterDay2 = false;
}

// With id 0 this makes the first remove-ads offer, once, after an ad or a reward. Other ids are
// the start-up check: owners of ad removal get the pack offers instead, players who have seen the
// offer get it again, and the rest get nothing yet.
void UIInGame::ActiveRemoveAds(int id) {
    const bool shownBefore = engine::PlayerPrefs::HasKey(kKeyRemoveAds);
    if (id == 0) {
        if (shownBefore || Config::GetRemoveAd()) return;
        // Not marked as shown unless it really opened: a scene without it offers it later.
        if (!OpenPopup(panelRemoveADS, "remove-ads offer")) return;
        engine::PlayerPrefs::SetInt(kKeyRemoveAds, 1);
        engine::PlayerPrefs::Save();
        return;
    }
    if (Config::GetRemoveAd()) OpenPackMoney_Energy();
    else if (shownBefore) OpenPopup(panelRemoveADS, "remove-ads offer");
}

void UIInGame::OpenPackMoney_Energy() { StartCoroutine(DelayOpenPackMoney_Energy()); }

// Looks at the stored wallet, not the live one. An amount never saved gets no offer, whereas a
// default of 0 would look like an empty wallet. The two checks are independent, so both packs may
// open.
engine::Routine UIInGame::DelayOpenPackMoney_Energy() {
    co_await engine::WaitForSeconds{kPackCheckDelaySeconds};
    if (std::optional<double> money = StoredNumber("SaveMoney"); money && *money <= double(kPackMoneyAtMost))
        OpenPopup(panelMoneyPack, "money pack offer");
    if (std::optional<double> energy = StoredNumber("SaveEnergy"); energy && *energy <= double(kPackEnergyAtMost))
        OpenPopup(panelEnergyPack, "energy pack offer");
}

// The first shortage in this HUD's life offers the money pack, later ones the out-of-money panel.
// The flag is set even if the scene lacks the first panel, so the next call moves on regardless.
void UIInGame::ActiveOutOfMoney() {
    if (!isOutOfMoney) OpenPopup(panelMoneyPack, "money pack offer");
    else OpenPopup(panelOutOfMoney, "out-of-money offer");
    isOutOfMoney = true;
}

// Same progression as ActiveOutOfMoney, with a flag of its own: running out of money does not use
// up the first energy offer.
void UIInGame::ActiveOutOfEnergy() {
    if (!isOutOfEnergy) OpenPopup(panelEnergyPack, "energy pack offer");
    else OpenPopup(panelOutOfEnergy, "out-of-energy offer");
    isOutOfEnergy = true;
}

// Adds experience and stores it before looking at levels, so the gain is kept even where no
// further level exists. One call triggers at most one level-up, however large the gain.
void UIInGame::SetExp(int exp) {
    GameController* gc = GameController::ins;
    if (!gc) return;
    gc->exp += float(exp);
    engine::PlayerPrefs::SetFloat("SaveExp", gc->exp);
    engine::PlayerPrefs::Save();
    // Levels count from 1 and entries from 0, so level 3 uses entry 2. With 10 entries, levels 1
    // to 8 pass and 9 stops here. Casting the size to int before subtracting gives -1 for an empty
    // list instead of a huge unsigned number.
    if (gc->levelStore < 1 || gc->levelStore >= int(listTotalExp.size()) - 1) {
        engine::Log::Debug("store level " + std::to_string(gc->levelStore) + " has no next threshold");
        return;
    }
    // A threshold that is not a positive number would level the store up at every call.
    const float threshold = listTotalExp[std::size_t(gc->levelStore - 1)];
    // Written as a negated comparison so that NaN, which fails every ordering test, is rejected as
    // well.
    if (!(threshold > 0.0f) || !std::isfinite(threshold)) {
        engine::Log::Warning("store level " + std::to_string(gc->levelStore) + ": experience threshold " +
                             std::to_string(threshold) + " is not usable; no level-up");
        return;
    }
    if (gc->exp >= threshold) gc->UpdateLevelStore();
    // Read again because UpdateLevelStore may have changed levelStore; the bar must measure
    // against the new level. With 30 experience and a need of 120 it fills to 0.25.
    float need = listTotalExp[std::size_t(gc->levelStore - 1)];
    if (auto* bar = imgFillTotalExp.Get()) bar->SetFillAmount(need > 0.0f ? gc->exp / need : 1.0f);
}

namespace {

CharacterControl* Player() { return CharacterControl::ins; }

// A scene without a tutorial reads as step 0, which OnClickShopInUI treats as free to open the
// shop.
int TutStep(const engine::Ref<Tutorial>& tut) { return tut ? tut->numberTut : 0; }

void Show(const engine::Ref<engine::Button>& b, bool on) {
    if (auto* button = b.Get()) button->gameObject()->SetActive(on);
}

} // namespace

// Shows progress as the elapsed share: 0.5 of 2 s fills a quarter. The image hides once time
// reaches startTime, and a zero startTime counts as full rather than dividing by zero.
void UIInGame::FillLoadingChangePosShelves(float time, float startTime) {
    engine::Image* img = imgLoadingChangePosShelves.Get();
    if (!img) return;
    img->SetFillAmount(startTime > 0.0f ? time / startTime : 1.0f);
    img->gameObject()->SetActive(time < startTime);
}

void UIInGame::OnClickShopInUI() {
    int step = TutStep(tutorial);
    // Steps 1 to 9 keep the catalogue shut; step 0 and steps from 10 on let it open.
    if (step == 0 || step > 9) OpenShop(0.0f);
    ShowAdsInterDay2();
}

// Unlike OnClickShopInUI, this entry has no tutorial check and waits 0.4 s before the window
// appears.
void UIInGame::OnClickShop() {
    ShowAdsInterDay2();
    OpenShop(0.4f);
}

// Marks the press as a UI click and hides the movement controls before the wait starts, so they
// are already gone during the delay and not only once the window is up.
void UIInGame::OpenShop(float wait) {
    if (CharacterControl* player = Player()) player->isClickUI = true;
    ActiveUIControll(false);
    StartCoroutine(DelayClickShop(wait));
    GameController::ShowBannerAd();
}

engine::Routine UIInGame::DelayClickShop(float wait) {
    co_await engine::WaitForSeconds{wait};
    Show(btnShop, false);
    // The scene's own reference wins; the shared instance is the fallback.
    PanelShop* shop = panelShop ? panelShop.Get() : PanelShop::ins;
    if (!shop) {
        engine::Log::Warning("HUD: no catalogue panel to open");
        co_return;
    }
    if (auto* window = shop->objPanelShop.Get()) window->SetActive(true);
    shop->OnClickBtnPage(0);
    if (Tutorial* tut = tutorial.Get()) {
        // IsContainsKey chooses which step reacts to the catalogue opening: step 21 when it is
        // true, step 33 when it is false. Other steps are left as they are, so reopening the
        // window does not advance them.
        if (tut->IsContainsKey()) {
            if (tut->numberTut == 21) tut->SetTutorial();
        } else if (tut->numberTut == 33) {
            tut->SetTutorialLicenses();
        }
    }
    shop->EnableLicenses();
}

void UIInGame::OnClickPlace() {}

// The box buttons are hidden here directly, without waiting for the player to report that the
// throw happened.
void UIInGame::OnClickThrow() {
    ShowAdsInter();
    if (CharacterControl* player = Player()) player->Throw();
    Show(btnThrow, false);
    Show(btnOpenBox, false);
    Show(btnPlace, false);
}

void UIInGame::OnClickOpenBox() {
    if (CharacterControl* player = Player()) player->OpenBox();
    // Only step 23 waits for an opened box; opening one at another step must not advance the
    // tutorial.
    if (Tutorial* tut = tutorial.Get(); tut && tut->numberTut == 23) tut->SetTutorial();
}

void UIInGame::OnClickRotateLeft() {
    ShowAdsInterDay2();
    if (CharacterControl* player = Player()) player->RotateShelvesLeft();
}

void UIInGame::OnClickRotateRight() {
    ShowAdsInterDay2();
    if (CharacterControl* player = Player()) player->RotateShelvesRight();
}

// A fixture is put down only if one is held and its present spot is allowed. It then joins
// listShelves, and ResetPlace ends the carrying. The ad check at the end runs even when placing
// was refused.
void UIInGame::OnCickPlaceShelves() {
    CharacterControl* player = Player();
    // Both the flag and the reference must agree: the reference may be left over or already
    // destroyed.
    Shelves* held = player && player->isShelvesHold ? player->shelvesHold.Get() : nullptr;
    if (held && player->isCanShelvesPlace) {
        if (GameController* gc = GameController::ins) gc->listShelves.emplace_back(held);
        player->ResetPlace();
        if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->putShelves);
    } else {
        engine::Log::Debug("HUD: the fixture cannot be put down here");
    }
    ShowAdsInter();
}

void UIInGame::OnClickCancel() {
    ShowAdsInterDay2();
    CharacterControl* player = Player();
    Shelves* held = player && player->isShelvesHold ? player->shelvesHold.Get() : nullptr;
    if (!held) return;
    // A fixture just unpacked never stood anywhere; whatever start point is remembered belongs
    // to an earlier fixture.
    if (!player->hasPosStartShelves) {
        engine::Log::Debug("HUD: an unpacked fixture has no place to go back to");
        return;
    }
    // Moved back before ResetPlace ends the carrying. The spot is not tested as it is when
    // placing, because this is the remembered start position.
    held->transform()->SetPosition(player->posStartShelves);
    if (GameController* gc = GameController::ins) gc->listShelves.emplace_back(held);
    player->ResetPlace();
}

// Nothing is sold here: the held fixture is handed to the panel, and the player goes on holding it
// until something else ends that.
void UIInGame::OnclickSellShelves() {
    ShowAdsInterDay2();
    CharacterControl* player = Player();
    Shelves* held = player && player->isShelvesHold ? player->shelvesHold.Get() : nullptr;
    PanelSellShelves* panel = panelSellShelves.Get();
    if (!held || !panel) return;
    panel->gameObject()->SetActive(true);
    panel->OpenPanel(held);
}

// The number passed to InteractPet selects the action: 0 for this button, 1 for caress, 2 for
// clean up. Step 10 of the tutorial advances on the press itself, before the pet is dealt with and
// whatever comes of it.
void UIInGame::OnClickBtnEat() {
    if (Tutorial* tut = tutorial.Get(); tut && tut->numberTut == 10) tut->SetTutorial();
    if (CharacterControl* player = Player()) player->InteractPet(0);
    ShowAdsInterDay2();
}

void UIInGame::OnClickBtnCaress() {
    ShowAdsInterDay2();
    if (CharacterControl* player = Player()) player->InteractPet(1);
}

void UIInGame::OnClickBtnCleanUp() {
    ShowAdsInterDay2();
    if (CharacterControl* player = Player()) player->InteractPet(2);
}

// Restores the canvas group to full opacity before opening the settings.
void UIInGame::OnClickSetting() {
    ShowAdsInterDay2();
    if (auto* group = canvasGroup.Get()) group->SetAlpha(1.0f);
    PanelSetting* settings = panelSetting ? panelSetting.Get() : PanelSetting::ins;
    if (!settings) {
        engine::Log::Warning("HUD: no settings panel to open");
        return;
    }
    settings->gameObject()->SetActive(true);
    settings->OpenPanelSetting();
}

// Plays a rewarded video and calls the given grant method only if the reward was earned. Without
// an ads service nothing is granted. The callback may run much later, so it holds a Ref to the HUD
// rather than a bare this.
void UIInGame::WithVideo(const char* placement, void (UIInGame::*grant)()) {
    AdsController* ads = AdsController::instance;
    if (!ads) {
        engine::Log::Warning(std::string("HUD: no ads service for the \"") + placement + "\" video");
        return;
    }
    engine::Ref<UIInGame> self(this);
    ads->ShowRewardedVideo(
        [self, grant](bool rewarded) {
            // A video that ends after the scene is gone finds nothing to grant.
            UIInGame* hud = self.Get();
            if (!rewarded || !hud || !GameController::ins) return;
            // The first remove-ads offer may open here, ahead of the reward.
            hud->ActiveRemoveAds(0);
            (hud->*grant)();
        },
        {}, placement);
}

// The first use is free and later ones cost a video. The marker is saved before the boost is
// granted, so quitting straight afterwards does not bring the free use back.
void UIInGame::OnClickBtnX2Speed() {
    if (engine::PlayerPrefs::GetInt(kKeyFirstX2Speed, 0) == 1) {
        WithVideo(kVideoX2Speed, &UIInGame::GrantX2Speed);
        return;
    }
    ShowAdsInterDay2();
    engine::PlayerPrefs::SetInt(kKeyFirstX2Speed, 1);
    engine::PlayerPrefs::Save();
    GrantX2Speed();
}

void UIInGame::GrantX2Speed() {
    Show(btnX2Speed, false);
    if (GameController* gc = GameController::ins) gc->OnClickX2Speed();
}

// Has no free first use: each press asks for a video.
void UIInGame::OnClickBtnX2Customer() { WithVideo(kVideoX2Customer, &UIInGame::GrantX2Customer); }

void UIInGame::GrantX2Customer() {
    Show(btnCustomer, false);
    if (GameController* gc = GameController::ins) gc->OnClickX2CustomerNPC();
}

// The first hire is free, with its marker saved beforehand as for the speed boost. Later hires go
// through GrantHireCashier, which checks again for an active cashier because one may have arrived
// during the video.
void UIInGame::OnClickHireCashier() {
    if (engine::PlayerPrefs::GetInt(kKeyFirstHireCashier, 0) == 1) {
        WithVideo(kVideoHireCashier, &UIInGame::GrantHireCashier);
        return;
    }
    engine::PlayerPrefs::SetInt(kKeyFirstHireCashier, 1);
    engine::PlayerPrefs::Save();
    SpawnHireCashier();
}

void UIInGame::GrantHireCashier() {
    GameController* gc = GameController::ins;
    NPCSalesperson* cashier = gc ? gc->npcSalesperson.Get() : nullptr;
    // Hired meanwhile by another way: no second cashier, no second walk to the counter.
    if (cashier && cashier->gameObject()->activeSelf()) return;
    SpawnHireCashier();
}

// Serves both plus buttons, energy and money, by opening the catalogue straight on page 3. It
// skips the delay and the tutorial step handling of DelayClickShop, so opening the window this way
// does not advance the tutorial.
void UIInGame::OnClickShowPanelIAP() {
    PanelShop* shop = panelShop ? panelShop.Get() : PanelShop::ins;
    if (!shop) {
        engine::Log::Warning("HUD: no catalogue for the reward page");
        return;
    }
    if (CharacterControl* player = Player()) player->isClickUI = true;
    ActiveUIControll(false);
    Show(btnShop, false);
    if (auto* window = shop->objPanelShop.Get()) window->SetActive(true);
    shop->OnClickBtnPage(3);
}

// Developer shortcut that raises the store level and moves one day on. The new day index is stored
// before SetNewDay runs, so the saved value and the field already agree by then.
void UIInGame::HackLv() {
    if (GameController* gc = GameController::ins) gc->UpdateLevelStore();
    if (InforNewDay* day = InforNewDay::ins) {
        day->indexNewDay += 1;
        engine::PlayerPrefs::SetInt("SaveIndexNewDay", day->indexNewDay);
        day->SetNewDay();
    }
}

// Developer shortcut: brings in the cleaner directly, without a price or a video.
void UIInGame::OnClickCleaningStaff() {
    GameController* gc = GameController::ins;
    NPCCleaningStaff* cleaner = gc ? gc->npcCleaningStaff.Get() : nullptr;
    if (!cleaner) return;
    cleaner->gameObject()->SetActive(true);
    cleaner->ResetData();
}

} // namespace Tovanix
