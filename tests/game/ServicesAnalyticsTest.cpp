// Every analytics event the services and the game send, by exact name and parameter list, and the
// rule that nothing is sent before analytics has started.
#include "ServicesTestSupport.h"

#include "engine/DataPaths.h"
#include "engine/PlayerPrefs.h"
#include "game/services/AnalyticsManager.h"
#include "game/services/GameProgressEvents.h"
#include "game/services/PopupGDPR.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <thread>

using namespace services_test;

namespace {

// An event as "name(param:type=value, ...)".
std::string Show(const sdk::AnalyticsRecord& r) {
    // An event without parameters comes out as "name()", and two parameters as "name(a:string=1,
    // b:double=0.5)", since the separator is added only from the second one on. The expected
    // strings in the tests below depend on this exact spacing.
    std::string s = r.name + "(";
    for (std::size_t i = 0; i < r.parameters.size(); ++i) {
        const auto& p = r.parameters[i];
        if (i) s += ", ";
        s += p.name + ":" + p.TypeName() + "=";
        // Text and doubles are tried first. Whatever is left must be a 64-bit integer, because
        // std::get throws on any other alternative, so a new value type needs its own branch here.
        if (auto* t = std::get_if<std::string>(&p.value)) s += *t;
        else if (auto* d = std::get_if<double>(&p.value)) s += engine::Str(*d);
        else s += std::to_string(std::get<std::int64_t>(p.value));
    }
    return s + ")";
}

std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const auto& r : sdk::Analytics::Events()) out.push_back(Show(r));
    return out;
}

using Lines = std::vector<std::string>;

// Tests that only care about what is sent call Start() and get a manager past its own start. Tests
// about the start itself create the component by hand, so that they can stop between frames.
class Analytics : public ServicesTest {
protected:
    AnalyticsManager* Start(bool available = true) {
        // The status has to be scripted before the component exists, because the check is asked in
        // the manager's first frame.
        if (!available) sdk::Analytics::ScriptDependencyStatus(sdk::DependencyStatus::UnavailableOther);
        manager = engine::GameObject::Create("analytics")->AddComponent<AnalyticsManager>();
        // One frame runs the manager's start and the next brings the check's answer, so three
        // frames leave it settled either way.
        Frames(3);
        sdk::Analytics::Reset(); // the start's own user properties are counted elsewhere
        PopupGDPR::ApplyStoredAnswer(); // the reset forgot it; the fixture's player agreed
        // Scripted a second time because the Reset above comes between the first scripting and the
        // test's own calls.
        if (!available) sdk::Analytics::ScriptDependencyStatus(sdk::DependencyStatus::UnavailableOther);
        return manager;
    }
    // Null until Start() or the test itself creates the component. The game object carries it, so
    // nothing here deletes it.
    AnalyticsManager* manager = nullptr;
};

} // namespace

// The level travels as text twice, bare and as "level_3". LogShowReward sends rv_show while
// LogRewarded sends rewarded_video_show, two names that are easy to swap.
TEST_F(Analytics, AdShowEventsCarryLevelPlacementAndLevelTextInOrder) {
    Start();
    manager->LogShowInter("ShowInter", Config::currLevel);
    manager->LogShowReward("X2Speed", Config::currLevel);
    manager->LogRewarded("unknown", Config::currLevel);
    EXPECT_EQ(Events(), (Lines{
                            "interstitial_show(level:string=3, placement:string=ShowInter, level_str:string=level_3)",
                            "rv_show(level:string=3, placement:string=X2Speed, level_str:string=level_3)",
                            "rewarded_video_show(level:string=3, placement:string=unknown, level_str:string=level_3)",
                        }));
}

TEST_F(Analytics, APaidImpressionSendsBothEventsBetweenTheTwoAttributionReports) {
    Start();
    // The call is made off the main thread. It is joined before the checks and no frame runs in
    // between, so both events and both revenue records must exist by the time LogValueAds returns.
    std::thread([&] {
        manager->LogValueAds("platform", "NetworkX", "0123456789abcdef", "INTER", 0.0125, "USD", "ShowInter", "VN");
    }).join();
    // Both events carry this same list, so it is written once. The revenue is the only parameter
    // sent as a double.
    const std::string params = "(ad_platform:string=platform, ad_source:string=NetworkX, "
                               "ad_unit_name:string=0123456789abcdef, ad_format:string=INTER, value:double=0.0125, "
                               "currency:string=USD, placement:string=ShowInter, country_code:string=VN)";
    EXPECT_EQ(Events(), (Lines{"ad_impression" + params, "ad_impression_vorta_max" + params}));
    EXPECT_EQ(sdk::Attribution::Records(), (std::vector<sdk::AdRevenueRecord>{{"NetworkX", 2, 0.0125, "USD"},
                                                                               {"NetworkX", 3, 0.0125, "USD"}}));
}

