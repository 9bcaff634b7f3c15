/*
 * Runs the guided tutorial as a state machine on numberTut, which names the step due next, not the
 * one on screen. SetTutorial runs that step, which sets up panels, hands, arrow and buttons and
 * moves the number on, then logs and stores the new number. Steps that wait on the world are
 * opened by Update, and hooks such as ItemScanned compare numberTut with the step they belong to.
 * Once tutComplete is set SetTutorial does nothing, so the garbage and licence hints advance
 * through Update, GarbageCleaned and SetTutorialLicenses. After a restart ResumeStep picks a step
 * that can rebuild its screen.
 */
#include "game/ui/Tutorial.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "game/people/CheckOut.h"
#include "game/people/NPCSalesperson.h"
#include "game/services/GameProgressEvents.h"
#include "game/ui/UIInGame.h"
#include "game/world/Box.h"
#include "game/world/BtnSelectGoodType.h"
#include "game/world/DeliveryTime.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"
#include "game/world/Garbage.h"
#include "game/world/Goods.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/PanelShop.h"
#include "game/world/PriceOnShelf.h"
#include "game/world/Product_Pets_Furniture.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "game/world/SlotsItems.h"
#include "game/world/TrashCan.h"

#include <string>

namespace Tovanix {

namespace {

constexpr const char* kKeyComplete = "Tutorials";
constexpr const char* kKeyStep = "SaveNumberTut";
constexpr const char* kKeyTurn = "SaveTurn";

// The catalogue's category buttons: products, pets, fixtures.
constexpr int kCategoryProducts = 0;
constexpr int kCategoryPets = 1;
constexpr int kCategoryFixtures = 2;

// The fixture the first steps stock: the second of the starter layout.
constexpr std::size_t kStarterFixture = 1;

// Does nothing for an empty or dead reference, so steps can switch panels and hands without
// checking that each one is there.
void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (auto* o = go.Get()) o->SetActive(on);
}

void SetInteractable(const engine::Ref<engine::Button>& b, bool on) {
    if (auto* button = b.Get()) button->SetInteractable(on);
}

void HudAlpha(float a) {
    if (UIInGame* hud = UIInGame::ins)
        if (auto* group = hud->canvasGroup.Get()) group->SetAlpha(a);
}

void BlockWorldTaps(bool on) {
    if (CharacterControl* player = CharacterControl::ins) player->isClickUI = on;
}

// The day strip asking for the store to be opened: no hint opens under it. The line keeps its own
// switch when the strip is hidden at the opening, so only a line on screen counts.
bool DayStripBusy() {
    InforNewDay* day = InforNewDay::ins;
    // The line that matters is the second entry, so a shorter list counts as not busy.
    if (!day || day->listObjInfor.size() < 2) return false;
    engine::GameObject* line = day->listObjInfor[1].Get();
    return line && line->activeInHierarchy();
}

engine::GameObject* TrashCanObject() {
    // The tag search is the fallback for when no TrashCan has registered itself.
    if (TrashCan* can = TrashCan::ins) return can->gameObject();
    return engine::GameObject::FindWithTag("TrashCan");
}

} // namespace

Tutorial* Tutorial::Current() { return UIInGame::ins ? UIInGame::ins->tutorial.Get() : nullptr; }

int Tutorial::CurrentStep() {
    Tutorial* t = Current();
    return t ? t->numberTut : 0;
}

// The stored number is the step due next, so the plain rule goes back one to show again what was
// on screen: 6 resumes at 5. Some groups resume at a fixed step, because the catalogue page, hands
// and button locks they rely on do not survive a restart: 13 to 17 go to 14, and 21 to 28 go to
// 20, which points at the terminal again. 18 and 19 both go to 18, which checks whether the
// delivery has come.
int Tutorial::ResumeStep(int saved) {
    if (saved <= 0) return 0;
    if (saved >= 13 && saved <= 17) return 14;
    if (saved == 18 || saved == 19) return 18;
    if (saved >= 21 && saved <= 28) return 20;
    if (saved == 31) return 32;
    return saved - 1;
}

