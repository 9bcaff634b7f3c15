// The tutorial's step table in the shipped store: each step's panel, arrow and hands, the locks
// on the catalogue, the counter rule with a hired cashier, the saving and the progress events.
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "game/people/CheckOut.h"
#include "game/people/NPCSalesperson.h"
#include "game/world/Box.h"
#include "game/world/BtnSelectGoodType.h"
#include "game/world/DeliveryTime.h"
#include "game/world/Garbage.h"
#include "game/world/InforNewDay.h"
#include "game/world/PanelShop.h"
#include "game/world/PriceOnShelf.h"
#include "game/world/Product_Pets_Furniture.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "game/world/SlotsItems.h"
#include "tests/game/TutorialTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Tovanix;
using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using Hand = Ref<GameObject> Tutorial::*;

// Drives the tutorial's step machine directly in a running store and compares what each step
// leaves on screen, in the preferences and in the event log. A test puts numberTut at a step,
// calls SetTutorial or fires a real trigger, lets game time pass for delayed parts, and then reads
// panels, arrow, hands and buttons. The main test is a table of StepCase rows run in order on one
// store, so hands and locks set by one row are still there for the next. Further tests cover
// triggers at foreign steps, a hired cashier, an unpaid cart and missing targets. The last part
// follows the two hints, which start by themselves from frame to frame and run from step 30 to 37.
enum class Target { Keep, Hidden, FirstBox, SecondFixture, TrashCan, PriceTag, Board, Counter, Shop };

// One row: the counter is set to step, SetTutorial runs, and next is the value expected
// afterwards. Hands are pointers to Tutorial members, resolved against the live tutorial when
// checked, so a row stays valid however the store was started.
struct StepCase {
    int step;
    int next;
    int panel;                // -2: not checked, -1: none shown
    // Keep leaves the arrow unchecked, Hidden requires it to be off, and the other values name the
    // object it must stand over.
    Target arrow;
    // Added to the target's y only; x and z must match the target itself.
    float height;
    std::vector<Hand> on;
    std::vector<Hand> off;
    double wait = 0.0;        // the step's delayed part
    // Runs before the step and before the event mark, so nothing it causes counts as the step's
    // own event.
    std::function<void()> setup = {};
};

class TutorialSteps : public gametest::TutorialStoreTest {
protected:
    // Null when the store has fewer than two fixtures, which Where turns into an empty result.
    static Shelves* SecondFixture() { return gc().listShelves.size() > 1 ? gc().listShelves[1].Get() : nullptr; }

    // Empty both for Keep and Hidden, which have no place, and for a target absent from the store.
    // The caller tells the two apart by checking the Target value first.
    static std::optional<Vector3> Where(Target t) {
        GameObject* go = nullptr;
        switch (t) {
        case Target::FirstBox: go = gc().listBox.empty() ? nullptr : gc().listBox.front()->gameObject(); break;
        case Target::SecondFixture: go = SecondFixture() ? SecondFixture()->gameObject() : nullptr; break;
        case Target::TrashCan: go = GameObject::FindWithTag("TrashCan"); break;
        case Target::PriceTag: {
            // The tag is looked up on the first rack of the second fixture, the same rack that the
            // stock setup fills for step 7.
            Rack* rack = SecondFixture() ? SecondFixture()->listRack[0].Get() : nullptr;
            go = rack && rack->priceOnShelf ? rack->priceOnShelf->gameObject() : nullptr;
            break;
        }
        case Target::Board: go = gc().board.Get(); break;
        case Target::Counter: go = CheckOut::ins ? CheckOut::ins->gameObject() : nullptr; break;
        case Target::Shop: go = gc().shop.Get(); break;
        default: return std::nullopt;
        }
        if (!go) return std::nullopt;
        return go->transform()->position();
    }

    // A missing button counts as locked, so a check that a button is free also proves that it
    // exists.
    static bool Interactable(const Ref<engine::Button>& b) { return b && b->interactable(); }
    // Matches the button's own index field, not its position in the list; an index that no button
    // carries reads as locked.
    static bool CategoryOn(int index) {
        for (const auto& b : Product_Pets_Furniture::Current()->listBtnSelectGoodTypes)
            if (b->index == index) return Interactable(b->btn);
        return false;
    }
};

