// Experience and the level-up popup of the store: the bar against each level's threshold, the
// levels the thresholds allow, a level-up already due at start, the unlock tiles, the glow, and
// the starter-pack offer the popup leaves behind at some levels.
#include "tests/game/PanelsSupport.h"

#include "game/ui/PanelLevelUp.h"
#include "game/ui/PanelStarterPack.h"
#include "game/ui/SlotUnlockedInLevelUp.h"

namespace panelstest {
namespace {

constexpr const char* kExit = "HUD/PanelLevelUp/Body/BtnExit";
constexpr const char* kContinue = "HUD/PanelLevelUp/Body/Panel_1/BtnContinue";
constexpr const char* kContinue2 = "HUD/PanelLevelUp/Body/Panel_2/BtnContinue_2";

class LevelUp : public PanelStore {
protected:
    static PanelLevelUp& popup() { return *hud().panelLevelUp; }
    static bool Open() { return popup().gameObject()->activeSelf(); }
    static float Bar() { return hud().imgFillTotalExp->fillAmount(); }
    // The store at `level` with `exp`, on thresholds of 100 to 500.
    static void At(int level, float exp) {
        hud().listTotalExp = {100.0f, 200.0f, 300.0f, 400.0f, 500.0f};
        gc().levelStore = level;
        gc().exp = exp;
    }
    // Experience as a payment gives it, then the time the popup takes to scale in.
    void Gain(int exp) {
        hud().SetExp(exp);
        h.Seconds(0.5);
    }
    static std::vector<std::string> ShownTiles() {
        std::vector<std::string> names;
        for (auto& tile : popup().slotUnlockeds)
            if (tile->gameObject()->activeSelf()) names.push_back(tile->txtNameUnLock->text());
        return names;
    }
};

TEST_F(LevelUp, TheBarFillsTowardsTheThresholdAndALevelStartsAtZero) {
    Start();
    At(1, 96.0f);
    Gain(0);
    EXPECT_FLOAT_EQ(Bar(), 0.96f);
    EXPECT_FALSE(Open());
    Gain(4);
    EXPECT_EQ(gc().levelStore, 2);
    EXPECT_FLOAT_EQ(gc().exp, 0.0f);
    EXPECT_FLOAT_EQ(Bar(), 0.0f) << "0 of 200";
    EXPECT_EQ(PlayerPrefs::GetInt("SaveLevel"), 2);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SaveExp"), 0.0f);
    ASSERT_TRUE(Open());
    EXPECT_EQ(popup().txtLv1->text(), "Level 2");
    EXPECT_EQ(popup().txtLv2->text(), "Level 2");
    EXPECT_TRUE(player().isClickUI);
    Gain(50);
    EXPECT_FLOAT_EQ(Bar(), 0.25f);
    // The experience above a threshold is dropped: one level a call.
    Gain(1000);
    EXPECT_EQ(gc().levelStore, 3);
    EXPECT_FLOAT_EQ(gc().exp, 0.0f);
}

TEST_F(LevelUp, TheLastTwoThresholdsAreNeverReachedAndAnUnusableOneLevelsNothing) {
    Start();
    At(4, 0.0f);
    Gain(0);
    const float bar = Bar();
    Gain(1000);
    EXPECT_EQ(gc().levelStore, 4) << "level 4 is the top of five thresholds";
    EXPECT_FLOAT_EQ(gc().exp, 1000.0f) << "it still grows";
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SaveExp"), 1000.0f);
    EXPECT_FLOAT_EQ(Bar(), bar);
    EXPECT_FALSE(Open());

    for (float threshold : {0.0f, -5.0f, std::nanf("")}) {
        SCOPED_TRACE(threshold);
        hud().listTotalExp = {threshold, 200.0f, 300.0f, 400.0f};
        gc().levelStore = 1;
        gc().exp = 0.0f;
        Gain(4);
        EXPECT_EQ(gc().levelStore, 1);
        EXPECT_FLOAT_EQ(gc().exp, 4.0f);
        EXPECT_FALSE(Open());
    }
}

TEST_F(LevelUp, ALevelUpDueAtStartOpensThePopupAtOnce) {
    const float first = 20.0f; // the store's first threshold
    PlayerPrefs::SetFloat("SaveExp", first + 5.0f);
    Start();
    h.Seconds(0.5);
    ASSERT_FLOAT_EQ(hud().listTotalExp[0], first);
    EXPECT_EQ(gc().levelStore, 2);
    EXPECT_FLOAT_EQ(gc().exp, 0.0f);
    ASSERT_TRUE(Open());
    EXPECT_EQ(popup().txtLv1->text(), "Level 2");
    EXPECT_TRUE(player().isClickUI);
    Tap(kContinue);
    EXPECT_FALSE(Open());
    EXPECT_FALSE(player().isClickUI);
    Restart();
    EXPECT_EQ(gc().levelStore, 2);
    EXPECT_FALSE(Open()) << "nothing is due any more";
}

TEST_F(LevelUp, TheTilesShowWhatTheLevelUnlocks) {
    Start();
    // The store's own lists: a licence at level 2, none at level 9.
    At(1, 99.0f);
    Gain(1);
    EXPECT_TRUE(popup().panel_1->activeSelf());
    EXPECT_FALSE(popup().panel_2->activeSelf());
    EXPECT_EQ(ShownTiles(), std::vector<std::string>{"Bowls & Toys"});
    Tap(kContinue);

    const std::size_t tiles = popup().slotUnlockeds.size();
    ASSERT_GE(tiles, 3u);
    auto items = [](int n) {
        ListDataSlotUnlock list;
        list.levelUnlock = 3;
        for (int i = 0; i < n; ++i) list.dataSlotUnlocks.push_back({engine::AssetRef{"Icon_" + std::to_string(i)}, "Item" + std::to_string(i)});
        return list;
    };
    struct Case {
        int items;
        std::size_t shown;
    };
    for (Case c : {Case{3, 3}, Case{int(tiles) + 2, tiles}, Case{1, 1}}) {
        SCOPED_TRACE(c.items);
        popup().dataSlotUnlock = {items(c.items)};
        At(2, 199.0f);
        Gain(1);
        ASSERT_TRUE(Open());
        EXPECT_TRUE(popup().panel_1->activeSelf());
        const auto shown = ShownTiles();
        ASSERT_EQ(shown.size(), c.shown) << "more items than tiles fill the tiles";
        EXPECT_EQ(shown.front(), "Item0");
        EXPECT_EQ(popup().slotUnlockeds[0]->imgIcon->spriteName(), "Icon_0");
        Tap(kContinue);
        // Closing at level 3 offers the starter pack, which stands in front of the next level-up.
        hud().panelStarterPack->OnClickExit();
    }
    popup().dataSlotUnlock.clear();
    At(2, 199.0f);
    Gain(1);
    EXPECT_FALSE(popup().panel_1->activeSelf());
    EXPECT_TRUE(popup().panel_2->activeSelf());
    EXPECT_TRUE(ShownTiles().empty());
    Tap(kContinue2);
    EXPECT_FALSE(Open());
}

TEST_F(LevelUp, TheGlowTurnsAHundredDegreesASecond) {
    Start();
    At(1, 99.0f);
    Gain(1);
    const float from = popup().rotZ;
    h.Seconds(0.5);
    EXPECT_NEAR(popup().rotZ - from, 50.0f, 2.0f);
    EXPECT_NEAR(popup().imgGlow->transform()->localEulerAngles().z, popup().rotZ, 0.5f);
}

TEST_F(LevelUp, ClosingAtLevelThreeFourOrSixOffersTheStarterPack) {
    Start();
    hud().listTotalExp = std::vector<float>(10, 100.0f);
    const std::pair<int, bool> levels[] = {{2, false}, {3, true}, {4, true}, {5, false}, {6, true}, {7, false}};
    const char* buttons[] = {kExit, kContinue, kContinue2};
    int i = 0;
    for (auto [level, offer] : levels) {
        SCOPED_TRACE(level);
        gc().levelStore = level - 1;
        gc().exp = 99.0f;
        Gain(1);
        ASSERT_EQ(gc().levelStore, level);
        ASSERT_TRUE(Open());
        const int before = hud().panelStarterPack->openCount;
        // Each of the three buttons closes it; the shown layout decides which two are there.
        const char* button = buttons[i++ % 3];
        if (button != kExit) button = popup().panel_1->activeSelf() ? kContinue : kContinue2;
        Tap(button);
        EXPECT_FALSE(Open());
        EXPECT_EQ(hud().panelStarterPack->openCount - before, offer ? 1 : 0);
        EXPECT_EQ(player().isClickUI, offer) << "the offer takes the input it left";
        if (offer) Tap(PathOf(hud().panelStarterPack->btnExit.Get()));
    }
}

} // namespace
} // namespace panelstest
