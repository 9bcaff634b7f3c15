// The analytics and attribution stand-ins: what they keep and what they write.
#include "SdkTestSupport.h"

#include "engine/DataPaths.h"
#include "sdk/Analytics.h"
#include "sdk/Attribution.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <thread>

namespace {

class AnalyticsSdk : public sdk_test::SdkTest {
protected:
    AnalyticsSdk() {
        sdk::Analytics::Reset();
        sdk::Attribution::Reset();
    }
    ~AnalyticsSdk() override {
        sdk::Analytics::Reset();
        sdk::Attribution::Reset();
    }
    static std::vector<nlohmann::json> FileLines(const char* name) {
        std::ifstream in(engine::DataPaths::File(name));
        std::vector<nlohmann::json> out;
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

} // namespace

TEST_F(AnalyticsSdk, TheCheckAnswersLaterWithTheScriptedStatus) {
    std::vector<sdk::DependencyStatus> got;
    sdk::Analytics::CheckAndFixDependenciesAsync([&](sdk::DependencyStatus s) { got.push_back(s); });
    EXPECT_TRUE(got.empty());
    Frames(1);
    sdk::Analytics::ScriptDependencyStatus(sdk::DependencyStatus::UnavailableUpdating, 3);
    sdk::Analytics::CheckAndFixDependenciesAsync([&](sdk::DependencyStatus s) { got.push_back(s); });
    Frames(2);
    EXPECT_EQ(got.size(), 1u);
    Frames(1);
    EXPECT_EQ(got, (std::vector<sdk::DependencyStatus>{sdk::DependencyStatus::Available,
                                                       sdk::DependencyStatus::UnavailableUpdating}));
    EXPECT_STREQ(sdk::DependencyStatusName(got[1]), "UnavailableUpdating");
}

TEST_F(AnalyticsSdk, EventsKeepTheirParameterOrderAndTypesInMemoryAndOnDisk) {
    sdk::Analytics::LogEvent("first");
    sdk::Analytics::LogEvent("second", {{"z", "text"}, {"a", 1.5}, {"m", std::int64_t(7)}});
    sdk::Analytics::SetUserProperty("days_playing", "2");
    const auto events = sdk::Analytics::Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].parameters.empty());
    EXPECT_EQ(events[1].parameters, (std::vector<sdk::Parameter>{{"z", "text"}, {"a", 1.5}, {"m", std::int64_t(7)}}));
    const auto lines = FileLines(sdk::Analytics::kFileName);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (nlohmann::json{{"type", "event"}, {"name", "first"}, {"parameters", nlohmann::json::array()}}));
    EXPECT_EQ(lines[1]["parameters"], nlohmann::json::parse(R"([{"name":"z","type":"string","value":"text"},
        {"name":"a","type":"double","value":1.5},{"name":"m","type":"long","value":7}])"));
    EXPECT_EQ(lines[2], (nlohmann::json{{"type", "user_property"}, {"name", "days_playing"}, {"value", "2"}}));
}

TEST_F(AnalyticsSdk, SendingFromManyThreadsKeepsEveryLineWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) sdk::Analytics::LogEvent("e" + std::to_string(t), {{"i", i}});
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(sdk::Analytics::Events().size(), 200u);
    EXPECT_EQ(FileLines(sdk::Analytics::kFileName).size(), 200u); // each parses as one object
}

TEST_F(AnalyticsSdk, AttributionDropsRevenueBeforeStartAndKeepsItAfter) {
    sdk::Attribution::LogAdRevenue("net", 2, 0.1, "USD");
    EXPECT_TRUE(sdk::Attribution::Records().empty());
    EXPECT_TRUE(Logged("before Start"));
    sdk::Attribution::Start();
    sdk::Attribution::LogAdRevenue("net", 3, 0.1, "USD");
    sdk::Attribution::LogAdRevenue("net", 3, NAN, "USD");
    EXPECT_EQ(sdk::Attribution::Records().size(), 2u);
    const auto lines = FileLines(sdk::Attribution::kFileName);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["mediation_network"], 3);
    EXPECT_TRUE(lines[1]["amount"].is_null());
}
