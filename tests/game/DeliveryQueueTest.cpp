// The delivery queue: the head's countdown in play time, the catch-up of the time the game was
// closed (also across a second restart and a crash), the saved stamp, and instant delivery for
// energy or a rewarded video.
#include "KillSupport.h"
#include "ShopTestSupport.h"

#include "engine/JsonRecord.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/UiTest.h"

#include "engine/Time.h"

#include <regex>

using namespace shoptest;
using engine::PlayerPrefs;

namespace {

class DeliveryQueue : public ShopTest, protected gametest::KillSwitch {
protected:
    // One box of `type` ordered as the catalogue would: its delivery time and energy price.
    static void Order(GoodsType type, int boxes = 1) {
        auto e = gc().dataPriceGoods->Find(type);
        ASSERT_TRUE(e);
        for (int i = 0; i < boxes; ++i) delivery().AddDataItemsPurchased(type, e->deliveryTime, e->energy);
    }
    static bool WidgetShown() { return delivery().imgInforDeliveryTime->gameObject()->activeSelf(); }
    static void SaveQueue(const std::vector<GoodsType>& types) {
        ItemsPurchased q;
        for (GoodsType t : types) {
            auto e = Catalogue()->Find(t);
            q.itemsPurchaseds.push_back({t, e->deliveryTime, e->energy});
        }
        PlayerPrefs::SetString(DeliveryTime::kQueueKey, engine::JsonUtility::ToJson(q, true));
    }
    // Restarted `closedSeconds` later, up to the frame of the scene's start steps only.
    void RestartBeforeCatchUp(double closedSeconds) {
        h->Restart();
        clock->Advance(closedSeconds);
        h->Load(kShopStore);
        Frames(1);
    }
    // A new game on a store of its own.
    void NewGame() {
        h.reset();
        h = std::make_unique<engine::Harness>();
        MarkTutorialComplete();
    }

    // Kills the game at the `at`-th moment (from 1) a delivery step leaves a change to the store
    // unflushed; with 0 the moments are only counted (seen).
    void KillAt(int at) { delivery().onUnflushedWrite = Arm(at, h->dataDir()); }
};

} // namespace

TEST_F(DeliveryQueue, TheHeadCountsDownInPlayTimeTwiceAsFastUnderTheSpeedBoost) {
    for (bool boost : {false, true}) {
        SCOPED_TRACE(boost ? "boost" : "no boost");
        const double fish = boost ? 30.0 : 60.0, bone = boost ? 15.0 : 30.0;
        MarkTutorialComplete();
        LoadAndStart();
        EXPECT_FALSE(WidgetShown());
        gc().isX2Speed = boost;
        Order(GoodsType::Fish);
        Order(GoodsType::Bone);
        Seconds(fish / 2.0 + 0.25);
        EXPECT_TRUE(WidgetShown());
        EXPECT_EQ(delivery().txtTimeDelivery->text(), "00:29");
        EXPECT_EQ(delivery().txtEnergy->text(), "4");
        EXPECT_TRUE(delivery().imgQuantityPurchased->gameObject()->activeSelf());
        EXPECT_EQ(delivery().txtQuantityPurchased->text(), "2");
        Seconds(fish / 2.0 - 0.75);
        EXPECT_EQ(Boxes(), 0);
        Seconds(1.0);
        EXPECT_EQ(Boxes(GoodsType::Fish), 1);
        EXPECT_EQ(Queue(), std::vector<GoodsType>{GoodsType::Bone});
        EXPECT_FALSE(delivery().imgQuantityPurchased->gameObject()->activeSelf()) << "one order: no badge";
        // Only the head counted: the next one starts its full time now.
        Seconds(bone - 0.5);
        EXPECT_EQ(Boxes(GoodsType::Bone), 0);
        Seconds(1.0);
        EXPECT_EQ(Boxes(GoodsType::Bone), 1);
        EXPECT_TRUE(Queue().empty());
        Frames(1);
        EXPECT_FALSE(WidgetShown());
        PlayerPrefs::DeleteAll();
        h->Restart();
    }
}

TEST_F(DeliveryQueue, TheStampIsIsoTextOfTheFirstOrdersStart) {
    MarkTutorialComplete();
    LoadAndStart();
    const engine::DateTime bought = Now();
    Order(GoodsType::Fish);
    const std::string text = PlayerPrefs::GetString(DeliveryTime::kStampKey);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3})"))) << text;
    EXPECT_EQ(Stamp(), bought);
    // An order bought while another waits leaves the head's stamp alone.
    clock->Advance(5.0);
    Order(GoodsType::Bone);
    EXPECT_EQ(Stamp(), bought);
}

