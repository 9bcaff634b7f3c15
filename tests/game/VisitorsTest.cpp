// The gift visitor and the mascot in the shipped store: the day's visits by gift tier, what
// closing the gift panel does to the visitor, and the mascot's dance under the customer boost.
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "game/people/NPCGift.h"
#include "game/people/NPCMascot.h"
#include "game/ui/PanelGift.h"
#include "game/world/MusicController.h"
#include "tests/game/HudTestSupport.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Tovanix;

// Plays the gift visitor's round in the whole store: it stands with a bubble, the closed gift
// panel sends it away, it waits out of sight and comes back while numberAppearNpcGift says visits
// are left. Tests set up the day through PlayerPrefs and SaveDay, which must happen before Start
// or a restart reads them. They then tap the panel's exit button and run frames until the
// visitor's state changes. The last test covers the mascot under the customer boost, its clips and
// its volume.
constexpr const char* kCloseGift = "HUD/PanelGift/Body/BtnExit";

class Visitors : public hudtest::HudStoreTest {
protected:
    // Looks the visitor up through gc() on each call, so the helpers keep working after a restart
    // has rebuilt the store.
    static NPCGift& gift() { return *gc().npcGift; }
    // Being shown is not enough: between visits the object stays shown with both bodies hidden.
    // Standing therefore also needs no walk home, no return time running and a visible bubble on
    // either body.
    static bool Standing() {
        const NPCGift& g = gift();
        const bool bubble = Shown(g.bubleFmale) || Shown(g.bubleMale);
        return Shown(gc().npcGift) && !g.isGoHome && g.timeUntilBack() == 0.0f && bubble;
    }
    // One while the visitor stands, none while it waits out of sight; 2 would mean both bodies
    // show at once.
    static int ShownBodies() { return int(Shown(gift().fmale)) + int(Shown(gift().male)); }
    // Runs until `done` or `limit` seconds, in frames; the seconds it took.
    double RunUntil(const std::function<bool()>& done, double limit) {
        double t = 0.0;
        while (!done() && t < limit) {
            h.Frames(1);
            t += engine::Time::deltaTime();
        }
        // The same value comes back for success and for running out of time, so callers check the
        // condition again. If `done` holds at the start, no frame runs and the result is 0.
        return t;
    }
};

TEST_F(Visitors, TheDaysVisitsFollowTheGiftTierAndEachComesBackAfterSixToTenSeconds) {
    struct Case {
        int storedTier; // before the day's extras advance it
        int visits;
    } cases[] = {{0, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 2}};
    // Stored tier 1 gives three visits here because ActiveNPCGift advances it first. In the
    // restart test below the same tier is used as stored and gives two.
    for (const Case& c : cases) {
        SCOPED_TRACE("stored tier " + std::to_string(c.storedTier));
        // The first pass has no store yet. Restarting before the preferences are wiped means
        // nothing saved by the previous pass reaches this one.
        if (UIInGame::ins) h.Restart();
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt("IdGift", c.storedTier);
        SaveDay(1, InforNewDay::GetTimeOfDay(9, 0));
        Start();
        // Start may already have brought the visitor out. Hiding it lets ActiveNPCGift begin the
        // day's visits from a known state.
        if (Shown(gc().npcGift)) gc().npcGift->gameObject()->SetActive(false);
        day().ActiveNPCGift();

        int visits = 0;
        // The limit of 5 ends the loop if the count of visits does not go down.
        while (Shown(gc().npcGift) && visits < 5) {
            ASSERT_TRUE(Standing()) << "visit " << visits;
            EXPECT_EQ(ShownBodies(), 1);
            EXPECT_TRUE(gift().m_coll->enabled()) << "it can be picked while it stands";
            EXPECT_EQ(gift().gameObject()->tag(), "NPCGift");
            hud().panelGift->OpenPanel();
            h.Seconds(0.4);
            ASSERT_TRUE(Tap(kCloseGift));
            ++visits;
            EXPECT_FALSE(Shown(hud().panelGift));
            EXPECT_TRUE(gift().isGoHome);
            EXPECT_FALSE(gift().m_coll->enabled()) << "it cannot be picked on its way out";
            EXPECT_FALSE(Shown(gift().bubleFmale) || Shown(gift().bubleMale));

            // The walk may take up to 120 s of game time; the ASSERT after it tells an arrival
            // from a timeout.
            RunUntil([] { return !gift().isGoHome; }, 120.0);
            ASSERT_FALSE(gift().isGoHome) << "it never got to its way-out point";
            // After the last visit the whole object is hidden and no return is timed, so there is
            // no wait to measure.
            if (!Shown(gc().npcGift)) break;
            const float wait = gift().timeUntilBack();
            EXPECT_GE(wait, NPCGift::kBackMin);
            EXPECT_LE(wait, NPCGift::kBackMax);
            EXPECT_EQ(ShownBodies(), 0) << "out of sight meanwhile";
            // Fifteen seconds exceed the longest wait of ten. The measured time must agree with
            // the one announced at the start to within 0.1 s.
            const double back = RunUntil(Standing, 15.0);
            EXPECT_NEAR(back, wait, 0.1);
            // It reappears at its starting point, not where its walk out ended.
            EXPECT_LT(engine::Distance(gift().transform()->position(), gift().startPoint), 0.01f);
        }
        EXPECT_EQ(visits, c.visits);
        EXPECT_EQ(day().numberAppearNpcGift, 0);
        // Longer than the longest wait, so a return still pending would show itself.
        h.Seconds(12.0);
        EXPECT_FALSE(Shown(gc().npcGift)) << "it stays away until the next day's extras";
    }
}