// ---------------------------------------------------------------------------------------------
// Creation and resume

void Tutorial::Awake() {
    tutComplete = engine::PlayerPrefs::GetInt(kKeyComplete, 0) != 0 ? 1 : 0;
    turn = engine::PlayerPrefs::GetInt(kKeyTurn, 0);
    numberTut = engine::PlayerPrefs::GetInt(kKeyStep, 0);
    // A number no step answers to would leave the tutorial stuck, so it becomes the last step for
    // a finished tutorial and the first for an unfinished one.
    if (numberTut < 0 || numberTut > kLastStep) {
        const int fallback = tutComplete ? kLastStep : 0;
        engine::Log::Warning("tutorial: stored step " + std::to_string(numberTut) + " is outside 0.." +
                             std::to_string(kLastStep) + "; it reads as " + std::to_string(fallback));
        numberTut = fallback;
    }
    if (!IsContainsKey()) return;
    ShowPlusButtons(false);
    SetScrollViews(numberTut >= kCompleteStep, false);
}

void Tutorial::Start() {
    SetBlend(kBlendSeconds);
    engine::Ref<Tutorial> self(this);
    if (auto* b = btnTut1.Get())
        b->onClick().AddListener([self] {
            if (Tutorial* t = self.Get()) t->OnClickBtnTut_1();
        });
    if (auto* b = btnTut2.Get())
        b->onClick().AddListener([self] {
            if (Tutorial* t = self.Get()) t->OnClickBtnTut_2();
        });
    if (IsContainsKey()) {
        numberTut = ResumeStep(numberTut);
    } else if (numberTut >= 33 && numberTut <= 35) {
        // The licence hint starts over: its panel and arrow come back with its start.
        numberTut = 32;
        // No licence case matches 32, so this call changes no panel and, when its conditions hold,
        // only logs and stores the lowered number. Update then opens the hint from 32.
        SetTutorialLicenses();
    }
    // The resumed step runs after a delay, and SetTutorial ignores the call when the tutorial is
    // already complete.
    StartCoroutine(DelayStart());
}

engine::Routine Tutorial::DelayStart() {
    co_await engine::WaitForSeconds{kResumeSeconds};
    SetTutorial();
}

// ---------------------------------------------------------------------------------------------
// Advancing

void Tutorial::Store() {
    engine::PlayerPrefs::SetInt(kKeyStep, numberTut);
    engine::PlayerPrefs::Save();
}

void Tutorial::LogEventTut(int tut) { GameProgressEvents::LogUserPassedTutorial(tut); }

void Tutorial::SetTutorial() {
    if (tutComplete != 0) return;
    // The step runs first because it moves numberTut on; the log and the store must both see the
    // new number. Running step 0 logs and stores 1, which ResumeStep later takes back to 0.
    RunStep();
    LogEventTut(numberTut);
    Store();
}

void Tutorial::OnClickBtnTut_1() { SetTutorial(); }
void Tutorial::OnClickBtnTut_2() { SetTutorial(); }

