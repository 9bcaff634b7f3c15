/*
 * Registers in-app defaults, fetches remote values and copies them into the static switches of
 * Config and AdsController. The chain is asynchronous: InitializeRemoteConfig registers the
 * defaults, its continuation starts the fetch, FetchComplete activates what arrived, and
 * ChangeConfigByFetch copies it key by key. One table holds the type, default, range and setter of
 * each key, so CopyOne can treat them by kind. A refused value or a failed fetch leaves the
 * switches as they were.
 */
#include "game/services/RemoteConfigService.h"

#include "engine/Log.h"
#include "game/services/AdsController.h"
#include "game/services/Config.h"
#include "sdk/RemoteConfig.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Selects the SDK getter and the checks in CopyOne. Double and Float share one getter, but a Float
// is narrowed before its range is tested. In the defaults only Bool is treated apart.
enum class Kind { Bool, Long, Double, Float };

// One row of the table. The setter and getter are lambdas without captures, which convert to plain
// function pointers, and both pass the value as a double whatever the switch's own type. The two
// of a row must address the same switch, or a refusal would log the wrong value as the one kept.
struct RemoteKey {
    const char* key;
    Kind kind;
    double inAppDefault; // bools as 0 / 1; every number is registered as a whole number
    // Not consulted for Bool keys, whose getter yields only true, false or nothing.
    double min, max;     // accepted range of numbers, both ends included
    void (*apply)(double value);
    double (*current)();
};

