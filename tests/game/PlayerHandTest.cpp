// The hand actions the HUD buttons drive: the long press that lifts a fixture, the held place
// button, throwing, unpacking a fixture box, the fixture panel's put down, cancel and sell, and
// picking up an ad box, which takes a finished rewarded video.
#include "PlayerTestSupport.h"

#include "AdsTestSupport.h"
#include "engine/Time.h"
#include "engine/ui/UiTest.h"
#include "game/world/PanelSellShelves.h"
#include "game/world/TrashCan.h"

namespace player_test {
namespace {

using engine::GameObject;
using engine::UiTest;
using engine::Vector3;

// Tests press and release the controls at these paths, so a hold lasts as many frames as they run
// in between.
constexpr const char* kPickUp = "HUD/Controls/BtnPickUp";
constexpr const char* kPlace = "HUD/Controls/BtnPlace";

// The spot (0, 0, 3) matters beyond the aim: the tests expect it as the remembered start position
// and as the place Cancel returns to.
Shelves* FixtureAhead(PlayerWorld& w) {
    return w.MakeFixture("Fixture", Vector3(0.0f, 0.0f, 3.0f), TypeShelves::DryRack);
}

// Compares by identity. A fixture leaves the hub's list while it is carried and returns when it is
// put down, so this tells a standing fixture from a lifted one.
bool Listed(const PlayerWorld& w, const Shelves* s) {
    for (const auto& ref : w.gc->listShelves)
        if (ref.Get() == s) return true;
    return false;
}

TEST(PlayerHand, ALongPressLiftsAFixtureAfterOneAndAHalfSeconds) {
    PlayerWorld w;
    Shelves* fixture = FixtureAhead(w);
    w.h.Frames(1);
    ASSERT_TRUE(w.Shown(&UIInGame::btnPickUp));

    // Let go at 1.4 s: it stays where it stands.
    ASSERT_TRUE(UiTest::Press(kPickUp));
    // At 60 frames a second, 84 frames are 1.4 s, a tenth short of the lift.
    w.h.Frames(84);
    EXPECT_TRUE(w.player->isShelvesDrag);
    EXPECT_TRUE(w.hud->imgLoadingChangePosShelves->gameObject()->activeSelf());
    // The ring shows the held time as a share of 1.5 s, here about 0.93. The tolerance of 0.02 is
    // 0.03 s, a little under two frames.
    EXPECT_NEAR(w.hud->imgLoadingChangePosShelves->fillAmount(), 1.4f / 1.5f, 0.02f);
    UiTest::Release();
    w.h.Frames(1);
    EXPECT_FALSE(w.player->isShelvesDrag);
    EXPECT_FALSE(w.player->isShelvesHold);
    EXPECT_FALSE(w.hud->imgLoadingChangePosShelves->gameObject()->activeSelf());
    // Had the count gone on after the release, it would now stand at 115 frames, about 1.9 s, and
    // the fixture would have been lifted.
    w.h.Frames(30);
    EXPECT_FALSE(w.player->isShelvesHold) << "the finger is up: nothing keeps counting";

    // Held on: lifted at 1.5 s with the finger still down.
    ASSERT_TRUE(UiTest::Press(kPickUp));
    // 92 frames are about 1.53 s, just past the threshold, and the release comes only after the
    // checks, so the lift can't depend on letting go.
    w.h.Frames(92);
    EXPECT_TRUE(w.player->isShelvesHold);
    EXPECT_FALSE(w.player->isShelvesDrag);
    EXPECT_EQ(w.player->shelvesHold.Get(), fixture);
    EXPECT_EQ(w.player->posStartShelves, Vector3(0.0f, 0.0f, 3.0f));
    // While carried, the fixture's collider is a trigger and the hub doesn't list it. Putting it
    // down or cancelling has to undo both.
    EXPECT_TRUE(fixture->collider()->isTrigger());
    EXPECT_FALSE(Listed(w, fixture));
    EXPECT_TRUE(w.hud->inforDragShelves->activeSelf());
    EXPECT_FALSE(w.Shown(&UIInGame::btnPickUp));
    EXPECT_TRUE(w.Shown(&UIInGame::btnRotateRight));
    UiTest::Release();

    // Carried 5 m ahead of the view, on the player's own height.
    w.Look(20.0f, 90.0f);
    w.h.Frames(1);
    Vector3 p = fixture->transform()->position();
    // Yaw 90 faces +x, and the pitch of 20 degrees shortens the reach along the floor to 5 * cos
    // 20, about 4.70. The height ignores the pitch, so looking down doesn't sink the fixture.
    EXPECT_NEAR(p.x, 5.0f * std::cos(20.0f * engine::Mathf::Deg2Rad), 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

TEST(PlayerHand, AimingAwayOrAnUnfinishedTutorialLeavesTheFixtureStanding) {
    {
        // The inner scope ends this world before the second one is made.
        PlayerWorld w;
        FixtureAhead(w);
        w.h.Frames(1);
        ASSERT_TRUE(UiTest::Press(kPickUp));
        // 45 frames on the fixture and 60 looking away make 1.75 s with the finger down the whole
        // time, so only the lost aim can have stopped the lift.
        w.h.Frames(45);
        w.Look(0.0f, 180.0f);
        w.h.Frames(60);
        EXPECT_FALSE(w.player->isShelvesHold);
        EXPECT_FALSE(w.player->isShelvesDrag);
        UiTest::Release();
    }
    Options o;
    o.tutorialComplete = false;
    o.tutorialStep = 12;
    PlayerWorld w(o);
    FixtureAhead(w);
    w.h.Frames(1);
    ASSERT_TRUE(UiTest::Press(kPickUp));
    // Two seconds, longer than any lift needs. isShelvesDrag must be false too: with the tutorial
    // unfinished the hold isn't even under way.
    w.h.Frames(120);
    EXPECT_FALSE(w.player->isShelvesDrag);
    EXPECT_FALSE(w.player->isShelvesHold);
    UiTest::Release();
}

TEST(PlayerHand, HoldingPlaceMovesOneUnitAtOnceThenOneEveryFifteenHundredths) {
    PlayerWorld w;
    Shelves* fixture = w.MakeFixture("Fixture", Vector3(0.0f, 1.0f, 3.0f), TypeShelves::DryRack);
    Rack* rack = fixture->listRack[0].Get(); // 4 slots for fish
    Box* box = w.MakeBox(GoodsType::Fish, 6, Vector3(5.0f, 0.5f, 0.0f));
    w.Carry(box, true);
    w.h.Frames(1);
    ASSERT_TRUE(w.Shown(&UIInGame::btnPlace));
    // Reads the count afresh on each call, so the checks below follow the rack as it fills.
    auto onRack = [&] { return rack->dataRack->quantityCurrent; };

    ASSERT_TRUE(UiTest::Press(kPlace));
    // The press alone moves nothing; the first unit goes over in the frame that follows.
    EXPECT_EQ(onRack(), 0);
    w.h.Frames(1);
    EXPECT_EQ(onRack(), 1) << "the first unit in the first frame";
    w.h.Frames(7); // 0.12 s after it
    EXPECT_EQ(onRack(), 1);
    // 0.15 s is nine frames, so the second unit falls between the check after seven and the one
    // after ten.
    w.h.Frames(3); // 0.17 s
    EXPECT_EQ(onRack(), 2);

    // Let go: nothing more, though the rack has room.
    UiTest::Release();
    // Half a second has room for three more intervals, so a hold that outlived the release would
    // show.
    w.h.Frames(30);
    EXPECT_EQ(onRack(), 2);

    // Pressed again: at once again, then every 0.15 s until the rack is full.
    ASSERT_TRUE(UiTest::Press(kPlace));
    w.h.Frames(1);
    EXPECT_EQ(onRack(), 3);
    w.h.Frames(10);
    EXPECT_EQ(onRack(), 4);
    // Cleared once the fourth and last slot is filled, so the toast read below comes from a
    // further try on the full rack.
    w.hud->lastToastId = -1;
    w.h.Frames(10);
    EXPECT_EQ(onRack(), 4);
    EXPECT_EQ(w.hud->lastToastId, 1) << "the rack is full";
    // The box counts what has been taken out: 4 of its 6, the same number as on the rack. The
    // refused tries cost it nothing.
    EXPECT_EQ(box->dataBox->quantityCurrent, 4);
    UiTest::Release();
}

TEST(PlayerHand, WrongRacksGiveTheirMessageAndTakeNothing) {
    struct Case {
        const char* name;
        GoodsType boxType;
        TypeShelves boxFamily;
        GoodsType onRack;
        int toast;
    };
    // The toast tells the two refusals apart: 8 for the wrong family of fixture, 2 for a rack that
    // already has other goods.
    const Case cases[] = {
        {"cage box at a dry rack", GoodsType::Capybara, TypeShelves::Cage, GoodsType::Null, 8},
        {"other goods on the rack", GoodsType::Fish, TypeShelves::DryRack, GoodsType::Bone, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerWorld w;
        Shelves* fixture = w.MakeFixture("Fixture", Vector3(0.0f, 1.0f, 3.0f), TypeShelves::DryRack);
        Rack* rack = fixture->listRack[0].Get();
        if (c.onRack != GoodsType::Null) {
            DataBox d;
            d.goodsType = c.onRack;
            rack->SelectGoodsType(d);
        }
        Box* box = w.MakeBox(c.boxType, 2, Vector3(5.0f, 0.5f, 0.0f), c.boxFamily);
        w.Carry(box, true);
        w.h.Frames(1);
        // Cleared after the aiming frame, so only a message from Place itself counts.
        w.hud->lastToastId = -1;
        // Called directly and not through a held button, which makes it a single try.
        w.player->Place();
        EXPECT_EQ(w.hud->lastToastId, c.toast);
        EXPECT_EQ(box->dataBox->quantityCurrent, 0);
    }
}

TEST(PlayerHand, ThrowingAtTheTrashCanDisposesOfTheBoxElsewhereItDrops) {
    PlayerWorld w;
    GameObject* can = w.Target("TrashCan", "TrashCan", w.Ahead(0.0f, 3.0f));
    can->AddComponent<TrashCan>();
    // Both boxes lie well to the side, so the can is the only thing straight ahead.
    Box* kept = w.MakeBox(GoodsType::Fish, 3, Vector3(6.0f, 0.3f, 0.0f));
    Box* binned = w.MakeBox(GoodsType::Fish, 3, Vector3(8.0f, 0.3f, 0.0f));
    w.h.Frames(1);

    w.Carry(binned, false);
    // The aim needs a frame to find the can before the throw, because the same click either
    // disposes of the box or drops it depending on the target.
    w.h.Frames(1);
    w.hud->OnClickThrow();
    EXPECT_FALSE(w.player->goodshold);
    EXPECT_FALSE(w.Shown(&UIInGame::btnThrow));
    // The hand is empty at once, but the box is checked only after it has had 0.3 s to go.
    w.h.Seconds(0.3);
    EXPECT_FALSE(binned->gameObject()->activeSelf());
    // Disposing of a box removes its saved record as well; the one left must be the very record of
    // the other box.
    EXPECT_EQ(w.data->dataControllerBox.dataBoxes.size(), 1u);
    EXPECT_EQ(w.data->dataControllerBox.dataBoxes[0], kept->dataBox);

    w.Carry(kept, false);
    // Facing away from the can, the same throw only lets go: the box stays active, has no parent
    // and keeps its record.
    w.Look(0.0f, 180.0f);
    w.h.Frames(1);
    w.hud->OnClickThrow();
    w.h.Seconds(0.3);
    EXPECT_TRUE(kept->gameObject()->activeSelf());
    EXPECT_EQ(kept->transform()->parent(), nullptr);
    EXPECT_EQ(w.data->dataControllerBox.dataBoxes.size(), 1u);
}

// Lifts the fixture ahead and carries it off to the side.
void Lift(PlayerWorld& w) {
    w.h.Frames(1);
    // A failed ASSERT here leaves only this helper, and the calling test carries on. The frame
    // before it lets the aim find the fixture, which brings up the button.
    ASSERT_TRUE(UiTest::Press(kPickUp));
    // 95 frames are about 1.58 s, enough for the lift.
    w.h.Frames(95);
    UiTest::Release();
    ASSERT_TRUE(w.player->isShelvesHold);
}

TEST(PlayerHand, CancelPutsALiftedFixtureBackWhereItStoodTurnedAsItWasTurned) {
    PlayerWorld w;
    Shelves* fixture = FixtureAhead(w);
    Lift(w);
    w.hud->OnClickRotateLeft();
    // Turning right swings the fixture to about x 5, so the position check after Cancel can't pass
    // merely because it never moved.
    w.Look(0.0f, 90.0f);
    w.h.Seconds(0.3);
    ASSERT_GT(fixture->transform()->position().x, 4.0f);
    float yaw = fixture->transform()->eulerAngles().y;
    // A quarter turn left from 0 is -90, which reads back as 270.
    EXPECT_NEAR(yaw, 270.0f, 0.5f);

    w.hud->OnClickCancel();
    EXPECT_EQ(fixture->transform()->position(), Vector3(0.0f, 0.0f, 3.0f));
    // Cancel restores the place but not the angle: the turn made while carrying is kept.
    EXPECT_NEAR(fixture->transform()->eulerAngles().y, yaw, 1e-3f);
    EXPECT_FALSE(w.player->isShelvesHold);
    EXPECT_TRUE(Listed(w, fixture));
    EXPECT_FALSE(fixture->collider()->isTrigger());
    EXPECT_FALSE(w.hud->inforDragShelves->activeSelf());
}

TEST(PlayerHand, AFixtureUnpackedFromABoxHasNoStalePlaceToCancelTo) {
    PlayerWorld w;
    Shelves* first = FixtureAhead(w);
    Lift(w); // remembers (0, 0, 3)
    w.Look(0.0f, 90.0f);
    w.h.Frames(2);
    // Set by hand directly before the click, with no frame in between that could work it out anew.
    w.player->isCanShelvesPlace = true;
    w.hud->OnCickPlaceShelves();
    ASSERT_FALSE(w.player->isShelvesHold);
    ASSERT_TRUE(Listed(w, first));

    Box* box = w.MakeBox(GoodsType::SingleDryRack, 1, Vector3(-6.0f, 0.3f, 0.0f));
    w.Carry(box, false);
    w.Look(0.0f, 0.0f);
    w.h.Frames(1);
    // Opening a box that holds a fixture swaps the two: the fixture goes into the hand, and the
    // box and its record disappear.
    w.hud->OnClickOpenBox();
    Shelves* unpacked = w.player->shelvesHold.Get();
    ASSERT_NE(unpacked, nullptr);
    EXPECT_NE(unpacked, first);
    EXPECT_TRUE(w.player->isShelvesHold);
    EXPECT_FALSE(w.player->goodshold);
    EXPECT_FALSE(box->gameObject()->activeSelf());
    EXPECT_TRUE(w.data->dataControllerBox.dataBoxes.empty()) << "the box's record is gone";
    EXPECT_TRUE(w.hud->inforDragShelves->activeSelf());
    EXPECT_FALSE(w.Shown(&UIInGame::btnCanelShelves));

    // One frame moves the fixture to its carried position, which is then the one Cancel must leave
    // alone.
    w.h.Frames(1);
    Vector3 carried = unpacked->transform()->position();
    // The button is hidden, so the handler is called directly: it must refuse by itself when there
    // is no earlier place. (0, 0, 3) belongs to the first fixture and would be the stale answer.
    w.hud->OnClickCancel();
    EXPECT_TRUE(w.player->isShelvesHold) << "still in the hand, to be put down or sold";
    EXPECT_NE(unpacked->transform()->position(), Vector3(0.0f, 0.0f, 3.0f));
    EXPECT_EQ(unpacked->transform()->position(), carried);
    EXPECT_FALSE(Listed(w, unpacked));
}

TEST(PlayerHand, PutDownOnlyWhereTheFixtureMayStand) {
    PlayerWorld w;
    Shelves* fixture = FixtureAhead(w);
    Lift(w);
    w.player->isCanShelvesPlace = false;
    w.hud->OnCickPlaceShelves();
    EXPECT_TRUE(w.player->isShelvesHold);
    // The same click now succeeds with only this flag changed, so the flag alone decides.
    w.player->isCanShelvesPlace = true;
    w.hud->OnCickPlaceShelves();
    EXPECT_FALSE(w.player->isShelvesHold);
    EXPECT_TRUE(Listed(w, fixture));
    EXPECT_FALSE(fixture->collider()->isTrigger());
    EXPECT_EQ(fixture->listMeshRenderer[0]->material.color, glm::vec4(1));
}

TEST(PlayerHand, SellingTheCarriedFixturePaysHalfItsImportPrice) {
    PlayerWorld w;
    Shelves* fixture = FixtureAhead(w);
    // The price comes from the catalogue entry loaded here: half of 85 is the 42.50 the panel
    // shows and pays.
    fixture->LoadDataShelves(); // its catalogue entry: import price 85
    Lift(w);
    // Measured against the balance before the sale, so the starting money doesn't matter.
    const float before = w.gc->moneyCurrent;
    w.hud->OnclickSellShelves();
    PanelSellShelves* panel = w.hud->panelSellShelves.Get();
    ASSERT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(w.player->isClickUI);
    EXPECT_EQ(panel->txtPriceSell->text(), "$42.50");
    // Selling ends everything at once: money paid, fixture hidden, hand empty, panel closed and
    // input given back to the player.
    panel->OnClickSell();
    EXPECT_FLOAT_EQ(w.gc->moneyCurrent, before + 42.5f);
    EXPECT_FALSE(fixture->gameObject()->activeSelf());
    EXPECT_FALSE(w.player->isShelvesHold);
    EXPECT_FALSE(w.player->isClickUI);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
}

// --- ad boxes -------------------------------------------------------------------------------

// The services object of the loading scene, its rewarded video as scripted; every ad stand-in
// starts as in a new process and is put back so after.
class AdServices {
public:
    // The order counts: the resets come first because they would wipe the script, and the script
    // must be in place before AdsController is added and begins to load. The script is a copy, so
    // fixing its load time leaves the caller's untouched.
    AdServices(PlayerWorld& w, sdk::MediationAdScript rewarded) : w_(w) {
        services_test::ResetServices();
        ads_test::ResetAdStandIns();
        AdsController::AOA_FIRST_OPEN_ACTIVE = false;
        sdk::MediationAds::ScriptInitialization(0.05);
        rewarded.loadSeconds = 0.05;
        sdk::MediationAds::Script(sdk::MediationFormat::Rewarded, rewarded);
        object_ = GameObject::Create("Services");
        ads = object_->AddComponent<AdsController>();
        GameObject::Create("MainThreadDispatcher", object_->transform())->AddComponent<MainThreadDispatcher>();
        // Time for the first load to answer, filled or not.
        RunUntil([this] { return ads->IsRewardedVideoAvailable(); }, 1.0);
    }
    ~AdServices() {
        // Destroyed first and given a frame to go, so that whatever it still posts on the way out
        // is in the queues when they are cleared.
        engine::Destroy(object_);
        w_.h.Frames(1);
        sdk::Pump::Clear();
        MainThreadDispatcher::ClearQueue();
        ads_test::ResetAdStandIns();
        services_test::ResetServices();
    }

    // Frames until `done` holds; false when `seconds` of real time ran out first.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        // Counts real time and not frames, so the number of frames run varies from machine to
        // machine.
        const double end = engine::Time::realtimeSinceStartupAsDouble() + seconds;
        while (engine::Time::realtimeSinceStartupAsDouble() < end) {
            w_.h.Frames(1);
            if (done()) return true;
        }
        return false;
    }

    // Belongs to the services object and goes with it in the destructor.
    AdsController* ads = nullptr;

private:
    // The destructor still runs a frame on this world, so it has to outlive the services. The
    // tests make sure of that by declaring the world first.
    PlayerWorld& w_;
    GameObject* object_ = nullptr;
};

// An ad box 2 m ahead at eye height, with its badge, and an ordinary box 2 m to the right.
struct AdBoxes {
    explicit AdBoxes(PlayerWorld& w) {
        ad = w.MakeBox(GoodsType::Fish, 3, w.Ahead(0.0f, 2.0f));
        // Marks the box as an ad box; 0 is an ordinary one, which is what it becomes once the
        // reward arrives.
        ad->dataBox->indexBoxRW = 1;
        ad->vfxBox = GameObject::Create("Badge", ad->transform());
        // A quarter turn away from the ad box, so the view meets one box or the other but not
        // both.
        other = w.MakeBox(GoodsType::Bone, 3, w.Ahead(90.0f, 2.0f));
        // Kept to show later that a box left lying hasn't moved.
        at = ad->transform()->position();
    }
    Box* ad = nullptr;
    Box* other = nullptr;
    Vector3 at{0.0f};
};

// The button acts on its press; a video that comes up covers it before the release.
void PressPickUp() {
    ASSERT_TRUE(UiTest::Press(kPickUp));
    UiTest::Release();
}

// Call it while the view still rests on the ad box, since it expects the pick-up button to be
// showing.
void ExpectAdBoxLeftLying(const PlayerWorld& w, const AdBoxes& boxes) {
    EXPECT_FALSE(w.player->goodshold) << "the hands are free";
    EXPECT_EQ(boxes.ad->transform()->parent(), nullptr);
    EXPECT_EQ(boxes.ad->transform()->position(), boxes.at);
    EXPECT_EQ(boxes.ad->dataBox->indexBoxRW, 1) << "still an ad box";
    EXPECT_TRUE(boxes.ad->vfxBox->activeSelf());
    EXPECT_TRUE(w.Shown(&UIInGame::btnPickUp)) << "the box can be tried again";
    EXPECT_FALSE(w.Shown(&UIInGame::btnThrow));
}

TEST(PlayerHand, AnAdBoxWhoseVideoDoesNotFinishLeavesTheHandsFree) {
    struct Case {
        const char* what;
        sdk::MediationAdScript video;
    };
    sdk::MediationAdScript none;
    none.fills = {false};
    none.fillProbability = 0.0;
    sdk::MediationAdScript failsToShow;
    failsToShow.displayFails = true; // shown, and no answer ever comes
    sdk::MediationAdScript closedEarly;
    closedEarly.showSeconds = 0.2;
    closedEarly.rewardTiming = sdk::RewardTiming::CloseWithoutReward;
    const Case cases[] = {{"no video to show", none}, {"the video fails to show", failsToShow},
                          {"the video is closed early", closedEarly}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld w;
        AdServices services(w, c.video);
        AdBoxes boxes(w);
        w.h.Frames(1);
        ASSERT_EQ(w.player->goodsPickUp.Get(), boxes.ad->gameObject());
        PressPickUp();
        EXPECT_FALSE(w.player->goodshold) << "nothing in the hand while the video is out";
        // Past the video, the close and the late-reward grace.
        services.RunUntil([] { return false; }, 1.6);
        ExpectAdBoxLeftLying(w, boxes);

        // Another box is picked up as usual.
        w.Look(0.0f, 90.0f);
        // The failed video must not leave the player blocked, so an ordinary pick-up has to work
        // straight afterwards.
        w.h.Frames(1);
        ASSERT_EQ(w.player->goodsPickUp.Get(), boxes.other->gameObject());
        ASSERT_TRUE(UiTest::Click(kPickUp));
        EXPECT_EQ(w.player->goodshold.Get(), boxes.other);
        EXPECT_TRUE(boxes.other->transform()->IsChildOf(w.player->transform()));
        EXPECT_TRUE(w.Shown(&UIInGame::btnThrow));
    }
}

TEST(PlayerHand, AnAdBoxGoesIntoTheHandWhenItsVideoFinishes) {
    sdk::MediationAdScript video;
    video.showSeconds = 0.2;
    PlayerWorld w;
    AdServices services(w, video);
    // Without a loaded video the wait below would fail for an unrelated reason.
    ASSERT_TRUE(services.ads->IsRewardedVideoAvailable());
    AdBoxes boxes(w);
    w.h.Frames(1);
    PressPickUp();
    ASSERT_TRUE(services.RunUntil([&] { return bool(w.player->goodshold); }, 2.0));
    EXPECT_EQ(w.player->goodshold.Get(), boxes.ad);
    EXPECT_TRUE(boxes.ad->transform()->IsChildOf(w.player->transform()));
    EXPECT_EQ(boxes.ad->dataBox->indexBoxRW, 0) << "an ordinary box from now on";
    EXPECT_FALSE(boxes.ad->vfxBox->activeSelf());
    // The buttons follow the full hand on the next frame.
    w.h.Frames(1);
    EXPECT_TRUE(w.Shown(&UIInGame::btnThrow));
    EXPECT_FALSE(w.Shown(&UIInGame::btnPickUp));
}

TEST(PlayerHand, AVideoFinishingAfterTheHandTookAnotherBoxLeavesTheAdBoxLying) {
    sdk::MediationAdScript video;
    // Long enough for the turn and the second pick-up to happen while the video is still running.
    video.showSeconds = 0.5;
    PlayerWorld w;
    AdServices services(w, video);
    ASSERT_TRUE(services.ads->IsRewardedVideoAvailable());
    AdBoxes boxes(w);
    w.h.Frames(1);
    // Called directly because the running video covers the button, which the second pick-up would
    // need.
    w.player->PickUp();
    // The hand is free meanwhile and takes the other box.
    w.Look(0.0f, 90.0f);
    w.h.Frames(1);
    w.player->PickUp();
    ASSERT_EQ(w.player->goodshold.Get(), boxes.other);

    // Waits for the box to turn ordinary and not for the hand to fill, since the hand is already
    // full. The reward still counts, though the box isn't taken.
    ASSERT_TRUE(services.RunUntil([&] { return boxes.ad->dataBox->indexBoxRW == 0; }, 2.0)) << "the reward came";
    // Two more frames give a late pick-up the chance to show itself before the checks.
    w.h.Frames(2);
    EXPECT_EQ(w.player->goodshold.Get(), boxes.other);
    EXPECT_EQ(boxes.ad->transform()->parent(), nullptr) << "one box in the hand, the watched one on the floor";
    EXPECT_FALSE(boxes.ad->vfxBox->activeSelf());
}

} // namespace
} // namespace player_test