// Each case sets the screen up for its step and then sets the number of the next one. Cases undo
// only what earlier steps left behind, such as a hand or an arrow, so a change to one step's hands
// usually needs a matching change in the step after it.
void Tutorial::RunStep() {
    GameController* gc = GameController::ins;
    switch (numberTut) {
    case 0:
    case 1:
    case 2:
        ActiveBtnShop(false);
        SetActivePanelTut(numberTut);
        numberTut += 1;
        return;
    case 3:
    case 4:
        ActiveBtnShop(false);
        // The previous panel goes at once and this step's panel comes after the delay: step 4
        // hides panel 3, then Delay(4) shows panel 4. The id is passed before the increment, so
        // the routine keeps 4 while numberTut is already 5.
        if (std::size_t(numberTut - 1) < listPanelTut.size()) SetShown(listPanelTut[std::size_t(numberTut - 1)], false);
        StartCoroutine(Delay(numberTut));
        numberTut += 1;
        return;
    case 5: {
        ActiveBtnShop(false);
        SetActivePanelTut(5);
        Shelves* fixture = gc && gc->listShelves.size() > kStarterFixture ? gc->listShelves[kStarterFixture].Get() : nullptr;
        ShowArrow(fixture ? fixture->gameObject() : nullptr, kOverFixture, "second fixture");
        ShowHand(handTut_1, true);
        numberTut = 6;
        return;
    }
    case 6:
        // Starts the camera cut with its own blend time; step 7 puts the normal one back.
        StartCoroutine(DelayCamTut_Trashcan());
        ActiveBtnShop(false);
        SetActivePanelTut(6);
        ShowArrow(TrashCanObject(), kOverTrashCan, "trash can");
        ShowHand(handTut_1, false);
        numberTut = 7;
        return;
    case 7:
        SetBlend(kBlendSeconds);
        ActiveBtnShop(false);
        SetActivePanelTut(7);
        PointAtStockedRacks(true);
        ShowHand(handTut_1, true);
        ShowHand(handTut_2, false);
        numberTut = 8;
        return;
    case 8:
        ActiveBtnShop(false);
        SetActivePanelTut(8);
        HideArrow();
        ShowHand(handTut_1, false);
        ShowHand(handTut_3, true);
        numberTut = 9;
        return;
    case 9:
        ActiveBtnShop(false);
        SetActivePanelTut(9);
        ShowHand(handTut_4, true);
        numberTut = 10;
        return;
    case 10:
        ActiveBtnShop(false);
        SetActivePanelTut(10);
        ShowArrow(gc ? gc->board.Get() : nullptr, kOverBox, "store board");
        ShowHand(handTut_4, false);
        numberTut = 11;
        return;
    case 11:
        ActiveBtnShop(false);
        // Set before the camera cut starts, so the day strip's state is already changed while the
        // player watches the counter.
        if (InforNewDay* day = InforNewDay::ins) day->isNewDay = true;
        StartCoroutine(DelayCamTut_11());
        // The panel and its cached id are set by hand, because CashierRule acts only at 12 and so
        // has to wait until the number has moved on. With a cashier on duty it runs step 12
        // straight away and leaves numberTut at 13.
        ShowPanelOnly(11);
        idCacheTut = 11;
        ShowArrow(CheckOut::ins ? CheckOut::ins->gameObject() : nullptr, kOverCounter, "checkout counter");
        ShowHand(handTut_1, true);
        numberTut = 12;
        CashierRule();
        return;
    case 12:
        SetActivePanelTut(12);
        HideArrow();
        ShowHand(handTut_1, false);
        numberTut = 13;
        return;
    case 13:
        StartCoroutine(DelayCamTut_13());
        SetActivePanelTut(13);
        ShowHand(handTut_5, true);
        ShowArrow(gc ? gc->shop.Get() : nullptr, kOverShop, "terminal");
        numberTut = 14;
        return;
    case 14:
        ShowHand(handTut_5, false);
        // A save of 13 to 17 resumes here without step 13 having run, so the panel is set again.
        SetActivePanelTut(13);
        numberTut = 15;
        return;
    case 15:
        // Only the pets button stays usable and the exit is off, which leaves the player one way
        // on. Step 17 gives the exit back and step 19 the category buttons.
        SetCategoryButtons(false);
        ShowCategory(kCategoryPets);
        HideArrow();
        SetExitButton(false);
        ShowHand(handTut_SelectItemsPet, true);
        numberTut = 16;
        return;
    case 16:
        ShowHand(handTut_SelectItemsPet, false);
        ShowHand(handTut_7, true);
        numberTut = 17;
        return;
    case 17:
        SetExitButton(true);
        ShowHand(handTut_7, false);
        ShowHand(handTut_8, true);
        SetSpeedUpAds(false);
        numberTut = 18;
        return;
    case 18: {
        SetSpeedUpAds(false);
        ShowHand(handTut_8, false);
        // The flag is not saved: after a restart an emptied queue is the only sign the pet came.
        DeliveryTime* delivery = DeliveryTime::ins;
        const bool queueEmpty = delivery && delivery->itemsPurchased.itemsPurchaseds.empty();
        if (isTutSpawnBox || queueEmpty) {
            // The number moves on before the nested call; otherwise it would run step 18 again
            // without end.
            numberTut = 19;
            SetTutorial();
        } else {
            ShowHand(handTut_9, true);
            SetActivePanelTut(14);
            // The same number is set while the pet is still on its way, but step 19 then waits for
            // the next SetTutorial.
            numberTut = 19;
        }
        return;
    }
    case 19:
        SetCategoryButtons(true);
        ShowHand(handTut_9, false);
        SetActivePanelTut(15);
        StartCoroutine(DelayArrow());
        numberTut = 20;
        return;
    case 20:
        ShowHand(handTut_5, false);
        // Saves of 21 to 28 resume here too, so the arrow and panel are set from scratch and not
        // taken over from step 19.
        ShowArrow(gc ? gc->shop.Get() : nullptr, kOverShop, "terminal");
        SetActivePanelTut(16);
        numberTut = 21;
        return;
    case 21:
        HideArrow();
        // The exit stays off through the steps that order the fixture, until step 27 or a refused
        // purchase turns it on.
        SetExitButton(false);
        ShowCategory(kCategoryProducts);
        ShowHand(handTut_Page_Furniture, true);
        numberTut = 22;
        return;
    case 22:
        ShowHand(handTut_Page_Furniture, false);
        ShowHand(handTut_SelectItemsRack, true);
        numberTut = 23;
        return;
    case 23:
        ShowHand(handTut_SelectItemsRack, false);
        ShowHand(handTut_7, true);
        // The order goes straight to 27, so the player picks the rack and pays without passing
        // through 24 to 26.
        numberTut = 27;
        return;
    case 24:
        ShowHand(handTut_Page_Product, true);
        ShowHand(handTut_7, false);
        numberTut = 25;
        return;
    case 25:
        ShowHand(handTut_Page_Product, false);
        ShowHand(handTut_SelectItemsDry, true);
        numberTut = 26;
        return;
    case 26:
        ShowHand(handTut_7, true);
        ShowHand(handTut_SelectItemsDry, false);
        numberTut = 27;
        return;
    case 27:
        SetActivePanelTut(17);
        SetExitButton(true);
        ShowHand(handTut_7, false);
        ShowHand(handTut_8, true);
        numberTut = 28;
        return;
    // A save of 29 resumes here, so the hand on the exit is shown again although step 27 has
    // already shown it.
    case 28:
        ShowHand(handTut_7, false);
        ShowHand(handTut_8, true);
        numberTut = 29;
        return;
    case 29:
        SetScrollViews(true, false);
        SetSpeedUpAds(true);
        HideArrow();
        ShowPanelOnly(-1);
        // No panel of the tutorial proper comes back when the store opens or a day starts.
        idCacheTut = 0;
        EnableHandTut();
        // From here on SetTutorial returns at its first line. The key written next is saved by the
        // Store that follows this step in SetTutorial.
        tutComplete = 1;
        engine::PlayerPrefs::SetInt(kKeyComplete, 1);
        numberTut = kCompleteStep;
        // The guided tiles lost their buttons on the way; each gets its own state back.
        if (Product_Pets_Furniture* p = Product_Pets_Furniture::Current())
            for (const auto& t : p->listSlotsItems)
                if (SlotsItems* tile = t.Get()) tile->ApplyTutorialLock();
        return;
    case 30: {
        SetActivePanelTut(18);
        Garbage* pile = gc && !gc->listGarbage.empty() ? gc->listGarbage.front().Get() : nullptr;
        ShowArrow(pile ? pile->gameObject() : nullptr, kOverBox, "garbage pile");
        numberTut = 31;
        return;
    }
    default: return;
    }
}

