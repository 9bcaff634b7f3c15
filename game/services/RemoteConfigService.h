#pragma once
// Tunes the ad policy from remote configuration without a new build. Once analytics has started it
// registers the thirteen in-app defaults, fetches with a cache age of zero, activates, and copies
// each value into its switch on `Config` or `AdsController`, then tells the ads facade the fetch is
// done. One fetch per run; a failed or pending fetch copies nothing and the switches keep their
// initial values. Every step runs on the main thread.
//
// The copy judges what the server sent: a value of the wrong kind, NaN, infinite or outside its key's
// accepted range is refused with a log line and that switch keeps its value. The ranges are in the
// key table in RemoteConfigService.cpp.
#include <memory>

class RemoteConfigService {
public:
    static constexpr const char* CF_ACTIVE_INTER_AD = "cf_active_inter_ad";
    static constexpr const char* CF_GMA_FLAG_GDPR = "cf_gma_flag_gdpr";
    static constexpr const char* CF_LEVEL_SHOW_RATE = "cf_level_show_rate";
    static constexpr const char* CF_INTER_LEVEL_SHOW = "cf_inter_level_show";
    static constexpr const char* CF_INTER_TIME_DELAY_INTER = "cf_inter_time_delay_inter";
    static constexpr const char* CF_TIME_RESET_COLLAPBANNER = "cf_time_reset_collapbanner";
    static constexpr const char* CF_REWARD_VIDEO_TIME_DELAY_INTER = "cf_reward_video_time_delay_inter";
    static constexpr const char* CF_AOA_TIME_DELAY_INTER = "cf_aoa_time_delay_inter";
    static constexpr const char* CF_INTER_TIME_AUTO_INGAME = "cf_inter_time_auto_ingame";
    static constexpr const char* CF_ENABLE_INTER_BACK_POPUP = "cf_enable_inter_back_popup";
    static constexpr const char* CF_ENABLE_AOA_FIRST_OPEN_ACTIVE = "cf_enable_aoa_first_open_active";
    static constexpr const char* CF_ENABLE_AOA_RESUME_ACTIVE = "cf_enable_aoa_resume_active";
    static constexpr const char* CF_ENABLE_CONNECTNETWORK_ACTIVE = "cf_enable_connectnetwork_active";

    // The instance, made on first use.
    static RemoteConfigService& Instance();
    // A fresh instance for a new run (tests); pending answers to the old one are ignored.
    static void ResetInstance();

    // The in-app defaults have been applied; read by nothing.
    bool isRemoteConfigInitialized = false;

    // Registers the defaults, then fetches. Called once, when analytics starts.
    void InitializeRemoteConfig();
    // One fetch with a cache age of zero; its end goes to FetchComplete.
    void FetchDataAsync();
    // Success: activate, then copy (whatever the activation's result). Failure or pending: stop.
    void FetchComplete();
    // Copies the thirteen values into their switches, then hands over to the ads facade.
    void ChangeConfigByFetch();

    // How many copies ran in this instance's life (tests and the developer log).
    int copies() const { return copies_; }

private:
    int copies_ = 0;
};
