#pragma once
// The live ad network: drives the ad-mediation SDK for the app-open ad, the interstitial, the
// rewarded video and the bottom banner, runs the consent step before the app-open path when remote
// configuration asks for it, turns the SDK's events into the ads facade's cooldowns, completions
// and showing flags, and reports every paid impression to analytics and attribution. It also
// starts the second ad network, whose app-state notifier tells it when the app comes back, and
// falls back to that network's formats when its own are not ready.
//
// Threads: the SDK calls back on threads of its own. The handlers only write atomics, make SDK
// calls, report revenue and schedule the delayed reloads (all safe from any thread); everything
// that reaches game code goes to the main thread through MainThreadDispatcher, two frames later,
// in the order the events came.
//
// One instance, created and owned by the services object (AdsController::mediationAds).
#include "sdk/MediationAds.h"
#include "sdk/MobileAds.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MediationAdsController : public std::enable_shared_from_this<MediationAdsController> {
public:
    // The mediation platform's name as the revenue events report it.
    static constexpr const char* kAdPlatform = "local_mediation";
    // A rewarded ad's close may be reported just before its reward: the "no reward" answer waits
    // this long (real seconds) for it.
    static constexpr float kLateRewardGraceSeconds = 1.0f;
    // The consent step holds the game at time scale 0; past this (real seconds) without an answer
    // the game goes on without the app-open path for the run.
    static constexpr float kConsentTimeoutSeconds = 30.0f;

    // Made by the services object; the live one is what the second network reaches.
    static std::shared_ptr<MediationAdsController> Create();
    static std::shared_ptr<MediationAdsController> Live();
    ~MediationAdsController();

    // 2, 4, 8, 16, 32, 64, 64... seconds after the n-th consecutive load failure.
    static float RetryDelaySeconds(int failures);

    std::atomic<int> interstitialRetryAttempt{0};
    std::atomic<int> rewardedRetryAttempt{0};
    std::atomic<int> appOpenRetryAttempt{0};
    bool isMRecAdActive = true;
    float timescaleCache = 1.0f;
    std::atomic<bool> isShowingAd{false}; // an app-open ad is on screen
    std::function<void(bool)> mOnRewardedAdCompleted; // main thread
    std::string strWhere = "unknown";                 // main thread
    std::function<void(bool)> mOnInterAdCompleted;    // never set
    std::atomic<bool> isFirstLoadBanner{false};
    bool isActiveMRec = false;
    std::atomic<bool> isFirstLoad{true};
    bool IsFirstLoadInter = true;       // read by nothing
    bool IsFirstLoadRewardVideo = true; // read by nothing

    void Setup();
    // First call of the run only: the first interstitial and rewarded loads.
    void FirstLoadAds();
    void LoadAgainWhenAOAFail();
    void StartLoadAOA();

    void LoadInterstitial();
    void LoadRewardedAd();
    void LoadAppOpen();
    bool IsInterAvailable();
    // The completion reports that the interstitial started, not that it closed.
    bool ShowInter(std::function<void(bool)> pOnCompleted, const std::string& placement);
    bool IsRewardedVideoAvailable(const std::string& where = "");
    bool ShowRewardedVideo(std::function<void(bool)> pOnCompleted, const std::string& pWhere);

    void Request_Banner2();
    void LoadBanner();
    void ShowBannerAd();
    void HideBannerAd();
    void ShowMRec() {}
    void HideMRec() {}
    void LoadMRecAds() {}

    void OnPause(bool) {}
    // Unsubscribes from the app-state notifier (the services object is going away).
    void OnDestroy();

    // An app-open show request, on the main thread two frames later.
    void ShowAdIfReady();
    void OnAppStateChanged(sdk::AppState state);

    // The consent step is holding the game (tests).
    bool consentStepRunning() const { return consentRunning_; }

private:
    MediationAdsController() = default;

    template <class E, class F>
    void Subscribe(E& event, F&& handler);
    void OnSdkInitialized();
    void InitBannerAds();
    void InitInterstitialAds();
    void InitRewardedAds();
    void InitAppOpenAds();
    void InitSecondNetwork(bool withAppOpen);
    void ConsentStep();
    void EndConsentStep();
    void ReportRevenue(const sdk::MediationAdInfo& info);
    void VideoRewardComplete();
    void ClickCloseVideo();

    void AddUnsubscriber(std::function<void()> fn);

    std::mutex unsubscribersMutex_; // the SDK-initialised handler subscribes on the SDK's thread
    std::vector<std::function<void()>> unsubscribers_;
    std::atomic<std::uint64_t> bannerFirstLoadToken_{0};
    std::uint64_t appStateToken_ = 0;
    std::uint64_t rewardedShows_ = 0; // main thread
    bool consentRunning_ = false;     // main thread
    std::uint64_t consentRun_ = 0;    // main thread
    bool setUp_ = false;
};
