/*
 * Runs the mediation SDK's banner, interstitial, rewarded and app-open ads, with a second network
 * as fallback for interstitial and rewarded shows. Setup subscribes to the SDK's start, and that
 * event hooks up the formats; from then on a closed or failed full-screen ad loads the next one,
 * and a failed load leads to a delayed retry. StartLoadAOA is the other entry: it passes the
 * consent step if that is enabled, then starts the second network and the app-open ads. SDK
 * callbacks hold only weak pointers to the controller, and work that touches game objects is
 * queued for the main thread.
 */
#include "game/services/MediationAdsController.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "game/services/AdsController.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/AppOpenAdManager.h"
#include "game/services/Config.h"
#include "game/services/ConfigIdsAds.h"
#include "game/services/MainThreadDispatcher.h"
#include "sdk/Consent.h"

#include <algorithm>
#include <mutex>

namespace {

using sdk::MediationAds;
using sdk::MediationFormat;

// Guards the weak reference below, which Create writes and Live reads, possibly on different
// threads.
std::mutex& LiveMutex() {
    static std::mutex m;
    return m;
}

// Weak, so that this registry does not keep a controller alive: Live returns null once the last
// owner has let go.
std::weak_ptr<MediationAdsController>& LiveRef() {
    static std::weak_ptr<MediationAdsController> w;
    return w;
}

// The result of Enqueue is dropped: without a dispatcher the action is lost and the logged error
// is the only trace.
void OnMain(std::function<void()> fn) { MainThreadDispatcher::Enqueue(std::move(fn)); }

AnalyticsManager* Analytics() { return AnalyticsManager::instance.load(); }

} // namespace

std::shared_ptr<MediationAdsController> MediationAdsController::Create() {
    // A shared_ptr must own the object before any set-up method runs, because weak_from_this gives
    // an empty pointer otherwise and every callback would then do nothing.
    std::shared_ptr<MediationAdsController> made(new MediationAdsController());
    std::lock_guard lock(LiveMutex());
    // A later Create takes over the registration; an earlier controller lives on with its owners
    // but Live no longer finds it.
    LiveRef() = made;
    return made;
}

std::shared_ptr<MediationAdsController> MediationAdsController::Live() {
    std::lock_guard lock(LiveMutex());
    return LiveRef().lock();
}

MediationAdsController::~MediationAdsController() {
    std::vector<std::function<void()>> all;
    {
        std::lock_guard lock(unsubscribersMutex_);
        // The list is taken under the lock and run after it, so no event code runs while this
        // mutex is held.
        all.swap(unsubscribers_);
    }
    for (auto& unsubscribe : all) unsubscribe();
}

void MediationAdsController::AddUnsubscriber(std::function<void()> fn) {
    std::lock_guard lock(unsubscribersMutex_);
    unsubscribers_.push_back(std::move(fn));
}

// Doubles the wait with each failure. Callers raise their count first, so failure 1 waits 2 s,
// failure 3 waits 8 s, and from failure 6 on it stays at 64 s. The clamp also keeps the shift
// within range for a negative or very large count.
float MediationAdsController::RetryDelaySeconds(int failures) {
    return float(1 << std::clamp(failures, 0, 6));
}

template <class E, class F>
void MediationAdsController::Subscribe(E& event, F&& handler) {
    const auto token = event.Subscribe(std::forward<F>(handler));
    // The event is captured by reference and the token by value, so the event must outlive this
    // controller, whose destructor runs the unsubscriber.
    AddUnsubscriber([&event, token] { event.Unsubscribe(token); });
}

// --- set-up ---

void MediationAdsController::Setup() {
    isMRecAdActive = !ConfigIdsAds::MRecAdUnitId().empty();
    // A repeated Setup sets the key and calls the SDK's initialisation again but subscribes only
    // once; a second subscription would hook up all the formats twice.
    if (!setUp_) {
        setUp_ = true;
        std::weak_ptr<MediationAdsController> weak = weak_from_this();
        Subscribe(MediationAds::OnSdkInitializedEvent(), [weak](sdk::MediationSdkConfiguration) {
            if (auto self = weak.lock()) self->OnSdkInitialized();
        });
    }
    // Both the key and the subscription above must be in place before InitializeSdk, or the SDK
    // would start without its key and its initialised event could pass unheard.
    MediationAds::SetSdkKey(ConfigIdsAds::MediationSdkKey());
    engine::Log::Info(MediationAds::hasUserConsent() ? "mediation: ad requests may be personalised"
                                                     : "mediation: ad requests are non-personalised");
    MediationAds::InitializeSdk();
}