// The thirteen keys, in the order their defaults are registered.
//
// key                               read as  default  accepted      switch
// cf_active_inter_ad                bool     true     true/false    Config::ACTIVE_INTER_ADS
// cf_gma_flag_gdpr                  bool     false    true/false    Config::ENABLE_GMA_FLAG_GDPR
// cf_level_show_rate                long     0        0 .. 1000     AdsController::VALUE_CONFIG_LEVEL_SHOW_RATE
// cf_inter_level_show               long     0        0 .. 1000     AdsController::VALUE_CONFIG_INTER_LEVEL_SHOW
// cf_inter_time_delay_inter         double   10       0 .. 3600 s   AdsController::TIME_SHOWREWARD_NOT_SHOWINTERTITIAL
// cf_time_reset_collapbanner        float    12       1 .. 3600 s   AdsController::TIME_DELAY_RESET_COLLAPBANNER
// cf_reward_video_time_delay_inter  double   1        0 .. 3600 s   AdsController::TIME_DELAY_INTER_BY_REWARD_VIDEO
// cf_aoa_time_delay_inter           double   1        0 .. 3600 s   AdsController::TIME_AOA_SHOWINTERTITIAL
// cf_inter_time_auto_ingame         float    29       <= 0 is 29, up to 3600 s   Config::TIME_INTER_AUTO_INGAME
// cf_enable_inter_back_popup        bool     false    true/false    Config::ENABLE_INTER_BACK_POPUP
// cf_enable_aoa_first_open_active   bool     true     true/false    AdsController::AOA_FIRST_OPEN_ACTIVE
// cf_enable_aoa_resume_active       bool     true     true/false    AdsController::AOA_RESUME_ACTIVE
// cf_enable_connectnetwork_active   bool     true     true/false    Config::isCheckConnetNetwork
//
// Why these ranges: levels are small positive numbers (the game reports level 3) and a value past
// 32 bits would wrap when stored; a negative cooldown would let interstitials follow each other at
// once, and more than an hour is a typo, not a policy; a collapsible-banner reset below 1 s would
// reload the banner every frame. A refused value leaves the switch as it was.
const RemoteKey kKeys[] = {
    {RemoteConfigService::CF_ACTIVE_INTER_AD, Kind::Bool, 1, 0, 1,
     [](double v) { Config::ACTIVE_INTER_ADS = v != 0; }, [] { return double(Config::ACTIVE_INTER_ADS.load()); }},
    {RemoteConfigService::CF_GMA_FLAG_GDPR, Kind::Bool, 0, 0, 1,
     [](double v) { Config::ENABLE_GMA_FLAG_GDPR = v != 0; }, [] { return double(Config::ENABLE_GMA_FLAG_GDPR.load()); }},
    {RemoteConfigService::CF_LEVEL_SHOW_RATE, Kind::Long, 0, 0, 1000,
     [](double v) { AdsController::VALUE_CONFIG_LEVEL_SHOW_RATE = int(v); },
     [] { return double(AdsController::VALUE_CONFIG_LEVEL_SHOW_RATE.load()); }},
    {RemoteConfigService::CF_INTER_LEVEL_SHOW, Kind::Long, 0, 0, 1000,
     [](double v) { AdsController::VALUE_CONFIG_INTER_LEVEL_SHOW = int(v); },
     [] { return double(AdsController::VALUE_CONFIG_INTER_LEVEL_SHOW.load()); }},
    {RemoteConfigService::CF_INTER_TIME_DELAY_INTER, Kind::Double, 10, 0, 3600,
     [](double v) { AdsController::TIME_SHOWREWARD_NOT_SHOWINTERTITIAL = v; },
     [] { return AdsController::TIME_SHOWREWARD_NOT_SHOWINTERTITIAL.load(); }},
    {RemoteConfigService::CF_TIME_RESET_COLLAPBANNER, Kind::Float, 12, 1, 3600,
     [](double v) { AdsController::TIME_DELAY_RESET_COLLAPBANNER = float(v); },
     [] { return double(AdsController::TIME_DELAY_RESET_COLLAPBANNER.load()); }},
    {RemoteConfigService::CF_REWARD_VIDEO_TIME_DELAY_INTER, Kind::Double, 1, 0, 3600,
     [](double v) { AdsController::TIME_DELAY_INTER_BY_REWARD_VIDEO = v; },
     [] { return AdsController::TIME_DELAY_INTER_BY_REWARD_VIDEO.load(); }},
    {RemoteConfigService::CF_AOA_TIME_DELAY_INTER, Kind::Double, 1, 0, 3600,
     [](double v) { AdsController::TIME_AOA_SHOWINTERTITIAL = v; },
     [] { return AdsController::TIME_AOA_SHOWINTERTITIAL.load(); }},
    {RemoteConfigService::CF_INTER_TIME_AUTO_INGAME, Kind::Float, 29, 0, 3600,
     [](double v) { Config::TIME_INTER_AUTO_INGAME = float(v); },
     [] { return double(Config::TIME_INTER_AUTO_INGAME.load()); }},
    {RemoteConfigService::CF_ENABLE_INTER_BACK_POPUP, Kind::Bool, 0, 0, 1,
     [](double v) { Config::ENABLE_INTER_BACK_POPUP = v != 0; },
     [] { return double(Config::ENABLE_INTER_BACK_POPUP.load()); }},
    {RemoteConfigService::CF_ENABLE_AOA_FIRST_OPEN_ACTIVE, Kind::Bool, 1, 0, 1,
     [](double v) { AdsController::AOA_FIRST_OPEN_ACTIVE = v != 0; },
     [] { return double(AdsController::AOA_FIRST_OPEN_ACTIVE.load()); }},
    {RemoteConfigService::CF_ENABLE_AOA_RESUME_ACTIVE, Kind::Bool, 1, 0, 1,
     [](double v) { AdsController::AOA_RESUME_ACTIVE = v != 0; },
     [] { return double(AdsController::AOA_RESUME_ACTIVE.load()); }},
    {RemoteConfigService::CF_ENABLE_CONNECTNETWORK_ACTIVE, Kind::Bool, 1, 0, 1,
     [](double v) { Config::isCheckConnetNetwork = v != 0; },
     [] { return double(Config::isCheckConnetNetwork.load()); }},
};

