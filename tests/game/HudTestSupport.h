#pragma once
// The shipping store with its HUD, for the HUD, toast and settings tests: the tutorial behind
// us, the day and clock as a test asks, taps through the event system, and a services object
// whose rewarded video is watched or closed early.
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/ui/UiTest.h"
#include "game/services/AdsController.h"
#include "game/services/MainThreadDispatcher.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/InforNewDay.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "sdk/MediationAds.h"
#include "sdk/Pump.h"
#include "tests/game/AdsTestSupport.h"
#include "tests/game/StoreSceneSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace hudtest {

class HudStoreTest : public gametest::RealStoreTest {
protected:
    HudStoreTest() {
        services_test::ResetServices();
        ads_test::ResetAdStandIns();
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt("SaveNumberTut", 0);
    }
    ~HudStoreTest() override {
        sdk::Pump::Clear();
        MainThreadDispatcher::ClearQueue();
        ads_test::ResetAdStandIns();
        services_test::ResetServices();
    }

    static Tovanix::GameController& gc() { return *Tovanix::GameController::ins; }
    static Tovanix::UIInGame& hud() { return *Tovanix::UIInGame::ins; }
    static Tovanix::InforNewDay& day() { return *Tovanix::InforNewDay::ins; }
    static Tovanix::CharacterControl& player() { return *Tovanix::CharacterControl::ins; }
    static bool Shown(const engine::GameObject* go) { return go && go->activeInHierarchy(); }
    template <class T>
    static bool Shown(const engine::Ref<T>& c) {
        if constexpr (std::is_base_of_v<engine::GameObject, T>) return Shown(c.Get());
        else return c && Shown(c->gameObject());
    }

    // The day (0-based) and the clock the store starts on.
    static void SaveDay(int index, float clock) {
        engine::PlayerPrefs::SetInt("SaveIndexNewDay", index);
        engine::PlayerPrefs::SetFloat("SaveTimeNewDay", clock);
    }

    // A tap that must land; two frames let what it started run.
    bool Tap(const std::string& path) {
        const bool ok = engine::UiTest::Click(path);
        if (!ok) ADD_FAILURE() << path << ": " << engine::UiTest::lastRefusal();
        h.Frames(2);
        return ok;
    }
    // A tap that must not land (the path is hidden or covered).
    void Refused(const std::string& path) {
        EXPECT_FALSE(engine::UiTest::Click(path)) << path << " took the tap";
        h.Frames(1);
    }

    // A services object whose rewarded video is watched to the end or closed early.
    void MakeAds(bool rewarded) {
        ads_test::StartAdServices(ads_test::RewardedScript(rewarded));
        for (int i = 0; i < 600 && !VideoReady(); ++i) h.Frames(1);
        ASSERT_TRUE(VideoReady());
    }
    static bool VideoReady() {
        return sdk::MediationAds::IsAdReady(sdk::MediationFormat::Rewarded, ads_test::RewardedUnit());
    }
    // Until the shown video has closed and its answer reached the main thread.
    void WatchVideo() {
        for (int i = 0; i < 900 && sdk::MediationAds::IsShowing(); ++i) h.Frames(1);
        ASSERT_FALSE(sdk::MediationAds::IsShowing());
        h.Seconds(1.5);
    }
};

} // namespace hudtest