void MediationAdsController::OnSdkInitialized() {
    engine::Log::Info("mediation SDK initialised");
    if (!Config::GetRemoveAd()) {
        InitBannerAds();
        InitInterstitialAds();
        InitRewardedAds();
        // The facade's part (its banner request) runs on the main thread.
        OnMain([] {
            if (AdsController::instance) AdsController::instance->EndInitAds();
        });
    } else {
        // With ads removed, rewarded ads are the only mediation format that stays. Their first
        // load is requested here because FirstLoadAds, which does it otherwise, is called when an
        // app-open ad has loaded, and none is loaded in this case.
        InitRewardedAds();
        LoadRewardedAd();
    }
}

void MediationAdsController::FirstLoadAds() {
    // The exchange reads and clears the flag in one step, so of several calls, even from different
    // threads, only one goes on to load.
    if (!isFirstLoad.exchange(false)) return;
    LoadInterstitial();
    LoadRewardedAd();
    if (isMRecAdActive) LoadMRecAds();
}

// The same loads as FirstLoadAds without its once-only guard: each call requests them again.
void MediationAdsController::LoadAgainWhenAOAFail() {
    LoadInterstitial();
    LoadRewardedAd();
    if (isMRecAdActive) LoadMRecAds();
}

void MediationAdsController::LoadInterstitial() {
    MediationAds::LoadAd(MediationFormat::Interstitial, ConfigIdsAds::InterstitialAdUnitId());
}

void MediationAdsController::LoadRewardedAd() {
    MediationAds::LoadAd(MediationFormat::Rewarded, ConfigIdsAds::RewardedAdUnitId());
}

void MediationAdsController::LoadAppOpen() {
    MediationAds::LoadAd(MediationFormat::AppOpen, ConfigIdsAds::AppOpenAdUnitId());
}

// Reports one paid impression to analytics, with the amount in US dollars and the country from the
// SDK's configuration. The revenue handlers call it directly, so it runs on whatever thread raised
// the event.
void MediationAdsController::ReportRevenue(const sdk::MediationAdInfo& info) {
    if (AnalyticsManager* a = Analytics())
        a->LogValueAds(kAdPlatform, info.networkName, info.adUnitIdentifier, info.adFormat, info.revenue, "USD",
                       info.placement, MediationAds::GetSdkConfiguration().countryCode);
}

// --- banner ---

void MediationAdsController::InitBannerAds() {
    if (!ConfigIdsAds::_adUnitId().empty())
        OnMain([] {
            if (AdsController::instance) AdsController::instance->HideBannerAd();
        });
    std::weak_ptr<MediationAdsController> weak = weak_from_this();
    auto& ev = MediationAds::Events(MediationFormat::Banner);
    // Subscribed by hand instead of through Subscribe because the handler needs its own token to
    // remove itself after the first load.
    bannerFirstLoadToken_ = ev.OnAdLoadedEvent.Subscribe([weak](std::string, sdk::MediationAdInfo) {
        auto self = weak.lock();
        if (!self) return;
        self->isFirstLoadBanner = true;
        OnMain([weak] {
            auto me = weak.lock();
            if (!me) return;
            // Decided when this runs on the main thread, not when the load finished, so the game's
            // latest wish counts: hidden if no banner was called for, shown if one was and no
            // medium rectangle is active, and otherwise left as it is.
            if (!AdsController::isCallShowBanner)
                me->HideBannerAd();
            else if (!me->isActiveMRec)
                me->ShowBannerAd();
        });
        // Later loads are refreshes: they must not touch what the game asked for.
        MediationAds::Events(MediationFormat::Banner).OnAdLoadedEvent.Unsubscribe(self->bannerFirstLoadToken_);
    });
    // Covers a controller that is destroyed before any banner has loaded. The token is copied so
    // that the unsubscriber needs nothing from the controller.
    const std::uint64_t token = bannerFirstLoadToken_;
    AddUnsubscriber([token] { MediationAds::Events(MediationFormat::Banner).OnAdLoadedEvent.Unsubscribe(token); });
    Subscribe(ev.OnAdRevenuePaidEvent, [weak](std::string, sdk::MediationAdInfo info) {
        if (auto self = weak.lock()) self->ReportRevenue(info);
    });
}