// The copy's order (the ads layer's own order, not the table's).
const char* const kCopyOrder[] = {
    RemoteConfigService::CF_LEVEL_SHOW_RATE,
    RemoteConfigService::CF_INTER_LEVEL_SHOW,
    RemoteConfigService::CF_INTER_TIME_DELAY_INTER,
    RemoteConfigService::CF_TIME_RESET_COLLAPBANNER,
    RemoteConfigService::CF_REWARD_VIDEO_TIME_DELAY_INTER,
    RemoteConfigService::CF_ACTIVE_INTER_AD,
    RemoteConfigService::CF_GMA_FLAG_GDPR,
    RemoteConfigService::CF_ENABLE_INTER_BACK_POPUP,
    RemoteConfigService::CF_INTER_TIME_AUTO_INGAME,
    RemoteConfigService::CF_AOA_TIME_DELAY_INTER,
    RemoteConfigService::CF_ENABLE_AOA_FIRST_OPEN_ACTIVE,
    RemoteConfigService::CF_ENABLE_AOA_RESUME_ACTIVE,
    RemoteConfigService::CF_ENABLE_CONNECTNETWORK_ACTIVE,
};

// Equal to the in-app default of the same key in the table; the two need changing together to stay
// so.
constexpr float kAutoInGameFallback = 29.0f;

// Compares the text, not the pointers. A name without a row gives null, and ChangeConfigByFetch
// skips it.
const RemoteKey* Find(const std::string& key) {
    for (const RemoteKey& k : kKeys)
        if (key == k.key) return &k;
    return nullptr;
}

// Only logs: the switch is kept because CopyOne returns with this call and so never reaches apply.
// The value shown as kept is read from the live switch, which may hold an earlier remote value and
// not the default.
void Refuse(const RemoteKey& k, const std::string& what) {
    engine::Log::Warning(engine::Str("remote config: ", k.key, " = ", what, " refused; keeping ", k.current()));
}

// Reads one key through the getter of its kind, checks it and stores it. Each failed check leaves
// the function early, so apply sees accepted values only.
void CopyOne(const RemoteKey& k) {
    switch (k.kind) {
    case Kind::Bool: {
        std::optional<bool> v = sdk::RemoteConfig::GetBool(k.key);
        if (!v) return Refuse(k, "a value that is not true or false");
        k.apply(*v ? 1 : 0);
        return;
    }
    case Kind::Long: {
        std::optional<std::int64_t> v = sdk::RemoteConfig::GetLong(k.key);
        if (!v) return Refuse(k, "a value that is not a whole number");
        // Tested before apply, which casts to int: 1000 is stored, while 1001 or -1 is refused.
        if (double(*v) < k.min || double(*v) > k.max)
            return Refuse(k, engine::Str(*v, " (accepted ", k.min, " to ", k.max, ")"));
        k.apply(double(*v));
        return;
    }
    case Kind::Double:
    case Kind::Float: {
        std::optional<double> v = sdk::RemoteConfig::GetDouble(k.key);
        if (!v) return Refuse(k, "a value that is not a number");
        // Rejects NaN and infinity before the fallback below, whose !(value > 0) would otherwise
        // turn a NaN into 29.
        if (!std::isfinite(*v)) return Refuse(k, engine::Str(*v));
        // Narrowed first so that the range test sees the number that will be stored: 3600.0001
        // becomes 3600 as a float and passes.
        double value = k.kind == Kind::Float ? double(float(*v)) : *v;
        // Has to come before the range test: 0 lies within this key's range and would be stored as
        // it is, and -5 would be refused, where both should become 29. The key is wrapped in a
        // string to compare text and not addresses.
        if (k.key == std::string(RemoteConfigService::CF_INTER_TIME_AUTO_INGAME) && !(value > 0))
            value = kAutoInGameFallback;
        // Finiteness is tested again because narrowing a large finite double, such as 1e39, can
        // give infinity.
        if (!std::isfinite(value) || value < k.min || value > k.max)
            return Refuse(k, engine::Str(*v, " (accepted ", k.min, " to ", k.max, ")"));
        k.apply(value);
        return;
    }
    }
}

