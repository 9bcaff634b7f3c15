// The offer popups of the shipping store, tapped through the event system: what each shows and
// grants, which stay open, the remove-ads buy, the way to the reward page, lists that do not
// match, and the pack amounts read from the offers file.
#include "tests/game/HudTestSupport.h"

#include "engine/ui/UiTest.h"
#include "game/services/Config.h"
#include "game/ui/PanelEnergyPack.h"
#include "game/ui/PanelIAP.h"
#include "game/ui/PanelMoneyPack.h"
#include "game/ui/PanelOutOfEnergy.h"
#include "game/ui/PanelOutOfMoney.h"
#include "game/ui/PanelRemoveADS.h"
#include "game/ui/PanelStarterPack.h"
#include "game/ui/PanelWelcomePack.h"
#include "game/world/PanelShop.h"
#include "scenes/OfferPanelsBuilder.h"

#include <functional>
#include <string>
#include <vector>

namespace hudtest {
namespace {

using namespace Tovanix;
using engine::UiTest;
using scenes::OfferPacks;

class Offers : public HudStoreTest {
protected:
    static float Money() { return gc().moneyCurrent; }
    static int Energy() { return gc().energyCurrent; }
    static std::string TextAt(const std::string& path) {
        engine::GameObject* go = UiTest::FindAny(path);
        auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }
    // The body grows from scale zero, so 0.4 s are run before the caller taps anything on it.
    void Open(PopupPanel* popup) {
        popup->OpenPanel();
        h.Seconds(0.4);
    }
    // Errors of the offers alone (the rest of the store has tests of its own).
    std::vector<std::string> OfferErrors() const {
        std::vector<std::string> out;
        // The search is case-sensitive: a message that holds only "PanelMoneyPack" does not match
        // "pack".
        for (const auto& e : errors)
            if (e.find("offer") != std::string::npos || e.find("pack") != std::string::npos) out.push_back(e);
        return out;
    }
    // The reward page is index 3, the fourth in the list. The size is tested before the index, so
    // a shorter list gives false.
    static bool CatalogueOnRewardPage() {
        PanelShop* shop = hud().panelShop.Get();
        return Shown(shop->objPanelShop.Get()) && shop->listPageObj.size() > 3 && Shown(shop->listPageObj[3].Get());
    }
};

TEST_F(Offers, EachPopupScalesInWithOvershootAndShowsWhatItOffers) {
    Start();
    // Expected texts are built from the shipped offers file, so its amounts can change without an
    // edit here.
    const OfferPacks packs = OfferPacks::Load(OfferPacks::DefaultPath());
    // The message is built only when the assertion fails, so front() is not called on an empty
    // list.
    ASSERT_TRUE(OfferErrors().empty()) << "the shipped offers file reads cleanly: " << OfferErrors().front();
    struct Case {
        PopupPanel* popup;
        std::vector<std::pair<std::string, std::string>> texts;
    };
    // Object names count packs from 1 and the lists from 0: "Pack" plus "3/Badge/TxtValue" is
    // checked against moneyValue[2].
    const std::string m = "HUD/PanelMoneyPack/Body/Pack", e = "HUD/PanelEnergyPack/Body/Pack";
    const std::vector<Case> cases = {
        {hud().panelStarterPack.Get(),
         {{"HUD/PanelStarterPack/Body/Money/TxtMoney", "$" + std::to_string(packs.starter.money)},
          {"HUD/PanelStarterPack/Body/Energy/TxtEnergy", std::to_string(packs.starter.energy)}}},
        {hud().panelWelcomePack.Get(),
         {{"HUD/PanelWelcomePack/Body/Money/TxtMoney", "$" + std::to_string(packs.welcome.money)},
          {"HUD/PanelWelcomePack/Body/Energy/TxtEnergy", std::to_string(packs.welcome.energy)}}},
        {hud().panelMoneyPack.Get(),
         {{m + "1/Badge/TxtValue", std::to_string(packs.moneyValue[0]) + "% Value!"},
          {m + "3/Badge/TxtValue", std::to_string(packs.moneyValue[2]) + "% Value!"},
          {m + "1/TxtAmount", "$" + std::to_string(packs.money[0])},
          {m + "2/TxtAmount", "$" + std::to_string(packs.money[1])}}},
        {hud().panelEnergyPack.Get(),
         {{e + "2/Badge/TxtValue", std::to_string(packs.energyValue[1]) + "% Value!"},
          {e + "3/TxtAmount", std::to_string(packs.energy[2])}}},
        {hud().panelRemoveADS.Get(), {}},
        {hud().panelOutOfMoney.Get(), {}},
        {hud().panelOutOfEnergy.Get(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup->gameObject()->name());
        // Opened directly and not through Open, whose 0.4 s wait would skip the animation measured
        // here.
        c.popup->OpenPanel();
        engine::Transform* body = c.popup->img->transform();
        EXPECT_FLOAT_EQ(body->localScale().x, 0.0f) << "from nothing";
        float most = 0.0f;
        // The peak above full size is brief, so the scale is read after each frame and the largest
        // value kept.
        for (int i = 0; i < 21; ++i) {
            h.Frames(1);
            most = std::max(most, body->localScale().x);
        }
        EXPECT_GT(most, 1.02f) << "it overshoots";
        h.Seconds(0.1);
        EXPECT_FLOAT_EQ(body->localScale().x, 1.0f) << "and settles by 0.35 s";
        for (const auto& [path, text] : c.texts) EXPECT_EQ(TextAt(path), text) << path;
        // Closed again, with a frame to run, before the next popup opens.
        c.popup->OnClickExit();
        h.Frames(1);
    }
}

TEST_F(Offers, EveryOfferButtonGrantsWhatItShows) {
    struct Case {
        const char* name;
        // A lookup and not a pointer: it is called to open the popup and again after the tap to
        // see whether it is still shown.
        std::function<PopupPanel*()> popup;
        const char* button;
        float money;
        int energy;
        // True for the money and energy packs, which can be bought repeatedly; false for the
        // starter and welcome packs, which close on the buy.
        bool staysOpen;
    };
    Start();
    const OfferPacks p = OfferPacks::Load(OfferPacks::DefaultPath());
    const std::vector<Case> cases = {
        {"starter", [] { return hud().panelStarterPack.Get(); }, "HUD/PanelStarterPack/Body/BtnBuy",
         float(p.starter.money), p.starter.energy, false},
        {"welcome", [] { return hud().panelWelcomePack.Get(); }, "HUD/PanelWelcomePack/Body/BtnBuy",
         float(p.welcome.money), p.welcome.energy, false},
        {"money pack 1", [] { return hud().panelMoneyPack.Get(); }, "HUD/PanelMoneyPack/Body/Pack1/BtnBuy",
         float(p.money[0]), 0, true},
        {"money pack 2", [] { return hud().panelMoneyPack.Get(); }, "HUD/PanelMoneyPack/Body/Pack2/BtnBuy",
         float(p.money[1]), 0, true},
        {"money pack 3", [] { return hud().panelMoneyPack.Get(); }, "HUD/PanelMoneyPack/Body/Pack3/BtnBuy",
         float(p.money[2]), 0, true},
        {"energy pack 1", [] { return hud().panelEnergyPack.Get(); }, "HUD/PanelEnergyPack/Body/Pack1/BtnBuy", 0.0f,
         p.energy[0], true},
        {"energy pack 3", [] { return hud().panelEnergyPack.Get(); }, "HUD/PanelEnergyPack/Body/Pack3/BtnBuy", 0.0f,
         p.energy[2], true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.popup());
        // The whole table shares one run and the balances keep growing, so each row measures from
        // what it finds just before its own tap.
        const float money = Money();
        const int energy = Energy();
        Tap(c.button);
        EXPECT_FLOAT_EQ(Money(), money + c.money);
        EXPECT_EQ(Energy(), energy + c.energy);
        // The saved money must equal the live balance right after the tap, with no later save
        // needed. Energy rows check this too, with the money unchanged.
        EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("SaveMoney"), Money()) << "stored";
        EXPECT_EQ(Shown(c.popup()->gameObject()), c.staysOpen);
        if (c.staysOpen) {
            // Another of the same in a row.
            Tap(c.button);
            // Both totals count from the balance before the first tap, so a second tap that
            // granted nothing would fail.
            EXPECT_FLOAT_EQ(Money(), money + 2 * c.money);
            EXPECT_EQ(Energy(), energy + 2 * c.energy);
            // Cuts the button path just after "/Body/", which is 6 characters long:
            // "HUD/PanelMoneyPack/Body/Pack1/BtnBuy" becomes "HUD/PanelMoneyPack/Body/" and
            // BtnExit is added.
            Tap(std::string(c.button).substr(0, std::string(c.button).find("/Body/") + 6) + "BtnExit");
        }
        // By now the popup has been closed by the buy or by its exit button, so the UI must have
        // let go of the player's taps.
        EXPECT_FALSE(player().isClickUI) << "the world's taps are back";
    }
    // Looks at the errors gathered over the whole table, so one from an early row is still caught
    // here.
    EXPECT_TRUE(OfferErrors().empty()) << OfferErrors().front();
}

TEST_F(Offers, RemovingAdsStillsTheButtonAndNeverOffersItAgain) {
    Start();
    Open(hud().panelRemoveADS.Get());
    engine::Transform* buy = hud().panelRemoveADS->btnBuy->transform();
    float low = 1.0f;
    // The pulse may be anywhere in its swing on a given frame, so 150 frames are run and the
    // smallest scale kept. It has to fall below 0.93 but not under 0.9, with 0.0001 allowed for
    // rounding.
    for (int i = 0; i < 150; ++i) {
        h.Frames(1);
        low = std::min(low, buy->localScale().x);
    }
    EXPECT_LT(low, 0.93f) << "the buy button breathes";
    EXPECT_GE(low, 0.9f - 1e-4f);
    Tap("HUD/PanelRemoveADS/Body/BtnBuy");
    // Checked through Config and again as the raw stored key, because the part after the restart
    // relies on the choice being saved.
    EXPECT_TRUE(Config::GetRemoveAd());
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Config::REMOVE_AD, 0), 1);
    EXPECT_FALSE(Shown(hud().panelRemoveADS));
    EXPECT_FALSE(hud().panelRemoveADS->btnBuy->interactable());
    // Stops the test here if the panel or its button is absent, since the next line goes through
    // both pointers.
    ASSERT_TRUE(hud().panelIAP && hud().panelIAP->btnRemoveADS);
    EXPECT_FALSE(hud().panelIAP->btnRemoveADS->interactable()) << "the reward page's button too";

