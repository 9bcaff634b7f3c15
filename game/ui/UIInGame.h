#pragma once
// The in-game HUD and the registry of the panels. For now the texts, buttons and panels the
// hub and the day clock reach, the toast by id, the remove-ads offer trigger and the
// experience bar.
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
    engine::Ref<engine::Button> btnHackLv;
    engine::Ref<engine::Button> btnCleaningStaff;
    engine::Ref<engine::Button> btnEat;
    engine::Ref<engine::Button> btnCaress;
    engine::Ref<engine::Button> btnCleanUp;
    engine::Ref<engine::Button> btnX2Speed;  // child 1: the ad badge, child 2: the free badge
    engine::Ref<engine::Button> btnCustomer;
    engine::Ref<engine::Button> btnHireCashier;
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
    engine::Ref<engine::CanvasGroup> canvasGroup; // the HUD's alpha (the tutorial's cut-ins)
    engine::Ref<engine::Transform> pointSpawnMoney;
    std::vector<float> listTotalExp; // experience needed per level, from level 1
    engine::Ref<engine::Image> imgFillTotalExp;
    engine::Ref<engine::Text> txtLvCurrent;
    // The toast's line on the HUD, until the toasts have their own template: shown for 2 s.
    engine::Ref<engine::Text> txtInforWrong;
    engine::Ref<engine::GameObject> objInforWrong; // its strip, shown with it (the line alone when none)
    engine::Vector4 colorInforWrongRed{1.0f, 0.3f, 0.25f, 1.0f}; // for the error ids 0, 5 and 16
    bool isBreakTimeInter = false;

    int lastToastId = -1; // the last message id asked for

    // A short message by id (the texts are GameController::listTxtInfor; an id past the end
    // shows id 0's). One at a time: a message asked for while one shows is dropped.
    void SpawnTxtInforWrong(int id);
    // The hire-a-cashier prompt at the counter, from the second day while no cashier works.
    void ActiveObjHireCashier();
    // The remove-ads offer check: 0 after an ad, 1 at start.
    void ActiveRemoveAds(int id);
    // Shows or hides the on-screen controls as a whole.
    void ActiveUIControll(bool isCheck);
    // Interstitial pacing after a qualifying action; the pacing itself comes with the ad
    // pacing of the HUD, until then these show nothing.
    void ShowAdsInter();
    void ShowAdsInterDay2();
    // The offers for a missing currency; until the offer panels exist only a toast-free log line.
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

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OpenShop(float wait);
    engine::Routine DelayClickShop(float wait);
    engine::Routine HideInforWrong();
};

} // namespace Tovanix
