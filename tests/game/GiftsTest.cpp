// The gift visitor's popup and the money suitcases in the shipped store: which gift set a tier
// and a roll give, what a claim hands out, the slots that stay empty, and the suitcase offer.
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Selectable.h"
#include "game/services/Config.h"
#include "game/people/NPCGift.h"
#include "game/ui/PanelGift.h"
#include "game/ui/PanelGiftVali.h"
#include "game/ui/SlotGift.h"
#include "game/ui/valiMoney.h"
#include "game/world/DataInGame.h"
#include "game/world/PanelShop.h"
#include "scenes/GiftPanelsBuilder.h"
#include "tests/game/HudTestSupport.h"
#include "tests/game/PanelsSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Tovanix;
using engine::PlayerPrefs;

// The buttons are found by their path in the scene, so renaming or moving a node in the HUD breaks
// these strings at run time, not at build time.
constexpr const char* kClaimGift = "HUD/PanelGift/Body/BtnBuyFree";
constexpr const char* kCloseGift = "HUD/PanelGift/Body/BtnExit";
constexpr const char* kClaimSuitcase = "HUD/PanelGiftVali/Body/BtnBuy";
constexpr const char* kCloseSuitcase = "HUD/PanelGiftVali/Body/BtnExit";

// Fixture for the gift popup in the real store. A test starts the store with the visitor present,
// sets the gift data, opens the popup, and presses its buttons by path. The claim is settled only
// when the video has answered, so MakeAds chooses that answer beforehand and WatchVideo delivers
// it.
class Gifts : public hudtest::HudStoreTest {
protected:
    // These shortcuts dereference scene references, so they may be used only after Start.
    static PanelGift& panel() { return *hud().panelGift; }
    static PanelGiftVali& suitcasePanel() { return *hud().panelGiftVali; }
    static NPCGift& visitor() { return *gc().npcGift; }
    // On its way out, or already out of sight.
    static bool VisitorLeft() {
        // Any one of the signs is enough, because a test may look while the visitor is still
        // walking off or once it has gone.
        return visitor().isGoHome || visitor().timeUntilBack() > 0.0f || !Shown(gc().npcGift);
    }

    // Ads removed and a full wallet: no offer pops up over the popups under test.
    static void NoOffers() {
        // Call this before Start, so that the store comes up with these values already saved.
        PlayerPrefs::SetInt(Config::REMOVE_AD, 1);
        PlayerPrefs::SetFloat("SaveMoney", 1000.0f);
        PlayerPrefs::SetInt("SaveEnergy", 100);
    }
    // The store on day 2 with the visitor standing at its spot. What the start logged is the
    // scene's business.
    void StartWithVisitor() {
        // The saved day counts from zero, so index 1 is the second day.
        SaveDay(1, InforNewDay::GetTimeOfDay(9, 0));
        NoOffers();
        Start();
        // The start may already have brought the visitor out, so it is called only when it is not
        // in sight.
        if (!Shown(gc().npcGift)) day().ActiveNPCGift();
        ASSERT_TRUE(Shown(gc().npcGift));
        // Cleared last, so that a later check on errors counts only what the test itself caused.
        errors.clear();
    }
    // Every tier holds just this one set, so any roll shows it.
    static void OnlySet(const std::vector<int>& ids) {
        // Fills every tier with five copies of the set. The highest set a roll picks is number 3,
        // so no roll runs past the end. Call it before Open, which is when the popup makes its
        // choice.
        panel().listDataGifts.assign(PanelGift::kTiers, ListDataGift{{DataGift{ids}}});
        for (int t = 0; t < PanelGift::kTiers; ++t)
            panel().listDataGifts[std::size_t(t)].dataGifts.assign(5, DataGift{ids});
    }
    void Open() {
        panel().OpenPanel();
        // Gives the popup time to open before a test reads its slots or presses a button.
        h.Seconds(0.4);
    }
    // One flag per slot, in slot order. It goes by what is visible, since a hidden slot may still
    // carry values from an earlier set.
    static std::vector<bool> ShownSlots() {
        std::vector<bool> shown;
        for (auto& s : panel().slotGifts) shown.push_back(Shown(s));
        return shown;
    }
    // Finds the first visible slot with this id, or null. The pointer leads into the popup's own
    // slots, so choosing another set changes what it shows.
    static const SlotGift* SlotWith(int id) {
        for (auto& s : panel().slotGifts)
            if (s->idGift == id && Shown(s)) return s.Get();
        return nullptr;
    }
    // Counts the box records kept for saving, not the box objects standing in the store.
    static std::size_t BoxRecords() { return DataInGame::ins->dataControllerBox.dataBoxes.size(); }
};