TEST_F(TutorialSteps, EachStepShowsItsPanelArrowAndHandsAndMovesOn) {
    // A first run: nothing for half a second, then the first panel.
    services_test::ResetServices();
    // The consent answer is stored before the start, so the first run has it already when the
    // tutorial's half second begins.
    engine::PlayerPrefs::SetInt(PopupGDPR::kConsentAnswerKey, PopupGDPR::kAgree);
    Start();
    EXPECT_EQ(tut().numberTut, 0);
    EXPECT_TRUE(ShownPanels().empty());
    StartAnalytics();
    h.Seconds(0.6);
    EXPECT_EQ(TutorialEvents(), (std::vector<std::string>{"1", "passed"}));
    ASSERT_EQ(tut().numberTut, 1) << "a first run starts the tutorial by itself";
    ASSERT_EQ(ShownPanels(), std::vector<int>{0});
    ASSERT_EQ(tut().listPanelTut.size(), std::size_t(Tutorial::kPanels));

    // Step 18 shows the speed-up hand only while a delivery is due, so its row places an order
    // first.
    auto order = [] { DeliveryTime::ins->AddDataItemsPurchased(GoodsType::Capybara, 600.0f, 5); };
    auto stock = [] { SecondFixture()->listRack[0]->dataRack->quantityCurrent = 1; };
    using T = Tutorial;
    // Row 4 reads: set step 4, wait 0.6 s, expect step 5, panel 4 and the arrow 0.7 above the
    // first box. Row 23 jumps to 27. A hand listed as off was usually switched on by an earlier
    // row, such as handTut_5 at 13 and off at 14, so moving rows can make such a check pass
    // without testing anything.
    const std::vector<StepCase> cases = {
        {0, 1, 0, Target::Keep, 0, {}, {}},
        {1, 2, 1, Target::Keep, 0, {}, {}},
        {2, 3, 2, Target::Keep, 0, {}, {}},
        {3, 4, 3, Target::Keep, 0, {}, {}, 0.6},
        {4, 5, 4, Target::FirstBox, 0.7f, {}, {}, 0.6},
        {5, 6, 5, Target::SecondFixture, 1.5f, {&T::handTut_1}, {}},
        {6, 7, 6, Target::TrashCan, 1.5f, {}, {&T::handTut_1}},
        {7, 8, 7, Target::PriceTag, 0.7f, {&T::handTut_1}, {&T::handTut_2}, 0.0, stock},
        {8, 9, 8, Target::Hidden, 0, {&T::handTut_3}, {&T::handTut_1}},
        {9, 10, 9, Target::Keep, 0, {&T::handTut_4}, {}},
        {10, 11, 10, Target::Board, 0.7f, {}, {&T::handTut_4}},
        {11, 12, 11, Target::Counter, 2.25f, {&T::handTut_1}, {}},
        {12, 13, 12, Target::Hidden, 0, {}, {&T::handTut_1}},
        {13, 14, 13, Target::Shop, 2.2f, {&T::handTut_5}, {}},
        {14, 15, 13, Target::Keep, 0, {}, {&T::handTut_5}},
        {15, 16, -2, Target::Hidden, 0, {&T::handTut_SelectItemsPet}, {}},
        {16, 17, -2, Target::Keep, 0, {&T::handTut_7}, {&T::handTut_SelectItemsPet}},
        {17, 18, -2, Target::Keep, 0, {&T::handTut_8}, {&T::handTut_7}},
        {18, 19, 14, Target::Keep, 0, {&T::handTut_9}, {&T::handTut_8}, 0.0, order},
        {19, 20, 15, Target::FirstBox, 0.7f, {}, {&T::handTut_9}, 1.1},
        {20, 21, 16, Target::Shop, 2.2f, {}, {&T::handTut_5}},
        {21, 22, -2, Target::Hidden, 0, {&T::handTut_Page_Furniture}, {}},
        {22, 23, -2, Target::Keep, 0, {&T::handTut_SelectItemsRack}, {&T::handTut_Page_Furniture}},
        {23, 27, -2, Target::Keep, 0, {&T::handTut_7}, {&T::handTut_SelectItemsRack}},
        {24, 25, -2, Target::Keep, 0, {&T::handTut_Page_Product}, {&T::handTut_7}},
        {25, 26, -2, Target::Keep, 0, {&T::handTut_SelectItemsDry}, {&T::handTut_Page_Product}},
        {26, 27, -2, Target::Keep, 0, {&T::handTut_7}, {&T::handTut_SelectItemsDry}},
        {27, 28, 17, Target::Keep, 0, {&T::handTut_8}, {&T::handTut_7}},
        {28, 29, -2, Target::Keep, 0, {&T::handTut_8}, {&T::handTut_7}},
        {29, 30, -1, Target::Hidden, 0, {}, {&T::handTut_8, &T::handTut_1, &T::handTut_9}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.step));
        if (c.setup) c.setup();
        // Set by hand instead of relying on the previous row's result. Rows 24 to 26 would
        // otherwise not be reached, since 23 goes straight to 27.
        tut().numberTut = c.step;
        MarkEvents();
        tut().SetTutorial();
        if (c.wait > 0) h.Seconds(c.wait);
        EXPECT_EQ(tut().numberTut, c.next);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveNumberTut", -1), c.next);
        // The event carries the step reached, not the one that ran: row 23 sends 27. Exactly one
        // pair is allowed, so a step that fires twice fails here.
        EXPECT_EQ(TutorialEvents(), (std::vector<std::string>{std::to_string(c.next), "passed"}));
        if (c.panel >= -1) {
            EXPECT_EQ(ShownPanels(), c.panel >= 0 ? std::vector<int>{c.panel} : std::vector<int>{});
        }
        if (c.arrow == Target::Hidden) {
            EXPECT_FALSE(ArrowShown());
        }
        const auto at = Where(c.arrow);
        if (c.arrow != Target::Keep && c.arrow != Target::Hidden) {
            EXPECT_TRUE(at.has_value()) << "the step's target is in the store";
        }
        // Where gives no place for Keep and Hidden, so the position is compared only for rows with
        // a real target.
        if (at) {
            ASSERT_TRUE(ArrowShown());
            EXPECT_NEAR(ArrowAt().x, at->x, 1e-3f);
            EXPECT_NEAR(ArrowAt().z, at->z, 1e-3f);
            EXPECT_NEAR(ArrowAt().y, at->y + c.height, 1e-3f);
        }
        for (Hand hand : c.on) EXPECT_TRUE((tut().*hand)->activeSelf()) << (tut().*hand)->name();
        for (Hand hand : c.off) EXPECT_FALSE((tut().*hand)->activeSelf()) << (tut().*hand)->name();
        // The catalogue's locks go with the steps.
        if (c.step == 15) {
            // From step 15 the player can neither leave the catalogue nor switch to the other
            // categories until the pet is ordered; step 17 gives the exit back and step 19 the
            // categories.
            EXPECT_FALSE(Interactable(PanelShop::ins->btnExit));
            EXPECT_FALSE(CategoryOn(0));
            EXPECT_FALSE(CategoryOn(2));
            EXPECT_TRUE(Product_Pets_Furniture::Current()->listObjPage[1]->activeSelf()) << "the pets are shown";
        }
        if (c.step == 17) {
            EXPECT_TRUE(Interactable(PanelShop::ins->btnExit));
            // The ad button stays locked while the ordered pet is due and is checked free again
            // after the last row.
            EXPECT_FALSE(Interactable(DeliveryTime::ins->btnSpeedUpAds));
        }
        if (c.step == 19) {
            EXPECT_TRUE(CategoryOn(0));
            EXPECT_TRUE(CategoryOn(2));
        }
        if (c.step == 21) {
            EXPECT_FALSE(Interactable(PanelShop::ins->btnExit));
        }
        if (c.step == 27) {
            EXPECT_TRUE(Interactable(PanelShop::ins->btnExit));
        }
        h.Frames(1);
    }
    // The end of the tutorial proper frees the lists and the ad button and is kept.
    EXPECT_EQ(tut().tutComplete, 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorials", 0), 1);
    EXPECT_TRUE(tut().scrollbarProduct->enabled());
    EXPECT_TRUE(tut().scrollbarPet->enabled());
    EXPECT_FALSE(tut().scrollbarLicenses->enabled()) << "the licence list waits for the licence hint";
    EXPECT_TRUE(Interactable(DeliveryTime::ins->btnSpeedUpAds));
    EXPECT_EQ(tut().idCacheTut, 0) << "no panel of the tutorial proper comes back";
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Complete: nothing runs any more, nothing is sent.
    MarkEvents();
    tut().SetTutorial();
    EXPECT_EQ(tut().numberTut, 30);
    EXPECT_TRUE(TutorialEvents().empty());
}