TEST_F(Visitors, ClosingTheGiftPanelTwiceUsesOneVisit) {
    SaveDay(1, InforNewDay::GetTimeOfDay(9, 0));
    Start();
    if (Shown(gc().npcGift)) gc().npcGift->gameObject()->SetActive(false);
    day().ActiveNPCGift();
    const int before = day().numberAppearNpcGift;
    hud().panelGift->OpenPanel();
    h.Seconds(0.4);
    ASSERT_TRUE(Tap(kCloseGift));
    // By now the first close has sent the visitor on its way, so this second close must not take
    // another visit off the count.
    hud().panelGift->OpenPanel();
    h.Seconds(0.4);
    ASSERT_TRUE(Tap(kCloseGift));
    EXPECT_EQ(day().numberAppearNpcGift, before - 1);
}

TEST_F(Visitors, AStartWithinTheDayBringsTheVisitorBackWhileTodaysVisitsAreLeft) {
    struct Case {
        const char* name;
        int dayIndex, tier;
        // A record counts only when its day matches the current one. With storedDay 1 on day 2 the
        // old 0 is ignored and tier 2 gives its full three visits.
        int storedDay, storedLeft; // today's record; storedDay -1: none
        bool standing;
        int left;
        bool logged;
    } cases[] = {
        {"the second day, tier 1, none used", 1, 1, -1, 0, true, 2, false},
        {"tier 3, none used", 3, 3, -1, 0, true, 3, false},
        {"one of three left", 2, 2, 2, 1, true, 1, false},
        {"all used today", 2, 2, 2, 0, false, 0, false},
        {"yesterday's count does not carry over", 2, 2, 1, 0, true, 3, false},
        {"the first day has no visitor", 0, 3, -1, 0, false, 0, false},
        {"more left than a day has", 2, 0, 2, 9, true, 2, true},
        {"fewer than none", 2, 3, 2, -4, false, 0, true},
    };
    // Counts out of range are pulled back with a warning: 9 left at tier 0 becomes 2, and -4
    // becomes 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (UIInGame::ins) h.Restart();
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt("IdGift", c.tier);
        // For -1 the keys are not written at all, which tests a missing record rather than one
        // holding odd values.
        if (c.storedDay >= 0) {
            engine::PlayerPrefs::SetInt(NPCGift::kVisitsDayKey, c.storedDay);
            engine::PlayerPrefs::SetInt(NPCGift::kVisitsLeftKey, c.storedLeft);
        }
        SaveDay(c.dayIndex, InforNewDay::GetTimeOfDay(11, 30));
        std::vector<std::string> warnings;
        // Only warnings that mention the gift visitor are kept, so others logged while the store
        // starts do not affect the result.
        engine::Log::SetHook(
            [](engine::LogLevel level, std::string_view m, void* out) {
                if (level >= engine::LogLevel::Warning && m.find("Gift visitor") != std::string_view::npos)
                    static_cast<std::vector<std::string>*>(out)->emplace_back(m);
            },
            &warnings);
        Start();
        // Cleared inside the pass because the hook points at `warnings`, which is gone when the
        // pass ends.
        engine::Log::SetHook(nullptr, nullptr);
        EXPECT_EQ(Standing(), c.standing);
        EXPECT_EQ(Shown(gc().npcGift), c.standing);
        EXPECT_EQ(day().numberAppearNpcGift, c.left);
        // The default of -1 matches no tier in the table, so a lost key fails as well as an
        // advanced one.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("IdGift", -1), c.tier) << "a restart is no new day";
        EXPECT_EQ(!warnings.empty(), c.logged);
        if (c.standing) {
            EXPECT_EQ(ShownBodies(), 1);
            EXPECT_TRUE(gift().m_coll->enabled());
        }
    }
}

