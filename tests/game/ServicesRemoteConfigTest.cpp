// Remote configuration: the fetch's outcomes, the copy's conversions and the refusal of values
// that make no sense, and the hand-over to the ads facade.
#include "ServicesTestSupport.h"

#include "engine/DataPaths.h"
#include "game/services/AdsController.h"
#include "game/services/AnalyticsManager.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

using namespace services_test;
using nlohmann::json;

namespace {

// Test fixture that puts an AdsController in place before analytics starts, so the hand-over of a
// finished copy has a receiver. A test prepares the server file or scripts the fetch, calls
// Launch, and compares the whole switch map with Initial plus the changes it expects. Comparing
// every switch at once also catches a key that writes into the wrong one.
class RemoteCopy : public ServicesTest {
protected:
    RemoteCopy() {
        auto* services = engine::GameObject::Create("services");
        ads = services->AddComponent<AdsController>();
        services->AddComponent<MainThreadDispatcher>();
    }

    // Opening the stream truncates the file, so a second call replaces the whole server content
    // instead of adding to it. The stream is a temporary and closes at the end of the statement,
    // so the values are on disk before a launch reads them.
    void WriteServer(const json& values) {
        std::ofstream(engine::DataPaths::File(sdk::RemoteConfig::kDefaultFileName)) << values.dump();
    }
    // Starts analytics, which starts remote configuration, and lets every step answer.
    void Launch() {
        engine::GameObject::Create("analytics")->AddComponent<AnalyticsManager>();
        // Eight frames are enough at the default answer delay. A test that raises the delay with
        // SetAnswerFrames has to run the remaining frames itself.
        Frames(8);
    }

    // Every switch the copy writes, as numbers.
    static std::map<std::string, double> Switches() {
        // Flags, whole numbers and times all widen to double, with false as 0 and true as 1, so
        // one comparison covers them. The fractions the tests expect here, such as 25.5 and 0.25,
        // are exact in binary, so exact equality holds.
        return {
            {"cf_active_inter_ad", Config::ACTIVE_INTER_ADS},
            {"cf_gma_flag_gdpr", Config::ENABLE_GMA_FLAG_GDPR},
            {"cf_level_show_rate", AdsController::VALUE_CONFIG_LEVEL_SHOW_RATE},
            {"cf_inter_level_show", AdsController::VALUE_CONFIG_INTER_LEVEL_SHOW},
            {"cf_inter_time_delay_inter", AdsController::TIME_SHOWREWARD_NOT_SHOWINTERTITIAL},
            {"cf_time_reset_collapbanner", AdsController::TIME_DELAY_RESET_COLLAPBANNER},
            {"cf_reward_video_time_delay_inter", AdsController::TIME_DELAY_INTER_BY_REWARD_VIDEO},
            {"cf_aoa_time_delay_inter", AdsController::TIME_AOA_SHOWINTERTITIAL},
            {"cf_inter_time_auto_ingame", Config::TIME_INTER_AUTO_INGAME},
            {"cf_enable_inter_back_popup", Config::ENABLE_INTER_BACK_POPUP},
            {"cf_enable_aoa_first_open_active", AdsController::AOA_FIRST_OPEN_ACTIVE},
            {"cf_enable_aoa_resume_active", AdsController::AOA_RESUME_ACTIVE},
            {"cf_enable_connectnetwork_active", Config::isCheckConnetNetwork},
        };
    }
    // Before any copy.
    static std::map<std::string, double> Initial() {
        // Tests copy this map and overwrite only the keys they expect to move. It has to match the
        // values the statics hold after ResetStatics.
        return {
            {"cf_active_inter_ad", 1},        {"cf_gma_flag_gdpr", 0},
            {"cf_level_show_rate", 0},        {"cf_inter_level_show", 0},
            {"cf_inter_time_delay_inter", 10}, {"cf_time_reset_collapbanner", 12},
            {"cf_reward_video_time_delay_inter", 5}, {"cf_aoa_time_delay_inter", 1},
            {"cf_inter_time_auto_ingame", 29}, {"cf_enable_inter_back_popup", 0},
            {"cf_enable_aoa_first_open_active", 1}, {"cf_enable_aoa_resume_active", 1},
            {"cf_enable_connectnetwork_active", 1},
        };
    }