TEST_F(Analytics, UnavailableAnalyticsSendsNothingButRevenueStillReachesAttribution) {
    Start(false);
    EXPECT_FALSE(manager->analyticsInitialized);
    manager->LogShowInter("ShowInter", 3);
    manager->LogValueAds("platform", "NetworkX", "unit", "REWARDED", 0.5, "USD", "X2Speed", "US");
    GameProgressEvents::LogUserPassedDay(2);
    GameProgressEvents::LogUserPassedTutorial(1);
    EXPECT_TRUE(sdk::Analytics::Records().empty());
    // One paid impression makes two revenue records, as in the test above; the other calls add
    // none.
    EXPECT_EQ(sdk::Attribution::Records().size(), 2u);
    // Nor did remote configuration start.
    EXPECT_FALSE(RemoteConfigService::Instance().isRemoteConfigInitialized);
}

// The customer count is part of the event's name and the day is its parameter. Zero is an ordinary
// value for both: day 0 and a count of 0 are still sent.
TEST_F(Analytics, ANewDaySendsTheEndedDaysCustomersThenTheDayPassed) {
    Start();
    GameProgressEvents::LogCustomerInDay(4, 0);
    GameProgressEvents::LogUserPassedDay(4);
    GameProgressEvents::LogCustomerInDay(0, 17);
    GameProgressEvents::LogUserPassedDay(0);
    EXPECT_EQ(Events(), (Lines{
                            "number_customer 0(day:string=day_4)",
                            "checkpoint_day_4()",
                            "day_passed(day:string=4, day_str:string=day_4)",
                            "number_customer 17(day:string=day_0)",
                            "checkpoint_day_0()",
                            "day_passed(day:string=0, day_str:string=day_0)",
                        }));
}

TEST_F(Analytics, ATutorialStepSendsItsCheckpointThenTutPassed) {
    Start();
    GameProgressEvents::LogUserPassedTutorial(12);
    EXPECT_EQ(Events(), (Lines{"checkpoint_Tut_12()", "Tut_passed(Tut:string=12, Tut_str:string=Tut_12)"}));
}

TEST_F(Analytics, ProgressEventsBeforeAnalyticsHasStartedAreDroppedNotQueued) {
    // No manager at all (the game scene started on its own).
    GameProgressEvents::LogUserPassedTutorial(1);
    // A manager whose check has not answered yet.
    sdk::Analytics::ScriptDependencyStatus(sdk::DependencyStatus::Available, 5);
    manager = engine::GameObject::Create("analytics")->AddComponent<AnalyticsManager>();
    Frames(2);
    GameProgressEvents::LogUserPassedTutorial(2);
    GameProgressEvents::LogCustomerInDay(0, 3);
    manager->LogShowReward("X2Speed", 3);
    EXPECT_TRUE(sdk::Analytics::Events().empty());
    Frames(5);
    ASSERT_TRUE(manager->analyticsInitialized);
    // Still empty once analytics is up: a queue would have delivered the earlier calls by now.
    // Step 3 below then shows that sending does work.
    EXPECT_TRUE(sdk::Analytics::Events().empty());
    GameProgressEvents::LogUserPassedTutorial(3);
    EXPECT_EQ(Events(), (Lines{"checkpoint_Tut_3()", "Tut_passed(Tut:string=3, Tut_str:string=Tut_3)"}));
}

