#pragma once
// Starts the analytics service when the first scene starts and is then the one place through which
// the game sends analytics events and user properties and reports ad revenue to attribution.
// Everything is dropped until the service has started; only the attribution report does not wait.
// What it sends reaches the disk only with the player's consent: the SDKs hold it in memory until
// the consent answer, then write or drop it (PopupGDPR::ApplyAnswer). "Enabling data collection."
// is logged once the service has started and the player has agreed, whichever comes last.
//
// Lives on an object of the first scene that survives scene changes. The ad adapters call
// LogValueAds from their callback threads: `instance` and `analyticsInitialized` are atomics and that
// path touches nothing else of the object.
#include "engine/Component.h"

#include <atomic>
#include <string>

class RemoteConfigService;

class AnalyticsManager : public engine::Component {
    ENGINE_COMPONENT(AnalyticsManager)

    AnalyticsManager() = default;
    AnalyticsManager(const AnalyticsManager& other);

    // The one live manager; null before the first scene and after it is destroyed.
    static inline std::atomic<AnalyticsManager*> instance{nullptr};
    static RemoteConfigService& remoteConfig();

    // Attribution's mediation-network codes: the generic one, then the one of this build's SDK.
    static constexpr int kAttributionMediationGeneric = 2;
    static constexpr int kAttributionMediationThisBuild = 3;

    // True once the analytics service has started; never goes back.
    std::atomic<bool> analyticsInitialized{false};

    // Ad-show events: "level", "placement", "level_str" (text, in that order).
    void LogShowInter(const std::string& pWhere, int curentLevel);   // "interstitial_show"
    void LogShowReward(const std::string& pWhere, int curentLevel);  // "rv_show"
    void LogRewarded(const std::string& pWhere, int curentLevel);    // "rewarded_video_show"

    // One paid impression: attribution, then "ad_impression" and "ad_impression_vorta_max" with the
    // same eight parameters, then attribution again. Safe from any thread.
    void LogValueAds(const std::string& ad_platform, const std::string& ad_source, const std::string& ad_unit_name,
                     const std::string& ad_format, double value, const std::string& currency,
                     const std::string& placement, const std::string& countryCode);

    void LogUserPropertyLevelReach(int levelComplete); // "level_reach"
    void LogUserPropertyDaysPlaying(int countDay);     // "days_playing"
    void LogUserPropertyRetent(int value);             // developer log only
    void LogUserPropertyCountPlayGame(int value);      // developer log only

    // Moments the ads layer reports; they send nothing.
    void LogCallShowInter() {}
    void LogInterSuccLoaded() {}
    void LogInterDisplayed() {}
    void LogCallShowVR() {}
    void LogVRSuccLoaded() {}
    void LogVRDisplayed() {}

    // The service is available: events flow, remote configuration and the play counters start.
    void InitializeAnalytics();
    // The player has just agreed (PopupGDPR::ApplyAnswer); main thread.
    void CollectionGranted();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void LogAdShow(const char* eventName, const std::string& pWhere, int curentLevel);
    bool duplicate_ = false;
};
