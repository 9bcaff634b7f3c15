// The delivery queue: the head's countdown in play time, the catch-up of the time the game was
// closed (also across a second restart and a crash), the saved stamp, and instant delivery for
// energy or a rewarded video.
#include "ShopTestSupport.h"

#include "engine/JsonRecord.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/UiTest.h"

#include "engine/Time.h"

#include <regex>

using namespace shoptest;
using engine::PlayerPrefs;

namespace {

class DeliveryQueue : public ShopTest {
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

TEST_F(DeliveryQueue, AStampThatIsNotTheFixedTextIsLoggedAndCountsFromNow) {
    struct Case {
        const char* what;
        std::string stamp;
        float remaining;
        bool warns;
    };
    const engine::DateTime now = engine::WallClock::LocalNow();
    const Case cases[] = {
        {"a culture's date text", "6/15/2024 10:00:00 AM", 60.0f, true},
        {"garbage", "soon", 60.0f, true},
        {"empty", "", 60.0f, true},
        {"ten seconds ago", now.AddSeconds(-10).ToIsoString(), 50.0f, false},
        {"later than now (clock set back)", now.AddSeconds(20).ToIsoString(), 80.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        MarkTutorialComplete();
        SaveQueue({GoodsType::Fish});
        PlayerPrefs::SetString(DeliveryTime::kStampKey, c.stamp);
        LoadAndStart();
        EXPECT_EQ(Warned("cannot be read"), c.warns);
        EXPECT_EQ(Boxes(), 0);
        EXPECT_NEAR(delivery().timeDelivery, c.remaining, 0.3f);
        if (c.warns) {
            EXPECT_EQ(Stamp(), Now());
        }
        Seconds(double(c.remaining) + 0.5);
        EXPECT_EQ(Boxes(GoodsType::Fish), 1);
        PlayerPrefs::DeleteAll();
        h->Restart();
    }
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