TEST_F(DeliveryQueue, TheClosedTimeIsCaughtUpOnceAcrossTwoRestarts) {
    MarkTutorialComplete();
    LoadAndStart();
    Order(GoodsType::Fish, 3);

    // Closed 130 s after the first order began: two boxes at start-up, 0.02 s apart.
    RestartBeforeCatchUp(130.0);
    std::vector<double> arrivals;
    for (int i = 0; i < 30; ++i) {
        const int before = Boxes();
        Frames(1);
        for (int n = before; n < Boxes(); ++n) arrivals.push_back(engine::Time::timeAsDouble());
    }
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_GE(arrivals[0], DeliveryTime::kCatchUpDelay - 0.02);
    EXPECT_NEAR(arrivals[1] - arrivals[0], DeliveryTime::kCatchUpStep, 0.02);
    EXPECT_GT(arrivals[1], arrivals[0]);
    EXPECT_EQ(Queue(), std::vector<GoodsType>{GoodsType::Fish});
    EXPECT_NEAR(delivery().timeDelivery, 50.0f, 0.5f);
    EXPECT_TRUE(WidgetShown());
    EXPECT_EQ(delivery().txtEnergy->text(), "4");

    // Straight back again: the third still has its 50 s, not the whole absence once more.
    Restart(0.0);
    EXPECT_EQ(Boxes(), 2);
    EXPECT_NEAR(delivery().timeDelivery, 50.0f, 0.5f);
    Seconds(49.0);
    EXPECT_EQ(Boxes(), 2);
    Seconds(1.5);
    EXPECT_EQ(Boxes(GoodsType::Fish), 3);
    EXPECT_TRUE(Queue().empty());
}

TEST_F(DeliveryQueue, TheBoostAtStartUpCountsForTheWholeAbsence) {
    MarkTutorialComplete();
    LoadAndStart();
    Order(GoodsType::Fish, 3);
    PlayerPrefs::SetInt("SaveX2Speed", 1);
    Restart(130.0);
    ASSERT_TRUE(gc().isX2Speed);
    EXPECT_EQ(Boxes(GoodsType::Fish), 3);
    EXPECT_TRUE(Queue().empty());
    EXPECT_FALSE(StampStored());
    EXPECT_FALSE(WidgetShown());
}

TEST_F(DeliveryQueue, AnOrderBoughtDuringTheCatchUpIsDeliveredOnceInItsOwnTime) {
    struct Case {
        const char* what;
        int waiting;            // Fish orders of 60 s when the game closed 130 s before
        int caughtUp;           // boxes the catch-up delivers
        float headLeft;         // what the head has left afterwards
        double headRan;         // of which the stamp keeps account
    };
    const Case cases[] = {
        {"behind a half-done order", 3, 2, 50.0f, 10.0},
        {"after the last caught-up order", 1, 1, 30.0f, 0.0}, // the bone itself, none of the absence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkTutorialComplete();
        LoadAndStart();
        Order(GoodsType::Fish, c.waiting);
        RestartBeforeCatchUp(130.0);
        for (int i = 0; i < 30 && Boxes() == 0; ++i) Frames(1);
        ASSERT_EQ(Boxes(), 1);
        ASSERT_TRUE(delivery().isCatchingUp());
        Order(GoodsType::Bone);
        Seconds(0.2);
        EXPECT_FALSE(delivery().isCatchingUp());
        EXPECT_EQ(Boxes(GoodsType::Fish), c.caughtUp);
        EXPECT_EQ(Boxes(GoodsType::Bone), 0);
        ASSERT_FALSE(Queue().empty());
        EXPECT_EQ(Queue().back(), GoodsType::Bone);
        EXPECT_NEAR(delivery().timeDelivery, c.headLeft, 0.5f);
        EXPECT_EQ(Stamp(), Now().AddSeconds(-c.headRan));
        Seconds(double(c.headLeft) - 1.0);
        EXPECT_EQ(Boxes(), c.caughtUp);
        Seconds(200.0);
        EXPECT_EQ(Boxes(GoodsType::Fish), c.waiting);
        EXPECT_EQ(Boxes(GoodsType::Bone), 1);
        EXPECT_TRUE(Queue().empty());
        PlayerPrefs::DeleteAll();
        h->Restart();
    }
}

