// The catalogue's reward page in the shipping store, on a clock the test moves: the free rewards
// for a video and their cooldowns (counted with the window shut, resumed over a restart from the
// stored time, cleared when the stored time is stale, from the future or unreadable), the packs,
// the remove-ads button, and the page's amounts read from the offers file.
#include "tests/game/HudTestSupport.h"

#include "engine/Log.h"
#include "engine/ui/UiTest.h"
#include "game/services/Config.h"
#include "game/ui/PanelIAP.h"
#include "game/ui/PanelRemoveADS.h"
#include "game/ui/SlotIAP.h"
#include "game/world/BtnPageInShop.h"
#include "game/world/PanelShop.h"
#include "scenes/RewardPageBuilder.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hudtest {
namespace {

using namespace Tovanix;
using engine::PlayerPrefs;

constexpr const char* kPlusMoney = "HUD/TopBar/BtnPlusMoney";
constexpr const char* kShopExit = "HUD/PanelShop/Window/Tabs/BtnExit";
constexpr const char* kTabCatalogue = "HUD/PanelShop/Window/Tabs/BtnTab0";
constexpr const char* kTabRewards = "HUD/PanelShop/Window/Tabs/BtnTab3";
constexpr const char* kRemoveAds = "HUD/PanelShop/Window/PageRewards/NoAds/BtnRemoveAds";

std::string SlotButton(int slot) {
    return "HUD/PanelShop/Window/PageRewards/Slots/SlotIAP" + std::to_string(slot) + "/BtnIAP";
}

class RewardPage : public HudStoreTest {
protected:
    // Enough money and energy that closing an offer brings no pack offer.
    RewardPage() : clock_(std::make_shared<engine::FixedClock>(kStart, 0)) {
        engine::WallClock::SetSource(clock_);
        PlayerPrefs::SetFloat("SaveMoney", kMoney);
        PlayerPrefs::SetInt("SaveEnergy", kEnergy);
    }

    static constexpr float kMoney = 400.0f;
    static constexpr int kEnergy = 30;
    static constexpr const char* kOfferExit = "HUD/PanelRemoveADS/Body/BtnExit";

    static inline const engine::DateTime kStart = *engine::DateTime::FromCivil(2024, 6, 15, 10, 0);

    static PanelShop& shop() { return *PanelShop::ins; }
    static PanelIAP& page() { return *hud().panelIAP; }
    static SlotIAP& slot(int i) { return *page().slotIAPs.at(std::size_t(i)); }
    static engine::DateTime Now() { return engine::WallClock::LocalNow(); }

    // Frames of play with the wall clock keeping pace.
    void Play(double seconds) {
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            clock_->Advance(1.0 / 60.0);
            h.Frames(1);
        }
    }
    // The game closed for `seconds`, then started again.
    void CloseFor(double seconds) {
        h.Restart();
        clock_->Advance(seconds);
        Start();
    }
    static void SeedCooling(int slot, const std::string& stamp) {
        PlayerPrefs::SetInt(PanelShop::RewardFlagKey(slot), 1);
        PlayerPrefs::SetString(PanelShop::RewardStampKey(slot), stamp);
    }
    static void ExpectClaimable(int i) {
        SCOPED_TRACE("slot " + std::to_string(i) + " claimable");
        EXPECT_FALSE(PlayerPrefs::HasKey(PanelShop::RewardStampKey(i)));
        EXPECT_EQ(PlayerPrefs::GetInt(PanelShop::RewardFlagKey(i), 0), 0);
    }
    static void ExpectCooling(int i, float left, float tolerance = 0.3f) {
        SCOPED_TRACE("slot " + std::to_string(i) + " cooling");
        EXPECT_TRUE(PlayerPrefs::HasKey(PanelShop::RewardStampKey(i)));
        EXPECT_EQ(PlayerPrefs::GetInt(PanelShop::RewardFlagKey(i), 0), 1);
        EXPECT_NEAR(shop().RewardTimeLeft(i), left, tolerance);
    }
    // The slot as the page shows it: whether its button takes a tap, and its parts.
    static bool Pressable(int i) { return slot(i).btnIAP->image()->raycastTarget(); }
    static void ExpectLook(int i, bool claimable) {
        SCOPED_TRACE("slot " + std::to_string(i) + (claimable ? " looks claimable" : " looks cooling"));
        EXPECT_EQ(Pressable(i), claimable);
        EXPECT_EQ(slot(i).btnIAP->image()->spriteName(), claimable ? page().spr_Blue : page().spr_Gray);
        EXPECT_EQ(slot(i).objFreeADS->activeSelf(), claimable);
        EXPECT_EQ(slot(i).txtTimer->gameObject()->activeSelf(), !claimable);
    }
    // The remove-ads offer opens after the first watched video and at every start after that.
    void CloseOffer() {
        if (Shown(hud().panelRemoveADS)) Tap(kOfferExit);
    }
    void OpenPage() {
        Tap(kPlusMoney);
        ASSERT_TRUE(Shown(page().gameObject()));
    }
    // A services object whose rewarded video never loads.
    void MakeAdsWithoutFill() {
        sdk::MediationAdScript script;
        script.fillProbability = 0.0;
        ads_test::StartAdServices(script);
        h.Seconds(3.0);
        ASSERT_FALSE(VideoReady());
    }