    // Opened again anyway: its button takes no tap.
    Open(hud().panelRemoveADS.Get());
    EXPECT_FALSE(hud().panelRemoveADS->btnBuy->interactable());
    Refused("HUD/PanelRemoveADS/Body/BtnBuy");
    EXPECT_TRUE(Shown(hud().panelRemoveADS)) << "an inert button closes nothing";

    // After a restart the button is inert from the first opening.
    Restart();
    Open(hud().panelRemoveADS.Get());
    // Nothing is bought after the restart, so the button's state has to come from what outlived
    // it.
    EXPECT_FALSE(hud().panelRemoveADS->btnBuy->interactable());
}

TEST_F(Offers, OutOfPopupsLeadToTheRewardPage) {
    for (const char* name : {"PanelOutOfMoney", "PanelOutOfEnergy"}) {
        SCOPED_TRACE(name);
        if (UIInGame::ins) Restart();
        else Start();
        // Looked up after Start or Restart, so the pointer belongs to the running scene. The cast
        // gives both branches the common type PopupPanel*, as the two panel classes are otherwise
        // different pointer types.
        PopupPanel* popup = std::string(name) == "PanelOutOfMoney" ? static_cast<PopupPanel*>(hud().panelOutOfMoney.Get())
                                                                    : hud().panelOutOfEnergy.Get();
        Open(popup);
        Tap(std::string("HUD/") + name + "/Body/BtnBuy");
        EXPECT_FALSE(Shown(popup->gameObject()));
        EXPECT_TRUE(CatalogueOnRewardPage());
        // Here the popup closes but the taps stay held, unlike after a pack purchase, because
        // another panel has opened in its place.
        EXPECT_TRUE(player().isClickUI) << "the catalogue holds the world's taps";
    }
}