// Each trigger is fired at a step where it has no say, and the counter must not move. The licence
// call is the special case: 33 is its own step, but the tutorial is not complete yet, and that
// alone must stop it.
TEST_F(TutorialSteps, TriggersAtOtherStepsDoNothing) {
    StartStore();
    struct Trigger {
        const char* name;
        int step; // a step it does not belong to
        std::function<void()> fire;
    };
    const std::vector<Trigger> triggers = {
        {"feed button", 9, [] { hud().OnClickBtnEat(); }},
        {"open-box button", 22, [] { hud().OnClickOpenBox(); }},
        {"catalogue closed", 17, [] { PanelShop::ins->OnClickExit(); }},
        {"fixture category", 21, [] { Product_Pets_Furniture::Current()->listBtnSelectGoodTypes[2]->SelectBtn(); }},
        {"product category", 24, [] { Product_Pets_Furniture::Current()->listBtnSelectGoodTypes[0]->SelectBtn(); }},
        {"leaving the counter", 13, [] { CheckOut::ins->LeaveCheckOut(); }},
        {"a box arrives", 18, [] { GameController::ins->SpawnBox(GameController::IdSpawnBox(GoodsType::Capybara), 0); }},
        {"licence hint, tutorial running", 33, [] { tut().SetTutorialLicenses(); }},
        {"a sweep before the garbage hint", 30, [] { tut().GarbageCleaned(); }},
    };
    for (const Trigger& t : triggers) {
        SCOPED_TRACE(t.name);
        tut().numberTut = t.step;
        t.fire();
        // Frames pass as well, so a change made later by a per-frame update would also be caught.
        h.Frames(2);
        EXPECT_EQ(tut().numberTut, t.step);
    }
}

