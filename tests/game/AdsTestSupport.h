#pragma once
// Shared set-up of the ads and start-up tests: the services fixture plus the ad, second-network and
// consent stand-ins, the second network's instance and the ad identifiers back to a new process.
#include "ServicesTestSupport.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/services/AdsController.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/AppOpenAdManager.h"
#include "game/services/ConfigIdsAds.h"
#include "game/services/MainThreadDispatcher.h"
#include "game/services/MediationAdsController.h"
#include "sdk/Consent.h"
#include "sdk/MediationAds.h"
#include "sdk/MobileAds.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ads_test {

inline void ResetAdStandIns() {
    sdk::MediationAds::Reset();
    sdk::MobileAds::Reset();
    sdk::ConsentInformation::Reset();
    AppOpenAdManager::ResetInstance();
    ConfigIdsAds::Reset();
    engine::SceneManager::SetSimulatedLoadSeconds(0.5f);
}

// A rewarded video that is watched to the end, or closed early, a second after it shows.
inline sdk::MediationAdScript RewardedScript(bool rewarded) {
    sdk::MediationAdScript script;
    script.showSeconds = 1.0;
    script.rewardTiming = rewarded ? sdk::RewardTiming::RewardThenClose : sdk::RewardTiming::CloseWithoutReward;
    return script;
}

// The services object as the loading scene leaves it (the ads facade and its dispatcher), its
// rewarded videos played by `script`, without the first opening's app-open ad.
inline void StartAdServices(const sdk::MediationAdScript& script) {
    sdk::MediationAds::Script(sdk::MediationFormat::Rewarded, script);
    AdsController::AOA_FIRST_OPEN_ACTIVE = false;
    auto* go = engine::GameObject::Create("Services");
    go->AddComponent<AdsController>();
    engine::GameObject::Create("MainThreadDispatcher", go->transform())->AddComponent<MainThreadDispatcher>();
}

inline std::string InterUnit() { return ConfigIdsAds::InterstitialAdUnitId(); }
inline std::string RewardedUnit() { return ConfigIdsAds::RewardedAdUnitId(); }
inline std::string BannerUnit() { return ConfigIdsAds::BannerAdUnitId(); }
inline std::string AppOpenUnit() { return ConfigIdsAds::AppOpenAdUnitId(); }

class AdsTest : public services_test::ServicesTest {
protected:
    AdsTest() { ResetAdStandIns(); }
    ~AdsTest() override {
        harness.reset();
        sdk::Pump::Clear();
        MainThreadDispatcher::ClearQueue();
        ResetAdStandIns();
    }

    // A quit and a restart: the SDKs start over too.
    void NewProcess() {
        Relaunch();
        ResetAdStandIns();
    }

    // The services object as the loading scene has it, without popup and loading screen. It starts
    // the ad stack at its first frame.
    AdsController* MakeServices() {
        auto* go = engine::GameObject::Create("Services");
        auto* ads = go->AddComponent<AdsController>();
        engine::GameObject::Create("MainThreadDispatcher", go->transform())->AddComponent<MainThreadDispatcher>();
        return ads;
    }
    AnalyticsManager* MakeAnalytics() {
        return engine::GameObject::Create("AnalyticsManager")->AddComponent<AnalyticsManager>();
    }

    static double Now() { return engine::Time::realtimeSinceStartupAsDouble(); }

    // Frames until `done` holds (checked after each frame); false when `seconds` ran out first.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double end = Now() + seconds;
        while (Now() < end) {
            Frames(1);
            if (done()) return true;
        }
        return false;
    }
    void RunSeconds(double seconds) { harness->Seconds(seconds); }

    // The services object with its interstitial and rewarded ads ready (the app-open ad is kept
    // off screen unless a test wants it).
    AdsController* ReadyServices(bool firstOpenAd = false) {
        AdsController::AOA_FIRST_OPEN_ACTIVE = firstOpenAd;
        AdsController* ads = MakeServices();
        EXPECT_TRUE(RunUntil([] {
            return sdk::MediationAds::IsAdReady(sdk::MediationFormat::Interstitial, InterUnit()) &&
                   sdk::MediationAds::IsAdReady(sdk::MediationFormat::Rewarded, RewardedUnit());
        }, 5.0));
        return ads;
    }

    static std::vector<sdk::AnalyticsRecord> EventsNamed(const std::string& name) {
        std::vector<sdk::AnalyticsRecord> out;
        for (auto& r : sdk::Analytics::Events())
            if (r.name == name) out.push_back(r);
        return out;
    }
    static std::vector<sdk::Parameter> ShowParams(const std::string& placement) {
        return {{"level", "3"}, {"placement", placement}, {"level_str", "level_3"}};
    }
};

} // namespace ads_test
