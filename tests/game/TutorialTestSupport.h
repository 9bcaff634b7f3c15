#pragma once
// The shipped store from a fresh save, with the tutorial's objects at hand: its step, panels,
// hands, arrow and the progress events it sent.
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/UiTest.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/PopupGDPR.h"
#include "game/services/SplashScene.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "sdk/Analytics.h"
#include "tests/game/ServicesTestSupport.h"
#include "tests/game/StoreSceneSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gametest {

using Tovanix::Tutorial;

class TutorialStoreTest : public RealStoreTest {
protected:
    ~TutorialStoreTest() override {
        engine::Time::SetTimeScale(1.0f);
        services_test::ResetServices();
    }

    // Loaded, analytics up, and past the tutorial's first 0.5 s.
    void StartStore(double settle = 0.6) {
        services_test::ResetServices();
        // A player who agreed to data collection: the progress events are sent.
        engine::PlayerPrefs::SetInt(PopupGDPR::kConsentAnswerKey, PopupGDPR::kAgree);
        Start();
        StartAnalytics();
        h.Seconds(settle);
    }
    // A first launch as a player sees it: the loading screen, the consent popup answered with a
    // tap on its agree button, and on into the store once the loading screen lets it in.
    void StartAtLoading() {
        services_test::ResetServices();
        engine::PlayerPrefs::DeleteKey(PopupGDPR::kConsentAnswerKey);
        engine::PlayerPrefs::DeleteKey(PopupGDPR::kShowGDPRKey);
        MarkEvents();
        h.Load("Loading");
        constexpr const char* kPopup = "PopupGDPRCanvas/PopupGDPR";
        auto popup = [] { engine::GameObject* p = engine::UiTest::FindAny(kPopup); return p && p->activeInHierarchy(); };
        for (int i = 0; i < 30 && !popup(); ++i) h.Frames(1);
        ASSERT_TRUE(popup()) << "a first launch asks for consent";
        ASSERT_TRUE(engine::UiTest::Click(std::string(kPopup) + "/BtnAgree"));
        auto inStore = [] {
            engine::Scene* s = engine::SceneManager::GetActiveScene();
            return s && s->name() == SplashScene::kGameScene && Tutorial::Current() != nullptr;
        };
        for (int i = 0; i < 60 * 15 && !inStore(); ++i) h.Frames(1);
        ASSERT_TRUE(inStore()) << "the loading screen never let the store in";
        ASSERT_NE(AnalyticsManager::instance.load(), nullptr) << "analytics come up with the loading scene";
    }
    void RestartStore(double settle = 0.6) {
        h.Restart();
        StartStore(settle);
    }
    void CrashStore(double settle = 0.6) {
        h.Crash();
        StartStore(settle);
    }

    void StartAnalytics() {
        if (!AnalyticsManager::instance.load())
            engine::GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
        auto ready = [] { return AnalyticsManager::instance.load() && AnalyticsManager::instance.load()->analyticsInitialized; };
        for (int i = 0; i < 30 && !ready(); ++i) h.Frames(1);
        ASSERT_TRUE(ready());
        MarkEvents();
    }
    // Events from here on only.
    void MarkEvents() { eventsFrom_ = sdk::Analytics::Events().size(); }

    static Tutorial& tut() { return *Tutorial::Current(); }
    static Tovanix::GameController& gc() { return *Tovanix::GameController::ins; }
    static Tovanix::UIInGame& hud() { return *Tovanix::UIInGame::ins; }
    static Tovanix::CharacterControl& player() { return *Tovanix::CharacterControl::ins; }

    // The panels shown now, by id.
    static std::vector<int> ShownPanels() {
        std::vector<int> shown;
        for (int i = 0; i < int(tut().listPanelTut.size()); ++i)
            if (auto* p = tut().listPanelTut[std::size_t(i)].Get(); p && p->activeSelf()) shown.push_back(i);
        return shown;
    }

    // The steps of the progress events sent since the mark, each with its "Tut_passed" twin.
    std::vector<std::string> TutorialEvents() const {
        std::vector<std::string> names;
        const auto events = sdk::Analytics::Events();
        for (std::size_t i = eventsFrom_; i < events.size(); ++i) {
            const std::string& name = events[i].name;
            if (name.rfind("checkpoint_Tut_", 0) == 0) names.push_back(name.substr(15));
            if (name == "Tut_passed") names.push_back("passed");
        }
        return names;
    }

    static bool ArrowShown() { return tut().arrowTut && tut().arrowTut->activeSelf(); }
    static engine::Vector3 ArrowAt() { return tut().arrowTut->transform()->position(); }

    std::size_t eventsFrom_ = 0;
};

} // namespace gametest
