/*
 * Carries out the ad policy and the start-up sequence, passing the actual loading and showing to
 * the mediation object or, for the collapsible banner, to AppOpenAdManager. Start either hands
 * over to the consent popup or runs InitStart, which sets up mediation before it starts the timed
 * waits. Interstitials are held back by one shared timestamp in milliseconds, which showing or
 * closing a full-screen ad rewrites and IsInterAdAvailable compares with the clock. Delayed work
 * takes two routes: RunLater for calls from any thread, and ArmTimer for named main-thread timers
 * that restart when armed again.
 */
#include "game/services/AdsController.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/AppOpenAdManager.h"
#include "game/services/Config.h"
#include "game/services/ConfigIdsAds.h"
#include "game/services/MainThreadDispatcher.h"
#include "game/services/MediationAdsController.h"
#include "game/services/PopupGDPR.h"

#include <climits>

namespace {

constexpr float kRemoteFetchWaitSeconds = 6.0f;
constexpr float kFirstLoadingWaitSeconds = 10.0f;

// `fn` is taken by value so that the coroutine owns it through the wait; a reference could dangle
// by the time the delay ends.
engine::Routine WaitThen(float seconds, std::function<void()> fn) {
    co_await engine::WaitForSeconds{seconds};
    if (fn) fn();
}

// Keeps the whole tree of `go` across scene changes.
void KeepAcrossScenes(engine::GameObject* go) {
    if (!go) return;
    engine::DontDestroyOnLoad(go->transform()->root()->gameObject());
}

} // namespace

// Written by hand because an atomic member cannot be copied. The copy shares the same mediation
// object, while the wait handle is left out, since it belongs to the source's own coroutine.
AdsController::AdsController(const AdsController& other)
    : engine::Component(other), mediationAds(other.mediationAds), popupGDPR(other.popupGDPR), SplashObj(other.SplashObj),
      objNotification(other.objNotification), startActiveLoadAOA(other.startActiveLoadAOA),
      isInit(other.isInit.load()), canResetCollapBanner(other.canResetCollapBanner),
      backFillBannerCollap(other.backFillBannerCollap) {}

// --- the interstitial earliest time ---

engine::DateTime AdsController::TimeShowInterstitial() {
    std::int64_t ms = timeShowInterstitialMs_.load();
    // INT64_MIN means no time has been set yet. If two threads arrive here together, only one
    // exchange succeeds, and the reload below gives both of them the winner's value.
    if (ms == INT64_MIN) {
        const std::int64_t now = engine::WallClock::LocalNow().UnixMilliseconds();
        timeShowInterstitialMs_.compare_exchange_strong(ms, now);
        ms = timeShowInterstitialMs_.load();
    }
    return engine::DateTime::FromUnixMilliseconds(ms);
}

void AdsController::SetTimeShowInterstitial(engine::DateTime t) { timeShowInterstitialMs_ = t.UnixMilliseconds(); }

void AdsController::PushTimeShowInterstitial(engine::DateTime t) {
    TimeShowInterstitial(); // a first use counts as now
    const std::int64_t want = t.UnixMilliseconds();
    std::int64_t cur = timeShowInterstitialMs_.load();
    // A failed exchange reloads `cur`, so the loop ends either when `want` is stored or when
    // another thread has stored something at least as late. With 12:00:10 stored, a push to
    // 12:00:03 never enters the loop.
    while (cur < want && !timeShowInterstitialMs_.compare_exchange_weak(cur, want)) {
    }
}

// --- lifecycle and start-up ---

void AdsController::Awake() {
    PopupGDPR::ApplyStoredAnswer(); // before the first ad request
    instance = this;
    // RunLater compares against this id to decide whether it may use the instance directly, so it
    // has to be recorded on the main thread.
    mainThread_ = std::this_thread::get_id();
    mediationAds = MediationAdsController::Create();
    // The popup and the reminder object must outlive the loading scene: the answer may come, and
    // the reminders may be switched on, after the game scene has replaced it.
    KeepAcrossScenes(gameObject());
    KeepCompanions();
    engine::Application::SetTargetFrameRate(60);
}

void AdsController::KeepCompanions() {
    if (PopupGDPR* popup = popupGDPR.Get()) KeepAcrossScenes(popup->gameObject());
    if (objNotification) KeepAcrossScenes(objNotification.Get());
}