TEST_F(Gifts, TheTierAndTheRollPickTheSetAndAnUnknownTierKeepsTheLastOne) {
    StartWithVisitor();
    Open();
    // Set s of every tier holds s + 1 money gifts, so the set shows in the length.
    panel().listDataGifts.clear();
    for (int t = 0; t < PanelGift::kTiers; ++t) {
        ListDataGift tier;
        for (int s = 0; s < 4; ++s) tier.dataGifts.push_back(DataGift{std::vector<int>(std::size_t(s + 1), 6)});
        panel().listDataGifts.push_back(tier);
    }
    // The rolls sit on both sides of each boundary. In tier 4 the cuts are at 30, 60 and 80, so 79
    // gives set 2 and 80 gives set 3. Tier 0 runs the other way round: rolls up to 50 give set 1,
    // and 51 upwards give set 0.
    struct Case {
        int tier, roll, set;
    } cases[] = {
        {0, 0, 1},  {0, 50, 1}, {0, 51, 0}, {0, 99, 0},  {1, 24, 0}, {1, 25, 1}, {1, 74, 1}, {1, 75, 2},
        {2, 24, 0}, {2, 75, 2}, {3, 49, 0}, {3, 50, 1},  {3, 89, 1}, {3, 90, 2}, {4, 29, 0}, {4, 30, 1},
        {4, 59, 1}, {4, 60, 2}, {4, 79, 2}, {4, 80, 3},  {4, 99, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tier " + std::to_string(c.tier) + ", roll " + std::to_string(c.roll));
        // Tier and roll are passed in, so nothing in this check depends on chance.
        panel().ChooseSet(c.tier, c.roll);
        EXPECT_EQ(panel().listIdGift.size(), std::size_t(c.set + 1));
        int shown = 0;
        for (bool s : ShownSlots()) shown += s ? 1 : 0;
        EXPECT_EQ(shown, c.set + 1) << "the slots past the set stay empty";
    }
    // Tiers run from 0 to 4. Roll 80 in tier 4 first puts up set 3, which has four gifts; a number
    // outside the range must then leave those four in place and log nothing.
    for (int tier : {7, 5, -1}) {
        SCOPED_TRACE("tier " + std::to_string(tier));
        panel().ChooseSet(4, 80);
        panel().ChooseSet(tier, 10);
        EXPECT_EQ(panel().listIdGift.size(), 4u) << "the set shown last stays";
    }
    // The message is built only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Gifts, EveryShownGiftIsHandedOutForAWatchedVideoAndTheVisitorLeaves) {
    for (bool rewarded : {true, false}) {
        SCOPED_TRACE(rewarded ? "watched" : "closed early");
        // On the second pass a store is already running. It is restarted and the preferences
        // wiped, so the first pass's money, boxes and visit count do not carry over. The wipe also
        // removes the finished tutorial, which is why that is stored again.
        if (UIInGame::ins) {
            h.Restart();
            PlayerPrefs::DeleteAll();
            PlayerPrefs::SetInt("Tutorials", 1);
        }
        StartWithVisitor();
        MakeAds(rewarded);
        OnlySet({6, 5, 3, 4}); // money, energy, a product box, a pet box
        Open();
        const SlotGift* money = SlotWith(SlotGift::kMoney);
        const SlotGift* energy = SlotWith(SlotGift::kEnergy);
        const SlotGift* product = SlotWith(SlotGift::kProduct);
        const SlotGift* pet = SlotWith(SlotGift::kPet);
        ASSERT_TRUE(money && energy && product && pet);
        // The amounts are drawn from three values each, so the test accepts any of them here and
        // later compares the payout with the number the slot showed.
        EXPECT_TRUE(money->quantity == 50 || money->quantity == 80 || money->quantity == 100) << money->quantity;
        EXPECT_TRUE(energy->quantity == 5 || energy->quantity == 10 || energy->quantity == 15) << energy->quantity;
        EXPECT_EQ(money->txtNumber->text(), "$" + std::to_string(money->quantity));
        EXPECT_EQ(energy->txtNumber->text(), std::to_string(energy->quantity));
        EXPECT_FALSE(GameController::IsPet(product->goodsType));
        EXPECT_TRUE(GameController::IsPet(pet->goodsType));
        const auto& products = PanelShop::ins->listLicensesProduct;
        EXPECT_NE(std::find(products.begin(), products.end(), product->goodsType), products.end())
            << "only an unlocked product";
        // Noted before the tap, so the differences below are the claim's own.
        const float moneyBefore = gc().moneyCurrent;
        const int energyBefore = gc().energyCurrent;
        const std::size_t boxesBefore = BoxRecords();
        const int visitsBefore = day().numberAppearNpcGift;

        ASSERT_TRUE(Tap(kClaimGift));
        // The tap only starts the video. Nothing is handed out until it has answered, and an early
        // close answers with no reward.
        WatchVideo();
        EXPECT_FLOAT_EQ(gc().moneyCurrent - moneyBefore, rewarded ? float(money->quantity) : 0.0f);
        EXPECT_EQ(gc().energyCurrent - energyBefore, rewarded ? energy->quantity : 0);
        // Only the product and the pet come in boxes; money and energy are added directly. That
        // makes two new records, or none without the reward.
        ASSERT_EQ(BoxRecords() - boxesBefore, rewarded ? 2u : 0u);
        if (rewarded) {
            const auto& boxes = DataInGame::ins->dataControllerBox.dataBoxes;
            // Records are appended in slot order, so the product's is next to last and the pet's
            // is last.
            EXPECT_EQ(boxes[boxes.size() - 2]->goodsType, product->goodsType);
            EXPECT_EQ(boxes.back()->goodsType, pet->goodsType);
            EXPECT_EQ(boxes.back()->indexBoxRW, 0) << "delivered, not an ad box";
        }
        // A video closed early leaves everything as it was: the popup stays open, the visitor
        // stays, and the visit is not used up, so the player can try again.
        EXPECT_EQ(Shown(hud().panelGift), !rewarded);
        EXPECT_EQ(VisitorLeft(), rewarded);
        // The count goes down by one when a visit ends in a claim.
        EXPECT_EQ(day().numberAppearNpcGift, visitsBefore - (rewarded ? 1 : 0));
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

TEST_F(Gifts, LeavingSendsTheVisitorHomeWithNothingAndALateVideoGrantsNothing) {
    StartWithVisitor();
    MakeAds(true);
    // The set holds two money gifts and one of energy, so a late payout would show in the wallet.
    OnlySet({6, 6, 5, 0});
    Open();
    const float moneyBefore = gc().moneyCurrent;
    ASSERT_TRUE(Tap(kClaimGift));
    // The popup is closed behind the video: its answer finds nothing to hand out.
    panel().OnClickExit();
    WatchVideo();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, moneyBefore);
    EXPECT_TRUE(VisitorLeft());
    EXPECT_FALSE(Shown(hud().panelGift));
}

TEST_F(Gifts, SlotsWithNothingToGiveStayEmptyAndGrantNothing) {
    // A row gives the set, which licence lists are emptied, the slots that should show from left
    // to right, and whether the claim button can be pressed. Ids are placed by position: {0, 5, 0,
    // 6} fills the second and fourth slots and does not close the gaps.
    struct Case {
        const char* name;
        std::vector<int> set;
        bool noPets, noProducts;
        std::vector<bool> shown;
        bool claimable;
    } cases[] = {
        {"a set shorter than the slots", {6}, false, false, {true, false, false, false}, true},
        {"empty entries", {0, 5, 0, 6}, false, false, {false, true, false, true}, true},
        {"a set longer than the slots", {6, 6, 5, 5, 6, 6}, false, false, {true, true, true, true}, true},
        {"an unknown id", {9, 5, 0, 0}, false, false, {false, true, false, false}, true},
        {"no pet licensed", {4, 4, 0, 0}, true, false, {false, false, false, false}, false},
        {"no product orderable", {3, 6, 0, 0}, false, true, {false, true, false, false}, true},
        {"an empty set", {}, false, false, {false, false, false, false}, false},
    };
    StartWithVisitor();
    MakeAds(true);
    PanelShop& shop = *PanelShop::ins;
    // Copies of the full lists, so that a row which empties one does not affect the rows after it.
    const auto pets = shop.dataSaveGoodsInLicenses.listLicensesPet;
    const auto products = shop.dataSaveGoodsInLicenses.listLicensesProduct;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shop.dataSaveGoodsInLicenses.listLicensesPet = c.noPets ? decltype(pets){} : pets;
        shop.dataSaveGoodsInLicenses.listLicensesProduct = c.noProducts ? decltype(products){} : products;
        // All rows use one store. A row that could not be claimed leaves the popup open, and a
        // claimed one has sent the visitor off, so both are put back before the next opening.
        if (Shown(hud().panelGift)) panel().gameObject()->SetActive(false);
        visitor().gameObject()->SetActive(true);
        visitor().SetSkin();
        OnlySet(c.set);
        Open();
        EXPECT_EQ(ShownSlots(), c.shown);
        EXPECT_EQ(panel().btnBuyFree->interactable(), c.claimable) << "no video for nothing";
        // With no slot shown the button is off, and there is no payout to follow.
        if (!c.claimable) continue;
        // The amounts are drawn at random, so the expected totals are added up from the visible
        // slots. Hidden ones are skipped because they must pay nothing, whatever they still hold.
        float expectMoney = gc().moneyCurrent;
        int expectEnergy = gc().energyCurrent;
        for (auto& s : panel().slotGifts) {
            if (!Shown(s)) continue;
            if (s->idGift == SlotGift::kMoney) expectMoney += float(s->quantity);
            if (s->idGift == SlotGift::kEnergy) expectEnergy += s->quantity;
        }
        // None of the claimable rows shows a product or a pet, so the number of box records must
        // not move.
        const std::size_t boxes = BoxRecords();
        ASSERT_TRUE(Tap(kClaimGift));
        WatchVideo();
        EXPECT_FLOAT_EQ(gc().moneyCurrent, expectMoney);
        EXPECT_EQ(gc().energyCurrent, expectEnergy);
        EXPECT_EQ(BoxRecords(), boxes) << "no box for an empty slot";
    }
}

TEST_F(Gifts, ATierShortOfSetsShowsNothingAndSaysSo) {
    StartWithVisitor();
    Open();
    panel().listDataGifts = scenes::GiftOffers::Defaults();
    // Tier 4 keeps only sets 0 and 1, while roll 80 asks for set 3. The popup then clears its
    // slots and logs one error, where it could otherwise read past the end.
    panel().listDataGifts[4].dataGifts.resize(2);
    panel().ChooseSet(4, 80); // set 3 of a tier with 2
    EXPECT_TRUE(panel().listIdGift.empty());
    EXPECT_EQ(ShownSlots(), std::vector<bool>(4, false));
    EXPECT_FALSE(panel().btnBuyFree->interactable());
    ASSERT_EQ(errors.size(), 1u);
    errors.clear();
    // Here tier 3 is a valid number but the data ends after two tiers. That counts as an error
    // with an empty popup, unlike a number outside the range, which quietly keeps the last set.
    panel().listDataGifts.resize(2);
    panel().ChooseSet(3, 10); // a tier the data lacks
    EXPECT_TRUE(panel().listIdGift.empty());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(Gifts, TheGlowTurnsThirtyDegreesASecond) {
    StartWithVisitor();
    Open();
    const float before = panel().rotZ;
    h.Seconds(2.0);
    // Two seconds at thirty degrees make 60; the margin allows for the wait ending on a whole
    // frame.
    EXPECT_NEAR(panel().rotZ - before, 60.0f, 1.5f);
    // The transform may report the same angle as a negative number. Adding 360 and taking the
    // remainder brings it into 0 to 360, so -30 becomes 330 and can be compared with rotZ.
    const float z = panel().imgGlow->transform()->localEulerAngles().z;
    EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), panel().rotZ, 0.5f);
}

