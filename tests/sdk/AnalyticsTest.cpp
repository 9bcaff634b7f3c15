// The analytics and attribution stand-ins: what they keep and what they write, and that nothing
// reaches the disk without the player's consent.
#include "SdkTestSupport.h"

#include "engine/DataPaths.h"
#include "sdk/Analytics.h"
#include "sdk/Attribution.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

class AnalyticsSdk : public sdk_test::SdkTest {
protected:
    // Collection granted, as most cases are about what is sent; the consent cases start over.
    AnalyticsSdk() {
        NewProcess();
        Consent(sdk::CollectionConsent::Granted);
    }
    static void NewProcess() {
        sdk::Analytics::Reset();
        sdk::Attribution::Reset();
    }
    // Gives both the same answer, as the tests compare what the two files hold afterwards.
    static void Consent(sdk::CollectionConsent c) {
        sdk::Analytics::SetCollectionConsent(c);
        sdk::Attribution::SetCollectionConsent(c);
    }
    ~AnalyticsSdk() override {
        sdk::Analytics::Reset();
        sdk::Attribution::Reset();
    }
    // Reads one JSON object from each line. A line that is cut or mixed with another makes parse
    // throw and fails the test, while a missing file gives an empty list.
    static std::vector<nlohmann::json> FileLines(const char* name) {
        std::ifstream in(engine::DataPaths::File(name));
        std::vector<nlohmann::json> out;
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    // The names of the analytics lines and the mediation codes of the attribution lines on disk.
    static std::vector<std::string> AnalyticsNames() {
        std::vector<std::string> out;
        // User properties carry a name as well, so they appear here among the events in writing
        // order.
        for (const auto& l : FileLines(sdk::Analytics::kFileName)) out.push_back(l["name"]);
        return out;
    }
    static std::vector<int> AttributionCodes() {
        std::vector<int> out;
        for (const auto& l : FileLines(sdk::Attribution::kFileName)) out.push_back(l["mediation_network"]);
        return out;
    }
    // Two events, a user property and two revenue reports.
    static void SendSome(const std::string& prefix, int code) {
        // The two kinds of analytics record and the revenue reports alternate, so a lost or
        // reordered one shows. With "a" and 10 the files should read a1, ap, a2 and 10, 11.
        sdk::Analytics::LogEvent(prefix + "1");
        sdk::Analytics::SetUserProperty(prefix + "p", "x");
        sdk::Attribution::LogAdRevenue("net", code, 0.1, "USD");
        sdk::Analytics::LogEvent(prefix + "2", {{"i", 2}});
        sdk::Attribution::LogAdRevenue("net", code + 1, 0.2, "USD");
    }
};

using Names = std::vector<std::string>;
using Codes = std::vector<int>;

} // namespace

TEST_F(AnalyticsSdk, TheCheckAnswersLaterWithTheScriptedStatus) {
    std::vector<sdk::DependencyStatus> got;
    // Unscripted, the check answers after one frame with Available.
    sdk::Analytics::CheckAndFixDependenciesAsync([&](sdk::DependencyStatus s) { got.push_back(s); });
    EXPECT_TRUE(got.empty());
    Frames(1);
    // Applies to the check that follows: after two frames there is still only the first answer,
    // and the third frame brings the second.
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
    // The names are deliberately out of alphabetical order, so storing them in a sorted container
    // would fail the test.
    sdk::Analytics::LogEvent("second", {{"z", "text"}, {"a", 1.5}, {"m", std::int64_t(7)}});
    sdk::Analytics::SetUserProperty("days_playing", "2");
    const auto events = sdk::Analytics::Events();
    // The user property is not among the events, though it has a line of its own in the file: two
    // events but three lines.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].parameters.empty());
    EXPECT_EQ(events[1].parameters, (std::vector<sdk::Parameter>{{"z", "text"}, {"a", 1.5}, {"m", std::int64_t(7)}}));
    const auto lines = FileLines(sdk::Analytics::kFileName);
    ASSERT_EQ(lines.size(), 3u);
    // An event without parameters is written with an empty array, so the field is there in every
    // event line.
    EXPECT_EQ(lines[0], (nlohmann::json{{"type", "event"}, {"name", "first"}, {"parameters", nlohmann::json::array()}}));
    // The parameters are an array of objects because nlohmann::json sorts the keys of an object by
    // default, which would lose their order.
    EXPECT_EQ(lines[1]["parameters"], nlohmann::json::parse(R"([{"name":"z","type":"string","value":"text"},
        {"name":"a","type":"double","value":1.5},{"name":"m","type":"long","value":7}])"));
    EXPECT_EQ(lines[2], (nlohmann::json{{"type", "user_property"}, {"name", "days_playing"}, {"value", "2"}}));
}

