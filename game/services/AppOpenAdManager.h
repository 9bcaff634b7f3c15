#pragma once
// The second ad network: an app-open ad tried over three tiers of ad units, a collapsible bottom
// banner, an interstitial and a rewarded video, standing behind the mediation adapter as a
// fallback. This build gives it no ad unit at all, so what is live is the instance, `inited`, the
// shared first-open flag and ready tests that answer "nothing"; the rest wakes up only once units
// are configured (assets/data/ads_config.json, "second_network").
//
// SDK answers may come on any thread: they store loaded ads and set flags (atomics, the ads under
// a lock) and hand completions, flag resets, show requests and banner timers to the main thread
// through MainThreadDispatcher.
#include "engine/WallClock.h"
#include "sdk/MobileAds.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class AppOpenAdManager {
public:
    static AppOpenAdManager& Instance();
    // A new process (tests): a fresh instance and the statics back to their first values.
    static void ResetInstance();

    // Statics, set when the class is first used.
    static inline std::atomic<bool> inited{false};        // the second SDK has initialised
    static inline std::atomic<bool> ConfigOpenApp{true};  // first-open app-open ads allowed; never changed
    static inline std::atomic<bool> ConfigResumeApp{true}; // read by nothing
    static inline std::atomic<bool> ResumeFromAds{false};  // read by nothing
    // Collapsible banner (main thread, flags also from SDK answers).
    static inline sdk::MobileBannerPtr _bannerView;
    static inline std::atomic<bool> isActiveCountTimeLoaded{false};
    static inline std::atomic<bool> isActiveBannerCollap{false};
    static inline std::atomic<bool> firstShowBanner{false};
    static inline std::atomic<bool> isBannerLoaded{false};
    static inline std::atomic<bool> isBannerCollapLoaded{false};

    // The window for the first-open app-open ad has closed.
    std::atomic<bool> showFirstOpen{false};
    std::atomic<bool> isShowingAd{false};
    std::atomic<int> tierIndex{1};
    std::string strWhere = "unknown"; // main thread

    void InitActive() { inited = true; }

    bool IsInterstitialReady() const;
    bool IsRewardedReady() const;
    // False at once without a unit or a ready ad (then logged).
    bool ShowInterstitialAd();
    // Without a unit: false, `pOnCompleted` untouched. Not ready: pOnCompleted(false), false.
    bool ShowRewardedAd(std::function<void(bool)> pOnCompleted, const std::string& pWhere);
    void LoadRewardedAd();
    void LoadInterstitialAd();
    void LoadRewardPre() { LoadRewardedAd(); }
    void RefreshInterClose() {}

    // Its own app-open start (only when the mediation app-open unit is empty).
    void LoadAd();
    void LoadAOA();
    void ShowAdIfAvailable();
    // An ad is stored and was loaded less than 4 hours ago.
    bool IsAdAvailable() const;

    // Collapsible banner; reached through AdsController's collapsible-banner operations.
    void LoadBannerAd();
    void ShowBannerCollap();
    void HideBannerCollap();
    void ResetShowBannerCollap();
    void ResetActiveLoadBannerCollap(float seconds);
    void ResetActiveLoadBannerCollapActive() { isActiveCountTimeLoaded = false; }
    void ReloadBannerCollapFail() { LoadBannerAd(); }

    // Ready ads held, for tests.
    bool hasAppOpenAd() const;

private:
    void SubscribeInterstitial(const sdk::MobileAdPtr& ad);
    void SubscribeRewarded(const sdk::MobileAdPtr& ad);

    mutable std::mutex mutex_;
    sdk::MobileAdPtr ad_;
    engine::DateTime loadTime_;
    sdk::MobileAdPtr interstitialAd_;
    sdk::MobileAdPtr rewardedAd_;
    std::function<void(bool)> pendingRewarded_; // main thread
};