TEST_F(Analytics, StartingRunsAttributionAtOnceAndTheRestWhenTheCheckAnswers) {
    manager = engine::GameObject::Create("analytics")->AddComponent<AnalyticsManager>();
    // Adding the component starts nothing by itself; the work begins in the first frame.
    EXPECT_FALSE(sdk::Attribution::started());
    Frames(1); // Start: the check is asked, attribution starts without waiting
    EXPECT_TRUE(sdk::Attribution::started());
    EXPECT_FALSE(manager->analyticsInitialized);
    Frames(1); // the check answers at the next frame start
    EXPECT_TRUE(manager->analyticsInitialized);
    EXPECT_TRUE(log.Contains("Enabling data collection."));
    // Remote configuration and both counters started with it.
    Frames(1);
    EXPECT_TRUE(RemoteConfigService::Instance().isRemoteConfigInitialized);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Config::COUNT_DAY_ACTIVE), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(Config::COUNT_DAY_PLAY_GAME), 1);
}

TEST_F(Analytics, ASecondManagerRemovesItsOwnObjectAndTheFirstKeepsWorking) {
    Start();
    auto* second = engine::GameObject::Create("analytics2");
    second->AddComponent<AnalyticsManager>();
    Frames(2);
    EXPECT_EQ(engine::GameObject::Find("analytics2"), nullptr);
    EXPECT_EQ(AnalyticsManager::instance.load(), manager);
    GameProgressEvents::LogUserPassedTutorial(5);
    // One tutorial step makes two events, so a step sent twice would show as 4.
    EXPECT_EQ(sdk::Analytics::Events().size(), 2u);
}

TEST_F(Analytics, EventsAreWrittenAsTypedJsonLinesInTheDataDirectory) {
    Start();
    GameProgressEvents::LogUserPassedDay(1);
    manager->LogValueAds("p", "s", "u", "BANNER", 0.25, "USD", "Banner", "DE");
    // The file is read in the same frame as the calls, so each line must already be written out
    // when its call returns.
    std::ifstream in(engine::DataPaths::File(sdk::Analytics::kFileName));
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_GE(lines.size(), 4u);
    // Counted from the end, because the start may have left lines before these. The two calls
    // write checkpoint, day_passed and two impression events, which puts day_passed third from
    // last.
    const auto& dayPassed = lines[lines.size() - 3];
    EXPECT_EQ(dayPassed["type"], "event");
    EXPECT_EQ(dayPassed["name"], "day_passed");
    EXPECT_EQ(dayPassed["parameters"][0], (nlohmann::json{{"name", "day"}, {"type", "string"}, {"value", "1"}}));
    // The revenue is the fifth parameter, after platform, source, unit name and format.
    const auto& value = lines.back()["parameters"][4];
    EXPECT_EQ(value["name"], "value");
    EXPECT_EQ(value["type"], "double");
    EXPECT_DOUBLE_EQ(value["value"].get<double>(), 0.25);
}

TEST_F(Analytics, EnablingDataCollectionIsLoggedOnceTheServiceIsUpAndThePlayerHasAgreed) {
    struct Case {
        const char* what;
        int stored;          // before the start
        int answerAfter;     // given once the check has answered; 0: none
        bool logged;
    };
    const Case cases[] = {
        {"agreed before", PopupGDPR::kAgree, 0, true},
        {"agrees after the check", 0, PopupGDPR::kAgree, true},
        {"declined before", PopupGDPR::kDisagree, 0, false},
        {"declines after the check", 0, PopupGDPR::kDisagree, false},
        {"no answer", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        sdk::Analytics::Reset();
        // The count below is exact, so lines logged by the previous case must go first.
        log.Clear();
        engine::PlayerPrefs::DeleteAll(); // a first start each time
        // A stored 0 writes no key at all, which is how a player who was never asked looks to the
        // start.
        if (c.stored) engine::PlayerPrefs::SetInt(PopupGDPR::kConsentAnswerKey, c.stored);
        manager = engine::GameObject::Create("analytics")->AddComponent<AnalyticsManager>();
        Frames(3);
        ASSERT_TRUE(manager->analyticsInitialized);
        if (c.answerAfter) PopupGDPR::ApplyAnswer(c.answerAfter);
        // With an answer given after the check this applies it a second time; with one stored
        // before, it repeats what the start already read. The count must stay at 1 in both. For
        // "no answer" it passes 0, which must not count as consent.
        PopupGDPR::ApplyAnswer(c.answerAfter ? c.answerAfter : c.stored); // a repeat changes nothing
        EXPECT_EQ(log.Count("Enabling data collection."), c.logged ? 1 : 0);
        // The manager's own start (the counters' user properties) went wherever the answer sends it.
        EXPECT_EQ(sdk::Analytics::UserProperties().empty(), !c.logged);
    }
}