    std::shared_ptr<engine::FixedClock> clock_;
};

// Claimed through the event system, as a player would: the page from the HUD, the slot's button,
// the video. Watched: the reward, the cooling look and both keys, and the remove-ads offer.
// Closed early or never ready: nothing changes.
TEST_F(RewardPage, AFreeRewardIsClaimedForAWatchedVideoOnly) {
    enum class Video { Watched, ClosedEarly, NoneReady };
    struct Case {
        int slot;
        Video video;
        const char* placement;
    } cases[] = {
        {0, Video::Watched, "FreeMoney"},  {7, Video::Watched, "FreeEnergy"},  {0, Video::ClosedEarly, "FreeMoney"},
        {7, Video::ClosedEarly, "FreeEnergy"}, {0, Video::NoneReady, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "slot " << c.slot << " video " << int(c.video));
        if (UIInGame::ins) h.Restart();
        sdk::Pump::Clear();
        MainThreadDispatcher::ClearQueue();
        ads_test::ResetAdStandIns();
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("Tutorials", 1);
        PlayerPrefs::SetFloat("SaveMoney", kMoney);
        PlayerPrefs::SetInt("SaveEnergy", kEnergy);
        Start();
        if (c.video == Video::NoneReady) MakeAdsWithoutFill();
        else MakeAds(c.video == Video::Watched);
        OpenPage();
        ExpectLook(c.slot, true);

        Tap(SlotButton(c.slot));
        if (c.video == Video::NoneReady) {
            EXPECT_FALSE(sdk::MediationAds::IsShowing());
            h.Seconds(4.0);
        } else {
            ASSERT_TRUE(sdk::MediationAds::IsShowing());
            EXPECT_EQ(sdk::MediationAds::ShowingPlacement(), c.placement);
            WatchVideo();
        }
        const bool granted = c.video == Video::Watched;
        EXPECT_FLOAT_EQ(gc().moneyCurrent, kMoney + (granted && c.slot == 0 ? 100.0f : 0.0f));
        EXPECT_EQ(gc().energyCurrent, kEnergy + (granted && c.slot == 7 ? 10 : 0));
        EXPECT_EQ(Shown(hud().panelRemoveADS), granted) << "a watched video brings the remove-ads offer";
        CloseOffer();
        // The video's answer comes back a moment before its close.
        if (granted) ExpectCooling(c.slot, 298.5f, 1.5f);
        else ExpectClaimable(c.slot);
        ExpectLook(c.slot, !granted);
        ExpectClaimable(c.slot == 0 ? 7 : 0);
        if (granted) {
            EXPECT_EQ(PlayerPrefs::GetString(PanelShop::RewardStampKey(c.slot)), Now().ToIsoString())
                << "the stamp is the last counted frame, ISO-8601 local";
            Refused(SlotButton(c.slot));
        }
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

// A kill in the very frame of the grant keeps the reward, the flag and the first time together.
TEST_F(RewardPage, TheClaimLandsInOneFlush) {
    for (int slot : {0, 7}) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        if (UIInGame::ins) h.Restart();
        sdk::Pump::Clear();
        MainThreadDispatcher::ClearQueue();
        ads_test::ResetAdStandIns();
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("Tutorials", 1);
        PlayerPrefs::SetFloat("SaveMoney", kMoney);
        PlayerPrefs::SetInt("SaveEnergy", kEnergy);
        Start();
        MakeAds(true);
        OpenPage();
        Tap(SlotButton(slot));
        for (int i = 0; i < 900 && !PanelShop::IsRewardCooling(slot); ++i) h.Frames(1);
        ASSERT_TRUE(PanelShop::IsRewardCooling(slot));
        Crash();
        EXPECT_EQ(PlayerPrefs::GetInt(PanelShop::RewardFlagKey(slot), 0), 1);
        EXPECT_TRUE(PlayerPrefs::HasKey(PanelShop::RewardStampKey(slot)));
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SaveMoney"), kMoney + (slot == 0 ? 100.0f : 0.0f));
        EXPECT_EQ(PlayerPrefs::GetInt("SaveEnergy"), kEnergy + (slot == 7 ? 10 : 0));
    }
}

// The cooldown runs with the window shut; across a restart only the time closed counts, whatever
// had already run (the stored time is the last counted frame).
TEST_F(RewardPage, ARestartResumesAtTheFullCooldownLessTheTimeClosed) {
    Start();
    MakeAds(true);
    OpenPage();
    Tap(SlotButton(0));
    WatchVideo();
    CloseOffer();
    Tap(kShopExit);
    Play(30.0);
    ExpectCooling(0, 268.5f, 1.5f);

    CloseFor(10.0);
    ExpectCooling(0, 290.0f);
    Play(0.6);
    CloseOffer();
    OpenPage();
    ExpectLook(0, false);
    EXPECT_EQ(slot(0).txtTimer->text(), "04:49");

    Play(290.0);
    ExpectClaimable(0);
    ExpectLook(0, false); // ended while on screen
    Tap(kTabCatalogue);
    Tap(kTabRewards);
    ExpectLook(0, true);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// What a start makes of a stored time: counted from it when readable, never beyond the full
// cooldown (a clock set back), expired when stale or unreadable; a flag without a time is cleared.
TEST_F(RewardPage, TheStoredTimeAtStartDecidesWhatIsLeft) {
    struct Case {
        const char* what;
        std::optional<std::string> stamp; // nullopt: only the flag is stored
        std::optional<float> left;        // nullopt: claimable at start
    } cases[] = {
        {"10 s old", kStart.AddSeconds(-10).ToIsoString(), 290.0f},
        {"299 s old", kStart.AddSeconds(-299).ToIsoString(), 1.0f},
        {"400 s old", kStart.AddSeconds(-400).ToIsoString(), std::nullopt},
        {"exactly 300 s old", kStart.AddSeconds(-300).ToIsoString(), std::nullopt},
        {"an hour ahead", kStart.AddSeconds(3600).ToIsoString(), 300.0f},
        {"culture text", std::string("15/06/2024 09:59:50"), std::nullopt},
        {"empty", std::string(), std::nullopt},
        {"flag alone", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (UIInGame::ins) h.Restart();
        clock_->Set(kStart, 0);
        PlayerPrefs::DeleteAll();
        PlayerPrefs::SetInt("Tutorials", 1);
        if (c.stamp) SeedCooling(0, *c.stamp);
        else PlayerPrefs::SetInt(PanelShop::RewardFlagKey(0), 1);
        h.Load(SplashScene::kGameScene);
        h.Frames(1);
        if (c.left) ExpectCooling(0, *c.left);
        else ExpectClaimable(0);
        OpenPage();
        ExpectLook(0, !c.left.has_value());
        EXPECT_EQ(slot(0).imgInfor->gameObject()->activeSelf(), !c.left.has_value());
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

// Each free slot keeps its own cooldown and ends on its own.
TEST_F(RewardPage, TheTwoFreeSlotsCoolDownApart) {
    SeedCooling(0, kStart.AddSeconds(-100).ToIsoString());
    SeedCooling(7, kStart.AddSeconds(-250).ToIsoString());
    Start();
    ExpectCooling(0, 200.0f);
    ExpectCooling(7, 50.0f);
    Play(60.0);
    ExpectCooling(0, 140.0f);
    ExpectClaimable(7);
    OpenPage();
    ExpectLook(0, false);
    ExpectLook(7, true);

    // The energy slot claimed again leaves the money slot's time alone.
    MakeAds(true);
    const float moneyLeft = shop().RewardTimeLeft(0);
    Tap(SlotButton(7));
    WatchVideo();
    ExpectCooling(7, 298.5f, 1.5f);
    EXPECT_NEAR(shop().RewardTimeLeft(0), moneyLeft - 2.5f, 1.5f) << "the money slot runs on, not started over";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A cooldown that ends while the page is shown leaves the slot grey until the page is shown again;
// its marker comes back at once. One that ends with the window shut is claimable on opening.
TEST_F(RewardPage, ACooldownEndingOnScreenShowsTheMarkerAtOnce) {
    SeedCooling(0, kStart.AddSeconds(-295).ToIsoString());
    SeedCooling(7, kStart.AddSeconds(-295).ToIsoString());
    Start();
    OpenPage();
    ExpectLook(0, false);
    EXPECT_FALSE(slot(0).imgInfor->gameObject()->activeSelf());
    EXPECT_FALSE(hud().panelShop->listBtnPageInShops[3]->imgInfor->gameObject()->activeSelf());
    Play(6.0);
    ExpectClaimable(0);
    ExpectClaimable(7);
    ExpectLook(0, false);
    EXPECT_TRUE(slot(0).imgInfor->gameObject()->activeSelf());
    EXPECT_TRUE(hud().panelShop->listBtnPageInShops[3]->imgInfor->gameObject()->activeSelf());
    Refused(SlotButton(0));
    Tap(kShopExit);
    OpenPage();
    ExpectLook(0, true);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(RewardPage, SlotsShowTheirAmountsBesideTheIcon) {
    Start();
    OpenPage();
    struct Case {
        int slot;
        std::string text;
        std::string plus; // empty: no plus label
        std::string background;
        bool energyIcon;
    } cases[] = {
        {0, std::string(9, ' ') + "Free money", "+100", page().spr_green, false},
        {3, std::string(17, ' ') + "$2500", "", page().spr_purple, false},
        {6, std::string(14, ' ') + "$25000", "", page().spr_purple, false},
        {7, std::string(8, ' ') + "Free energy", "+10", page().spr_green, false},
        {8, std::string(24, ' ') + "20", "", page().spr_orange, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        SlotIAP& s = slot(c.slot);
        EXPECT_EQ(s.indexSlot, c.slot);
        EXPECT_EQ(s.textMoney->text(), c.text);
        EXPECT_EQ(s.textMoneyFree->gameObject()->activeSelf(), !c.plus.empty());
        if (!c.plus.empty()) {
            EXPECT_EQ(s.textMoneyFree->text(), c.plus);
        }
        EXPECT_EQ(s.imgPanel->spriteName(), c.background);
        EXPECT_EQ(s.imgIconEnergy->gameObject()->activeSelf(), c.energyIcon);
        EXPECT_EQ(s.objFreeADS != nullptr && s.objFreeADS->activeSelf(), !c.plus.empty());
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A pack grants its listed amount at once, whatever the window shows; no video.
TEST_F(RewardPage, PacksGrantTheirAmountAtATap) {
    Start();
    OpenPage();
    struct Case {
        int slot;
        float money;
        int energy;
    } cases[] = {{1, 500.0f, 0}, {6, 25000.0f, 0}, {8, 0.0f, 20}, {13, 0.0f, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        const float money = gc().moneyCurrent;
        const int energy = gc().energyCurrent;
        Tap(SlotButton(c.slot));
        EXPECT_FALSE(sdk::MediationAds::IsShowing());
        EXPECT_FLOAT_EQ(gc().moneyCurrent, money + c.money);
        EXPECT_EQ(gc().energyCurrent, energy + c.energy);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Fewer amounts than slots: the packs left without one are not offered and grant nothing; the
// free slots still work with their own amounts.
TEST_F(RewardPage, ShortAmountListsNeverReachPastTheirEnd) {
    Start();
    page().listMoney.resize(10);
    OpenPage();
    for (int i = 10; i < 14; ++i) EXPECT_FALSE(slot(i).gameObject()->activeSelf()) << "slot " << i;
    EXPECT_TRUE(slot(9).gameObject()->activeSelf());
    const int energy = gc().energyCurrent;
    slot(12).OnClickBtn();
    EXPECT_EQ(gc().energyCurrent, energy);
    ASSERT_FALSE(errors.empty()) << "the short list is an error in the log";
    errors.clear();

    page().listMoney.clear();
    MakeAds(true);
    Tap(SlotButton(0));
    WatchVideo();
    EXPECT_EQ(PlayerPrefs::GetInt(PanelShop::RewardFlagKey(0), 0), 1) << "the free grant is fixed";
}

// The remove-ads button opens the offer; once ads are removed it reads "Owned" and takes no tap,
// while the free slots still offer their videos.
TEST_F(RewardPage, TheRemoveAdsButtonOpensTheOfferUntilAdsAreRemoved) {
    Start();
    OpenPage();
    engine::Transform* face = page().btnRemoveADS->transform();
    float smallest = 1.0f, largest = 0.0f;
    for (int i = 0; i < 150; ++i) {
        h.Frames(1);
        smallest = std::min(smallest, face->localScale().x);
        largest = std::max(largest, face->localScale().x);
    }
    EXPECT_NEAR(smallest, 0.95f, 0.01f) << "it breathes between 1 and 0.95";
    EXPECT_NEAR(largest, 1.0f, 0.01f);
    Tap(kRemoveAds);
    EXPECT_TRUE(Shown(hud().panelRemoveADS));
    hud().panelRemoveADS->gameObject()->SetActive(false);
    h.Frames(1);

    Config::SetRemoveAd();
    Tap(kShopExit);
    OpenPage();
    engine::Button* b = page().btnRemoveADS.Get();
    EXPECT_FALSE(b->interactable());
    EXPECT_EQ(b->transform()->GetChild(0)->gameObject()->GetComponent<engine::Text>()->text(), "Owned");
    h.Frames(30);
    EXPECT_FLOAT_EQ(b->transform()->localScale().x, 1.0f) << "an owned button stands still";
    EXPECT_FALSE(engine::UiTest::Click(kRemoveAds));
    h.Frames(1);
    EXPECT_FALSE(Shown(hud().panelRemoveADS));
    ExpectLook(0, true);

    Restart();
    OpenPage();
    EXPECT_FALSE(page().btnRemoveADS->interactable()) << "owned from the start of a run";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The page's amounts from the offers file; anything else than 14 whole numbers above 0 is an
// error in the log and the built-in amounts.
TEST(RewardPageData, AmountsComeFromTheOffersFileOrTheBuiltInList) {
    std::vector<std::string> logged;
    engine::Log::SetStderrEnabled(false);
    engine::Log::SetHook(
        [](engine::LogLevel level, std::string_view m, void* self) {
            if (level >= engine::LogLevel::Error) static_cast<std::vector<std::string>*>(self)->emplace_back(m);
        },
        &logged);
    const std::string fourteen = "[1,2,3,4,5,6,7,8,9,10,11,12,13,14]";
    struct Case {
        const char* what;
        std::string text;
        bool read;
    } cases[] = {
        {"good", R"({"packs": {}, "rewardPage": {"amounts": )" + fourteen + "}}", true},
        {"no key", R"({"packs": {}})", false},
        {"key not an object", R"({"rewardPage": [1, 2]})", false},
        {"no amounts", R"({"rewardPage": {}})", false},
        {"thirteen", R"({"rewardPage": {"amounts": [1,2,3,4,5,6,7,8,9,10,11,12,13]}})", false},
        {"a text", R"({"rewardPage": {"amounts": [1,2,3,4,5,6,7,8,9,10,11,12,13,"14"]}})", false},
        {"a fraction", R"({"rewardPage": {"amounts": [1,2,3,4,5,6,7,8,9,10,11,12,13,1.5]}})", false},
        {"zero", R"({"rewardPage": {"amounts": [1,2,3,4,5,6,7,8,9,10,11,12,13,0]}})", false},
        {"negative", R"({"rewardPage": {"amounts": [-1,2,3,4,5,6,7,8,9,10,11,12,13,14]}})", false},
        {"not JSON", "{\"rewardPage\": ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logged.clear();
        const scenes::RewardPageData d = scenes::RewardPageData::Parse(c.text, "offers.json");
        if (c.read) {
            EXPECT_EQ(d.amounts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
            EXPECT_TRUE(logged.empty());
        } else {
            EXPECT_EQ(d.amounts, scenes::RewardPageData::Defaults().amounts);
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_NE(logged[0].find("rewardPage"), std::string::npos) << logged[0];
        }
    }
    logged.clear();
    const scenes::RewardPageData shipped = scenes::RewardPageData::Load(scenes::RewardPageData::DefaultPath());
    EXPECT_TRUE(logged.empty()) << "the shipped file reads cleanly";
    EXPECT_EQ(shipped.amounts.size(), std::size_t(scenes::RewardPageData::kSlots));
    engine::Log::SetHook(nullptr, nullptr);
    engine::Log::SetStderrEnabled(true);
}

} // namespace
} // namespace hudtest