// Scene data whose lists disagree: the complete packs work, the rest take no tap and grant nothing.
TEST_F(Offers, UnequalPackListsGrantNothingOutOfRange) {
    Start();
    PanelMoneyPack& money = *hud().panelMoneyPack;
    // Set before opening, so that the popup fills its texts from these lists. Pack 3 has a rate,
    // 30, at index 2 but no amount there, so it shows "-" for the amount and its button is off.
    // The fourth rate belongs to none of the packs checked.
    money.listMoney = {111, 222};
    money.listRateValue = {10, 20, 30, 40};
    Open(&money);
    EXPECT_FALSE(OfferErrors().empty()) << "the mismatch is reported";
    EXPECT_EQ(TextAt("HUD/PanelMoneyPack/Body/Pack3/Badge/TxtValue"), "30% Value!");
    EXPECT_EQ(TextAt("HUD/PanelMoneyPack/Body/Pack2/TxtAmount"), "$222");
    EXPECT_EQ(TextAt("HUD/PanelMoneyPack/Body/Pack3/TxtAmount"), "-");
    EXPECT_FALSE(money.btnPack3->interactable());
    const float before = Money();
    // Called directly, past the inert button, to show that the handler itself refuses index 2 of a
    // list of two amounts.
    money.OnClickBuyPack3();
    EXPECT_FLOAT_EQ(Money(), before);
    // Pack 2 is complete at index 1, so the mismatch elsewhere must not stop it from granting its
    // 222.
    Tap("HUD/PanelMoneyPack/Body/Pack2/BtnBuy");
    EXPECT_FLOAT_EQ(Money(), before + 222.0f);

    PanelEnergyPack& energy = *hud().panelEnergyPack;
    // Only pack 1 can be sold after these edits: pack 2 has the amount 0, which counts as none,
    // and pack 3 has 7 but loses its text. The rates are emptied too, yet pack 1 still sells, so a
    // missing rate does not block a purchase.
    energy.listEnergy = {5, 0, 7};
    energy.listTxtEnergy.pop_back();
    energy.listRateValue.clear();
    Open(&energy);
    // One base serves all three calls: the two refused packs must leave it as it is, and pack 1
    // then adds exactly 5.
    const int e = Energy();
    energy.OnClickBuyPack2(); // no amount
    energy.OnClickBuyPack3(); // no text to show it
    EXPECT_EQ(Energy(), e);
    EXPECT_FALSE(energy.btnPack2->interactable());
    EXPECT_FALSE(energy.btnPack3->interactable());
    energy.OnClickBuyPack1();
    EXPECT_EQ(Energy(), e + 5);
}