TEST_F(AnalyticsSdk, SendingFromManyThreadsKeepsEveryLineWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) sdk::Analytics::LogEvent(std::string("e").append(std::to_string(t)), {{"i", i}});
        });
    for (auto& th : threads) th.join();
    // Four threads with 50 events each make 200, both in memory and on disk.
    EXPECT_EQ(sdk::Analytics::Events().size(), 200u);
    EXPECT_EQ(FileLines(sdk::Analytics::kFileName).size(), 200u); // each parses as one object
}

TEST_F(AnalyticsSdk, AttributionDropsRevenueBeforeStartAndKeepsItAfter) {
    // Consent is granted by the fixture, so the missing Start is the only reason for the drop.
    sdk::Attribution::LogAdRevenue("net", 2, 0.1, "USD");
    EXPECT_TRUE(sdk::Attribution::Records().empty());
    EXPECT_TRUE(Logged("before Start"));
    sdk::Attribution::Start();
    sdk::Attribution::LogAdRevenue("net", 3, 0.1, "USD");
    // JSON has no NaN, and the library writes it as null. The report is kept all the same, with
    // the amount unknown.
    sdk::Attribution::LogAdRevenue("net", 3, NAN, "USD");
    EXPECT_EQ(sdk::Attribution::Records().size(), 2u);
    const auto lines = FileLines(sdk::Attribution::kFileName);
    ASSERT_EQ(lines.size(), 2u);
    // The first line holds code 3, so the report with code 2 did not turn up late once Start was
    // called.
    EXPECT_EQ(lines[0]["mediation_network"], 3);
    EXPECT_TRUE(lines[1]["amount"].is_null());
}

TEST_F(AnalyticsSdk, BeforeTheAnswerEverythingWaitsInMemoryAndAgreeWritesItOnceInOrder) {
    NewProcess();
    // Started before anything is sent, because without it revenue is dropped and would not wait
    // for the answer.
    sdk::Attribution::Start();
    EXPECT_EQ(sdk::Analytics::collectionConsent(), sdk::CollectionConsent::Pending);
    SendSome("a", 10);
    EXPECT_TRUE(sdk::Analytics::Records().empty());
    EXPECT_TRUE(sdk::Attribution::Records().empty());
    EXPECT_EQ(sdk::Analytics::waitingCount(), 3u);
    EXPECT_EQ(sdk::Attribution::waitingCount(), 2u);
    EXPECT_FALSE(std::filesystem::exists(engine::DataPaths::File(sdk::Analytics::kFileName)));
    EXPECT_FALSE(std::filesystem::exists(engine::DataPaths::File(sdk::Attribution::kFileName)));

    Consent(sdk::CollectionConsent::Granted);
    // Sent after the grant, so these must follow the records that waited and not overtake them.
    SendSome("b", 20);
    Consent(sdk::CollectionConsent::Granted); // a second grant sends nothing twice
    EXPECT_EQ(AnalyticsNames(), (Names{"a1", "ap", "a2", "b1", "bp", "b2"}));
    EXPECT_EQ(AttributionCodes(), (Codes{10, 11, 20, 21}));
    EXPECT_EQ(sdk::Analytics::Records().size(), 6u);
    EXPECT_EQ(sdk::Attribution::Records().size(), 4u);
    EXPECT_EQ(sdk::Analytics::waitingCount(), 0u);
    // What waited is written as it would have been at once, parameters and all.
    EXPECT_EQ(FileLines(sdk::Analytics::kFileName)[2]["parameters"][0],
              (nlohmann::json{{"name", "i"}, {"type", "long"}, {"value", 2}}));
}