void AdsController::Start() {
    KeepCompanions(); // references given after creation
    PopupGDPR* popup = popupGDPR.Get();
    // A key that was never saved reads as 0, so the popup appears until 1 is stored. The early
    // return keeps InitStart from running before the popup's answer.
    if (popup && engine::PlayerPrefs::GetInt(PopupGDPR::kShowGDPRKey, 0) != 1) {
        popup->gameObject()->SetActive(true);
        popup->SetUp();
        return;
    }
    InitStart();
}

void AdsController::InitStart() {
    if (SplashObj) SplashObj->SetActive(true);
    mediationAds->Setup();
    // A wait left from an earlier call is stopped first, so that two of them never run side by
    // side.
    if (waitRemoteFetch) StopCoroutine(waitRemoteFetch);
    waitRemoteFetch = {};
    waitRemoteFetch = StartCoroutine(StartWaitRemoteFetch());
    SetTimeShowInterstitial(engine::WallClock::LocalNow());
    StartCoroutine(WaitFirstLoading());
    StartCoroutine(WaitNotificationActive());
}

engine::Routine AdsController::StartWaitRemoteFetch() {
    mediationAds->FirstLoadAds();
    co_await engine::WaitForSeconds{kRemoteFetchWaitSeconds};
    // The handle is cleared before the call below, because ActiveRemoteFetchDone stops whatever
    // wait it still finds there and would otherwise stop the very coroutine that is calling it.
    waitRemoteFetch = {};
    ActiveRemoteFetchDone();
}

engine::Routine AdsController::WaitFirstLoading() {
    co_await engine::WaitForSeconds{kFirstLoadingWaitSeconds};
    AppOpenAdManager::Instance().showFirstOpen = true;
    // The exchange returns the old value, so the reload happens only if nothing has set the flag
    // during the ten seconds, and setting it here keeps a later exchange from seeing false.
    if (!Config::FIRST_LOAD_ADS_DONE.exchange(true)) mediationAds->LoadAgainWhenAOAFail();
}

engine::Routine AdsController::WaitNotificationActive() {
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    if (objNotification) objNotification->SetActive(true);
}

void AdsController::ActiveRemoteFetchDone() {
    // Both the remote copy and the timed wait end up here, and the flag lets only the first of
    // them start the app-open load. If the copy arrives after 2 s, the rest of the 6 s wait is
    // cancelled below.
    if (!startActiveLoadAOA) {
        startActiveLoadAOA = true;
        if (mediationAds) mediationAds->StartLoadAOA();
    }
    if (waitRemoteFetch) {
        StopCoroutine(waitRemoteFetch);
        waitRemoteFetch = {};
    }
}

void AdsController::OnApplicationPause(bool paused) {
    if (mediationAds) mediationAds->OnPause(paused);
}

void AdsController::OnDestroy() {
    if (mediationAds) mediationAds->OnDestroy();
    // Only the registered object clears the pointer. Delayed reloads that run afterwards find null
    // and do nothing.
    if (instance == this) {
        instance = nullptr;
        mediationAds.reset();
    }
}

// --- game-facing ---

bool AdsController::IsRewardedVideoAvailable(const std::string& where) {
    return mediationAds && mediationAds->IsRewardedVideoAvailable(where);
}

void AdsController::ShowRewardedVideo(std::function<void(bool)> pOnCompleted, std::function<void()>,
                                      const std::string& pWhere) {
    // The show event is logged only when mediation accepts the request; a refusal returns without
    // calling the callback here.
    if (!mediationAds || !mediationAds->ShowRewardedVideo(std::move(pOnCompleted), pWhere)) return;
    if (AnalyticsManager* a = AnalyticsManager::instance.load()) a->LogShowReward(pWhere, Config::currLevel);
}

bool AdsController::IsInterAdAvailable(const std::string&) {
    if (Config::GetRemoveAd()) return false;
    // The threshold level itself passes: with a value of 3, level 2 is refused and level 3 goes on
    // to the next checks.
    if (Config::currLevel < VALUE_CONFIG_INTER_LEVEL_SHOW) return false;
    if (!Config::ACTIVE_INTER_ADS) return false;
    return engine::WallClock::LocalNow() > TimeShowInterstitial();
}

