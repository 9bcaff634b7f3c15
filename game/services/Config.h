#pragma once
// The services layer's settings: the ad-policy switches that remote configuration overwrites,
// the start-up flags shared by the ads layer and the loading scene, and thin wrappers over the
// preference store for the remove-ads flag, the rating and the two play counters.
//
// Every member is static and lives for the whole process. The switches are atomics because the
// ad SDKs' callbacks read and write some of them from their own threads.
#include <atomic>

class Config {
public:
    Config() = delete;

    // Ad-policy switches (remote configuration may overwrite them at any moment of the run).
    static inline std::atomic<bool> ACTIVE_INTER_ADS{true};
    static inline std::atomic<bool> ENABLE_GMA_FLAG_GDPR{false};
    static inline std::atomic<bool> isCheckConnetNetwork{true};   // read by nothing
    static inline std::atomic<bool> ENABLE_INTER_BACK_POPUP{false};
    static inline std::atomic<float> TIME_INTER_AUTO_INGAME{29.0f}; // seconds; read by nothing

    // Start-up flags. FIRST_LOAD_ADS_DONE only ever goes from false to true within a run.
    static inline std::atomic<bool> FIRST_LOAD_ADS_DONE{false};
    // The next return to the foreground may show an app-open ad.
    static inline std::atomic<bool> showInterOnPause{true};

    // The level every ad event reports and the interstitial gate compares; never changes.
    static inline std::atomic<int> currLevel{3};

    // Stored keys.
    static constexpr const char* REMOVE_AD = "remove_Ad";
    static constexpr const char* RATE = "rate";
    static constexpr const char* TIME_FIRST_OPEN_GAME = "time_first_open_game";
    static constexpr const char* CACHE_RETENT_GAME = "cache_retent_game";
    static constexpr const char* COUNT_DAY_PLAY_GAME = "count_day_play_game";
    static constexpr const char* DAY_CHECK_ACTIVE = "day_check_active";
    static constexpr const char* COUNT_DAY_ACTIVE = "count_day_active";

    // True exactly when "remove_Ad" reads 1.
    static bool GetRemoveAd();
    // Stores "remove_Ad" = 1 and flushes. Changes nothing already on screen.
    static void SetRemoveAd();
    // Stores "rate" = 1 and flushes.
    static void SetRate();
    // The next return to the foreground shows no app-open ad. Stores nothing.
    static void ActiveShowPopupRate();

    // Counts a start on a new day of the year ("day_check_active", "count_day_active") and sets the
    // "days_playing" user property. True when a day had been counted before and the day changed.
    static bool CheckNewDay();
    // Updates the days-since-first-start counters ("time_first_open_game", "cache_retent_game",
    // "count_day_play_game"); on the first start also sets the "level_reach" user property.
    static void CheckRetent();

    // Back to the values a new process starts with (tests run many "processes" in one).
    static void ResetStatics();
};