void Tutorial::SetTutorialLicenses() {
    GameController* gc = GameController::ins;
    // The licence steps need a finished tutorial and a store above level 1, the same conditions
    // under which Update opens the hint.
    if (!engine::PlayerPrefs::HasKey(kKeyComplete) || !gc || gc->levelStore <= 1) return;
    RunLicenceStep();
    LogEventTut(numberTut);
    Store();
}

// Handles 33 to 36; with any other number nothing changes. Each case hides the previous hand and
// shows the next, and 36 unlocks the scroll views and plus buttons and ends the sequence.
void Tutorial::RunLicenceStep() {
    switch (numberTut) {
    case 33:
        ShowHand(handTut_Licenses, true);
        numberTut = 34;
        return;
    case 34:
        ShowHand(handTut_Licenses, false);
        ShowHand(handTut_BuyLicenses, true);
        numberTut = 35;
        return;
    case 35:
        ShowHand(handTut_Product, true);
        ShowHand(handTut_BuyLicenses, false);
        numberTut = 36;
        return;
    case 36:
        SetScrollViews(true, true);
        ShowPlusButtons(true);
        HideArrow();
        if (std::size_t(19) < listPanelTut.size()) SetShown(listPanelTut[19], false);
        StartCoroutine(DelayTut21());
        ShowHand(handTut_Product, false);
        idCacheTut = 0;
        EnableHandTut();
        numberTut = kLastStep;
        return;
    default: return;
    }
}

