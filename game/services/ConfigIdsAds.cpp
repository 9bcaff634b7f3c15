/*
 * Supplies the ad identifiers, read from a JSON file on first use and kept in one mutex-guarded
 * holder. Values start from built-in defaults, are overlaid with what the file gives, and pass
 * through a shape check that falls back field by field. Current loads on demand, Set replaces the
 * identifiers directly and Reset forgets them so that the next Current reads the file again.
 * Callers receive copies, so a later change does not affect what they hold.
 */
#include "game/services/ConfigIdsAds.h"

#include "engine/Log.h"
#include "engine/ui/Sprite.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>

namespace {

// An empty `ids` means nothing has been loaded since the start or the last Reset, which is what
// makes Current read the file.
struct Holder {
    std::mutex mutex;
    std::optional<ConfigIdsAds::Ids> ids;
};

Holder& H() {
    static Holder h;
    return h;
}

// Allows up to 200 bytes without control characters; empty text passes. The unsigned cast matters
// where char is signed, as bytes from 0x80 up, such as UTF-8 letters, would otherwise be negative
// and be refused.
bool IsPrintable(std::string_view text) {
    if (text.size() > 200) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

// Takes the good fields of `given` over the defaults, logging each one refused.
ConfigIdsAds::Ids Checked(const ConfigIdsAds::Ids& given) {
    // Starting from the defaults means a refused field needs no action beyond the log line, and
    // one bad field does not discard the others.
    ConfigIdsAds::Ids out = ConfigIdsAds::Defaults();
    auto refuse = [](const char* what) {
        engine::Log::Warning(engine::Str("ads config: ", what, " has the wrong shape; the placeholder is used"));
    };
    if (ConfigIdsAds::IsValidSdkKey(given.mediationSdkKey)) out.mediationSdkKey = given.mediationSdkKey;
    else refuse("mediation_sdk_key");
    // Pairs the name used in the log with a pointer to the member, so one loop can check and copy
    // fields of the same kind.
    struct Unit {
        const char* name;
        std::string ConfigIdsAds::Ids::*field;
    };
    const Unit mediation[] = {{"interstitial_unit", &ConfigIdsAds::Ids::interstitialAdUnitId},
                              {"rewarded_unit", &ConfigIdsAds::Ids::rewardedAdUnitId},
                              {"banner_unit", &ConfigIdsAds::Ids::bannerAdUnitId},
                              {"app_open_unit", &ConfigIdsAds::Ids::appOpenAdUnitId},
                              {"mrec_unit", &ConfigIdsAds::Ids::mrecAdUnitId}};
    // Empty text is a valid unit here, so a configuration can blank a unit and the default does
    // not come back.
    for (const Unit& u : mediation) {
        if (ConfigIdsAds::IsValidMediationUnit(given.*u.field))
            out.*u.field = given.*u.field;
        else
            refuse(u.name);
    }
    const Unit second[] = {{"second_network.app_open_tier_units[0]", &ConfigIdsAds::Ids::tier1},
                           {"second_network.app_open_tier_units[1]", &ConfigIdsAds::Ids::tier2},
                           {"second_network.app_open_tier_units[2]", &ConfigIdsAds::Ids::tier3},
                           {"second_network.collapsible_banner_unit", &ConfigIdsAds::Ids::secondBannerUnit},
                           {"second_network.native_unit", &ConfigIdsAds::Ids::secondNativeUnit},
                           {"second_network.interstitial_unit", &ConfigIdsAds::Ids::secondInterstitialUnit},
                           {"second_network.rewarded_unit", &ConfigIdsAds::Ids::secondRewardedUnit}};
    // These units have no fixed format to check, only the length and control-character limits of
    // IsPrintable.
    for (const Unit& u : second) {
        if (IsPrintable(given.*u.field))
            out.*u.field = given.*u.field;
        else
            refuse(u.name);
    }
    return out;
}

// A missing key quietly yields the fallback, while a key of another type is also logged. That
// keeps get<std::string>() from throwing on a number or null.
std::string Text(const nlohmann::json& obj, const char* key, const std::string& fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_string()) {
        engine::Log::Warning(engine::Str("ads config: ", key, " is not text; the placeholder is used"));
        return fallback;
    }
    return it->get<std::string>();
}

} // namespace

ConfigIdsAds::Ids ConfigIdsAds::Defaults() {
    Ids ids;
    // The label is 23 characters long and the padding adds 63, giving the 86 that IsValidSdkKey
    // demands.
    ids.mediationSdkKey = "LOCALPLACEHOLDERSDKKEY-" + std::string(86 - 23, '0');
    ids.interstitialAdUnitId = "0a1b2c3d4e5f6001";
    ids.rewardedAdUnitId = "0a1b2c3d4e5f6002";
    ids.bannerAdUnitId = "0a1b2c3d4e5f6003";
    ids.appOpenAdUnitId = "0a1b2c3d4e5f6004";
    return ids;
}