    // Not owned. After a Relaunch the old pointer belongs to the previous launch, so the table
    // tests assign it anew before they read from it.
    AdsController* ads = nullptr;
};

} // namespace

TEST_F(RemoteCopy, ServerValuesLandInTheirSwitchesAndTheFacadeHearsOfIt) {
    // Each value differs from the switch's starting value, so a key that is never copied cannot
    // pass by coincidence.
    WriteServer({{"cf_active_inter_ad", false}, {"cf_gma_flag_gdpr", true}, {"cf_level_show_rate", 2},
                 {"cf_inter_level_show", 4}, {"cf_inter_time_delay_inter", 25.5}, {"cf_time_reset_collapbanner", 30},
                 {"cf_reward_video_time_delay_inter", 7}, {"cf_aoa_time_delay_inter", 3},
                 {"cf_inter_time_auto_ingame", 45}, {"cf_enable_inter_back_popup", true},
                 {"cf_enable_aoa_first_open_active", false}, {"cf_enable_aoa_resume_active", false},
                 {"cf_enable_connectnetwork_active", false}});
    Launch();
    EXPECT_EQ(Switches(), (std::map<std::string, double>{
                              {"cf_active_inter_ad", 0},        {"cf_gma_flag_gdpr", 1},
                              {"cf_level_show_rate", 2},        {"cf_inter_level_show", 4},
                              {"cf_inter_time_delay_inter", 25.5}, {"cf_time_reset_collapbanner", 30},
                              {"cf_reward_video_time_delay_inter", 7}, {"cf_aoa_time_delay_inter", 3},
                              {"cf_inter_time_auto_ingame", 45}, {"cf_enable_inter_back_popup", 1},
                              {"cf_enable_aoa_first_open_active", 0}, {"cf_enable_aoa_resume_active", 0},
                              {"cf_enable_connectnetwork_active", 0},
                          }));
    // The same flag that a direct call of ActiveRemoteFetchDone raises, which shows that the copy
    // reached the facade.
    EXPECT_TRUE(ads->startActiveLoadAOA);
    EXPECT_EQ(RemoteConfigService::Instance().copies(), 1);
    // One fetch per run: nothing more happens later.
    WriteServer({{"cf_inter_level_show", 9}});
    // A second fetch would turn the 4 into 9 within these frames, as the whole first launch needed
    // only eight.
    Frames(20);
    EXPECT_EQ(AdsController::VALUE_CONFIG_INTER_LEVEL_SHOW, 4);
}

TEST_F(RemoteCopy, AnEmptyServerGivesEveryKeyItsInAppDefault) {
    // An empty object is a successful fetch without keys, which is not the same as having no file:
    // here the reward-video delay moves from 5 to its default 1, while without a file it stays at
    // 5.
    WriteServer(json::object());
    Launch();
    auto expected = Initial();
    expected["cf_reward_video_time_delay_inter"] = 1; // the one default that differs from its switch's start
    EXPECT_EQ(Switches(), expected);
    EXPECT_TRUE(ads->startActiveLoadAOA);
}