void MediationAdsController::Request_Banner2() {
    if (AdsController::SCREEN_SHOW_BANNER) LoadBanner();
}

void MediationAdsController::LoadBanner() {
    const std::string unit = ConfigIdsAds::BannerAdUnitId();
    // The banner is created first, since the calls after it address it by its unit.
    MediationAds::CreateBanner(unit, sdk::BannerPosition(ConfigIdsAds::bannerPosition));
    MediationAds::SetBannerExtraParameter(unit, "adaptive_banner", "true");
    MediationAds::SetBannerPlacement(unit, "Banner");
    // All four channels are zero, alpha included, so the area behind the ad is transparent.
    MediationAds::SetBannerBackgroundColor(unit, {0, 0, 0, 0});
}

void MediationAdsController::ShowBannerAd() { MediationAds::ShowBanner(ConfigIdsAds::BannerAdUnitId()); }
void MediationAdsController::HideBannerAd() { MediationAds::HideBanner(ConfigIdsAds::BannerAdUnitId()); }

// --- interstitial ---

void MediationAdsController::InitInterstitialAds() {
    std::weak_ptr<MediationAdsController> weak = weak_from_this();
    auto& ev = MediationAds::Events(MediationFormat::Interstitial);
    Subscribe(ev.OnAdLoadedEvent, [weak](std::string, sdk::MediationAdInfo) {
        auto self = weak.lock();
        if (!self) return;
        engine::Log::Info("Interstitial loaded");
        // A successful load ends the back-off: the next failure counts as the first again and
        // waits 2 s.
        self->interstitialRetryAttempt = 0;
        OnMain([] {
            if (AnalyticsManager* a = Analytics()) a->LogInterSuccLoaded();
        });
    });
    Subscribe(ev.OnAdLoadFailedEvent, [weak](std::string, sdk::MediationErrorInfo error) {
        auto self = weak.lock();
        if (!self) return;
        // The local copy keeps the count this failure produced, even if another event changes the
        // counter before the delay is worked out.
        const int n = ++self->interstitialRetryAttempt;
        engine::Log::Info(engine::Str("Interstitial failed to load with error code: ", sdk::MediationErrorCodeName(error.code)));
        AdsController::ReloadInter(RetryDelaySeconds(n));
    });
    Subscribe(ev.OnAdDisplayedEvent, [](std::string, sdk::MediationAdInfo) {
        engine::Log::Info("Interstitial displayed");
        // Set directly on the event's thread, whereas the handlers below clear it through the
        // queue. An app-state check queued before the clearing therefore still sees the ad as
        // showing.
        AdsController::interAdShowing = true;
    });
    Subscribe(ev.OnAdDisplayFailedEvent, [weak](std::string, sdk::MediationErrorInfo, sdk::MediationAdInfo) {
        auto self = weak.lock();
        if (!self) return;
        // The next ad is requested at once; the back-off comes in only if that load fails as well.
        self->LoadInterstitial();
        OnMain([] { AdsController::interAdShowing = false; });
    });
    Subscribe(ev.OnAdHiddenEvent, [weak](std::string, sdk::MediationAdInfo) {
        auto self = weak.lock();
        if (!self) return;
        engine::Log::Info("Interstitial dismissed");
        self->LoadInterstitial();
        AdsController::CloseInterShow();
        OnMain([] { AdsController::interAdShowing = false; });
    });
    Subscribe(ev.OnAdRevenuePaidEvent, [weak](std::string, sdk::MediationAdInfo info) {
        if (auto self = weak.lock()) self->ReportRevenue(info);
    });
}

// Asks mediation first and the second network only when that has nothing, the same order in which
// ShowInter chooses.
bool MediationAdsController::IsInterAvailable() {
    return MediationAds::IsAdReady(MediationFormat::Interstitial, ConfigIdsAds::InterstitialAdUnitId()) ||
           AppOpenAdManager::Instance().IsInterstitialReady();
}