bool ConfigIdsAds::IsValidSdkKey(std::string_view key) {
    if (key.size() != 86) return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Takes either empty text or exactly 16 lowercase hex digits; "0A1B2C3D4E5F6001" fails because of
// its capitals.
bool ConfigIdsAds::IsValidMediationUnit(std::string_view unit) {
    if (unit.empty()) return true;
    if (unit.size() != 16) return false;
    for (char c : unit)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::filesystem::path ConfigIdsAds::DefaultFile() { return engine::Sprites::assetRoot() / "data" / "ads_config.json"; }

// Stores a full set of identifiers whatever happens: checked values from a readable JSON object,
// or the defaults. The result is true once the file parses as an object, even if single fields
// were refused.
bool ConfigIdsAds::LoadFrom(const std::filesystem::path& file) {
    Ids loaded = Defaults();
    bool ok = false;
    std::ifstream in(file);
    if (!in) {
        engine::Log::Warning(engine::Str("ads config: cannot read ", file.string(), "; placeholder identifiers are used"));
    } else {
        // With exceptions switched off, a syntax error comes back as a discarded value, which the
        // next test catches together with arrays and plain values.
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            engine::Log::Warning(engine::Str("ads config: ", file.string(), " is not a JSON object; placeholder identifiers are used"));
        } else {
            // Begins as a copy of the defaults, so keys absent from the file keep their default
            // through Checked.
            Ids given = loaded;
            given.mediationSdkKey = Text(j, "mediation_sdk_key", given.mediationSdkKey);
            given.interstitialAdUnitId = Text(j, "interstitial_unit", given.interstitialAdUnitId);
            given.rewardedAdUnitId = Text(j, "rewarded_unit", given.rewardedAdUnitId);
            given.bannerAdUnitId = Text(j, "banner_unit", given.bannerAdUnitId);
            given.appOpenAdUnitId = Text(j, "app_open_unit", given.appOpenAdUnitId);
            given.mrecAdUnitId = Text(j, "mrec_unit", given.mrecAdUnitId);
            auto second = j.find("second_network");
            if (second != j.end() && second->is_object()) {
                auto tiers = second->find("app_open_tier_units");
                if (tiers != second->end() && tiers->is_array()) {
                    std::string* slots[] = {&given.tier1, &given.tier2, &given.tier3};
                    // Entries keep their position: ["a", 5, "c"] sets the first and third tier and
                    // leaves the second at its default. Entries beyond the third are ignored.
                    for (std::size_t i = 0; i < 3 && i < tiers->size(); ++i)
                        if ((*tiers)[i].is_string()) *slots[i] = (*tiers)[i].get<std::string>();
                }
                given.secondBannerUnit = Text(*second, "collapsible_banner_unit", given.secondBannerUnit);
                given.secondNativeUnit = Text(*second, "native_unit", given.secondNativeUnit);
                given.secondInterstitialUnit = Text(*second, "interstitial_unit", given.secondInterstitialUnit);
                given.secondRewardedUnit = Text(*second, "rewarded_unit", given.secondRewardedUnit);
            }
            loaded = Checked(given);
            ok = true;
        }
    }
    Holder& h = H();
    // Reading and checking are finished by now, so the lock covers only the assignment and other
    // threads do not wait on the file.
    std::lock_guard lock(h.mutex);
    h.ids = loaded;
    return ok;
}

ConfigIdsAds::Ids ConfigIdsAds::Current() {
    {
        // This scope has to end before LoadFrom, which locks the same non-recursive mutex and
        // would otherwise deadlock.
        Holder& h = H();
        std::lock_guard lock(h.mutex);
        if (h.ids) return *h.ids;
    }
    LoadFrom(DefaultFile());
    Holder& h = H();
    std::lock_guard lock(h.mutex);
    // LoadFrom stores the defaults on failure as well, so a missing file still leaves a value to
    // return.
    return *h.ids;
}

// Replaces the whole set. A field of the wrong shape goes back to its default, not to the value
// held before.
void ConfigIdsAds::Set(const Ids& ids) {
    Ids checked = Checked(ids);
    Holder& h = H();
    std::lock_guard lock(h.mutex);
    h.ids = checked;
}

// Empties the holder without loading anything; the default file is read at the next Current,
// unless Set or LoadFrom fills the holder first.
void ConfigIdsAds::Reset() {
    Holder& h = H();
    std::lock_guard lock(h.mutex);
    h.ids.reset();
}
