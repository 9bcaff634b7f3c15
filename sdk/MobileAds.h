#pragma once
// Stand-in for the second mobile-ads SDK: initialisation with a completion, the app-state notifier
// (the app went to the background or came back: the window was minimised or restored, or lost and
// regained the focus), app-open, interstitial and rewarded ads loaded per ad unit, an anchored
// adaptive banner view, and the ad inspector.
//
// Answers come later than the call, from the pump, on the main thread unless told otherwise.
// A load for an empty ad unit fails; other loads fill as scripted. A shown ad opens, stays up for
// the scripted time, pays, gives its reward (rewarded ads) and closes.
#include "sdk/Event.h"
#include "sdk/Pump.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

enum class AppState { Background, Foreground };

struct MobileAdError {
    int code = 0;
    std::string message;
};

struct AdValue {
    std::int64_t valueMicros = 0;
    std::string currencyCode = "USD";
};

struct MobileReward {
    std::string type = "coins";
    double amount = 1;
};

struct InitializationStatus {
    bool ready = true;
};

enum class MobileAdKind { AppOpen, Interstitial, Rewarded };

// A loaded full-screen ad. Its events are raised from the pump.
class MobileFullScreenAd : public std::enable_shared_from_this<MobileFullScreenAd> {
public:
    MobileFullScreenAd(MobileAdKind kind, std::string adUnitId) : kind_(kind), unit_(std::move(adUnitId)) {}
    MobileAdKind kind() const { return kind_; }
    const std::string& adUnitId() const { return unit_; }
    std::string ResponseInfo() const { return "local:" + unit_; }

    // Loaded, not shown yet, not destroyed.
    bool CanShowAd() const;
    void Show();
    void Show(std::function<void(MobileReward)> onReward); // rewarded ads
    void Destroy();

    Event<AdValue> OnAdPaid;
    Event<> OnAdImpressionRecorded;
    Event<> OnAdClicked;
    Event<> OnAdFullScreenContentOpened;
    Event<> OnAdFullScreenContentClosed;
    Event<MobileAdError> OnAdFullScreenContentFailed;

private:
    MobileAdKind kind_;
    std::string unit_;
    std::atomic<bool> shown_{false};
    std::atomic<bool> destroyed_{false};
};
using MobileAdPtr = std::shared_ptr<MobileFullScreenAd>;

// A banner view anchored at the bottom with the adaptive size for the full screen width.
class MobileBannerView : public std::enable_shared_from_this<MobileBannerView> {
public:
    explicit MobileBannerView(std::string adUnitId) : unit_(std::move(adUnitId)) {}
    const std::string& adUnitId() const { return unit_; }
    // Extras travel with the request ("collapsible" = "bottom", ...).
    void LoadAd(std::map<std::string, std::string> extras);
    void Show();
    void Hide();
    void Destroy();
    bool visible() const { return visible_; }
    bool destroyed() const { return destroyed_; }
    std::map<std::string, std::string> lastExtras() const;

    Event<> OnBannerAdLoaded;
    Event<MobileAdError> OnBannerAdLoadFailed;

private:
    std::string unit_;
    std::atomic<bool> visible_{false};
    std::atomic<bool> destroyed_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> extras_;
};
using MobileBannerPtr = std::shared_ptr<MobileBannerView>;

class MobileAds {
public:
    // A second call answers too, once the first has finished.
    static void Initialize(std::function<void(InitializationStatus)> onComplete);
    static bool initialized();
    static void Load(MobileAdKind kind, const std::string& adUnitId,
                     std::function<void(MobileAdPtr ad, std::optional<MobileAdError> error)> onLoaded);
    static MobileBannerPtr CreateBanner(const std::string& adUnitId);
    // The debugging inspector; `onClosed` gets its error, if any, when it closes.
    static void OpenAdInspector(std::function<void(std::optional<MobileAdError>)> onClosed);

    // The request configuration: ask for non-personalised ads only. Every request from then on
    // (full-screen loads and banner loads) carries it. On until told otherwise.
    static void SetNonPersonalizedAds(bool nonPersonalized);
    static bool nonPersonalizedAds();

    // The app-state notifier. It follows the engine's pause and focus callbacks (installed by
    // Initialize); states are raised on the main thread a frame later, each change once.
    static Event<AppState>& AppStateChanged();
    static void InstallAppStateNotifier();

    // --- tests ---
    static void ScriptInitializationFrames(int frames);
    static void ScriptFills(std::vector<bool> fills); // per load, in order; then every load fills
    static void ScriptShowSeconds(double seconds);
    static void ScriptInspectorError(std::optional<MobileAdError> error);
    static void SetDelivery(Delivery delivery);
    static int initializeCalls();
    static int loadRequests();
    static int bannerLoads();
    // Requests sent for an ad unit, by what they asked for.
    static int personalizedRequests();
    static int nonPersonalizedRequests();
    static void Reset();
};

} // namespace sdk