TEST_F(Gifts, TheAuthoredDataFillsEveryTierTheRollsReach) {
    StartWithVisitor();
    Open();
    ASSERT_EQ(panel().listDataGifts.size(), std::size_t(PanelGift::kTiers));
    // Tries every roll from 0 to 99 in every tier, so a tier with too few sets for its rolls
    // cannot slip through. The length counts zero entries too: a set with two gifts and two zeros
    // is still four long.
    for (int t = 0; t < PanelGift::kTiers; ++t)
        for (int roll = 0; roll < 100; ++roll) {
            panel().ChooseSet(t, roll);
            EXPECT_EQ(panel().listIdGift.size(), std::size_t(scenes::GiftOffers::kSlots)) << t << "/" << roll;
        }
    EXPECT_EQ(suitcasePanel().money1, 150);
    EXPECT_EQ(suitcasePanel().money2, 300);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Gifts, BadGiftDataIsLoggedAndKeepsWhatItCannotReplace) {
    // A row gives the number of errors expected and what should come out. Unusable values fall
    // back one by one: a negative money1 becomes 150 again, while a good one next to a bad set is
    // kept as 10.
    struct Case {
        const char* name;
        const char* text;
        int errors;
        int money1;
        std::size_t tier0Sets;
        std::vector<int> tier0Set0;
    } cases[] = {
        {"not JSON", "{", 1, 150, 2, {6, 5, 0, 0}},
        {"no gifts key", R"({"rateUs": {"starIndices": [1,2,3,4,5]}})", 1, 150, 2, {6, 5, 0, 0}},
        {"a bad sum", R"({"gifts": {"money1": -5, "money2": 300, "tiers": []}, "rateUs": {"starIndices": [1,2,3,4,5]}})",
         2, 150, 2, {6, 5, 0, 0}},
        {"a set with a bad id",
         R"({"gifts": {"money1": 10, "money2": 20, "tiers": [[[7,0,0,0],[6,6,6,6]],[],[],[],[]]},
             "rateUs": {"starIndices": [1,2,3,4,5]}})",
         1 + 4, 10, 2, {0, 0, 0, 0}},
    };
    // In the last row the set with id 7 is logged and turned into four zeros, and the four empty
    // tiers are logged once each, which makes five errors. The tier's other set survives, so it
    // still has two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        const scenes::GiftOffers data = scenes::GiftOffers::Parse(c.text, "offers");
        EXPECT_EQ(int(errors.size()), c.errors);
        EXPECT_EQ(data.money1, c.money1);
        ASSERT_EQ(data.tiers.size(), 5u);
        ASSERT_EQ(data.tiers[0].dataGifts.size(), c.tier0Sets);
        EXPECT_EQ(data.tiers[0].dataGifts[0].listIdGift, c.tier0Set0);
    }
    errors.clear();
    // The star list is accepted or replaced as a whole: one with 0 and 9 in it comes back as 1 to
    // 5, not with just those two entries mended.
    const auto stars = scenes::GiftOffers::Parse(R"({"gifts": {}, "rateUs": {"starIndices": [0,1,2,3,9]}})", "offers");
    EXPECT_EQ(stars.starIndices, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(errors.empty());
}