// ---------------------------------------------------------------------------------------------
// Every frame

void Tutorial::Update() {
    GameController* gc = GameController::ins;
    // Step 29 has no press of its own: once kCompleteSeconds of frame time have passed,
    // SetTutorial runs it and completes the tutorial.
    if (IsContainsKey() && numberTut == 29) {
        timeTut += engine::Time::deltaTime();
        if (timeTut >= kCompleteSeconds) {
            SetTutorial();
            timeTut = 0.0f;
        }
    }
    // Run every frame, so the arrow moves on when the goods it points at are taken.
    if (IsContainsKey() && numberTut == 10) PointAtStockedRacks(false);
    if (numberTut == 30 && gc) {
        Garbage* pile = nullptr;
        // Stops at the first pile still alive; if every entry is dead, pile ends as null and the
        // step keeps waiting.
        for (const auto& g : gc->listGarbage)
            if ((pile = g.Get())) break;
        if (pile) {
            SetActivePanelTut(18);
            ShowArrow(pile->gameObject(), kOverBox, "garbage pile");
            numberTut = 31;
            // Stored here because this change does not go through SetTutorial, which is closed
            // once the tutorial is complete.
            Store();
        }
    }
    // The hint waits while the strip asks for the store to be opened: its panel would not show.
    if (numberTut == 32 && gc && gc->levelStore > 1 && engine::PlayerPrefs::HasKey(kKeyComplete) && !DayStripBusy()) {
        SetActivePanelTut(19);
        ShowArrow(gc->shop.Get(), kOverShop, "terminal");
        numberTut = 33;
        Store();
    }
}

// Acts only while the garbage hint is open, so cleaning a pile at another time leaves the tutorial
// alone. Moving to 32 lets Update open the licence hint as soon as its conditions hold.
void Tutorial::GarbageCleaned() {
    if (numberTut != 31) return;
    HideArrow();
    if (std::size_t(18) < listPanelTut.size()) SetShown(listPanelTut[18], false);
    // The garbage panel does not come back when the store opens again.
    if (idCacheTut == 18) idCacheTut = 0;
    numberTut = 32;
    Store();
}

// ---------------------------------------------------------------------------------------------
// Panels, hands and the arrow

void Tutorial::ShowPanelOnly(int id) {
    for (int i = 0; i < int(listPanelTut.size()); ++i) SetShown(listPanelTut[std::size_t(i)], i == id);
}