bool MediationAdsController::ShowInter(std::function<void(bool)> pOnCompleted, const std::string& placement) {
    const std::string unit = ConfigIdsAds::InterstitialAdUnitId();
    if (MediationAds::IsAdReady(MediationFormat::Interstitial, unit)) {
        // Must come before the show: the ad can send the app to the background, and this stops
        // OnAppStateChanged from adding an app-open ad when the player comes back.
        Config::showInterOnPause = false;
        MediationAds::ShowAd(MediationFormat::Interstitial, unit, placement.empty() ? "unknown" : placement);
        // True means that a show was started, not that the ad was seen or closed; the callback
        // runs before this method returns.
        if (pOnCompleted) pOnCompleted(true);
        return true;
    }
    if (AppOpenAdManager::Instance().ShowInterstitialAd()) {
        if (pOnCompleted) pOnCompleted(true);
        return true;
    }
    if (pOnCompleted) pOnCompleted(false);
    return false;
}

// --- rewarded ---

void MediationAdsController::InitRewardedAds() {
    std::weak_ptr<MediationAdsController> weak = weak_from_this();
    auto& ev = MediationAds::Events(MediationFormat::Rewarded);
    Subscribe(ev.OnAdLoadedEvent, [weak](std::string, sdk::MediationAdInfo) {
        auto self = weak.lock();
        if (!self) return;
        engine::Log::Info("Rewarded ad loaded");
        self->rewardedRetryAttempt = 0;
        OnMain([] {
            if (AnalyticsManager* a = Analytics()) a->LogVRSuccLoaded();
        });
    });
    Subscribe(ev.OnAdLoadFailedEvent, [weak](std::string, sdk::MediationErrorInfo error) {
        auto self = weak.lock();
        if (!self) return;
        // Rewarded ads have their own counter, so failed interstitials do not lengthen their
        // waits.
        const int n = ++self->rewardedRetryAttempt;
        engine::Log::Info(engine::Str("Rewarded ad failed to load with error code: ", sdk::MediationErrorCodeName(error.code)));
        AdsController::ReloadVideoReward(RetryDelaySeconds(n));
    });
    Subscribe(ev.OnAdDisplayedEvent, [](std::string, sdk::MediationAdInfo) {
        engine::Log::Info("Rewarded ad displayed");
        AdsController::rewardAdShowing = true;
    });
    Subscribe(ev.OnAdDisplayFailedEvent, [weak](std::string, sdk::MediationErrorInfo error, sdk::MediationAdInfo) {
        auto self = weak.lock();
        if (!self) return;
        engine::Log::Info(engine::Str("Rewarded ad failed to display with error code: ", sdk::MediationErrorCodeName(error.code)));
        self->LoadRewardedAd();
        OnMain([] { AdsController::rewardAdShowing = false; });
    });
    Subscribe(ev.OnAdReceivedRewardEvent, [weak](std::string, sdk::MediationReward, sdk::MediationAdInfo) {
        // Only tests that the controller still exists. The queued action looks it up again,
        // because it may be gone by the time the main thread gets there.
        if (!weak.lock()) return;
        engine::Log::Info("Rewarded ad received reward");
        // The game's completion callback runs in here, hence the main thread. Queue order also
        // matters: a reward reported before the close is handled first, so ClickCloseVideo then
        // finds no callback left to answer.
        OnMain([weak] {
            if (auto me = weak.lock()) me->VideoRewardComplete();
        });
        OnMain([] { AdsController::rewardAdShowing = false; });
    });
    Subscribe(ev.OnAdHiddenEvent, [weak](std::string, sdk::MediationAdInfo) {
        auto self = weak.lock();
        if (!self) return;
        engine::Log::Info("Rewarded ad dismissed");
        self->LoadRewardedAd();
        OnMain([weak] {
            if (auto me = weak.lock()) me->ClickCloseVideo();
        });
        OnMain([] { AdsController::rewardAdShowing = false; });
    });
    Subscribe(ev.OnAdRevenuePaidEvent, [weak](std::string, sdk::MediationAdInfo info) {
        if (auto self = weak.lock()) self->ReportRevenue(info);
    });
}

