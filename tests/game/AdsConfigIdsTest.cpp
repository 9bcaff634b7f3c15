// The ad identifiers come from a settings file; anything of the wrong shape falls back, logged.
#include "AdsTestSupport.h"

#include <nlohmann/json.hpp>

#include <fstream>

using namespace ads_test;
using nlohmann::json;

namespace {

// Adds a way to put a settings file into the harness's data directory; each call writes over the
// one before.
class AdIds : public AdsTest {
protected:
    std::filesystem::path Write(const std::string& text) {
        const auto path = harness->dataDir() / "ads_config.json";
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(path) << text;
        return path;
    }
};

} // namespace

TEST_F(AdIds, TheShippedFileHoldsIdentifiersOfTheRightShapes) {
    // The other tests write their own files; here the one that ships is read, so a bad edit to it
    // fails at this point.
    ASSERT_TRUE(ConfigIdsAds::LoadFrom(ConfigIdsAds::DefaultFile()));
    const ConfigIdsAds::Ids ids = ConfigIdsAds::Current();
    EXPECT_TRUE(ConfigIdsAds::IsValidSdkKey(ids.mediationSdkKey));
    for (const std::string& unit : {ids.interstitialAdUnitId, ids.rewardedAdUnitId, ids.bannerAdUnitId, ids.appOpenAdUnitId}) {
        EXPECT_EQ(unit.size(), 16u);
        EXPECT_TRUE(ConfigIdsAds::IsValidMediationUnit(unit));
    }
    // No medium rectangle and nothing for the second network in this build.
    EXPECT_EQ(ids.mrecAdUnitId, "");
    // The joined string is empty only if each of the six parts is.
    EXPECT_EQ(ids.tier1 + ids.tier2 + ids.tier3 + ids.secondBannerUnit + ids.secondInterstitialUnit + ids.secondRewardedUnit, "");
    EXPECT_FALSE(log.Contains("ads config", engine::LogLevel::Warning));
}

TEST_F(AdIds, FieldsOfTheWrongShapeFallBackOneByOne) {
    const ConfigIdsAds::Ids defaults = ConfigIdsAds::Defaults();
    // A key has 86 characters. The table also tries 85, and 85 plus a blank, which has the right
    // length but a character that is not allowed.
    const std::string key(86, 'Z');
    struct Case {
        const char* what;
        std::string file;
        // What LoadFrom returns. It is true for the JSON objects here even when a field in them is
        // refused, and false for broken JSON or an array.
        bool usable;
        // Left empty where the defaults should come out unchanged.
        std::function<void(ConfigIdsAds::Ids&)> expect; // applied to the defaults
        bool warns;
    };
    const Case cases[] = {
        {"a good file", json{{"mediation_sdk_key", key}, {"interstitial_unit", "0123456789abcdef"}}.dump(), true,
         [&](ConfigIdsAds::Ids& i) {
             i.mediationSdkKey = key;
             i.interstitialAdUnitId = "0123456789abcdef";
         }, false},
        {"a key of 85 characters", json{{"mediation_sdk_key", std::string(85, 'a')}}.dump(), true, {}, true},
        {"a key with a blank", json{{"mediation_sdk_key", std::string(85, 'a') + " "}}.dump(), true, {}, true},
        {"an upper-case unit", json{{"rewarded_unit", "0123456789ABCDEF"}, {"banner_unit", "fedcba9876543210"}}.dump(), true,
         [](ConfigIdsAds::Ids& i) { i.bannerAdUnitId = "fedcba9876543210"; }, true},
        {"a unit that is a number", json{{"app_open_unit", 12}}.dump(), true, {}, true},
        {"second network units", json{{"second_network", {{"rewarded_unit", "net/1"}, {"app_open_tier_units", {"t1", "t2"}}}}}.dump(),
         true, [](ConfigIdsAds::Ids& i) {
             // The file names only two tier units, so tier3 keeps its default.
             i.secondRewardedUnit = "net/1";
             i.tier1 = "t1";
             i.tier2 = "t2";
         }, false},
        {"not JSON", "{\"mediation_sdk_key\": ", false, {}, true},
        {"a JSON array", "[1, 2]", false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise a warning from the previous case would count for this one.
        log.Clear();
        EXPECT_EQ(ConfigIdsAds::LoadFrom(Write(c.file)), c.usable);
        // Starts from the defaults each time: a load must not keep values from the file read
        // before it.
        ConfigIdsAds::Ids expected = defaults;
        if (c.expect) c.expect(expected);
        EXPECT_EQ(ConfigIdsAds::Current(), expected);
        EXPECT_EQ(log.Contains("ads config", engine::LogLevel::Warning), c.warns);
    }
    log.Clear();
    // A missing file ends like a broken one, with false, the defaults and a warning.
    EXPECT_FALSE(ConfigIdsAds::LoadFrom(harness->dataDir() / "missing.json"));
    EXPECT_EQ(ConfigIdsAds::Current(), defaults);
    EXPECT_TRUE(log.Contains("ads config", engine::LogLevel::Warning));
}