void Tutorial::SetActivePanelTut(int id) {
    // Remembers the panel so that it can be brought back later. Code that ends a hint for good
    // resets this to 0.
    idCacheTut = id;
    ShowPanelOnly(id);
    if (id == 11) CashierRule();
}

bool Tutorial::CashierOnDuty() const {
    GameController* gc = GameController::ins;
    NPCSalesperson* cashier = gc ? gc->npcSalesperson.Get() : nullptr;
    return cashier && cashier->gameObject()->activeSelf();
}

void Tutorial::CashierRule() {
    // The counter step cannot be done by the player while the cashier serves.
    if (numberTut == 12 && CashierOnDuty()) SetTutorial();
}

// Hides the shop button whatever the argument says.
void Tutorial::ActiveBtnShop(bool) {
    if (UIInGame* hud = UIInGame::ins)
        if (auto* b = hud->btnShop.Get()) b->gameObject()->SetActive(false);
}

void Tutorial::ShowHand(const engine::Ref<engine::GameObject>& hand, bool on) { SetShown(hand, on); }

// Despite its name this only hides. handTut_10 and handTut_Product are not in the list:
// EnableTutOpenBox and the licence steps switch those.
void Tutorial::EnableHandTut() {
    for (auto* hand : {&handTut_1, &handTut_2, &handTut_3, &handTut_4, &handTut_5, &handTut_SelectItemsPet,
                       &handTut_SelectItemsDry, &handTut_SelectItemsRack, &handTut_7, &handTut_8, &handTut_9,
                       &handTut_Page_pet, &handTut_Page_Furniture, &handTut_Page_Product, &handTut_Licenses,
                       &handTut_BuyLicenses})
        SetShown(*hand, false);
}

// Shows the box hand at most twice per run of the flags. The first time needs a box that holds no
// pets; the second needs goods whose catalogue entry belongs on a DryRack or in a Fridge. A box
// that does not fit leaves the flags alone, so the hint waits for the next one.
void Tutorial::TutOpenBox() {
    CharacterControl* player = CharacterControl::ins;
    Box* box = player ? player->goodshold.Get() : nullptr;
    if (!box || !box->dataBox) return;
    const GoodsType type = box->dataBox->goodsType;
    if (isEndTut) {
        if (GameController::IsPet(type)) return;
        EnableTutOpenBox(true);
        isEndTut = false;
        isEndTut_2 = true;
    } else if (isEndTut_2) {
        auto market = GameExtension::SetDataItems(type);
        if (!market || (market->typeShelves != TypeShelves::DryRack && market->typeShelves != TypeShelves::Fridge))
            return;
        EnableTutOpenBox(true);
        isEndTut_2 = false;
    }
}

void Tutorial::EnableTutOpenBox(bool on) { SetShown(handTut_10, on); }

void Tutorial::TxtChangePrice() {
    if (auto* text = txtChangePrice.Get()) text->SetText("Remember, the higher the price, the lower the buyer rate.");
}

// Places the arrow height units above the target's position at the time of the call; it does not
// follow a target that moves. The text in what is used only for the warning.
void Tutorial::ShowArrow(const engine::GameObject* target, float height, const char* what) {
    engine::GameObject* arrow = arrowTut.Get();
    if (!arrow) return;
    if (!target) {
        engine::Log::Warning(std::string("tutorial: no ") + what + " to point at; the arrow is hidden");
        arrow->SetActive(false);
        return;
    }
    const engine::Vector3 at = target->transform()->position();
    arrow->transform()->SetPosition({at.x, at.y + height, at.z});
    arrow->SetActive(true);
}

void Tutorial::HideArrow() { SetShown(arrowTut, false); }