TEST_F(RemoteCopy, ConversionsAndRefusalsPerKey) {
    // key, what the server sends, what the switch then holds (nullopt: refused, the switch keeps its value).
    struct Case {
        const char* key;
        // Kept as json because the type sent matters, not just the value: the text "30" is taken
        // for a time, while true is refused.
        json sent;
        // Decides two checks: a number means the switch ends there and no warning names the key,
        // an empty optional means the switch keeps its starting value and a warning is logged.
        std::optional<double> expected;
    };
    // Rows sit on both sides of the limits: 1000 passes for a whole number and 1001 does not, 3600
    // passes for a time and 3600.5 does not. Lower limits differ by key, as 0.25 is fine for one
    // delay and 0.5 too small for the banner reset. The range check must come before narrowing:
    // 2^40 cut to 32 bits is 0, which would pass as a valid setting. For the automatic in-game
    // time, 0 or less is no refusal but yields 29 without a warning, and 1e-60 becomes 0 as a
    // float and goes the same way.
    const Case cases[] = {
        {"cf_active_inter_ad", false, 0},         {"cf_active_inter_ad", "false", 0},
        {"cf_active_inter_ad", "TRUE", 1},        {"cf_active_inter_ad", 0, 0},
        {"cf_active_inter_ad", "maybe", {}},      {"cf_active_inter_ad", 3, {}},
        {"cf_gma_flag_gdpr", "1", 1},             {"cf_gma_flag_gdpr", json::array(), {}},
        {"cf_inter_level_show", 4, 4},            {"cf_inter_level_show", "7", 7},
        {"cf_inter_level_show", 4.0, 4},          {"cf_inter_level_show", 4.5, {}},
        {"cf_inter_level_show", -1, {}},          {"cf_inter_level_show", 1099511627776LL, {}}, // 2^40 would wrap
        {"cf_inter_level_show", "abc", {}},       {"cf_inter_level_show", 1000, 1000},
        {"cf_level_show_rate", 1001, {}},         {"cf_level_show_rate", "12", 12},
        {"cf_inter_time_delay_inter", 2.5, 2.5},  {"cf_inter_time_delay_inter", "30", 30},
        {"cf_inter_time_delay_inter", 0, 0},      {"cf_inter_time_delay_inter", "nan", {}},
        {"cf_inter_time_delay_inter", "inf", {}}, {"cf_inter_time_delay_inter", "-Infinity", {}},
        {"cf_inter_time_delay_inter", -1, {}},    {"cf_inter_time_delay_inter", 1e9, {}},
        {"cf_inter_time_delay_inter", "1e999", {}}, {"cf_inter_time_delay_inter", true, {}},
        {"cf_reward_video_time_delay_inter", 3600, 3600}, {"cf_reward_video_time_delay_inter", 3600.5, {}},
        {"cf_aoa_time_delay_inter", "NaN", {}},   {"cf_aoa_time_delay_inter", 0.25, 0.25},
        {"cf_time_reset_collapbanner", 12.5, 12.5}, {"cf_time_reset_collapbanner", 0.5, {}},
        {"cf_inter_time_auto_ingame", 0, 29},     {"cf_inter_time_auto_ingame", -5, 29},
        {"cf_inter_time_auto_ingame", 1e-60, 29}, // not above 0 once narrowed to a float
        {"cf_inter_time_auto_ingame", 45, 45},    {"cf_inter_time_auto_ingame", "nan", {}},
        {"cf_inter_time_auto_ingame", 1e6, {}},
        {"cf_enable_aoa_first_open_active", "no", {}}, {"cf_enable_aoa_first_open_active", false, 0},
    };
    for (const Case& c : cases) {
        // The dump keeps the quotes around text, so a failure tells the text "1" from the number
        // 1.
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.sent.dump());
        // Puts the statics back to their starting values, so that a row never sees what the row
        // before it copied.
        Relaunch();
        auto* services = engine::GameObject::Create("services");
        // The facade from the constructor went with the old launch. The new one has to exist
        // before Launch, or the hand-over would find nobody.
        ads = services->AddComponent<AdsController>();
        WriteServer({{c.key, c.sent}});
        // Several rows share a key, so an earlier row's warning would otherwise count for this
        // one.
        log.Clear();
        Launch();
        auto expected = Initial();
        // Keys the server did not send take their in-app defaults.
        expected["cf_reward_video_time_delay_inter"] = 1;
        // Only the reward-video key needs the second branch, because its expectation was just
        // moved to the default 1. Sent as 3600.5 it is refused, and since the server did send the
        // key the default is not used either: the switch stays at 5.
        if (c.expected) expected[c.key] = *c.expected;
        else if (std::string(c.key) == "cf_reward_video_time_delay_inter") expected[c.key] = 5;
        EXPECT_EQ(Switches(), expected);
        // Checks both directions, so an accepted value that logs a warning fails as well as a
        // silent refusal.
        EXPECT_EQ(log.Contains(std::string("remote config: ") + c.key, engine::LogLevel::Warning), !c.expected);
        // A refused value does not hold back the hand-over.
        EXPECT_TRUE(ads->startActiveLoadAOA);
    }
}

