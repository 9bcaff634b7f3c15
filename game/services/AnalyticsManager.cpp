/*
 * Brings up the analytics SDK and turns game and ad moments into its events. Awake settles which
 * object is the manager, and Start asks for an asynchronous dependency check whose success leads
 * to InitializeAnalytics. That raises `analyticsInitialized`, the flag that LogAdShow and the
 * event part of LogValueAds test before sending, and then starts remote configuration and the day
 * counters. Attribution starts on its own and does not look at the flag.
 */
#include "game/services/AnalyticsManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/services/Config.h"
#include "game/services/PopupGDPR.h"
#include "game/services/RemoteConfigService.h"
#include "sdk/Analytics.h"
#include "sdk/Attribution.h"

#include <vector>

// The atomic flag cannot be copied by default, so its value is loaded and passed on by hand.
AnalyticsManager::AnalyticsManager(const AnalyticsManager& other)
    : engine::Component(other), analyticsInitialized(other.analyticsInitialized.load()), duplicate_(other.duplicate_) {}

RemoteConfigService& AnalyticsManager::remoteConfig() { return RemoteConfigService::Instance(); }

void AnalyticsManager::Awake() {
    AnalyticsManager* expected = nullptr;
    // The exchange succeeds only while no manager is registered, so the first to wake wins and a
    // later one marks itself and destroys its object.
    if (!instance.compare_exchange_strong(expected, this)) {
        duplicate_ = true;
        engine::Destroy(gameObject());
        return;
    }
    engine::DontDestroyOnLoad(gameObject());
    PopupGDPR::ApplyStoredAnswer(); // before anything can be sent
}

void AnalyticsManager::Start() {
    // A duplicate can still reach Start if its destruction has not taken effect yet; the flag
    // keeps it from starting the SDKs a second time.
    if (duplicate_) return;
    // The check may answer after this object is gone, so the callback holds a Ref and tests it
    // instead of capturing `this`.
    engine::Ref<AnalyticsManager> self(this);
    sdk::Analytics::CheckAndFixDependenciesAsync([self](sdk::DependencyStatus status) {
        AnalyticsManager* me = self.Get();
        if (!me) return;
        if (status == sdk::DependencyStatus::Available) {
            me->InitializeAnalytics();
        } else {
            engine::Log::Error(engine::Str("Could not resolve all analytics dependencies: ",
                                           sdk::DependencyStatusName(status)));
        }
    });
    // Revenue reports must not wait for the check.
    sdk::Attribution::Start();
}

void AnalyticsManager::OnDestroy() {
    AnalyticsManager* self = this;
    // Clears the pointer only if it still names this object, so a destroyed duplicate leaves the
    // live manager registered.
    instance.compare_exchange_strong(self, nullptr);
}

void AnalyticsManager::InitializeAnalytics() {
    // Consent only selects the log line here; the steps after the switch run in all three cases.
    switch (sdk::Analytics::collectionConsent()) {
    case sdk::CollectionConsent::Granted: engine::Log::Info("Enabling data collection."); break;
    case sdk::CollectionConsent::Pending: engine::Log::Info("Data collection waits for the player's answer."); break;
    case sdk::CollectionConsent::Refused: engine::Log::Info("Data collection is off: the player declined it."); break;
    }
    sdk::Analytics::SetAnalyticsCollectionEnabled(true);
    analyticsInitialized = true;
    RemoteConfigService::Instance().InitializeRemoteConfig();
    Config::CheckNewDay();
    Config::CheckRetent();
}

void AnalyticsManager::CollectionGranted() {
    // If the service has not started yet, nothing is logged here, and InitializeAnalytics writes
    // the line later when it finds consent granted.
    if (analyticsInitialized) engine::Log::Info("Enabling data collection.");
}

void AnalyticsManager::LogAdShow(const char* eventName, const std::string& pWhere, int curentLevel) {
    engine::Log::Info(engine::Str(eventName, " placement ", pWhere, " level ", curentLevel));
    if (!analyticsInitialized) return;
    const std::string level = std::to_string(curentLevel);
    // Level 7 is sent as the text "7" and again as "level_7".
    sdk::Analytics::LogEvent(eventName, {{"level", level}, {"placement", pWhere}, {"level_str", "level_" + level}});
}

void AnalyticsManager::LogShowInter(const std::string& pWhere, int curentLevel) {
    LogAdShow("interstitial_show", pWhere, curentLevel);
}

void AnalyticsManager::LogShowReward(const std::string& pWhere, int curentLevel) {
    LogAdShow("rv_show", pWhere, curentLevel);
}

void AnalyticsManager::LogRewarded(const std::string& pWhere, int curentLevel) {
    LogAdShow("rewarded_video_show", pWhere, curentLevel);
}

void AnalyticsManager::LogValueAds(const std::string& ad_platform, const std::string& ad_source,
                                   const std::string& ad_unit_name, const std::string& ad_format, double value,
                                   const std::string& currency, const std::string& placement,
                                   const std::string& countryCode) {
    // Sits outside the flag test, so revenue from an impression before the service starts still
    // reaches attribution, though its two events are dropped.
    sdk::Attribution::LogAdRevenue(ad_source, kAttributionMediationGeneric, value, currency);
    if (analyticsInitialized) {
        const std::vector<sdk::Parameter> params{
            {"ad_platform", ad_platform}, {"ad_source", ad_source}, {"ad_unit_name", ad_unit_name},
            {"ad_format", ad_format},     {"value", value},         {"currency", currency},
            {"placement", placement},     {"country_code", countryCode},
        };
        sdk::Analytics::LogEvent("ad_impression", params);
        sdk::Analytics::LogEvent("ad_impression_vorta_max", params);
    }
    sdk::Attribution::LogAdRevenue(ad_source, kAttributionMediationThisBuild, value, currency);
}

void AnalyticsManager::LogUserPropertyLevelReach(int levelComplete) {
    sdk::Analytics::SetUserProperty("level_reach", std::to_string(levelComplete));
}

void AnalyticsManager::LogUserPropertyDaysPlaying(int countDay) {
    sdk::Analytics::SetUserProperty("days_playing", std::to_string(countDay));
}

// The value goes to the log and not to the SDK, unlike the two properties above.
void AnalyticsManager::LogUserPropertyRetent(int value) { engine::Log::Info(engine::Str("retention days ", value)); }

void AnalyticsManager::LogUserPropertyCountPlayGame(int value) {
    engine::Log::Info(engine::Str("days played since the first start ", value));
}
