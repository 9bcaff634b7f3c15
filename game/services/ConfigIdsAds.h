#pragma once
// The ad-network identifiers of this build: the mediation SDK key and its four ad units, and the
// second network's units (all empty here, which keeps that network's formats off).
//
// They are settings, not code: assets/data/ads_config.json holds them. The file is read on first
// use; a field of the wrong shape (the key is 86 letters, digits, '-' or '_'; a mediation unit is
// 16 lower-case hex digits or empty) is logged and takes the placeholder default, and a file that
// is missing or unreadable leaves every field at its default. Safe from any thread.
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

class ConfigIdsAds {
public:
    ConfigIdsAds() = delete;

    struct Ids {
        std::string mediationSdkKey;
        std::string interstitialAdUnitId;
        std::string rewardedAdUnitId;
        std::string bannerAdUnitId;
        std::string appOpenAdUnitId;
        std::string mrecAdUnitId;                  // empty: no medium rectangle
        std::string tier1, tier2, tier3;           // the second network's app-open units
        std::string secondBannerUnit;              // its collapsible banner
        std::string secondNativeUnit;
        std::string secondInterstitialUnit;
        std::string secondRewardedUnit;
        bool operator==(const Ids&) const = default;
    };

    // Placeholders of the right shapes.
    static Ids Defaults();
    static Ids Current();

    static std::string MediationSdkKey() { return Current().mediationSdkKey; }
    static std::string InterstitialAdUnitId() { return Current().interstitialAdUnitId; }
    static std::string RewardedAdUnitId() { return Current().rewardedAdUnitId; }
    static std::string BannerAdUnitId() { return Current().bannerAdUnitId; }
    static std::string AppOpenAdUnitId() { return Current().appOpenAdUnitId; }
    static std::string MRecAdUnitId() { return Current().mrecAdUnitId; }
    static std::string ID_TIER_1() { return Current().tier1; }
    static std::string ID_TIER_2() { return Current().tier2; }
    static std::string ID_TIER_3() { return Current().tier3; }
    static std::string _adUnitId() { return Current().secondBannerUnit; }
    static std::string _adNativeId() { return Current().secondNativeUnit; }
    static std::string _adInterID() { return Current().secondInterstitialUnit; }
    static std::string _adRewardID() { return Current().secondRewardedUnit; }

    // The mediation SDK's position numbers: 7 bottom centre, 1 top centre.
    static constexpr int bannerPosition = 7;
    static constexpr int adViewPositionMrec = 1;

    // Remote configuration calls it after its copy; nothing to do.
    static void FetchRemoteDone() {}

    static bool IsValidSdkKey(std::string_view key);
    static bool IsValidMediationUnit(std::string_view unit); // 16 lower-case hex digits, or empty

    // assets/data/ads_config.json under the asset folder.
    static std::filesystem::path DefaultFile();
    // Reads `file` in place of the current settings; false (logged) when it could not be used at
    // all, and then the defaults hold.
    static bool LoadFrom(const std::filesystem::path& file);
    // Settings given in code (tests); fields of the wrong shape are refused as from the file.
    static void Set(const Ids& ids);
    // Forget what was read: the next use reads the default file again.
    static void Reset();
};
