#pragma once
// The scripted first play: the step counter and its table, the message panels, the arrow over
// the next thing to use, the hands on the next button and the short camera cut-ins, and the two
// later hints (the first garbage, the licence page at store level 2) that share the counter.
//
// Other components move it on from their own events through SetTutorial (or, for the licence
// hint, SetTutorialLicenses) and read the step to lock features while it runs.
#include "engine/CameraRig.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <vector>

namespace Tovanix {

class Tutorial : public engine::Component {
    ENGINE_COMPONENT(Tutorial)

    static constexpr int kPanels = 21;
    static constexpr int kLastStep = 37;
    static constexpr int kCompleteStep = 30; // where the counter stands once the tutorial proper ends
    static constexpr float kResumeSeconds = 0.5f;
    static constexpr float kCompleteSeconds = 5.0f;   // the wait of step 29
    static constexpr float kCutInSeconds = 1.5f;      // cut-ins 11, 13 and 15
    static constexpr float kBlendSeconds = 0.4f;      // the camera's default blend
    static constexpr float kTrashCanBlendSeconds = 1.0f;
    static constexpr float kClosingPanelSeconds = 7.0f;

    // Arrow heights over their targets.
    static constexpr float kOverBox = 0.7f;
    static constexpr float kOverFixture = 1.5f;
    static constexpr float kOverTrashCan = 1.5f;
    static constexpr float kOverCounter = 2.25f;
    static constexpr float kOverShop = 2.2f;
    static constexpr float kOverCounterItem = 0.6f;

    std::vector<engine::Ref<engine::GameObject>> listPanelTut; // message panels, by id 0..20
    engine::Ref<engine::Button> btnTut1; // the continue buttons of panels 0 and 1
    engine::Ref<engine::Button> btnTut2;
    // The catalogue's lists, held still while the tutorial guides the first orders.
    engine::Ref<engine::ScrollRect> scrollbarProduct;
    engine::Ref<engine::ScrollRect> scrollbarPet;
    engine::Ref<engine::ScrollRect> scrollbarRack;
    engine::Ref<engine::ScrollRect> scrollbarLicenses;
    // Hand pointers, each over the control it points at.
    engine::Ref<engine::GameObject> handTut_1;
    engine::Ref<engine::GameObject> handTut_2;
    engine::Ref<engine::GameObject> handTut_3; // points at the price slider
    engine::Ref<engine::GameObject> handTut_4;
    engine::Ref<engine::GameObject> handTut_5;
    engine::Ref<engine::GameObject> handTut_SelectItemsPet;
    engine::Ref<engine::GameObject> handTut_SelectItemsDry;
    engine::Ref<engine::GameObject> handTut_SelectItemsRack;
    engine::Ref<engine::GameObject> handTut_7;
    engine::Ref<engine::GameObject> handTut_8;
    engine::Ref<engine::GameObject> handTut_9;
    engine::Ref<engine::GameObject> handTut_10; // the open-box hand
    engine::Ref<engine::GameObject> handTut_Page_pet;
    engine::Ref<engine::GameObject> handTut_Page_Furniture;
    engine::Ref<engine::GameObject> handTut_Page_Product;
    engine::Ref<engine::GameObject> handTut_Licenses;
    engine::Ref<engine::GameObject> handTut_BuyLicenses;
    engine::Ref<engine::GameObject> handTut_Product;
    engine::Ref<engine::GameObject> arrowTut; // the world arrow
    // The cut-in cameras: the counter, the terminal, the delivery area, the trash can.
    engine::Ref<engine::GameObject> camTut_11;
    engine::Ref<engine::GameObject> camTut_13;
    engine::Ref<engine::GameObject> camTut_15;
    engine::Ref<engine::GameObject> camTut_TrashCan;
    engine::Ref<engine::CameraRig> cameraBrain;
    engine::Ref<engine::Text> txtChangePrice; // the price hint

    int tutComplete = 0;  // 1 once the tutorial proper is finished ("Tutorials")
    int numberTut = 0;    // the step counter ("SaveNumberTut")
    int turn = 0;         // "SaveTurn", read only
    int idCacheTut = 0;   // the panel last shown through SetActivePanelTut
    float timeTut = 0.0f; // the wait of step 29
    bool isTutSpawnBox = false;    // the ordered box arrived while the step was 18
    bool isShowTutHandPet = false; // the counter arrow of step 13 was placed (once a run)
    bool isEndTut = false;         // open-box hints after the rack purchase
    bool isEndTut_2 = false;

    // The HUD's tutorial (null when the scene has none) and its step (0 when none).
    static Tutorial* Current();
    static int CurrentStep();

    // The replay step for a step saved before a restart of the running tutorial.
    static int ResumeStep(int saved);

    // Runs the current step and advances; does nothing once the tutorial is complete. The new
    // step is stored and flushed and its progress event sent either way.
    void SetTutorial();
    // The licence hint; only once "Tutorials" exists and the store is past level 1.
    void SetTutorialLicenses();
    // True while the tutorial runs; features switch off meanwhile.
    bool IsContainsKey() const { return tutComplete == 0; }
    // A box was picked up: the open-box hand after the rack purchase.
    void TutOpenBox();
    void EnableTutOpenBox(bool on);
    // Shows panel `id` alone (none for an id outside the list) and remembers it; panel 11 with
    // a cashier on duty passes the counter step at once.
    void SetActivePanelTut(int id);
    // A customer's goods were laid on the counter: the arrow over the first of them at step 13.
    void ShowTutHandPet();
    // The price panel's hint line.
    void TxtChangePrice();
    // Hides the HUD's shop button, whatever the argument.
    void ActiveBtnShop(bool on);
    // Hides every hand but the open-box one and the licence hint's last one.
    void EnableHandTut();
    void LogEventTut(int tut);
    void OnClickBtnTut_1();
    void OnClickBtnTut_2();

    // The arrow: shown `height` above `target`, or hidden. A missing target hides it with a
    // warning naming `what`.
    void ShowArrow(const engine::GameObject* target, float height, const char* what);
    void HideArrow();

    // Hooks of the world and the catalogue.
    void AimOnTrashCan(bool on); // the throw hand while the can is aimed at, at step 7
    void BoxPickedUp();          // the arrow goes at step 20
    void ItemScanned();          // the counter arrow goes at step 13
    void GarbageCleaned();       // the garbage hint ends (31 -> 32)
    void BuyRefused();           // a cart the player cannot pay for gives the exit back

    void Awake() override;
    void Start() override;
    void Update() override;

    engine::Routine Delay(int id);
    engine::Routine DelayArrow();
    engine::Routine DelayCamTut_11();
    engine::Routine DelayCamTut_13();
    engine::Routine DelayCamTut_15();
    engine::Routine DelayCamTut_Trashcan();
    engine::Routine DelayShowTutHandPet();
    engine::Routine DelayTut21();
    engine::Routine DelayStart();

private:
    void RunStep();
    void RunLicenceStep();
    void Store();
    void ShowPanelOnly(int id);
    void CashierRule();
    bool CashierOnDuty() const;
    engine::Routine CutIn(engine::Ref<engine::GameObject> cam, bool endsCounterStep);
    void SetBlend(float seconds);
    void ShowHand(const engine::Ref<engine::GameObject>& hand, bool on);
    void SetCategoryButtons(bool on);
    void ShowCategory(int id);
    void SetExitButton(bool on);
    void SetSpeedUpAds(bool on);
    void SetScrollViews(bool product, bool licences);
    void ShowPlusButtons(bool on);
    void PointAtStockedRacks(bool priceTags);
    void PointAtFirstBox();
};

} // namespace Tovanix