// With priceTags it outlines the tag of every stocked rack on the starter fixture; without, it
// looks for an item still on show. The single arrow moves at each match, so it ends on the last
// one: with quantities 4, 0 and 2 it stands over the third rack.
void Tutorial::PointAtStockedRacks(bool priceTags) {
    GameController* gc = GameController::ins;
    Shelves* fixture = gc && gc->listShelves.size() > kStarterFixture ? gc->listShelves[kStarterFixture].Get() : nullptr;
    if (!fixture) {
        // Every frame at step 10: one line when it is first missed is enough.
        if (priceTags) ShowArrow(nullptr, 0.0f, "second fixture");
        else HideArrow();
        return;
    }
    bool found = false;
    for (const auto& r : fixture->listRack) {
        Rack* rack = r.Get();
        if (!rack || !rack->dataRack || rack->dataRack->quantityCurrent <= 0) continue;
        if (priceTags) {
            PriceOnShelf* tag = rack->priceOnShelf.Get();
            if (!tag) continue;
            tag->SetOutline(true);
            ShowArrow(tag->gameObject(), kOverBox, "price tag");
            found = true;
        } else {
            for (const auto& g : rack->listGoodsObj)
                if (engine::GameObject* goods = g.Get(); goods && goods->activeSelf()) {
                    ShowArrow(goods, kOverBox, "pet");
                    found = true;
                    // Leaves only the item loop, so later racks are still looked at.
                    break;
                }
        }
    }
    if (!found && priceTags) ShowArrow(nullptr, 0.0f, "stocked rack on the second fixture");
}

void Tutorial::PointAtFirstBox() {
    GameController* gc = GameController::ins;
    Box* box = gc && !gc->listBox.empty() ? gc->listBox.front().Get() : nullptr;
    ShowArrow(box ? box->gameObject() : nullptr, kOverBox, "box");
}

// ---------------------------------------------------------------------------------------------
// Hooks

void Tutorial::AimOnTrashCan(bool on) {
    // 7 means the trash can step is on screen; step 7 itself hides this hand.
    if (numberTut == 7) ShowHand(handTut_2, on);
}

void Tutorial::BoxPickedUp() {
    // 20 means step 19 is showing, whose arrow stands over the first box.
    if (numberTut == 20) HideArrow();
}

void Tutorial::ItemScanned() {
    if (numberTut == 13) HideArrow();
}

void Tutorial::BuyRefused() {
    // The exit is off from the order steps on; a cart that cannot be paid must not trap the player.
    if (numberTut == 17 || numberTut == 27) SetExitButton(true);
}

void Tutorial::ShowTutHandPet() {
    // 13 means the player is at the counter. The flag lets the routine start once, however often
    // this is called during the step.
    if (numberTut != 13 || isShowTutHandPet) return;
    isShowTutHandPet = true;
    StartCoroutine(DelayShowTutHandPet());
}

// ---------------------------------------------------------------------------------------------
// The catalogue and the HUD

void Tutorial::SetCategoryButtons(bool on) {
    Product_Pets_Furniture* p = Product_Pets_Furniture::Current();
    if (!p) return;
    // Leaves the pets button alone, so turning the others off steers the player to the pets page.
    for (const auto& b : p->listBtnSelectGoodTypes)
        if (BtnSelectGoodType* select = b.Get(); select && (select->index == kCategoryProducts || select->index == kCategoryFixtures))
            SetInteractable(select->btn, on);
}

void Tutorial::ShowCategory(int id) {
    if (Product_Pets_Furniture* p = Product_Pets_Furniture::Current()) p->OnClickBtnSelectGoodType(id);
}

void Tutorial::SetExitButton(bool on) {
    if (PanelShop* shop = PanelShop::ins) SetInteractable(shop->btnExit, on);
}

void Tutorial::SetSpeedUpAds(bool on) {
    if (DeliveryTime* delivery = DeliveryTime::ins) SetInteractable(delivery->btnSpeedUpAds, on);
}

void Tutorial::SetScrollViews(bool product, bool licences) {
    for (auto* view : {&scrollbarProduct, &scrollbarPet, &scrollbarRack})
        if (auto* s = view->Get()) s->SetEnabled(product);
    if (auto* s = scrollbarLicenses.Get()) s->SetEnabled(licences);
}