TEST_F(TutorialSteps, AHiredCashierPassesTheCounterStep) {
    StartStore();
    gc().npcSalesperson->gameObject()->SetActive(true);
    // Opening the store at step 11 runs step 12 as well, exactly once.
    tut().numberTut = 11;
    MarkEvents();
    tut().SetTutorial();
    // With a cashier at the counter, step 11 opens panel 11 and that passes step 12 within the
    // same call. Both event pairs therefore carry 13, and none names 12.
    EXPECT_EQ(tut().numberTut, 13);
    EXPECT_EQ(ShownPanels(), std::vector<int>{12});
    EXPECT_EQ(TutorialEvents(), (std::vector<std::string>{"13", "passed", "13", "passed"}));
    // Panel 11 shown again at step 12 (the store reopened) passes it too.
    tut().numberTut = 12;
    tut().SetActivePanelTut(11);
    EXPECT_EQ(tut().numberTut, 13);
    // The payment step's cut-in ends by passing the leave-the-counter step.
    tut().SetTutorial();
    EXPECT_EQ(tut().numberTut, 14);
    // Step 14 has to hold at 1.4 s and be passed by 1.6 s, which brackets the end of the cut-in
    // without depending on an exact frame.
    h.Seconds(1.4);
    EXPECT_EQ(tut().numberTut, 14);
    h.Seconds(0.2);
    EXPECT_EQ(tut().numberTut, 15);
    EXPECT_FALSE(tut().handTut_5->activeSelf());
    // Without a cashier the counter step waits for the player.
    gc().npcSalesperson->gameObject()->SetActive(false);
    // The same step 11 again, now stopping at 12 with panel 11 open, which shows that the cashier
    // alone made the difference above.
    tut().numberTut = 11;
    tut().SetTutorial();
    EXPECT_EQ(tut().numberTut, 12);
    EXPECT_EQ(ShownPanels(), std::vector<int>{11});
}

