#pragma once
// Stand-in for the ad-mediation SDK: a key and an initialisation, then per format (app-open,
// interstitial, rewarded, banner) load, ready test and show by ad-unit identifier, with loaded,
// load-failed, displayed, display-failed, hidden, reward and revenue callbacks.
//
// Like every stand-in it answers later than the call, from the pump: by default on the pump's
// worker thread (as the real SDK calls back from its own threads), or on the main thread. What
// each format does is scripted: which loads fill (a list, then a seeded probability), how long a
// load takes, whether a display fails, how long an ad stays up, when the reward comes relative to
// the close, the revenue and the paying network's name.
//
// Headless, a shown ad stays up for its scripted time and then closes. When the game has a canvas,
// a full-screen ad also puts a panel over everything (its placement, a countdown and a close
// button) and a visible banner a bar at the bottom centre.
//
// Loads asked before the initialisation has finished wait for it (the game asks for its first
// interstitial and rewarded ads right after asking to initialise). Every call is safe from any
// thread; scripts and test queries too.
#include "engine/Math.h"
#include "sdk/Event.h"
#include "sdk/Pump.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sdk {

enum class MediationFormat { AppOpen, Interstitial, Rewarded, Banner };
// The SDK's format label: "APPOPEN", "INTER", "REWARDED", "BANNER".
const char* MediationFormatName(MediationFormat format);

enum class MediationErrorCode {
    Unspecified = -1,
    NoFill = 204,
    AdLoadFailed = -5001,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
    SdkNotInitialized = -5601,
};
// "NoFill", "AdLoadFailed", ...
const char* MediationErrorCodeName(MediationErrorCode code);

struct MediationAdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;
    std::string networkName;
    std::string placement;
    double revenue = 0; // USD for this impression
};

struct MediationErrorInfo {
    MediationErrorCode code = MediationErrorCode::Unspecified;
    std::string message;
};

struct MediationReward {
    std::string label;
    int amount = 0;
};

struct MediationSdkConfiguration {
    std::string countryCode;
};

// The callbacks of one format. A banner raises loaded, load failed and revenue only.
struct MediationFormatEvents {
    Event<std::string, MediationAdInfo> OnAdLoadedEvent;
    Event<std::string, MediationErrorInfo> OnAdLoadFailedEvent;
    Event<std::string, MediationAdInfo> OnAdDisplayedEvent;
    Event<std::string, MediationErrorInfo, MediationAdInfo> OnAdDisplayFailedEvent;
    Event<std::string, MediationAdInfo> OnAdHiddenEvent;
    Event<std::string, MediationReward, MediationAdInfo> OnAdReceivedRewardEvent;
    Event<std::string, MediationAdInfo> OnAdRevenuePaidEvent;
};

// A rewarded ad's end: the reward before the close, the close before the reward (some networks
// report it so), or a close without reward (the viewer left early).
enum class RewardTiming { RewardThenClose, CloseThenReward, CloseWithoutReward };

struct MediationAdScript {
    std::vector<bool> fills;      // one per load, in order; when used up, fillProbability decides
    double fillProbability = 1.0; // drawn from a generator seeded with `seed`
    std::uint32_t seed = 1;
    double loadSeconds = 0.5;     // from the request (or the end of the initialisation) to its answer
    MediationErrorCode failureCode = MediationErrorCode::NoFill;
    bool displayFails = false;
    double showSeconds = 3.0;     // how long a shown ad stays up unless the viewer closes it
    RewardTiming rewardTiming = RewardTiming::RewardThenClose;
    double revenue = 0.0125;
    std::string networkName = "LocalNetwork";
    double bannerRefreshSeconds = 30.0; // a banner loads a new creative this often (0: never)
};

// The stand-in's banner bar at the bottom centre, in canvas units of the 1920 x 1080 reference
// screen: screens keep this strip's height free of their own panels.
inline constexpr engine::Vector2 kBannerBarSize{970.0f, 120.0f};

// Banner positions, as the SDK numbers them.
enum class BannerPosition {
    TopLeft = 0, TopCenter = 1, TopRight = 2, Centered = 3, CenterLeft = 4, CenterRight = 5,
    BottomLeft = 6, BottomCenter = 7, BottomRight = 8,
};

class MediationAds {
public:
    static void SetSdkKey(const std::string& key);
    static std::string sdkKey();
    // Answers with OnSdkInitializedEvent after the scripted time. A second call does nothing.
    static void InitializeSdk();
    static bool IsInitialized();
    static MediationSdkConfiguration GetSdkConfiguration();
    static Event<MediationSdkConfiguration>& OnSdkInitializedEvent();

    static MediationFormatEvents& Events(MediationFormat format);

    // Whether the player allows personalised ads; every request sent to the networks from then on
    // carries it. False (non-personalised ads) until told.
    static void SetHasUserConsent(bool hasConsent);
    static bool hasUserConsent();

    // One ad per unit: a load while one is loading or ready does nothing.
    static void LoadAd(MediationFormat format, const std::string& adUnitId);
    static bool IsAdReady(MediationFormat format, const std::string& adUnitId);
    // An ad that is not ready, or a second full-screen ad, answers with display failed.
    static void ShowAd(MediationFormat format, const std::string& adUnitId, const std::string& placement = "",
                       const std::string& customData = "");

    // The banner of a unit: shown from its creation until hidden, it loads by itself (after the
    // initialisation) and then refreshes; it is drawn while shown and loaded.
    static void CreateBanner(const std::string& adUnitId, BannerPosition position);
    static void SetBannerExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value);
    static void SetBannerPlacement(const std::string& adUnitId, const std::string& placement);
    static void SetBannerBackgroundColor(const std::string& adUnitId, engine::Vector4 color);
    static void ShowBanner(const std::string& adUnitId);
    static void HideBanner(const std::string& adUnitId);
    static void DestroyBanner(const std::string& adUnitId);

    // The viewer closes the full-screen ad on screen now (its close button); a rewarded ad closed
    // before its time gives no reward.
    static void CloseShowingAd();

    // --- state, for the overlay and tests ---
    struct BannerState {
        bool created = false;
        bool visible = false; // shown by the app
        bool loaded = false;
        BannerPosition position = BannerPosition::BottomCenter;
        std::string placement;
        std::map<std::string, std::string> extras;
        engine::Vector4 background{0, 0, 0, 1};
        int loads = 0; // answered loads, refreshes included
    };
    static BannerState Banner(const std::string& adUnitId);
    static bool IsShowing();
    static MediationFormat ShowingFormat();
    static std::string ShowingPlacement();
    static double ShowRemainingSeconds();

    // --- tests ---
    static void Script(MediationFormat format, MediationAdScript script);
    static void ScriptInitialization(double seconds, std::string countryCode = "US");
    // Where callbacks run (the worker thread unless told otherwise).
    static void SetDelivery(Delivery delivery);
    static int LoadRequests(MediationFormat format);
    static int ShowRequests(MediationFormat format);
    // Requests sent to the networks (loads that start, banner loads and refreshes) that asked for
    // personalised ads, or for non-personalised ones.
    static int SentRequests(MediationFormat format, bool personalized);
    // Back to a new process: no key, not initialised, no consent, default scripts, every handler
    // dropped.
    static void Reset();
};

} // namespace sdk