// Owns the single instance and is empty until Instance() fills it. Being a shared pointer, it lets
// the continuations hold weak references.
std::shared_ptr<RemoteConfigService>& Holder() {
    static std::shared_ptr<RemoteConfigService> instance;
    return instance;
}

} // namespace

RemoteConfigService& RemoteConfigService::Instance() {
    auto& h = Holder();
    if (!h) h = std::make_shared<RemoteConfigService>();
    return *h;
}

// Continuations still waiting find their weak pointer expired and do nothing, and the next
// Instance() call builds a new object. References obtained earlier must not be used after this.
void RemoteConfigService::ResetInstance() { Holder().reset(); }

namespace {

// Continuations reach the instance that asked, if it is still the live one.
std::weak_ptr<RemoteConfigService> Self(RemoteConfigService* me) {
    // For an object that is not the held one the result is empty, so lock() fails and the chain
    // ends at its first continuation.
    auto& h = Holder();
    return h.get() == me ? std::weak_ptr<RemoteConfigService>(h) : std::weak_ptr<RemoteConfigService>();
}

} // namespace

void RemoteConfigService::InitializeRemoteConfig() {
    std::vector<std::pair<std::string, sdk::ConfigDefault>> defaults;
    for (const RemoteKey& k : kKeys) {
        // Numbers go in as whole numbers even for Double and Float keys, so a fractional default
        // in the table would lose its fraction: 1.5 would be registered as 1.
        if (k.kind == Kind::Bool)
            defaults.emplace_back(k.key, sdk::ConfigDefault(k.inAppDefault != 0));
        else
            defaults.emplace_back(k.key, sdk::ConfigDefault(std::int64_t(k.inAppDefault)));
    }
    auto self = Self(this);
    // The fetch starts from the continuation, so the defaults are registered before any remote
    // value is asked for.
    sdk::RemoteConfig::SetDefaultsAsync(std::move(defaults), [self] {
        if (auto me = self.lock()) {
            me->isRemoteConfigInitialized = true;
            me->FetchDataAsync();
        }
    });
}

void RemoteConfigService::FetchDataAsync() {
    engine::Log::Info("remote config: fetching");
    auto self = Self(this);
    sdk::RemoteConfig::FetchAsync(0.0, [self] {
        if (auto me = self.lock()) me->FetchComplete();
    });
}

void RemoteConfigService::FetchComplete() {
    // The fetch callback carries no result, so the outcome is read from the SDK here. Only Success
    // goes on to activation; the other outcomes log and end the chain without a retry.
    const sdk::ConfigInfo info = sdk::RemoteConfig::Info();
    switch (info.lastFetchStatus) {
    case sdk::LastFetchStatus::Success: {
        engine::Log::Info("remote config: fetched; activating");
        auto self = Self(this);
        // The flag passed in is ignored: the copy runs whether activation reports true or false.
        sdk::RemoteConfig::ActivateAsync([self](bool) {
            if (auto me = self.lock()) me->ChangeConfigByFetch();
        });
        return;
    }
    case sdk::LastFetchStatus::Failure:
        if (info.lastFetchFailureReason == sdk::FetchFailureReason::Throttled)
            engine::Log::Info("remote config: fetch throttled; keeping the built-in policy");
        else
            engine::Log::Info("remote config: fetch failed; keeping the built-in policy");
        return;
    case sdk::LastFetchStatus::Pending:
        engine::Log::Info("remote config: fetch still pending; keeping the built-in policy");
        return;
    }
}

void RemoteConfigService::ChangeConfigByFetch() {
    // Keys are independent: one refused value does not stop those after it.
    for (const char* key : kCopyOrder)
        if (const RemoteKey* k = Find(key)) CopyOne(*k);
    // Counts finished passes, including one in which values were refused.
    ++copies_;
    engine::Log::Info("remote config: ad policy updated");
    // Called after the whole copy, so the ads side finds all accepted values in place. Without a
    // controller the switches are still set and only this call is skipped.
    if (AdsController::instance) AdsController::instance->ActiveRemoteFetchDone();
}
