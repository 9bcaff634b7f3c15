#pragma once
// The services object and the only door from the game to the ads.
//
// Game code calls IsRewardedVideoAvailable, ShowRewardedVideo, IsInterAdAvailable, ShowInterAd,
// ShowBannerAd and HideBannerAd on `instance`. Behind them sits the ad policy: whether an
// interstitial may be offered (removed ads, a level threshold, a remote switch) and the earliest
// wall-clock time of the next one, which each kind of full-screen ad pushes forward by its own
// cooldown; the banner wish; the app-open ad on a return to the foreground; the ad-show events.
//
// It also runs the start-up of the ad stack in the first scene: the stored consent answer handed to
// the SDKs as it wakes (PopupGDPR::ApplyStoredAnswer), the consent popup on the first launch, then
// InitStart (loading screen, mediation set-up, the first loads, a 6 s wait for remote
// configuration, a 10 s first-loading wait, the reminders two frames later). The object survives
// the change to the game scene, and so do the popup and the objects under it (the dispatcher and
// the reminder object).
//
// Threads: the static cooldown writers, the showing flags and the delayed reloads may be used from
// the SDKs' callback threads (atomics, and the reloads go through MainThreadDispatcher); every
// other member is main-thread only.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/WallClock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class MediationAdsController;
class PopupGDPR;

class AdsController : public engine::Component {
    ENGINE_COMPONENT(AdsController)

    AdsController() = default;
    AdsController(const AdsController& other);

    // The services object, set at creation and cleared when it is destroyed (main thread only).
    static inline AdsController* instance = nullptr;

    // Ad-policy switches overwritten by the remote copy. Atomics: the ad callbacks read the
    // cooldowns on their own threads (the interstitial and app-open close).
    static inline std::atomic<int> VALUE_CONFIG_LEVEL_SHOW_RATE{0};                // read by nothing
    static inline std::atomic<int> VALUE_CONFIG_INTER_LEVEL_SHOW{0};               // lowest level for interstitials
    static inline std::atomic<double> TIME_SHOWREWARD_NOT_SHOWINTERTITIAL{10.0};   // s, after an interstitial
    static inline std::atomic<float> TIME_DELAY_RESET_COLLAPBANNER{12.0f};         // s
    static inline std::atomic<double> TIME_DELAY_INTER_BY_REWARD_VIDEO{5.0};       // s, after a rewarded video
    static inline std::atomic<double> TIME_AOA_SHOWINTERTITIAL{1.0};               // s, after an app-open ad
    static inline std::atomic<bool> AOA_FIRST_OPEN_ACTIVE{true};
    static inline std::atomic<bool> AOA_RESUME_ACTIVE{true};                       // read by nothing

    // The rest of the policy state.
    static inline std::atomic<bool> isCallShowBanner{true};       // the game wants the bottom banner
    static inline std::atomic<bool> isCallShowBannerCollap{true}; // read by nothing
    static inline std::atomic<int> VALUE_SHOW_INTER_PAUSE_GAME{1}; // read by nothing
    static inline std::atomic<bool> interAdShowing{false};        // written by the adapters
    static inline std::atomic<bool> rewardAdShowing{false};       // written by the adapters
    static inline std::atomic<std::int64_t> timeLastShowReward{0}; // read by nothing
    static inline std::atomic<bool> SCREEN_SHOW_BANNER{true};     // banners at all; never changed in play
    static inline std::atomic<bool> isUseInter{true};             // read by nothing

    // The interstitial earliest time: none is offered until the local wall clock is strictly
    // later. Starts at the moment it is first read.
    static engine::DateTime TimeShowInterstitial();
    static void SetTimeShowInterstitial(engine::DateTime t);
    // Moves it to `t` unless it is already later (one atomic step, from any thread).
    static void PushTimeShowInterstitial(engine::DateTime t);

    // --- start-up ---
    std::shared_ptr<MediationAdsController> mediationAds; // made at creation, kept for the run
    engine::Ref<PopupGDPR> popupGDPR;                     // may be absent
    engine::Ref<engine::GameObject> SplashObj;            // the loading screen, may be absent
    engine::Ref<engine::GameObject> objNotification;      // inactive; activating it schedules the reminders
    engine::RoutineHandle waitRemoteFetch;
    // The app-open path has been started in this run.
    bool startActiveLoadAOA = false;
    std::atomic<bool> isInit{false}; // the mediation SDK has initialised; read by nothing
    bool canResetCollapBanner = true;
    bool backFillBannerCollap = false;

    // Starts the ad stack. Called when the first scene starts if no popup is needed, else by the
    // popup's answer.
    void InitStart();
    // Called on the main thread right after a successful remote copy (and by the 6 s start-up
    // wait): starts the app-open path, once per run.
    void ActiveRemoteFetchDone();

    // --- game-facing (main thread) ---
    // `where` is not used.
    bool IsRewardedVideoAvailable(const std::string& where = "");
    // pOnCompleted(true) when the reward is granted, (false) when the video closes without one;
    // nothing at all when no video could be shown. pOnClose is not used. Offered with ads removed too.
    void ShowRewardedVideo(std::function<void(bool)> pOnCompleted, std::function<void()> pOnClose = {},
                           const std::string& pWhere = "");
    // The interstitial gate; it does not ask whether one is loaded.
    bool IsInterAdAvailable(const std::string& where = "");
    void ShowInterAd(std::function<void(bool)> pOnCompleted = {}, const std::string& pWhere = "",
                     bool isPopupBack = false);
    void ShowBannerAd();
    void HideBannerAd();

    // Public, with no caller in the game.
    bool IsInterAdAvailableNotTime(const std::string& where = "");
    void ShowMrecAd();
    void HideMrecAd();
    void DelayLoadAgainBanner();
    void ShowBannerAdCollap();
    void HideBannerAdCollap();
    void ActiveResetBannerCollap();
    void ActiveCountTimeResetCollapBanner();
    void LoadTimeResetCollapBannerDone() { canResetCollapBanner = true; }

    // --- called by the adapters ---
    // Cooldown writers; safe from any thread.
    static void CloseInterShow();
    static void CloseAOAShow();
    // Main thread.
    void CloseVideoRewarded();
    void RewardVideoComplete(const std::string& pWhere);
    // Delayed reloads on scaled time; safe from any thread; a pending one is not cancelled.
    static void ReloadInter(float time);
    static void ReloadVideoReward(float time);
    void LoadInterstitial();
    void LoadRewardedAd();
    void EndInitAds();
    void LoadBannerAds();

    // Runs `fn` on the main thread after `seconds` of scaled time; safe from any thread.
    static void RunLater(float seconds, std::function<void()> fn);
    // A named delayed call, cancelled before it is armed again.
    void ArmTimer(const std::string& name, float seconds, std::function<void()> fn);
    void CancelTimer(const std::string& name) { CancelInvoke(name); }

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // Back to the values a new process starts with.
    static void ResetStatics();

private:
    void KeepCompanions();
    engine::Routine StartWaitRemoteFetch();
    engine::Routine WaitFirstLoading();
    engine::Routine WaitNotificationActive();

    static inline std::atomic<std::int64_t> timeShowInterstitialMs_{INT64_MIN};
    static inline std::atomic<std::thread::id> mainThread_{};
    static bool OnMainThread();
};