TEST_F(AnalyticsSdk, ARefusalDropsWhatWaitedAndEverythingAfter) {
    // The first round refuses with records already waiting, which must be thrown away. The second
    // refuses before anything is sent, so nothing may start to wait.
    for (bool answeredFirst : {false, true}) {
        SCOPED_TRACE(answeredFirst ? "refused at the start" : "refused after some waited");
        NewProcess();
        // The checks at the end ask that no file exists, so one left from earlier would fail them.
        std::filesystem::remove(engine::DataPaths::File(sdk::Analytics::kFileName));
        std::filesystem::remove(engine::DataPaths::File(sdk::Attribution::kFileName));
        sdk::Attribution::Start();
        if (answeredFirst) Consent(sdk::CollectionConsent::Refused);
        SendSome("a", 10);
        Consent(sdk::CollectionConsent::Refused);
        // Sent after the refusal in both rounds: it must neither be written nor wait for a later
        // answer.
        SendSome("b", 20);
        EXPECT_EQ(sdk::Analytics::waitingCount(), 0u);
        EXPECT_EQ(sdk::Attribution::waitingCount(), 0u);
        EXPECT_TRUE(sdk::Analytics::Records().empty());
        EXPECT_TRUE(sdk::Attribution::Records().empty());
        EXPECT_FALSE(std::filesystem::exists(engine::DataPaths::File(sdk::Analytics::kFileName)));
        EXPECT_FALSE(std::filesystem::exists(engine::DataPaths::File(sdk::Attribution::kFileName)));
    }
}

TEST_F(AnalyticsSdk, TheWaitKeepsOnlyTheNewestRecordsAndSaysSoOnce) {
    NewProcess();
    sdk::Attribution::Start();
    const int extra = 7;
    // Sends seven more than fit. With a limit of 500 these are e0 to e506; the seven oldest go,
    // and e7 to e506 stay.
    for (int i = 0; i < int(sdk::Analytics::kMaxWaiting) + extra; ++i) sdk::Analytics::LogEvent(std::string("e").append(std::to_string(i)));
    for (int i = 0; i < int(sdk::Attribution::kMaxWaiting) + extra; ++i) sdk::Attribution::LogAdRevenue("n", i, 0.1, "USD");
    EXPECT_EQ(sdk::Analytics::waitingCount(), sdk::Analytics::kMaxWaiting);
    EXPECT_EQ(sdk::Attribution::waitingCount(), sdk::Attribution::kMaxWaiting);
    // The limit stands as plain text in these messages, so a change of kMaxWaiting must be made
    // here as well.
    EXPECT_TRUE(Logged("analytics: 500 records wait for consent; the oldest are dropped"));
    EXPECT_TRUE(Logged("attribution: 500 revenue reports wait for consent"));

    Consent(sdk::CollectionConsent::Granted);
    const Names names = AnalyticsNames();
    ASSERT_EQ(names.size(), sdk::Analytics::kMaxWaiting);
    // Names count from 0, so after seven drops the oldest one left is e7, and the last is the
    // limit plus 7 minus 1, e506.
    EXPECT_EQ(names.front(), std::string("e").append(std::to_string(extra)));
    EXPECT_EQ(names.back(), std::string("e").append(std::to_string(sdk::Analytics::kMaxWaiting + extra - 1)));
    const Codes codes = AttributionCodes();
    ASSERT_EQ(codes.size(), sdk::Attribution::kMaxWaiting);
    EXPECT_EQ(codes.front(), extra);
}

TEST_F(AnalyticsSdk, SendersOnOtherThreadsDuringTheAgreeLoseNothingAndKeepTheirOrder) {
    NewProcess();
    constexpr int kThreads = 4;
    constexpr int kEach = 100; // all of them fit in the wait
    // Counts the sent events over all threads, so the main thread can tell when to give its
    // consent.
    std::atomic<int> sent{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &sent] {
            for (int i = 0; i < kEach; ++i) {
                sdk::Analytics::LogEvent(std::string("t").append(std::to_string(t)), {{"i", i}});
                ++sent;
            }
        });
    while (sent < kThreads * kEach / 2) std::this_thread::yield();
    // Half of the 400 events have been sent by now, so the grant writes out the waiting ones while
    // the threads may still be adding more.
    sdk::Analytics::SetCollectionConsent(sdk::CollectionConsent::Granted);
    for (auto& th : threads) th.join();

    const auto lines = FileLines(sdk::Analytics::kFileName);
    ASSERT_EQ(lines.size(), std::size_t(kThreads * kEach));
    // The number expected next from each thread, starting at 0. How the threads mix is left open;
    // only the order within each one is checked.
    std::map<std::string, std::int64_t> next;
    for (const auto& l : lines) {
        const std::string who = l["name"];
        // Compares and then moves on, so a lost, doubled or swapped event of a thread breaks its
        // run of 0, 1, 2 and so on.
        EXPECT_EQ(l["parameters"][0]["value"].get<std::int64_t>(), next[who]++) << who;
    }
    EXPECT_EQ(sdk::Analytics::Records().size(), lines.size());
}