TEST_F(Visitors, AVisitUsedBeforeARestartStaysUsed) {
    engine::PlayerPrefs::SetInt("IdGift", 1); // two visits a day
    SaveDay(1, InforNewDay::GetTimeOfDay(9, 0));
    Start();
    ASSERT_TRUE(Standing());
    ASSERT_EQ(day().numberAppearNpcGift, 2);
    hud().panelGift->OpenPanel();
    h.Seconds(0.4);
    ASSERT_TRUE(Tap(kCloseGift));
    // The visitor is still on its way out here. The visit was taken off when the panel closed, so
    // the restart finds one left and puts it back at its spot.
    Restart();
    EXPECT_TRUE(Standing()) << "back at its spot after the restart";
    EXPECT_EQ(day().numberAppearNpcGift, 1);
    hud().panelGift->OpenPanel();
    h.Seconds(0.4);
    ASSERT_TRUE(Tap(kCloseGift));
    RunUntil([] { return !gift().isGoHome; }, 120.0);
    EXPECT_FALSE(Shown(gc().npcGift)) << "the day's visits are used up";
    Restart();
    EXPECT_FALSE(Shown(gc().npcGift)) << "and stay used after another restart";
    EXPECT_EQ(day().numberAppearNpcGift, 0);
}

TEST_F(Visitors, TheMascotDancesUnderTheCustomerBoostWavesNowAndThenAndSpeaksAtTheSoundVolume) {
    engine::PlayerPrefs::SetFloat("SaveSound", 0.4f);
    SaveDay(1, InforNewDay::GetTimeOfDay(9, 0));
    Start();
    ASSERT_FALSE(Shown(gc().npcMascot));
    gc().OnClickX2CustomerNPC();
    // Two frames let the boost take effect before the mascot's state is read.
    h.Frames(2);
    NPCMascot& mascot = *gc().npcMascot;
    ASSERT_TRUE(Shown(gc().npcMascot));
    EXPECT_EQ(mascot.m_Anim->GetCurrentStateName(), "Dance");
    EXPECT_FLOAT_EQ(mascot.aus->volume(), 0.4f);
    MusicController::ins->volumeSound = 0.7f;
    MusicController::ins->SetVolumeSound();
    EXPECT_FLOAT_EQ(mascot.aus->volume(), 0.7f);

    // Each clip end draws the next: about one wave in five, and a wave goes back to the dance.
    int waves = 0, backToDance = 0;
    std::string last = mascot.m_Anim->GetCurrentStateName();
    // 7200 frames, two minutes at 60 frames a second.
    for (int i = 0; i < 60 * 120; ++i) {
        h.Frames(1);
        const std::string now = mascot.m_Anim->GetCurrentStateName();
        // Counts changes of state, not frames: a change to "Hello" is a wave, any other change a
        // return to the dance.
        if (now != last) (now == "Hello" ? waves : backToDance) += 1;
        last = now;
    }
    // About 100 clip ends in two minutes.
    EXPECT_GE(waves, 8);
    EXPECT_LE(waves, 40);
    // The last wave may still be playing when the loop ends, so one return may be missing.
    EXPECT_GE(backToDance, waves - 1);
}

} // namespace