void Tutorial::ShowPlusButtons(bool on) {
    UIInGame* hud = UIInGame::ins;
    if (!hud) return;
    for (auto* b : {&hud->btnPlusEnergy, &hud->btnPlusMoney})
        if (auto* button = b->Get()) button->gameObject()->SetActive(on);
}

void Tutorial::SetBlend(float seconds) {
    if (auto* rig = cameraBrain.Get()) rig->SetDefaultBlendTime(seconds);
}

// ---------------------------------------------------------------------------------------------
// Timed routines

engine::Routine Tutorial::Delay(int id) {
    // id is a copy held by the routine, so numberTut may move on during the wait without changing
    // which panel appears.
    co_await engine::WaitForSeconds{kResumeSeconds};
    SetActivePanelTut(id);
    if (id == 4) PointAtFirstBox();
}

// Hides the HUD and blocks world taps for the length of the shot, then undoes both. The camera is
// taken by value because the routine still needs it after the wait.
engine::Routine Tutorial::CutIn(engine::Ref<engine::GameObject> cam, bool endsCounterStep) {
    HudAlpha(0.0f);
    BlockWorldTaps(true);
    SetShown(cam, true);
    co_await engine::WaitForSeconds{kCutInSeconds};
    HudAlpha(1.0f);
    BlockWorldTaps(false);
    SetShown(cam, false);
    // With a cashier serving, the player is not at the counter to leave it.
    if (endsCounterStep && numberTut == 14 && CashierOnDuty()) SetTutorial();
}

engine::Routine Tutorial::DelayCamTut_11() { return CutIn(camTut_11, false); }
engine::Routine Tutorial::DelayCamTut_13() { return CutIn(camTut_13, true); }
engine::Routine Tutorial::DelayCamTut_15() { return CutIn(camTut_15, false); }

// World taps stay blocked for the whole five seconds. The HUD disappears after the first, the
// camera holds for three, and the last second covers the blend back before the HUD returns.
engine::Routine Tutorial::DelayCamTut_Trashcan() {
    BlockWorldTaps(true);
    SetBlend(kTrashCanBlendSeconds);
    co_await engine::WaitForSeconds{1.0f};
    HudAlpha(0.0f);
    SetShown(camTut_TrashCan, true);
    co_await engine::WaitForSeconds{3.0f};
    SetShown(camTut_TrashCan, false);
    co_await engine::WaitForSeconds{1.0f};
    HudAlpha(1.0f);
    BlockWorldTaps(false);
}

engine::Routine Tutorial::DelayArrow() {
    co_await engine::WaitForSeconds{0.5f};
    // The shot runs as its own routine, so the arrow is placed half a second into it, while the
    // camera is on the box.
    StartCoroutine(DelayCamTut_15());
    co_await engine::WaitForSeconds{0.5f};
    PointAtFirstBox();
}

engine::Routine Tutorial::DelayShowTutHandPet() {
    co_await engine::WaitForSeconds{0.3f};
    CheckOut* counter = CheckOut::ins;
    if (!counter) {
        ShowArrow(nullptr, 0.0f, "checkout counter");
        co_return;
    }
    // Points at the first item that still exists; if none does, the arrow is left as it was.
    for (const auto& item : counter->listProduct)
        if (engine::GameObject* first = item.Get()) {
            ShowArrow(first, kOverCounterItem, "counter item");
            co_return;
        }
}

engine::Routine Tutorial::DelayTut21() {
    if (DayStripBusy()) co_return;
    // Shown without touching idCacheTut, so this closing panel is not remembered as one to bring
    // back.
    ShowPanelOnly(20);
    co_await engine::WaitForSeconds{kClosingPanelSeconds};
    if (std::size_t(20) < listPanelTut.size()) SetShown(listPanelTut[20], false);
}

} // namespace Tovanix