// Adds the money suitcases to the gift fixture. The offer belongs to the one suitcase passed to
// OpenPanel, and that one alone is paid out and removed.
class Suitcases : public Gifts {
protected:
    void StartOnDayThree() {
        // Index 2 is the third day, as days are saved from zero.
        SaveDay(2, InforNewDay::GetTimeOfDay(9, 0));
        NoOffers();
        Start();
        errors.clear();
        day().ActiveValiMoney();
        ASSERT_TRUE(Shown(gc().valiMoney1) && Shown(gc().valiMoney2));
    }
};

TEST_F(Suitcases, LeavingKeepsTheSuitcaseAndAWatchedVideoPaysItsSumAndTakesOnlyIt) {
    StartOnDayThree();
    MakeAds(true);
    // Rows point at the controller's references and are read only inside the loop. The $300
    // suitcase goes first; the $150 one must still be visible in the second pass, which shows that
    // the first claim did not take it too.
    struct Case {
        engine::Ref<valiMoney>* suitcase;
        const char* sum;
        int pays;
    } cases[] = {{&gc().valiMoney2, "$300", 300}, {&gc().valiMoney1, "$150", 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sum);
        valiMoney* suitcase = c.suitcase->Get();
        suitcasePanel().OpenPanel(suitcase);
        h.Seconds(0.4);
        EXPECT_EQ(suitcasePanel().txtMoney->text(), c.sum);
        // idVali 0 goes with the first icon and the other value with the second, so exactly one of
        // the two is seen.
        EXPECT_EQ(Shown(suitcasePanel().objIconVali1), suitcase->idVali == 0);
        EXPECT_EQ(Shown(suitcasePanel().objIconVali2), suitcase->idVali != 0);
        const float before = gc().moneyCurrent;
        ASSERT_TRUE(Tap(kCloseSuitcase));
        EXPECT_FALSE(Shown(hud().panelGiftVali));
        EXPECT_TRUE(Shown(suitcase->gameObject())) << "left for a later tap";
        EXPECT_FLOAT_EQ(gc().moneyCurrent, before);

        // Opened again after leaving, since closing the offer must not use the suitcase up.
        suitcasePanel().OpenPanel(suitcase);
        h.Seconds(0.4);
        ASSERT_TRUE(Tap(kClaimSuitcase));
        WatchVideo();
        EXPECT_FLOAT_EQ(gc().moneyCurrent - before, float(c.pays));
        EXPECT_FALSE(Shown(hud().panelGiftVali));
        EXPECT_FALSE(Shown(suitcase->gameObject()));
        // The popup lets go of the suitcase it has paid for, so it no longer points at one that
        // has been taken.
        EXPECT_EQ(suitcasePanel().valiM.Get(), nullptr);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Suitcases, AVideoClosedEarlyKeepsTheSuitcaseAndTheOfferOpen) {
    StartOnDayThree();
    MakeAds(false);
    suitcasePanel().OpenPanel(gc().valiMoney1.Get());
    h.Seconds(0.4);
    const float before = gc().moneyCurrent;
    // The tap must go through, or the unchanged wallet below would prove nothing about the video's
    // answer.
    ASSERT_TRUE(Tap(kClaimSuitcase));
    WatchVideo();
    EXPECT_FLOAT_EQ(gc().moneyCurrent, before);
    EXPECT_TRUE(Shown(hud().panelGiftVali));
    EXPECT_TRUE(Shown(gc().valiMoney1));
}

TEST_F(Suitcases, EachSuitcaseIsATargetTaggedForTheAim) {
    StartOnDayThree();
    for (auto* ref : {&gc().valiMoney1, &gc().valiMoney2}) {
        valiMoney* suitcase = ref->Get();
        EXPECT_EQ(suitcase->gameObject()->tag(), "ValiMoney");
        // A ray can only meet an object that has a collider, so without one the suitcase could
        // never be aimed at.
        EXPECT_NE(suitcase->GetComponent<engine::Collider>(), nullptr);
        EXPECT_FALSE(suitcase->outlinables.empty());
        suitcase->SetOutline(true);
        // Every listed part has to light up, not just the first; the outline is then switched off
        // again to leave the suitcase as it was.
        for (auto& r : suitcase->outlinables) EXPECT_TRUE(r->outline);
        suitcase->SetOutline(false);
    }
    // The popup picks the icon and the sum by idVali, so two equal values would offer the same
    // money twice.
    EXPECT_NE(gc().valiMoney1->idVali, gc().valiMoney2->idVali);
}

// Through the player's aim and pick-up button, as a player opens it.
class SuitcaseTap : public panelstest::PanelStore {};

TEST_F(SuitcaseTap, AimingAtASuitcaseAndPickingOpensThatSuitcasesOffer) {
    // Stored before Start, so the store opens on the third day.
    PlayerPrefs::SetInt("SaveIndexNewDay", 2);
    Start();
    day().ActiveValiMoney();
    for (auto* ref : {&gc().valiMoney1, &gc().valiMoney2}) {
        valiMoney* suitcase = ref->Get();
        SCOPED_TRACE(suitcase->gameObject()->name());
        // Aims 0.3 above the suitcase's origin, with the player standing 1.6 to the side along x.
        const engine::Vector3 at = suitcase->transform()->position() + engine::Vector3(0.0f, 0.3f, 0.0f);
        StandAndLookAt(engine::Vector3(at.x + 1.6f, -0.15f, at.z), at);
        // Stops the test here if the aim is off, because the pick-up press acts on whatever the
        // aim has found.
        ASSERT_EQ(player().goodsPickUp.Get(), suitcase->gameObject()) << "the aim ray is on the suitcase";
        PressPickUp();
        PanelGiftVali& offer = *hud().panelGiftVali;
        ASSERT_TRUE(Shown(hud().panelGiftVali));
        EXPECT_EQ(offer.valiM.Get(), suitcase);
        EXPECT_EQ(offer.txtMoney->text(), "$" + std::to_string(suitcase->idVali == 0 ? offer.money1 : offer.money2));
        // Closed after each turn so that the next suitcase is aimed at with no popup in the way.
        Tap("HUD/PanelGiftVali/Body/BtnExit");
        EXPECT_FALSE(Shown(hud().panelGiftVali));
    }
}

} // namespace