TEST_F(DeliveryQueue, AStampUnflushedAtACrashOrMissingDoesNotStickTheQueue) {
    // A crash right after a delivery in play: the next order's stamp was already on disk.
    MarkTutorialComplete();
    LoadAndStart();
    Order(GoodsType::Bone, 2);
    Seconds(29.5);
    for (int i = 0; i < 120 && Boxes() == 0; ++i) Frames(1);
    ASSERT_EQ(Boxes(), 1);
    h->Crash(); // in the very frame of the delivery
    EXPECT_TRUE(StampStored());
    h->Load(kShopStore);
    Frames(1);
    Seconds(0.1);
    Seconds(30.0);
    EXPECT_EQ(Boxes(), 2);

    // A saved queue without any stamp: the head starts now and counts down.
    PlayerPrefs::DeleteAll();
    h->Restart();
    MarkTutorialComplete();
    SaveQueue({GoodsType::Bone, GoodsType::Fish});
    LoadAndStart();
    EXPECT_TRUE(Warned("no start time"));
    EXPECT_EQ(Stamp(), Now());
    Seconds(29.5);
    EXPECT_EQ(Boxes(), 0);
    Seconds(1.0);
    EXPECT_EQ(Boxes(GoodsType::Bone), 1);
}

TEST_F(DeliveryQueue, AStampThatIsNotTheFixedTextOrLiesAheadIsLoggedAndCountsFromNow) {
    struct Case {
        const char* what;
        std::string stamp;
        float remaining;
        const char* warning; // part of the log line, or null for none
    };
    const engine::DateTime now = engine::WallClock::LocalNow();
    const Case cases[] = {
        {"a culture's date text", "6/15/2024 10:00:00 AM", 60.0f, "cannot be read"},
        {"garbage", "soon", 60.0f, "cannot be read"},
        {"empty", "", 60.0f, "cannot be read"},
        {"ten seconds ago", now.AddSeconds(-10).ToIsoString(), 50.0f, nullptr},
        // A clock set back must not make the order wait longer than its own time.
        {"later than now (clock set back)", now.AddSeconds(20).ToIsoString(), 60.0f, "in the future"},
        {"a day ahead", now.AddDays(1).ToIsoString(), 60.0f, "in the future"},
        {"the last moment of year 9999", "9999-12-31T23:59:59.999", 60.0f, "in the future"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        MarkTutorialComplete();
        SaveQueue({GoodsType::Fish});
        PlayerPrefs::SetString(DeliveryTime::kStampKey, c.stamp);
        LoadAndStart();
        if (c.warning) {
            EXPECT_TRUE(Warned(c.warning));
        } else {
            EXPECT_FALSE(Warned("cannot be read") || Warned("in the future"));
        }
        EXPECT_EQ(Boxes(), 0);
        EXPECT_NEAR(delivery().timeDelivery, c.remaining, 0.3f);
        // What is written back reads back, and counts from now when the stored one could not.
        const std::string written = PlayerPrefs::GetString(DeliveryTime::kStampKey);
        EXPECT_TRUE(std::regex_match(written, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3})"))) << written;
        if (c.warning) {
            EXPECT_EQ(Stamp(), Now());
        }
        Seconds(double(c.remaining) + 0.5);
        EXPECT_EQ(Boxes(GoodsType::Fish), 1);
        PlayerPrefs::DeleteAll();
        h->Restart();
    }
}

TEST_F(DeliveryQueue, ADeviceClockPastTheYear9999StillStoresAStampThatReadsBack) {
    MarkTutorialComplete();
    LoadAndStart();
    clock->Set(engine::DateTime::FromCivil(9999, 12, 31, 23, 59, 59, 999)->AddSeconds(3600.0), 0);
    Order(GoodsType::Fish);
    EXPECT_TRUE(Warned("beyond the years 1 to 9999"));
    EXPECT_EQ(PlayerPrefs::GetString(DeliveryTime::kStampKey), "9999-12-31T23:59:59.999");
}

TEST_F(DeliveryQueue, AnUnreadableSavedQueueStartsEmpty) {
    MarkTutorialComplete();
    PlayerPrefs::SetString(DeliveryTime::kQueueKey, "[ not a queue");
    PlayerPrefs::SetString(DeliveryTime::kStampKey, engine::WallClock::LocalNow().ToIsoString());
    LoadAndStart();
    EXPECT_TRUE(Warned("delivery queue cannot be read"));
    EXPECT_TRUE(Queue().empty());
    Order(GoodsType::Bone);
    Seconds(30.5);
    EXPECT_EQ(Boxes(GoodsType::Bone), 1);
}

TEST_F(DeliveryQueue, EnergyDeliversTheHeadAtOnceAndTheNextStartsItsFullTimeFromNow) {
    MarkTutorialComplete();
    LoadAndStart();
    ASSERT_EQ(gc().energyCurrent, 100);
    Order(GoodsType::Fish, 3);
    Seconds(10.0);
    clock->Advance(7.0);
    ASSERT_TRUE(Click("DeliveryTime/Widget/BtnSpeedUp")) << engine::UiTest::lastRefusal();
    EXPECT_EQ(Boxes(GoodsType::Fish), 1);
    EXPECT_EQ(gc().energyCurrent, 96);
    EXPECT_EQ(Queue().size(), 2u);
    EXPECT_EQ(Stamp(), Now());
    Seconds(59.5);
    EXPECT_EQ(Boxes(), 1);
    Seconds(1.0);
    EXPECT_EQ(Boxes(), 2);

    // The only order left: the queue empties and the stamp goes.
    ASSERT_TRUE(Click("DeliveryTime/Widget/BtnSpeedUp"));
    EXPECT_EQ(Boxes(), 3);
    EXPECT_EQ(gc().energyCurrent, 92);
    EXPECT_TRUE(Queue().empty());
    EXPECT_FALSE(StampStored());
    Frames(1);
    EXPECT_FALSE(WidgetShown());
}

TEST_F(DeliveryQueue, EnergyRefusalsChargeNothing) {
    MarkTutorialComplete();
    LoadAndStart();
    Order(GoodsType::Fish, 2);
    Frames(2);
    gc().UpdateEnergy(-97); // 3 left, the head costs 4
    UIInGame::ins->lastToastId = -1;
    ASSERT_TRUE(Click("DeliveryTime/Widget/BtnSpeedUp"));
    EXPECT_EQ(UIInGame::ins->lastToastId, 16);
    EXPECT_EQ(gc().energyCurrent, 3);
    EXPECT_EQ(Queue().size(), 2u);
    EXPECT_EQ(Boxes(), 0);

    // With nothing queued there is nothing to pay for, whatever price the last head had.
    gc().UpdateEnergy(10);
    Seconds(121.0);
    ASSERT_TRUE(Queue().empty());
    UIInGame::ins->lastToastId = -1;
    delivery().OnClickBtnSpeedUp();
    EXPECT_EQ(gc().energyCurrent, 13);
    EXPECT_EQ(Boxes(), 2);
    EXPECT_EQ(UIInGame::ins->lastToastId, -1);
}

TEST_F(DeliveryQueue, AfterTheCatchUpTheWidgetShowsTheHeadsPriceAndTheButtonChargesIt) {
    MarkTutorialComplete();
    LoadAndStart();
    Order(GoodsType::Bone);
    Order(GoodsType::Fish);
    Restart(40.0); // the bone is due, the fish has 50 s left
    EXPECT_EQ(Boxes(GoodsType::Bone), 1);
    EXPECT_EQ(delivery().txtEnergy->text(), "4");
    ASSERT_TRUE(Click("DeliveryTime/Widget/BtnSpeedUp"));
    EXPECT_EQ(gc().energyCurrent, 96);
    EXPECT_EQ(Boxes(GoodsType::Fish), 1);
}

TEST_F(DeliveryQueue, AWatchedVideoDeliversTheHeadAndAClosedOneChangesNothing) {
    for (bool rewarded : {true, false}) {
        SCOPED_TRACE(rewarded ? "watched" : "closed early");
        MarkTutorialComplete();
        LoadAndStart();
        MakeAds(rewarded);
        Order(GoodsType::Fish, 2);
        Frames(2);
        ASSERT_TRUE(Click("DeliveryTime/Widget/BtnSpeedUpAds")) << engine::UiTest::lastRefusal();
        ASSERT_TRUE(sdk::MediationAds::IsShowing());
        EXPECT_EQ(sdk::MediationAds::ShowingPlacement(), "InstantDelivery");
        WatchVideo();
        EXPECT_EQ(Boxes(GoodsType::Fish), rewarded ? 1 : 0);
        EXPECT_EQ(Queue().size(), rewarded ? 1u : 2u);
        EXPECT_EQ(gc().energyCurrent, 100);
        PlayerPrefs::DeleteAll();
        h->Restart();
        ResetAds();
    }
}

// ---------------------------------------------------------------------------------------------
// A kill at any moment of a delivery step: every order paid for comes to exactly one box.

TEST_F(DeliveryQueue, AKillAtAnyMomentOfADeliveryInPlayNeitherDuplicatesNorLosesTheOrder) {
    // Six bones; the first falls due in play and is killed at each moment of its delivery.
    auto deliverHead = [this](int at) {
        NewGame();
        LoadAndStart();
        Order(GoodsType::Bone, 6);
        Seconds(29.5);
        KillAt(at);
        for (int i = 0; i < 120 && Boxes() == 0 && !killed; ++i) Frames(1);
    };
    deliverHead(0);
    ASSERT_EQ(Boxes(), 1);
    const int moments = seen;
    ASSERT_GE(moments, 1);
    for (int at = 1; at <= moments; ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        deliverHead(at);
        ASSERT_TRUE(killed);
        Crash();
        EXPECT_LE(Boxes(), 1);
        EXPECT_EQ(Boxes() + int(Queue().size()), 6);
        EXPECT_TRUE(StampStored());
        Seconds(6 * 30.0 + 1.0);
        EXPECT_EQ(Boxes(GoodsType::Bone), 6);
        EXPECT_TRUE(Queue().empty());
    }
}

TEST_F(DeliveryQueue, AKillDuringAnInstantDeliveryLosesNoPaidOrderAndChargesOnlyForABoxDelivered) {
    auto speedUp = [this](int at) {
        NewGame();
        LoadAndStart();
        Order(GoodsType::Fish, 6);
        Frames(2);
        KillAt(at);
        ASSERT_TRUE(Click("DeliveryTime/Widget/BtnSpeedUp")) << engine::UiTest::lastRefusal();
    };
    speedUp(0);
    ASSERT_EQ(Boxes(), 1);
    const int moments = seen;
    ASSERT_GE(moments, 1);
    for (int at = 1; at <= moments; ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        speedUp(at);
        ASSERT_TRUE(killed);
        Crash();
        EXPECT_LE(Boxes(), 1);
        EXPECT_EQ(Boxes() + int(Queue().size()), 6);
        EXPECT_EQ(gc().energyCurrent, 100 - 4 * Boxes());
        EXPECT_TRUE(StampStored());
    }
}

TEST_F(DeliveryQueue, AKillDuringTheStartUpCatchUpCreditsTheClosedTimeOnce) {
    // Six fish of 60 s, closed 200 s after the first began: three are due, the fourth has 40 s
    // left, however often the catch-up is killed on the way.
    auto catchUp = [this](int at) {
        NewGame();
        LoadAndStart();
        Order(GoodsType::Fish, 6);
        RestartBeforeCatchUp(200.0);
        KillAt(at);
        for (int i = 0; i < 120 && !killed && (i < 5 || delivery().isCatchingUp()); ++i) Frames(1);
    };
    catchUp(0);
    ASSERT_EQ(Boxes(), 3);
    const int moments = seen;
    ASSERT_GE(moments, 1);
    for (int at = 1; at <= moments; ++at) {
        SCOPED_TRACE("killed at moment " + std::to_string(at) + " of " + std::to_string(moments));
        catchUp(at);
        ASSERT_TRUE(killed);
        Crash();
        EXPECT_EQ(Boxes(GoodsType::Fish), 3);
        EXPECT_EQ(Queue().size(), 3u);
        EXPECT_NEAR(delivery().timeDelivery, 40.0f, 0.5f);
        Restart(); // and once more: nothing is credited twice
        EXPECT_EQ(Boxes(GoodsType::Fish), 3);
        EXPECT_NEAR(delivery().timeDelivery, 40.0f, 0.5f);
    }
}

// A catch-up keeps to one box every 0.02 s of play however long the frames are: on a slow device
// it does not take one frame per order.
TEST_F(DeliveryQueue, OnLongFramesTheCatchUpDeliversEveryOrderDueInTheFrame) {
    h.reset();
    h = std::make_unique<engine::Harness>(engine::Harness::Options{.frameStep = 0.1f});
    MarkTutorialComplete();
    SaveQueue(std::vector<GoodsType>(10, GoodsType::Bone));
    PlayerPrefs::SetString(DeliveryTime::kStampKey, Now().AddSeconds(-3600.0).ToIsoString());
    h->Load(kShopStore);
    std::vector<int> perFrame;
    for (int i = 0; i < 8; ++i) {
        const int before = Boxes();
        Frames(1);
        perFrame.push_back(Boxes() - before);
    }
    // 0.05 s before the first; ten at 0.02 s intervals take 0.18 s more: done within 0.4 s.
    EXPECT_EQ(Boxes(GoodsType::Bone), 10);
    EXPECT_EQ(perFrame[5] + perFrame[6] + perFrame[7], 0) << "all came in the first five frames";
    EXPECT_LE(*std::max_element(perFrame.begin(), perFrame.end()), 5) << "never more than 0.1 s worth in a frame";
    EXPECT_TRUE(Queue().empty());
    EXPECT_FALSE(StampStored());
    Crash();
    EXPECT_EQ(Boxes(GoodsType::Bone), 10);
}