void AdsController::ShowInterAd(std::function<void(bool)> pOnCompleted, const std::string& pWhere, bool isPopupBack) {
    engine::Log::Debug("ShowInterAds");
    // The checks run from policy to availability, and a refusal at any of them returns without
    // calling `pOnCompleted` or touching the cooldown.
    if (isPopupBack && !Config::ENABLE_INTER_BACK_POPUP) return;
    if (!IsInterAdAvailable(pWhere)) return;
    if (!mediationAds || !mediationAds->IsInterAvailable()) return;
    if (!mediationAds->ShowInter(std::move(pOnCompleted), pWhere)) return;
    // The cooldown is armed when the ad is shown and again in CloseInterShow, so it finally counts
    // from the close. With the default 10 s, an ad shown at 12:00:00 and closed at 12:00:30 holds
    // the next one back until after 12:00:40.
    SetTimeShowInterstitial(engine::WallClock::LocalNow().AddSeconds(TIME_SHOWREWARD_NOT_SHOWINTERTITIAL));
    if (AnalyticsManager* a = AnalyticsManager::instance.load()) a->LogShowInter(pWhere, Config::currLevel);
}

void AdsController::ShowBannerAd() {
    // The wish is recorded before any check, so it holds even when there is no mediation object or
    // ads are removed.
    isCallShowBanner = true;
    if (!mediationAds) return;
    if (!SCREEN_SHOW_BANNER)
        mediationAds->HideBannerAd();
    else if (!Config::GetRemoveAd())
        mediationAds->ShowBannerAd();
}

void AdsController::HideBannerAd() {
    isCallShowBanner = false;
    if (mediationAds) mediationAds->HideBannerAd();
}

bool AdsController::IsInterAdAvailableNotTime(const std::string&) {
    return !Config::GetRemoveAd() && mediationAds && mediationAds->IsInterAvailable();
}

void AdsController::ShowMrecAd() {
    if (!Config::GetRemoveAd() && mediationAds) mediationAds->ShowMRec();
}

void AdsController::HideMrecAd() {
    if (!Config::GetRemoveAd() && mediationAds) mediationAds->HideMRec();
}

// Calling this again within the 3 s restarts the wait, so repeated calls end in a single load.
void AdsController::DelayLoadAgainBanner() { ArmTimer("LoadBannerAds", 3.0f, [this] { LoadBannerAds(); }); }

// --- collapsible banner (the second network) ---

void AdsController::ShowBannerAdCollap() {
    isCallShowBannerCollap = true;
    AppOpenAdManager& second = AppOpenAdManager::Instance();
    if (!SCREEN_SHOW_BANNER) {
        second.HideBannerCollap();
        return;
    }
    if (Config::GetRemoveAd()) return;
    if (AppOpenAdManager::isBannerCollapLoaded) {
        second.ShowBannerCollap();
    } else {
        ShowBannerAd();
        // Marks the ordinary banner as standing in for the collapsible one, so that
        // HideBannerAdCollap knows to take it down too.
        backFillBannerCollap = true;
    }
}

void AdsController::HideBannerAdCollap() {
    isCallShowBannerCollap = false;
    AppOpenAdManager::Instance().HideBannerCollap();
    if (backFillBannerCollap) {
        backFillBannerCollap = false;
        if (isCallShowBanner) HideBannerAd();
    }
}

void AdsController::ActiveResetBannerCollap() {
    AppOpenAdManager& second = AppOpenAdManager::Instance();
    if (AppOpenAdManager::isBannerCollapLoaded) {
        // A real reset is allowed once per delay window; in between, the banner is merely shown.
        // With the default 12 s, a reset at 0 s makes a call at 5 s only show it, and a call after
        // 12 s resets it again.
        if (canResetCollapBanner) {
            second.ResetShowBannerCollap();
            ActiveCountTimeResetCollapBanner();
        } else {
            ShowBannerAdCollap();
        }
    } else {
        ShowBannerAd();
        backFillBannerCollap = true;
    }
}

void AdsController::ActiveCountTimeResetCollapBanner() {
    // Closes the window until the timer reopens it. Arming again replaces the pending timer, so
    // the full delay counts from the latest call.
    canResetCollapBanner = false;
    ArmTimer("LoadTimeResetCollapBannerDone", TIME_DELAY_RESET_COLLAPBANNER, [this] { LoadTimeResetCollapBannerDone(); });
}