// Needs no scene, so it does without the fixture and feeds text straight to the parser.
TEST(OfferPacksFile, BadPartsAreErrorsAndKeepTheirDefaults) {
    std::vector<std::string> logged;
    engine::Log::SetStderrEnabled(false);
    // The lambda captures nothing and gets the list through the void pointer given as the last
    // argument. Only messages of level Error or above are collected, so a warning does not make a
    // row count as failed.
    engine::Log::SetHook(
        [](engine::LogLevel level, std::string_view m, void* out) {
            if (level >= engine::LogLevel::Error) static_cast<std::vector<std::string>*>(out)->emplace_back(m);
        },
        &logged);
    // A default-constructed set, the reference for what must remain when a part is rejected. The
    // row lambdas capture it by reference, so it has to outlive the loop.
    const OfferPacks d;
    // The numbers all differ, so a value read into the wrong field shows. A valuePercent of 0 is
    // accepted, and the extra "gifts" key raises no error.
    const std::string good = R"({"packs": {"starter": {"money": 7, "energy": 8}, "welcome": {"money": 9, "energy": 10},
        "money": [{"amount": 1, "valuePercent": 11}, {"amount": 2, "valuePercent": 12}, {"amount": 3, "valuePercent": 13}],
        "energy": [{"amount": 4, "valuePercent": 0}, {"amount": 5, "valuePercent": 15}, {"amount": 6, "valuePercent": 16}]},
        "gifts": {}})";
    struct Case {
        const char* name;
        std::string text;
        bool error;
        std::function<bool(const OfferPacks&)> holds;
    };
    // A part is taken whole or not at all. Two well-formed money packs are refused because three
    // are needed; one amount of -2 also discards its valid neighbours 1 and 3; and a starter money
    // of 10.5 discards the valid energy 3 beside it. Each time the defaults stay.
    const std::vector<Case> cases = {
        {"all good", good, false,
         [](const OfferPacks& p) {
             return p.starter.money == 7 && p.welcome.energy == 10 && p.money == std::vector<int>{1, 2, 3} &&
                    p.energyValue == std::vector<int>{0, 15, 16};
         }},
        {"not JSON", "{", true, [&](const OfferPacks& p) { return p.money == d.money && p.starter.money == d.starter.money; }},
        {"no packs key", R"({"gifts": {}})", true, [&](const OfferPacks& p) { return p.energy == d.energy; }},
        {"packs not an object", R"({"packs": []})", true, [&](const OfferPacks& p) { return p.energy == d.energy; }},
        {"two money packs",
         R"({"packs": {"money": [{"amount": 1, "valuePercent": 1}, {"amount": 2, "valuePercent": 2}]}})", true,
         [&](const OfferPacks& p) { return p.money == d.money && p.moneyValue == d.moneyValue; }},
        {"a negative pack",
         R"({"packs": {"energy": [{"amount": 1, "valuePercent": 1}, {"amount": -2, "valuePercent": 2},
             {"amount": 3, "valuePercent": 3}]}})",
         true, [&](const OfferPacks& p) { return p.energy == d.energy && p.energyValue == d.energyValue; }},
        {"a fractional amount", R"({"packs": {"starter": {"money": 10.5, "energy": 3}}})", true,
         [&](const OfferPacks& p) { return p.starter.money == d.starter.money && p.starter.energy == d.starter.energy; }},
        {"a text amount", R"({"packs": {"welcome": {"money": "500", "energy": 3}}})", true,
         [&](const OfferPacks& p) { return p.welcome.money == d.welcome.money; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, or an earlier row's error would be counted against this one.
        logged.clear();
        OfferPacks p = OfferPacks::Parse(c.text, "offers.json");
        EXPECT_EQ(!logged.empty(), c.error);
        EXPECT_TRUE(c.holds(p));
        // Amounts and percentages are paired by index, so the two lists must have equal lengths
        // after good and bad input alike.
        EXPECT_EQ(p.money.size(), p.moneyValue.size());
        EXPECT_EQ(p.energy.size(), p.energyValue.size());
    }
    logged.clear();
    // A file that cannot be read ends as bad text does: an error is logged and the defaults are
    // returned.
    OfferPacks missing = OfferPacks::Load("/nonexistent/offers.json");
    EXPECT_FALSE(logged.empty()) << "a missing file is an error";
    EXPECT_EQ(missing.money, d.money);
    // The hook holds a pointer to the local list, so it is removed before the list goes out of
    // scope; otherwise a later message would write to a dead object. The stderr output is then
    // restored for the tests that follow.
    engine::Log::SetHook(nullptr, nullptr);
    engine::Log::SetStderrEnabled(true);
}

} // namespace
} // namespace hudtest