TEST_F(TutorialSteps, StepTwentyNineCompletesFiveSecondsLater) {
    StartStore();
    tut().numberTut = 28;
    tut().SetTutorial();
    ASSERT_EQ(tut().numberTut, 29);
    // Checked just before and just after the five seconds: still 29 at 4.9 s, 30 at 5.1 s.
    h.Seconds(4.9);
    EXPECT_EQ(tut().numberTut, 29);
    h.Seconds(0.2);
    EXPECT_EQ(tut().numberTut, 30);
    EXPECT_EQ(tut().tutComplete, 1);
    // Kept across a kill.
    CrashStore();
    // The test writes no preference itself, so both values must have been saved by the completion
    // before the kill.
    EXPECT_EQ(tut().tutComplete, 1);
    EXPECT_EQ(tut().numberTut, 30);
}

TEST_F(TutorialSteps, ACartThatCannotBePaidGivesTheExitBack) {
    StartStore();
    for (int step : {17, 27}) {
        SCOPED_TRACE(step);
        // Running 15 or 21 locks the exit as in play; the counter is then moved to the step at
        // which the purchase would be made.
        tut().numberTut = step == 17 ? 15 : 21; // the steps that take the exit away
        tut().SetTutorial();
        ASSERT_FALSE(PanelShop::ins->btnExit->interactable());
        tut().numberTut = step;
        Product_Pets_Furniture* cart = Product_Pets_Furniture::Current();
        // Empties the cart of the previous round, so it holds just the one pet added below.
        cart->ClearData();
        SlotsItems* tile = nullptr;
        for (const auto& t : cart->listSlotsItems)
            if (t && t->goodsType == GoodsType::Capybara) tile = t.Get();
        ASSERT_NE(tile, nullptr);
        cart->SpawnWaitingBuyGoods(tile);
        // UpdateMoney takes a difference, so subtracting the whole balance leaves nothing to pay
        // with.
        gc().UpdateMoney(-gc().moneyCurrent);
        cart->OnClickBuy();
        EXPECT_EQ(tut().numberTut, step) << "nothing bought, the step stays";
        // With no money and a locked exit the player could neither buy nor leave the catalogue.
        EXPECT_TRUE(PanelShop::ins->btnExit->interactable());
    }
}

TEST_F(TutorialSteps, AMissingTargetHidesTheArrowAndTheStepStillAdvances) {
    StartStore();
    struct Missing {
        int step;
        std::function<void()> remove;
    };
    // Removals add up, since the rows share one store. Step 5 cuts the fixtures down to the first,
    // and step 7 clears them afterwards; in the other order resize(1) would grow the empty list by
    // a blank entry.
    const std::vector<Missing> cases = {
        {5, [] { gc().listShelves.resize(1); }},
        {4, [] { gc().listBox.clear(); }},
        {7, [] { gc().listShelves.clear(); }},
        {10, [] { gc().board = nullptr; }},
        {13, [] { gc().shop = nullptr; }},
    };
    for (const Missing& c : cases) {
        SCOPED_TRACE(c.step);
        // Switched on first, so finding it hidden afterwards proves that the step hid it.
        tut().arrowTut->SetActive(true);
        c.remove();
        std::vector<std::string> warnings;
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* self) {
                if (level == engine::LogLevel::Warning) static_cast<std::vector<std::string>*>(self)->emplace_back(m);
            },
            &warnings);
        tut().numberTut = c.step;
        tut().SetTutorial();
        // Step 4 looks for its box only in its delayed part, so the warning and the hidden arrow
        // need this time.
        h.Seconds(0.6);
        // Taken off before the vector it writes to goes out of scope.
        engine::Log::SetHook(nullptr, nullptr);
        EXPECT_EQ(tut().numberTut, c.step + 1);
        EXPECT_FALSE(ArrowShown());
        bool named = false;
        for (const auto& w : warnings) named |= w.find("tutorial: no ") != std::string::npos;
        EXPECT_TRUE(named);
    }
}

} // namespace