// --- called by the adapters ---

void AdsController::CloseInterShow() {
    SetTimeShowInterstitial(engine::WallClock::LocalNow().AddSeconds(TIME_SHOWREWARD_NOT_SHOWINTERTITIAL));
}

void AdsController::CloseAOAShow() {
    // Pushes rather than sets, because the short app-open delay must not cut a longer one. If
    // 12:00:10 is stored and this asks for 12:00:03, 12:00:10 stays.
    PushTimeShowInterstitial(engine::WallClock::LocalNow().AddSeconds(TIME_AOA_SHOWINTERTITIAL));
}

void AdsController::CloseVideoRewarded() {
    PushTimeShowInterstitial(engine::WallClock::LocalNow().AddSeconds(TIME_DELAY_INTER_BY_REWARD_VIDEO));
}

void AdsController::RewardVideoComplete(const std::string& pWhere) {
    if (AnalyticsManager* a = AnalyticsManager::instance.load()) a->LogRewarded(pWhere, Config::currLevel);
}

void AdsController::ReloadInter(float time) {
    // The instance is looked up when the delay ends, not captured now, so an object destroyed in
    // the meantime is not used.
    RunLater(time, [] {
        if (instance) instance->LoadInterstitial();
    });
}

void AdsController::ReloadVideoReward(float time) {
    RunLater(time, [] {
        if (instance) instance->LoadRewardedAd();
    });
}

void AdsController::LoadInterstitial() {
    if (mediationAds) mediationAds->LoadInterstitial();
}

void AdsController::LoadRewardedAd() {
    if (mediationAds) mediationAds->LoadRewardedAd();
}

void AdsController::EndInitAds() {
    isInit = true;
    LoadBannerAds();
}

void AdsController::LoadBannerAds() {
    if (Config::GetRemoveAd() || !mediationAds) return;
    // An empty unit id means there is no banner to request, so the call ends quietly.
    if (!ConfigIdsAds::BannerAdUnitId().empty()) mediationAds->Request_Banner2();
}

bool AdsController::OnMainThread() { return mainThread_.load() == std::this_thread::get_id(); }

void AdsController::RunLater(float seconds, std::function<void()> fn) {
    // The dispatcher is preferred because it accepts work from any thread. Without it, the thread
    // is tested before `instance` is read, since that pointer is not atomic and belongs to the
    // main thread. The object must also be active to run the coroutine; failing all this, the call
    // is dropped with an error.
    if (MainThreadDispatcher::Exists()) {
        MainThreadDispatcher::Enqueue(WaitThen(seconds, std::move(fn)));
    } else if (OnMainThread() && instance && instance->gameObject()->activeInHierarchy()) {
        instance->StartCoroutine(WaitThen(seconds, std::move(fn)));
    } else {
        engine::Log::Error("AdsController: a delayed call was dropped: no dispatcher to run it");
    }
}

void AdsController::ArmTimer(const std::string& name, float seconds, std::function<void()> fn) {
    CancelInvoke(name);
    Invoke(name, seconds, std::move(fn));
}

void AdsController::ResetStatics() {
    // These values repeat the initialisers in the class, so a changed default has to be changed in
    // both places. `instance` and the main thread id are left as they are.
    VALUE_CONFIG_LEVEL_SHOW_RATE = 0;
    VALUE_CONFIG_INTER_LEVEL_SHOW = 0;
    TIME_SHOWREWARD_NOT_SHOWINTERTITIAL = 10.0;
    TIME_DELAY_RESET_COLLAPBANNER = 12.0f;
    TIME_DELAY_INTER_BY_REWARD_VIDEO = 5.0;
    TIME_AOA_SHOWINTERTITIAL = 1.0;
    AOA_FIRST_OPEN_ACTIVE = true;
    AOA_RESUME_ACTIVE = true;
    isCallShowBanner = true;
    isCallShowBannerCollap = true;
    VALUE_SHOW_INTER_PAUSE_GAME = 1;
    interAdShowing = false;
    rewardAdShowing = false;
    timeLastShowReward = 0;
    SCREEN_SHOW_BANNER = true;
    isUseInter = true;
    // Back to the unset mark, so the next read takes the current time.
    timeShowInterstitialMs_ = INT64_MIN;
}
