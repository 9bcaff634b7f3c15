#pragma once
// The in-game HUD and the registry of the panels: the HUD's own buttons and what they do, the
// toast by id, the interstitial pacing, the remove-ads and pack offers and the experience bar.
// Other components open panels and write HUD texts through `ins`.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <vector>

namespace Tovanix {

class PanelBankCard;
class PanelCastPayment;
class PanelChangePrice;
class PanelEndDay;
class PanelEnergyPack;
class PanelGift;
class PanelGiftVali;
class PanelHireCashier;
class PanelIAP;
class PanelLevelUp;
class PanelMoneyPack;
class PanelNpcVipTip;
class PanelOutOfEnergy;
class PanelOutOfMoney;
class PanelRateUs;
class PanelRemoveADS;
class PanelSellShelves;
class PanelService;
class PanelSetting;
class PanelShop;
class PanelStarterPack;
class PanelStoreEmployee;
class PanelWelcomePack;
class ShowInforItems;
class ShowInforPet;
class Tutorial;
class TxtInforWrong;

class UIInGame : public engine::Component {
    ENGINE_COMPONENT(UIInGame)

    // Set at creation, cleared when the HUD is destroyed.
    static inline UIInGame* ins = nullptr;

    UIInGame();
    UIInGame(const UIInGame& other);
    ~UIInGame() override;

    engine::Ref<engine::Button> btnPlace; // puts a unit or a carried fixture down
    engine::Ref<engine::Button> btnPickUp;
    engine::Ref<engine::Button> btnThrow;
    engine::Ref<engine::Button> btnOpenBox;
    engine::Ref<engine::Button> btnRotateRight;
    engine::Ref<engine::Button> btnRotateLeft;
    engine::Ref<engine::Button> btnLeaveCheckOut;
    engine::Ref<engine::Button> btnSetting;
    engine::Ref<engine::Button> btnPlaceShelves;
    engine::Ref<engine::Button> btnSellShelves;
    engine::Ref<engine::Button> btnCanelShelves;
    engine::Ref<engine::Button> btnHackLv;        // developer builds only
    engine::Ref<engine::Button> btnCleaningStaff; // developer builds only
    engine::Ref<engine::Button> btnEat;
    engine::Ref<engine::Button> btnCaress;
    engine::Ref<engine::Button> btnCleanUp;
    engine::Ref<engine::Button> btnX2Speed;  // child 1: the ad badge, child 2: the free badge
    engine::Ref<engine::Button> btnCustomer;
    engine::Ref<engine::Button> btnHireCashier; // child 1: the video badge, child 2: the free badge
    engine::Ref<engine::Button> btnShop;
    engine::Ref<engine::Button> btnPlusMoney;
    engine::Ref<engine::Button> btnPlusEnergy;
    engine::Ref<engine::Text> txtMoneyCurrent;
    engine::Ref<engine::Text> txtEnergyCurrent;
    engine::Ref<engine::Text> txtBreakTime;
    engine::Ref<engine::Image> imgLoadingChangePosShelves; // the long-press fill
    engine::Ref<PanelCastPayment> panelCastPayment;
    engine::Ref<PanelBankCard> panelBankCard;
    engine::Ref<PanelChangePrice> panelChangePrice;
    engine::Ref<PanelShop> panelShop;
    engine::Ref<ShowInforItems> showInforItems; // the box card
    engine::Ref<ShowInforPet> showInforPet;     // the pet card
    engine::Ref<PanelEndDay> panelEndDay;
    engine::Ref<PanelSetting> panelSetting;
    engine::Ref<PanelSellShelves> panelSellShelves;
    engine::Ref<Tutorial> tutorial;
    engine::Ref<PanelLevelUp> panelLevelUp;
    engine::Ref<PanelNpcVipTip> panelNpcVipTip;
    engine::Ref<PanelHireCashier> panelHireCashier;
    engine::Ref<PanelService> panelService;
    engine::Ref<PanelRateUs> panelRateUs;
    engine::Ref<PanelRemoveADS> panelRemoveADS;
    engine::Ref<PanelIAP> panelIAP;
    engine::Ref<PanelOutOfMoney> panelOutOfMoney;
    engine::Ref<PanelOutOfEnergy> panelOutOfEnergy;
    engine::Ref<PanelMoneyPack> panelMoneyPack;
    engine::Ref<PanelEnergyPack> panelEnergyPack;
    engine::Ref<PanelWelcomePack> panelWelcomePack;
    engine::Ref<PanelStoreEmployee> panelStoreEmployee;
    engine::Ref<PanelGift> panelGift;
    engine::Ref<PanelStarterPack> panelStarterPack;
    engine::Ref<PanelGiftVali> panelGiftVali;
    engine::Ref<engine::GameObject> uiControll; // joystick, look field and action buttons
    engine::Ref<engine::GameObject> inforDragShelves;
    engine::Ref<engine::GameObject> interactPet;
    engine::Ref<engine::GameObject> interactBtnADS;
    engine::Ref<engine::GameObject> interactBtn;
    engine::Ref<engine::GameObject> salePerson;   // the hire-a-cashier prompt at the counter
    engine::Ref<engine::GameObject> objBreakTime; // the interstitial countdown notice
    engine::Ref<engine::GameObject> panelLoading; // full-screen overlay of the offers
    engine::Ref<engine::CanvasGroup> canvasGroup; // the HUD's alpha (the tutorial's cut-ins)
    engine::Ref<engine::Transform> pointSpawnMoney; // parent of the floating money texts
    std::vector<float> listTotalExp; // experience needed per level, from level 1
    engine::Ref<engine::Image> imgFillTotalExp;
    engine::Ref<engine::Text> txtLvCurrent;
    engine::Ref<engine::Transform> pointTxtInfor;     // parent of the toast
    engine::Ref<TxtInforWrong> txtInforWrongPref;     // the toast template
    float breakTimeInter = 0.0f; // seconds left on the interstitial notice; 4 when armed
    bool isBreakTimeInter = false; // the notice counts down, or has and waits for an action
    bool isOutOfMoney = false;  // a money shortage already opened its offer in this run
    bool isOutOfEnergy = false; // the same for energy
    float deltaTime = 0.0f;     // not read
    engine::Ref<engine::Text> txtFPS; // not written