bool MediationAdsController::IsRewardedVideoAvailable(const std::string&) {
    return MediationAds::IsAdReady(MediationFormat::Rewarded, ConfigIdsAds::RewardedAdUnitId()) ||
           AppOpenAdManager::Instance().IsRewardedReady();
}

bool MediationAdsController::ShowRewardedVideo(std::function<void(bool)> pOnCompleted, const std::string& pWhere) {
    // Kept in a member for VideoRewardComplete, which runs later and has no placement of its own.
    strWhere = pWhere.empty() ? "unknown" : pWhere;
    const std::string unit = ConfigIdsAds::RewardedAdUnitId();
    if (MediationAds::IsAdReady(MediationFormat::Rewarded, unit)) {
        Config::showInterOnPause = false;
        MediationAds::ShowAd(MediationFormat::Rewarded, unit, pWhere);
        // The reward and close handlers reach this member through the main-thread queue, frames
        // later, so when the show is started on the main thread, storing the callback after ShowAd
        // is early enough.
        mOnRewardedAdCompleted = std::move(pOnCompleted);
        ++rewardedShows_;
        return true;
    }
    // Here the callback moves on to the second network; mOnRewardedAdCompleted and the show count
    // stay as they were.
    return AppOpenAdManager::Instance().ShowRewardedAd(std::move(pOnCompleted), pWhere);
}

void MediationAdsController::VideoRewardComplete() {
    if (mOnRewardedAdCompleted) {
        // The member is emptied before the call, so the callback runs once and may itself start
        // another rewarded show without losing the new callback. The explicit nullptr is needed
        // because a moved-from std::function is left in an unspecified state.
        auto done = std::move(mOnRewardedAdCompleted);
        mOnRewardedAdCompleted = nullptr;
        done(true);
    }
    if (AdsController::instance) AdsController::instance->RewardVideoComplete(strWhere);
}

void MediationAdsController::ClickCloseVideo() {
    if (AdsController::instance) AdsController::instance->CloseVideoRewarded();
    // No callback left means the reward was already answered or nobody asked for an answer. A
    // callback without a facade is answered with false at once, since there is no object to run
    // the waiting coroutine on. Otherwise the wait below decides.
    if (!mOnRewardedAdCompleted || !AdsController::instance) {
        if (mOnRewardedAdCompleted) {
            auto done = std::move(mOnRewardedAdCompleted);
            mOnRewardedAdCompleted = nullptr;
            done(false);
        }
        return;
    }
    // Some networks report the close a moment before the reward: give it that moment before
    // telling the game there is no reward.
    const std::uint64_t show = rewardedShows_;
    std::weak_ptr<MediationAdsController> weak = weak_from_this();
    // The pointer and the number are parameters, not captures: the lambda is a temporary, and
    // captures would be gone when the coroutine resumes, while parameters are kept in its frame.
    AdsController::instance->StartCoroutine([](std::weak_ptr<MediationAdsController> w, std::uint64_t s) -> engine::Routine {
        // Real time, so the answer arrives even while the game stands at time scale 0.
        co_await engine::WaitForSecondsRealtime{kLateRewardGraceSeconds};
        auto me = w.lock();
        // Gives up if the controller is gone, the reward has meanwhile taken the callback, or a
        // newer show has begun. If show 4 closes and show 5 starts during the wait, s is 4 and
        // rewardedShows_ is 5, so the callback of show 5 is not answered with false.
        if (!me || me->rewardedShows_ != s || !me->mOnRewardedAdCompleted) co_return;
        auto done = std::move(me->mOnRewardedAdCompleted);
        me->mOnRewardedAdCompleted = nullptr;
        done(false);
    }(weak, show));
}

// --- app-open, consent and the second network ---

void MediationAdsController::StartLoadAOA() {
    const bool removed = Config::GetRemoveAd();
    // This flag is otherwise raised when an app-open ad has loaded. With ads removed none will
    // load, so it is raised here, or whatever waits for it would go on waiting.
    if (removed) Config::FIRST_LOAD_ADS_DONE = true;
    if (Config::ENABLE_GMA_FLAG_GDPR) {
        ConsentStep();
        return;
    }
    InitSecondNetwork(!removed);
}