namespace {

using namespace Tovanix;

// Unlike the tutorial proper, these start with completion already stored. A pile of garbage moves
// 30 to 31 and sweeping it 31 to 32; from there store level 2 opens the licence hint at 33, and
// SetTutorialLicenses carries it on to 37.
class TutorialHints : public gametest::TutorialStoreTest {};

TEST_F(TutorialHints, TheGarbageHintThenTheLicenceHintAtStoreLevelTwo) {
    engine::PlayerPrefs::SetInt("Tutorials", 1);
    engine::PlayerPrefs::SetInt("SaveNumberTut", 30);
    StartStore();
    ASSERT_EQ(tut().numberTut, 30);
    MarkEvents();
    // The first pile brings panel 18 and the arrow over it; no progress event.
    auto* pile = engine::GameObject::Create("Pile")->AddComponent<Garbage>();
    pile->transform()->SetPosition({1.0f, -0.15f, 1.0f});
    // The hint finds the pile through this list on the next frame; nothing calls it directly.
    gc().listGarbage.emplace_back(pile);
    h.Frames(1);
    EXPECT_EQ(tut().numberTut, 31);
    EXPECT_EQ(ShownPanels(), std::vector<int>{18});
    ASSERT_TRUE(ArrowShown());
    EXPECT_NEAR(ArrowAt().y, -0.15f + Tutorial::kOverBox, 1e-3f);
    tut().GarbageCleaned();
    EXPECT_EQ(tut().numberTut, 32);
    EXPECT_FALSE(ArrowShown());
    EXPECT_TRUE(ShownPanels().empty());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SaveNumberTut", -1), 32);
    EXPECT_TRUE(TutorialEvents().empty()) << "the hints' own steps send nothing";
    // Level 1: it waits. Level 2, the strip free: panel 19 and the arrow over the terminal.
    h.Frames(5);
    EXPECT_EQ(tut().numberTut, 32);
    gc().levelStore = 2;
    InforNewDay& day = *InforNewDay::ins;
    day.SetTxtInforEndDay(1);
    day.panelInforEndDay->SetActive(true);
    h.Frames(5);
    EXPECT_EQ(tut().numberTut, 32) << "not while the strip asks for the store to be opened";
    // Opening the store hides the strip; its line keeps its own switch.
    day.panelInforEndDay->SetActive(false);
    // The line's own switch is still on, so the hint has to go by what is visible; testing the
    // line's activeSelf alone would leave it waiting at 32.
    ASSERT_TRUE(day.listObjInfor[1]->activeSelf());
    h.Frames(1);
    EXPECT_EQ(tut().numberTut, 33);
    EXPECT_EQ(ShownPanels(), std::vector<int>{19});
    EXPECT_TRUE(TutorialEvents().empty());
    struct Licence {
        int step;
        Ref<GameObject> Tutorial::*on;
        Ref<GameObject> Tutorial::*off;
    };
    using T = Tutorial;
    // Each call moves one step and hands over the pointer: 33 to 34 shows the first hand, 34 to 35
    // replaces it, and 35 to 36 replaces that. The first row has no earlier hand to hide, hence
    // the null. Unlike the silent move to 33, these steps send events.
    for (Licence c : std::vector<Licence>{{33, &T::handTut_Licenses, nullptr},
                                          {34, &T::handTut_BuyLicenses, &T::handTut_Licenses},
                                          {35, &T::handTut_Product, &T::handTut_BuyLicenses}}) {
        SCOPED_TRACE(c.step);
        MarkEvents();
        tut().SetTutorialLicenses();
        EXPECT_EQ(tut().numberTut, c.step + 1);
        EXPECT_EQ(TutorialEvents(), (std::vector<std::string>{std::to_string(c.step + 1), "passed"}));
        EXPECT_TRUE((tut().*c.on)->activeSelf());
        if (c.off) {
            EXPECT_FALSE((tut().*c.off)->activeSelf());
        }
    }
    // The end: everything freed, panel 20 for 7 s, no panel comes back.
    tut().SetTutorialLicenses();
    // The fourth call goes from 36 to 37 and must clear up after the earlier ones, the hand from
    // step 35 included.
    EXPECT_EQ(tut().numberTut, 37);
    EXPECT_EQ(ShownPanels(), std::vector<int>{20});
    EXPECT_FALSE(ArrowShown());
    EXPECT_FALSE(tut().handTut_Product->activeSelf());
    EXPECT_TRUE(tut().scrollbarLicenses->enabled());
    EXPECT_TRUE(hud().btnPlusMoney->gameObject()->activeSelf());
    EXPECT_EQ(tut().idCacheTut, 0);
    // The closing panel is still up at 6.9 s and gone by 7.1 s, which brackets its seven seconds.
    h.Seconds(6.9);
    EXPECT_EQ(ShownPanels(), std::vector<int>{20});
    h.Seconds(0.2);
    EXPECT_TRUE(ShownPanels().empty());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

} // namespace