    int lastToastId = -1; // the last message id asked for, shown or dropped

    static constexpr const char* kKeyFirstX2Speed = "SaveFirstTimeX2Speed";
    static constexpr const char* kKeyFirstHireCashier = "SaveFirstTimeHireCashier";
    static constexpr const char* kVideoX2Speed = "X2Speed";
    static constexpr const char* kVideoX2Customer = "X2Customer";
    static constexpr const char* kVideoHireCashier = "HireCashier";
    static constexpr const char* kKeyRemoveAds = "SaveRemoveAds"; // the offer has opened by itself
    static constexpr const char* kPlacementInter = "ShowInter";
    static constexpr float kBreakTimeSeconds = 4.0f;
    static constexpr float kPackCheckDelaySeconds = 0.5f;
    static constexpr float kPackMoneyAtMost = 20.0f; // stored money that brings the money packs
    static constexpr int kPackEnergyAtMost = 10;

    // A short message by id (the texts are GameController::listTxtInfor; an id outside it
    // shows id 0's). One at a time: a message asked for while one shows is dropped.
    void SpawnTxtInforWrong(int id);
    // The hire-a-cashier prompt at the counter, from the second day while no cashier works.
    void ActiveObjHireCashier();
    // The cashier from the HUD: on duty for today only (no "SaveHireCashier" is written).
    void SpawnHireCashier();
    // The rate-us prompt, when the day index has just become 2.
    void ActiveRateUs();
    // The remove-ads offer: 0 after an ad (opens it once ever), 1 at start (opens it again once
    // it has opened by itself; with the ads removed, the pack check instead).
    void ActiveRemoveAds(int id);
    // The pack check, 0.5 s from now: the money packs at stored money <= 20, the energy packs at
    // stored energy <= 10, both when both hold.
    void OpenPackMoney_Energy();
    // Shows or hides the on-screen controls as a whole.
    void ActiveUIControll(bool isCheck);
    // After a qualifying action: an interstitial once the notice has counted down (the pacing
    // re-arms whether or not one could show), then the second day's check.
    void ShowAdsInter();
    // The second day's first qualifying action shows an interstitial without notice.
    void ShowAdsInterDay2();
    // The day clock's 120 s mark with an interstitial available: the notice starts counting.
    void ShowBreakTime();
    // The offers for a missing currency: the first shortage of a run opens the packs, every
    // later one the out-of popup.
    void ActiveOutOfMoney();
    void ActiveOutOfEnergy();
    // Adds experience, stores it at once, and levels up once its threshold is reached.
    void SetExp(int exp);

    // The long-press fill: time / startTime, shown exactly while time < startTime.
    void FillLoadingChangePosShelves(float time, float startTime);
    // The catalogue from the shop object in the world (the pick-up button on it).
    void OnClickShop();

    // HUD buttons (wired at start).
    void OnClickPlace(); // placing runs on the place button's own press and hold
    void OnClickThrow();
    void OnClickOpenBox();
    void OnClickLeaveCheckOut();
    void OnClickRotateLeft();
    void OnClickRotateRight();
    void OnCickPlaceShelves();
    void OnClickCancel();
    void OnclickSellShelves();
    void OnClickShopInUI();
    void OnClickBtnEat();
    void OnClickBtnCaress();
    void OnClickBtnCleanUp();
    void OnClickSetting();
    // The first use is free; every later one is for the video.
    void OnClickBtnX2Speed();
    // Always for the video.
    void OnClickBtnX2Customer();
    // The first hire is free; every later one is for the video.
    void OnClickHireCashier();
    // Both plus buttons: the catalogue's reward page.
    void OnClickShowPanelIAP();
    // Developer buttons: one level and one day on; the cleaner on duty.
    void HackLv();
    void OnClickCleaningStaff();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine DelayOpenPackMoney_Energy();
    void ShowInter();
    void ReArmInter();
    void WriteBreakTime();
    void OpenShop(float wait);
    engine::Routine DelayClickShop(float wait);
    engine::Routine DelayActiveRemoveAds();
    // A rewarded video for `placement`; `grant` runs only when it was watched and the HUD is
    // still there.
    void WithVideo(const char* placement, void (UIInGame::*grant)());
    void GrantX2Speed();
    void GrantX2Customer();
    void GrantHireCashier();
};

} // namespace Tovanix