void MediationAdsController::InitSecondNetwork(bool withAppOpen) {
    engine::Log::Info(sdk::MobileAds::nonPersonalizedAds() ? "second network: ad requests are non-personalised"
                                                           : "second network: ad requests may be personalised");
    std::weak_ptr<MediationAdsController> weak = weak_from_this();
    sdk::MobileAds::Initialize([weak, withAppOpen](sdk::InitializationStatus) {
        auto self = weak.lock();
        if (!self) return;
        AppOpenAdManager::Instance().InitActive();
        // Ad removal is checked again because the network's answer can come well after the call.
        // Rewarded ads are loaded in either case.
        if (withAppOpen && !Config::GetRemoveAd()) self->InitAppOpenAds();
        AppOpenAdManager::Instance().LoadRewardedAd();
    });
}

void MediationAdsController::ConsentStep() {
    // Only one step at a time: a second one would save the frozen time scale 0 as the value to
    // restore.
    if (consentRunning_) return;
    consentRunning_ = true;
    const std::uint64_t run = ++consentRun_;
    sdk::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    // The game stands still from here until EndConsentStep puts this saved scale back, so each
    // outcome handled below goes through that method.
    timescaleCache = engine::Time::timeScale();
    engine::Time::SetTimeScale(0.0f);

    std::weak_ptr<MediationAdsController> weak = weak_from_this();
    // Returns the controller only while this very step is open. If step 1 has timed out, its late
    // answer finds consentRunning_ false, or consentRun_ at 2 when another step has begun, and
    // gets null either way.
    auto current = [weak, run]() -> std::shared_ptr<MediationAdsController> {
        auto self = weak.lock();
        return self && self->consentRunning_ && self->consentRun_ == run ? self : nullptr;
    };
    if (AdsController::instance) {
        AdsController::instance->StartCoroutine([](decltype(current) still) -> engine::Routine {
            // The time scale is 0 during this step, so a wait in scaled seconds would never end.
            co_await engine::WaitForSecondsRealtime{kConsentTimeoutSeconds};
            if (auto self = still()) {
                engine::Log::Warning("consent: no answer in time; the game goes on without the app-open ad");
                self->EndConsentStep();
            }
        }(current));
    }
    sdk::ConsentInformation::Update(parameters, [current](std::optional<sdk::ConsentFormError> error) {
        auto self = current();
        if (!self) return;
        if (error) {
            engine::Log::Error("consent: information update failed: " + error->message);
            self->EndConsentStep();
            return;
        }
        // Nested in the update's callback because only updated consent information tells whether a
        // form is required.
        sdk::ConsentForm::LoadAndShowConsentFormIfRequired([current](std::optional<sdk::ConsentFormError> formError) {
            auto me = current();
            if (!me) return;
            if (formError) {
                engine::Log::Error("consent: the form failed: " + formError->message);
                me->EndConsentStep();
                return;
            }
            // Ended before the check below, so the game runs again even when consent does not
            // allow ad requests and the second network is not started.
            me->EndConsentStep();
            if (!sdk::ConsentInformation::CanRequestAds()) return;
            me->InitSecondNetwork(!Config::GetRemoveAd());
        });
    });
}

// Clearing the flag also makes the timeout and any callback still pending give up, so a step is
// ended only once and the restored time scale is not overwritten by a late answer.
void MediationAdsController::EndConsentStep() {
    consentRunning_ = false;
    engine::Time::SetTimeScale(timescaleCache);
}