TEST_F(RemoteCopy, NoServerFileFailedThrottledOrPendingFetchesCopyNothing) {
    struct Case {
        const char* what;
        sdk::FetchScript script;
        bool writeFile;
    };
    // The last three rows have a good file with 4 in it, so a copy made by mistake would show as 4
    // instead of 0.
    const Case cases[] = {
        {"offline (no server file)", sdk::FetchScript::FromSource, false},
        {"failed", sdk::FetchScript::Fail, true},
        {"throttled", sdk::FetchScript::Throttle, true},
        {"pending", sdk::FetchScript::StayPending, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        auto* services = engine::GameObject::Create("services");
        ads = services->AddComponent<AdsController>();
        // The data directory outlives a Relaunch, so a file left from an earlier row must go. On a
        // missing file remove just returns false.
        std::filesystem::remove(engine::DataPaths::File(sdk::RemoteConfig::kDefaultFileName));
        if (c.writeFile) WriteServer({{"cf_inter_level_show", 4}});
        sdk::RemoteConfig::ScriptFetch(c.script);
        Launch();
        Frames(30);
        EXPECT_EQ(Switches(), Initial());
        EXPECT_FALSE(ads->startActiveLoadAOA); // the 6 s start-up wait takes over
        EXPECT_EQ(RemoteConfigService::Instance().copies(), 0);
        // The flag tells that the service was set up, not that values arrived: it is true here
        // with zero copies.
        EXPECT_TRUE(RemoteConfigService::Instance().isRemoteConfigInitialized);
    }
}

TEST_F(RemoteCopy, AFailedActivationStillCopiesWhatTheServiceHolds) {
    WriteServer({{"cf_inter_level_show", 4}});
    // The fetch itself succeeds, but the 4 never becomes active, so the level switch stays at 0.
    // The reward-video delay going from 5 to 1 is what proves that a copy ran at all.
    sdk::RemoteConfig::ScriptActivateFailure(true);
    Launch();
    auto expected = Initial();
    expected["cf_reward_video_time_delay_inter"] = 1; // nothing activated: the defaults are read
    EXPECT_EQ(Switches(), expected);
    EXPECT_TRUE(ads->startActiveLoadAOA);
}

TEST_F(RemoteCopy, ACopyLateInPlayChangesThePolicyAndStartsTheAppOpenPathOnlyOnce) {
    // Far longer than the eight frames of Launch, so the delay still reads 10 after it. The 700
    // frames further down leave room for three such waits in a row.
    sdk::RemoteConfig::SetAnswerFrames(200);
    WriteServer({{"cf_inter_time_delay_inter", 20}});
    // Raises the flag by hand before any fetch has answered, so the later copy meets a facade that
    // has already started.
    ads->ActiveRemoteFetchDone(); // the 6 s wait came first
    ASSERT_TRUE(ads->startActiveLoadAOA);
    Launch();
    EXPECT_EQ(AdsController::TIME_SHOWREWARD_NOT_SHOWINTERTITIAL, 10.0);
    Frames(700);
    EXPECT_EQ(AdsController::TIME_SHOWREWARD_NOT_SHOWINTERTITIAL, 20.0);
    EXPECT_EQ(RemoteConfigService::Instance().copies(), 1);
}

TEST_F(RemoteCopy, TheServerFileCanComeFromTheCommandLine) {
    const auto path = harness->dataDir() / "elsewhere.json";
    // Nothing is written under the default name in this test, so the 6 can only arrive by way of
    // the option.
    std::ofstream(path) << json{{"cf_inter_level_show", 6}}.dump();
    std::vector<std::string> args{"--headless", "--remote-config", path.string(), "--frames", "10"};
    std::string error;
    ASSERT_TRUE(sdk::RemoteConfig::TakeCommandLineOption(args, error));
    // The option and its value are taken out of the list in place and the rest keeps its order, so
    // later parsing never meets them.
    EXPECT_EQ(args, (std::vector<std::string>{"--headless", "--frames", "10"}));
    Launch();
    EXPECT_EQ(AdsController::VALUE_CONFIG_INTER_LEVEL_SHOW, 6);

    // The option as the last word has no value to take: the call fails and the error names the
    // option.
    std::vector<std::string> missing{"--remote-config"};
    EXPECT_FALSE(sdk::RemoteConfig::TakeCommandLineOption(missing, error));
    EXPECT_NE(error.find("--remote-config"), std::string::npos);
}
