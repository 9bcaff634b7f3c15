/*
 * Keeps one stored app-open, interstitial and rewarded ad plus one collapsible banner, and
 * replaces each by asking the ad SDK for another. Each full-screen kind follows the same path: a
 * load request answers in a callback, the ad is stored under `mutex_`, a show call takes a copy of
 * the pointer, and the closed or failed event starts the next load. Work that touches the facade,
 * the reward completion or banner visibility is passed to the main thread. `inited` must be set
 * before the interstitial and rewarded ads count as ready or a banner is requested.
 */
#include "game/services/AppOpenAdManager.h"

#include "engine/Log.h"
#include "game/services/AdsController.h"
#include "game/services/Config.h"
#include "game/services/ConfigIdsAds.h"
#include "game/services/MainThreadDispatcher.h"
#include "game/services/MediationAdsController.h"

#include <cstdio>
#include <memory>
#include <random>

namespace {

// The pointer is a function-local static, so it is built on first use, and ResetInstance can
// destroy the manager while the holder itself stays.
std::unique_ptr<AppOpenAdManager>& Holder() {
    static std::unique_ptr<AppOpenAdManager> h;
    return h;
}

// Builds a random GUID in text form from two 64-bit values. The masks clear the version and
// variant bits before setting them: low bits 0xABCD of `a` become 0x4BCD, and top bits 0xFFFF of
// `b` become 0xBFFF.
std::string NewGuid() {
    std::random_device rd;
    std::mt19937_64 gen((std::uint64_t(rd()) << 32) ^ rd());
    std::uint64_t a = gen(), b = gen();
    a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull; // version 4
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull; // variant 1
    // The groups take 8+4+4+4+12 digits and four dashes, 36 characters, and the last element holds
    // the terminating zero.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", unsigned(a >> 32), unsigned((a >> 16) & 0xFFFF),
                  unsigned(a & 0xFFFF), unsigned(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

void OnMain(std::function<void()> fn) { MainThreadDispatcher::Enqueue(std::move(fn)); }

// May be null, so callers test the result before using it.
AdsController* Facade() { return AdsController::instance; }

} // namespace

AppOpenAdManager& AppOpenAdManager::Instance() {
    auto& h = Holder();
    if (!h) h = std::make_unique<AppOpenAdManager>();
    return *h;
}

// Destroying the instance resets its tier, flags and stored ads, but the statics outlive it and
// have to be put back one by one. References from Instance() and callbacks that captured `this`
// must not be used after this call.
void AppOpenAdManager::ResetInstance() {
    Holder().reset();
    inited = false;
    ConfigOpenApp = true;
    ConfigResumeApp = true;
    ResumeFromAds = false;
    _bannerView.reset();
    isActiveCountTimeLoaded = isActiveBannerCollap = firstShowBanner = isBannerLoaded = isBannerCollapLoaded = false;
}

// A stored ad is not enough: the SDK must have initialised and the ad itself must still agree to
// be shown. The method takes `mutex_`, which is not recursive, so never call it while holding that
// lock.
bool AppOpenAdManager::IsInterstitialReady() const {
    std::lock_guard lock(mutex_);
    return inited && interstitialAd_ && interstitialAd_->CanShowAd();
}

bool AppOpenAdManager::IsRewardedReady() const {
    std::lock_guard lock(mutex_);
    return inited && rewardedAd_ && rewardedAd_->CanShowAd();
}

// Ignores the ad's age, so it can be true for an ad that IsAdAvailable already refuses as too old.
bool AppOpenAdManager::hasAppOpenAd() const {
    std::lock_guard lock(mutex_);
    return ad_ != nullptr;
}

// --- interstitial ---

void AppOpenAdManager::LoadInterstitialAd() {
    const std::string unit = ConfigIdsAds::_adInterID();
    if (unit.empty()) return;
    {
        // The old ad is destroyed and the slot emptied before the request goes out, so
        // IsInterstitialReady answers false until a new ad arrives. The lock ends before the SDK
        // call because the answer takes the same lock.
        std::lock_guard lock(mutex_);
        if (interstitialAd_) interstitialAd_->Destroy();
        interstitialAd_.reset();
    }
    engine::Log::Info("Loading the interstitial ad.");
    sdk::MobileAds::Load(sdk::MobileAdKind::Interstitial, unit,
                         [this](sdk::MobileAdPtr ad, std::optional<sdk::MobileAdError> error) {
                             // A failed load is only logged. The slot stays empty until something
                             // calls LoadInterstitialAd again.
                             if (error || !ad) {
                                 engine::Log::Error(engine::Str("interstitial ad failed to load an ad with error : ",
                                                                error ? error->message : "no ad"));
                                 return;
                             }
                             engine::Log::Info("Interstitial ad loaded with response : " + ad->ResponseInfo());
                             {
                                 std::lock_guard lock(mutex_);
                                 interstitialAd_ = ad;
                             }
                             SubscribeInterstitial(ad);
                         });
}

void AppOpenAdManager::SubscribeInterstitial(const sdk::MobileAdPtr& ad) {
    ad->OnAdPaid.Subscribe([](sdk::AdValue v) {
        engine::Log::Info(engine::Str("Interstitial ad paid ", v.valueMicros, " ", v.currencyCode, "."));
    });
    ad->OnAdImpressionRecorded.Subscribe([] { engine::Log::Info("Interstitial ad recorded an impression."); });
    ad->OnAdClicked.Subscribe([] { engine::Log::Info("Interstitial ad was clicked."); });
    ad->OnAdFullScreenContentOpened.Subscribe([] {
        engine::Log::Info("Interstitial ad full screen content opened.");
        AdsController::interAdShowing = true;
    });
    // Closing starts the next load at once, so another ad can be ready for the next show.
    // `interAdShowing` is cleared through the main-thread queue, and only after CloseInterShow has
    // returned.
    ad->OnAdFullScreenContentClosed.Subscribe([this] {
        engine::Log::Info("Interstitial ad full screen content closed.");
        LoadInterstitialAd();
        AdsController::CloseInterShow();
        OnMain([] { AdsController::interAdShowing = false; });
    });
    // A failed show also uses up the ad, so it is reloaded as after a close, but CloseInterShow is
    // not called because nothing was displayed.
    ad->OnAdFullScreenContentFailed.Subscribe([this](sdk::MobileAdError e) {
        engine::Log::Error("Interstitial ad failed to open full screen content with error : " + e.message);
        LoadInterstitialAd();
        OnMain([] { AdsController::interAdShowing = false; });
    });
}

bool AppOpenAdManager::ShowInterstitialAd() {
    if (ConfigIdsAds::_adInterID().empty()) return false;
    if (!IsInterstitialReady()) {
        engine::Log::Error("Interstitial ad is not ready yet.");
        return false;
    }
    // Copies the pointer under the lock and shows the ad outside it, because the ad's events can
    // lead to LoadInterstitialAd, which locks `mutex_` itself.
    sdk::MobileAdPtr ad;
    {
        std::lock_guard lock(mutex_);
        ad = interstitialAd_;
    }
    // The full-screen ad takes the player out of the game; clearing this keeps the return from
    // also bringing up an app-open ad.
    Config::showInterOnPause = false;
    engine::Log::Info("Showing interstitial ad.");
    ad->Show();
    return true;
}

// --- rewarded ---

void AppOpenAdManager::LoadRewardedAd() {
    const std::string unit = ConfigIdsAds::_adRewardID();
    if (unit.empty()) return;
    {
        std::lock_guard lock(mutex_);
        // As with the interstitial, the slot is emptied first, so IsRewardedReady is false between
        // this request and its successful answer.
        if (rewardedAd_) rewardedAd_->Destroy();
        rewardedAd_.reset();
    }
    engine::Log::Info("Loading the rewarded ad.");
    sdk::MobileAds::Load(sdk::MobileAdKind::Rewarded, unit,
                         [this](sdk::MobileAdPtr ad, std::optional<sdk::MobileAdError> error) {
                             if (error || !ad) {
                                 engine::Log::Error(engine::Str("Rewarded ad failed to load an ad with error : ",
                                                                error ? error->message : "no ad"));
                                 return;
                             }
                             engine::Log::Info("Rewarded ad loaded with response : " + ad->ResponseInfo());
                             {
                                 std::lock_guard lock(mutex_);
                                 rewardedAd_ = ad;
                             }
                             SubscribeRewarded(ad);
                         });
}

void AppOpenAdManager::SubscribeRewarded(const sdk::MobileAdPtr& ad) {
    ad->OnAdPaid.Subscribe([](sdk::AdValue v) {
        engine::Log::Info(engine::Str("Rewarded ad paid ", v.valueMicros, " ", v.currencyCode, "."));
    });
    ad->OnAdImpressionRecorded.Subscribe([] { engine::Log::Info("Rewarded ad recorded an impression."); });
    ad->OnAdClicked.Subscribe([] { engine::Log::Info("Rewarded ad was clicked."); });
    ad->OnAdFullScreenContentOpened.Subscribe([] {
        engine::Log::Info("Rewarded ad full screen content opened.");
        AdsController::rewardAdShowing = true;
    });
    // The reload starts straight away, while the facade call, the completion and the flag reset
    // run together on the main thread. A completion still pending at that point means no reward
    // has been handled, so it is answered with false.
    ad->OnAdFullScreenContentClosed.Subscribe([this] {
        engine::Log::Info("Rewarded ad full screen content closed.");
        LoadRewardedAd();
        OnMain([this] {
            if (AdsController* facade = Facade()) facade->CloseVideoRewarded();
            if (pendingRewarded_) {
                // The callback is moved out and the member cleared before the call, because `done`
                // may start another rewarded ad and store a new completion, which clearing
                // afterwards would erase. The explicit null is needed since a moved-from
                // std::function has no specified content.
                auto done = std::move(pendingRewarded_);
                pendingRewarded_ = nullptr;
                done(false);
            }
            AdsController::rewardAdShowing = false;
        });
    });
    ad->OnAdFullScreenContentFailed.Subscribe([this](sdk::MobileAdError e) {
        engine::Log::Error("Rewarded ad failed to open full screen content with error : " + e.message);
        LoadRewardedAd();
        OnMain([] { AdsController::rewardAdShowing = false; });
    });
}

bool AppOpenAdManager::ShowRewardedAd(std::function<void(bool)> pOnCompleted, const std::string& pWhere) {
    if (ConfigIdsAds::_adRewardID().empty()) return false;
    // Kept in a member because the reward task reads it later, after this call has returned.
    strWhere = pWhere.empty() ? "unknown" : pWhere;
    if (!IsRewardedReady()) {
        if (pOnCompleted) pOnCompleted(false);
        return false;
    }
    sdk::MobileAdPtr ad;
    {
        std::lock_guard lock(mutex_);
        ad = rewardedAd_;
    }
    // As for the interstitial, coming back from this ad must not trigger an app-open ad.
    Config::showInterOnPause = false;
    // Must be stored before Show, since the reward and close events look for the completion here.
    pendingRewarded_ = std::move(pOnCompleted);
    // When the reward task runs before the close task, it answers true and empties
    // `pendingRewarded_`, so the close task finds nothing and does not add a false. The facade is
    // told of the reward even if no completion was given.
    ad->Show([this](sdk::MobileReward) {
        OnMain([this] {
            if (pendingRewarded_) {
                auto done = std::move(pendingRewarded_);
                pendingRewarded_ = nullptr;
                done(true);
            }
            if (AdsController* facade = Facade()) facade->RewardVideoComplete(strWhere);
        });
    });
    return true;
}

// --- app-open (its own start, used only without a mediation app-open unit) ---

void AppOpenAdManager::LoadAd() {
    // Runs on the main thread, since it changes banner visibility. With ads removed nothing is
    // requested, yet the first load is marked done so that code watching the flag does not wait
    // for ads.
    OnMain([this] {
        if (Config::GetRemoveAd()) {
            Config::FIRST_LOAD_ADS_DONE = true;
            return;
        }
        // Hiding also clears `isActiveBannerCollap`, so the banner queued next starts out as not
        // wanted on screen.
        HideBannerCollap();
        MainThreadDispatcher::EnqueueTime2([this] { LoadBannerAd(); });
        LoadAOA();
        LoadInterstitialAd();
    });
}

// Requests the app-open ad of the current tier and moves down one tier after each failure. If
// tiers 1 and 2 fail, `tierIndex` goes 1, 2, 3; a failure at 3 makes it 4, which resets it to 1
// and ends the chain, so a later call begins at the first tier again.
void AppOpenAdManager::LoadAOA() {
    // Copied so that the log in the answer names the tier that was requested, even if `tierIndex`
    // has changed since.
    const int tier = tierIndex;
    engine::Log::Info(engine::Str("Start request Open App Ads Tier ", tier));
    const std::string unit = tier == 1 ? ConfigIdsAds::ID_TIER_1() : tier == 2 ? ConfigIdsAds::ID_TIER_2() : ConfigIdsAds::ID_TIER_3();
    sdk::MobileAds::Load(sdk::MobileAdKind::AppOpen, unit,
                         [this, tier](sdk::MobileAdPtr ad, std::optional<sdk::MobileAdError> error) {
                             // Runs for every answer, failed tiers included, so the mediation side
                             // does not depend on this network finding an ad.
                             if (auto m = MediationAdsController::Live()) m->FirstLoadAds();
                             if (error || !ad) {
                                 engine::Log::Info(engine::Str("Failed to load the ad. (reason: ",
                                                               error ? error->message : "no ad", "), tier ", tier));
                                 if (++tierIndex > 3) {
                                     tierIndex = 1;
                                     return;
                                 }
                                 LoadAOA();
                                 return;
                             }
                             {
                                 // The ad and its load time change under one lock because
                                 // IsAdAvailable reads them as a pair. An ad still held is
                                 // destroyed before it is replaced.
                                 std::lock_guard lock(mutex_);
                                 if (ad_) ad_->Destroy();
                                 ad_ = ad;
                                 loadTime_ = engine::WallClock::UtcNow();
                             }
                             tierIndex = 1;
                             // Only an ad that arrives while the first-open window is open is
                             // shown by itself. Setting `showFirstOpen` closes the window, so the
                             // reloads made after each close just fill the slot.
                             if (!showFirstOpen && ConfigOpenApp && AdsController::AOA_FIRST_OPEN_ACTIVE) {
                                 ShowAdIfAvailable();
                                 showFirstOpen = true;
                             }
                             Config::FIRST_LOAD_ADS_DONE = true;
                         });
}

bool AppOpenAdManager::IsAdAvailable() const {
    std::lock_guard lock(mutex_);
    // The limit is 14400 seconds: an ad loaded 14399 seconds ago still counts, one loaded 14400
    // seconds ago does not.
    return ad_ && engine::WallClock::UtcNow().SecondsSince(loadTime_) < 4 * 3600.0;
}

void AppOpenAdManager::ShowAdIfAvailable() {
    OnMain([this] {
        if (Config::GetRemoveAd()) return;
        // A missing or expired ad starts a load and this call ends there, without waiting for the
        // answer.
        if (!IsAdAvailable()) {
            LoadAOA();
            return;
        }
        if (isShowingAd) return;
        sdk::MobileAdPtr ad;
        {
            std::lock_guard lock(mutex_);
            ad = ad_;
        }
        // Clears the slot only if it still holds the ad that was shown. A load that finished in
        // the meantime may have stored a newer ad, which has to survive.
        auto drop = [this, ad] {
            std::lock_guard lock(mutex_);
            if (ad_ == ad) ad_.reset();
        };
        ad->OnAdFullScreenContentOpened.Subscribe([this] {
            engine::Log::Info("Displayed app open ad");
            isShowingAd = true;
        });
        // The used ad is dropped before LoadAOA, so the slot does not offer it again while the
        // next one loads.
        ad->OnAdFullScreenContentClosed.Subscribe([this, drop] {
            engine::Log::Info("Closed app open ad");
            drop();
            isShowingAd = false;
            LoadAOA();
            AdsController::CloseAOAShow();
        });
        ad->OnAdFullScreenContentFailed.Subscribe([this, drop](sdk::MobileAdError e) {
            engine::Log::Info("Failed to present the ad (reason: " + e.message + ")");
            drop();
            LoadAOA();
        });
        ad->OnAdImpressionRecorded.Subscribe([] { engine::Log::Info("Recorded app open ad impression"); });
        ad->OnAdPaid.Subscribe([](sdk::AdValue v) {
            engine::Log::Info(engine::Str("Received paid event. (currency: ", v.currencyCode, ", value: ", v.valueMicros, ")"));
        });
        Config::showInterOnPause = false;
        ad->Show();
    });
}

// --- collapsible banner ---

void AppOpenAdManager::ResetActiveLoadBannerCollap(float seconds) {
    // Arms a timeout for a banner request. If no answer has come when it fires,
    // `isActiveCountTimeLoaded` is cleared and LoadBannerAd can run again. Without a facade no
    // timer is armed.
    if (AdsController* facade = Facade())
        facade->ArmTimer("ResetActiveLoadBannerCollapActive", seconds, [this] { ResetActiveLoadBannerCollapActive(); });
}

// Starts one banner request at a time, with `isActiveCountTimeLoaded` as the in-flight mark. A
// loaded or failed answer clears it, and so does the 6-second timer.
void AppOpenAdManager::LoadBannerAd() {
    if (!inited || isActiveCountTimeLoaded) return;
    isActiveCountTimeLoaded = true;
    ResetActiveLoadBannerCollap(6.0f);
    // This request takes the place of a waiting retry, which would otherwise fire and start
    // another load.
    if (AdsController* facade = Facade()) facade->CancelTimer("ReloadBannerCollapFail");
    if (_bannerView) _bannerView->Destroy();
    isBannerLoaded = false;
    isBannerCollapLoaded = false;
    _bannerView = sdk::MobileAds::CreateBanner(ConfigIdsAds::_adUnitId());
    sdk::MobileBannerView* view = _bannerView.get();
    view->OnBannerAdLoaded.Subscribe([this, view] {
        isBannerLoaded = true;
        isBannerCollapLoaded = true;
        isActiveCountTimeLoaded = false;
        OnMain([this, view] {
            // The view may have been replaced or destroyed while this task was queued. The
            // captured pointer is only compared, never dereferenced, so a stale answer is dropped
            // here.
            if (_bannerView.get() != view) return;
            AdsController* facade = Facade();
            if (!facade) return;
            // Read before ShowBannerCollap below sets `firstShowBanner`, so the facade's countdown
            // is started here only when no banner has been asked for yet.
            if (!firstShowBanner) facade->ActiveCountTimeResetCollapBanner();
            facade->CancelTimer("ResetActiveLoadBannerCollapActive");
            // The collapsible banner may appear when the facade's own banner has not been called
            // for, or when it is meant to fill in for it. Otherwise the new view is hidden again.
            if (!AdsController::isCallShowBanner || facade->backFillBannerCollap) {
                if (isActiveBannerCollap) {
                    isBannerLoaded = false;
                    ShowBannerCollap();
                } else {
                    ShowBannerCollap();
                    // ShowBannerCollap has just set this to true. Putting it back to false marks
                    // the display as not requested, so the queued task hides the banner unless a
                    // real show request arrives first.
                    isActiveBannerCollap = false;
                    MainThreadDispatcher::EnqueueTime1([this] {
                        if (!isActiveBannerCollap) HideBannerCollap();
                    });
                }
            } else {
                MainThreadDispatcher::EnqueueTime1([this] { HideBannerCollap(); });
            }
        });
    });
    // Clears the in-flight mark first, since the retry armed for 5 seconds later goes through
    // LoadBannerAd, which returns at once while the mark is set.
    view->OnBannerAdLoadFailed.Subscribe([this](sdk::MobileAdError e) {
        engine::Log::Info("collapsible banner failed to load: " + e.message);
        isBannerLoaded = false;
        isBannerCollapLoaded = false;
        isActiveCountTimeLoaded = false;
        OnMain([this] {
            if (AdsController* facade = Facade()) {
                facade->CancelTimer("ResetActiveLoadBannerCollapActive");
                facade->ArmTimer("ReloadBannerCollapFail", 5.0f, [this] { ReloadBannerCollapFail(); });
            }
        });
    });
    // Each request carries a new identifier, so no two loads share one.
    view->LoadAd({{"collapsible", "bottom"}, {"collapsible_request_id", NewGuid()}});
}

// The wish to show is recorded before the view is checked. With no view, LoadBannerAd starts, and
// its loaded answer finds `isActiveBannerCollap` true and keeps the banner up.
void AppOpenAdManager::ShowBannerCollap() {
    isActiveBannerCollap = true;
    firstShowBanner = true;
    if (!_bannerView) {
        LoadBannerAd();
        return;
    }
    // Marks the loaded banner as used, which ResetShowBannerCollap reads to decide whether a fresh
    // one is needed.
    isBannerLoaded = false;
    if (AdsController* facade = Facade(); facade && facade->backFillBannerCollap) {
        // The back-fill request is met by this show, so it is cleared and the facade's banner is
        // taken down before this one appears.
        facade->backFillBannerCollap = false;
        facade->HideBannerAd();
    }
    _bannerView->Show();
}

void AppOpenAdManager::HideBannerCollap() {
    // Cleared even without a view, so a load still under way does not treat its banner as
    // requested.
    isActiveBannerCollap = false;
    if (_bannerView) _bannerView->Hide();
}

void AppOpenAdManager::ResetShowBannerCollap() {
    // Drops the view only if a banner was shown before, no request is in flight and the loaded
    // banner has been used. ShowBannerCollap then finds no view and loads a new one; a loaded
    // banner not yet shown is kept and displayed instead.
    if (firstShowBanner && !isActiveCountTimeLoaded && !isBannerLoaded && _bannerView) {
        _bannerView->Destroy();
        _bannerView.reset();
    }
    ShowBannerCollap();
}