void MediationAdsController::InitAppOpenAds() {
    const std::string unit = ConfigIdsAds::AppOpenAdUnitId();
    if (unit.empty()) return;
    std::weak_ptr<MediationAdsController> weak = weak_from_this();
    // The token doubles as the mark that the app-open events are hooked up: while it is set,
    // another call only requests a load.
    if (!appStateToken_) {
        // Kept in a member instead of going through Subscribe, so that OnDestroy can end this
        // subscription before the destructor does.
        appStateToken_ = sdk::MobileAds::AppStateChanged().Subscribe([weak](sdk::AppState state) {
            if (auto self = weak.lock()) self->OnAppStateChanged(state);
        });
        const auto token = appStateToken_;
        AddUnsubscriber([token] { sdk::MobileAds::AppStateChanged().Unsubscribe(token); });

        auto& ev = MediationAds::Events(MediationFormat::AppOpen);
        Subscribe(ev.OnAdHiddenEvent, [weak](std::string, sdk::MediationAdInfo) {
            auto self = weak.lock();
            if (!self) return;
            self->LoadAppOpen();
            self->isShowingAd = false;
            AdsController::CloseAOAShow();
        });
        Subscribe(ev.OnAdLoadedEvent, [weak](std::string, sdk::MediationAdInfo) {
            auto self = weak.lock();
            if (!self) return;
            self->appOpenRetryAttempt = 0;
            self->FirstLoadAds();
            AppOpenAdManager& second = AppOpenAdManager::Instance();
            // Shows the ad straight after loading once only; later loads wait for a return to the
            // app. While either switch is off, showFirstOpen stays false, so a load that comes
            // after both are on can still lead to that show.
            if (!second.showFirstOpen && AppOpenAdManager::ConfigOpenApp && AdsController::AOA_FIRST_OPEN_ACTIVE) {
                self->ShowAdIfReady();
                second.showFirstOpen = true;
            }
            Config::FIRST_LOAD_ADS_DONE = true;
        });
        // Offline, every load fails at once: waiting before the next one keeps that from spinning.
        Subscribe(ev.OnAdLoadFailedEvent, [weak](std::string, sdk::MediationErrorInfo error) {
            auto self = weak.lock();
            if (!self) return;
            const int n = ++self->appOpenRetryAttempt;
            engine::Log::Info(engine::Str("App open ad failed to load with error code: ", sdk::MediationErrorCodeName(error.code)));
            AdsController::RunLater(RetryDelaySeconds(n), [weak] {
                if (auto me = weak.lock()) me->LoadAppOpen();
            });
        });
        Subscribe(ev.OnAdDisplayFailedEvent, [weak](std::string, sdk::MediationErrorInfo, sdk::MediationAdInfo) {
            if (auto self = weak.lock()) self->LoadAppOpen();
        });
        Subscribe(ev.OnAdDisplayedEvent, [weak](std::string, sdk::MediationAdInfo) {
            if (auto self = weak.lock()) self->isShowingAd = true;
        });
        Subscribe(ev.OnAdRevenuePaidEvent, [weak](std::string, sdk::MediationAdInfo info) {
            if (auto self = weak.lock()) self->ReportRevenue(info);
        });
    }
    LoadAppOpen();
}

void MediationAdsController::ShowAdIfReady() {
    std::weak_ptr<MediationAdsController> weak = weak_from_this();
    OnMain([weak] {
        auto self = weak.lock();
        // Checked when the action runs, not when the show was asked for: in the frames between,
        // ads may have been removed or another app-open ad may have appeared.
        if (!self || Config::GetRemoveAd() || self->isShowingAd) return;
        Config::showInterOnPause = false;
        const std::string unit = ConfigIdsAds::AppOpenAdUnitId();
        // Without a ready ad this request shows nothing, now or later; it only starts a load that
        // a later request can use.
        if (MediationAds::IsAdReady(MediationFormat::AppOpen, unit))
            MediationAds::ShowAd(MediationFormat::AppOpen, unit);
        else
            self->LoadAppOpen();
    });
}

void MediationAdsController::OnAppStateChanged(sdk::AppState state) {
    if (state != sdk::AppState::Foreground) return;
    std::weak_ptr<MediationAdsController> weak = weak_from_this();
    OnMain([weak] {
        auto self = weak.lock();
        if (!self) return;
        // showInterOnPause acts as a skip for one return. After an ad cleared it, the next return
        // to the foreground finds false, shows nothing and sets it to true; the return after that
        // may show an app-open ad, provided no interstitial or rewarded ad is showing.
        if (Config::showInterOnPause && !AdsController::interAdShowing && !AdsController::rewardAdShowing)
            self->ShowAdIfReady();
        else
            Config::showInterOnPause = true;
    });
}

void MediationAdsController::OnDestroy() {
    // Ends only the app-state subscription, so returns to the app no longer trigger ads; the
    // format events stay subscribed until the destructor runs.
    if (appStateToken_) sdk::MobileAds::AppStateChanged().Unsubscribe(appStateToken_);
    appStateToken_ = 0;
}
