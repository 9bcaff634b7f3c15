// Stored settings and the two play counters, driven the way a launch drives them: analytics starts,
// then the day counter and the retention counter run once.
#include "ServicesTestSupport.h"

#include "engine/PlayerPrefs.h"
#include "game/services/AnalyticsManager.h"

#include <cstdint>
#include <string>

using namespace services_test;
using engine::PlayerPrefs;

namespace {

class ConfigCounters : public ServicesTest {
protected:
    // One launch: the analytics object starts, its check answers, the counters run.
    void Launch() {
        engine::GameObject::Create("analytics")->AddComponent<AnalyticsManager>();
        Frames(3);
    }
    void RelaunchAt(engine::DateTime local, int offsetMinutes = 0) {
        Relaunch();
        SetLocal(local, offsetMinutes);
        Launch();
    }
    struct Counters {
        int dayCheck, countActive, cache, countPlay;
        std::string firstOpen;
        bool operator==(const Counters&) const = default;
    };
    static Counters Read() {
        return {PlayerPrefs::GetInt(Config::DAY_CHECK_ACTIVE, -1), PlayerPrefs::GetInt(Config::COUNT_DAY_ACTIVE, 0),
                PlayerPrefs::GetInt(Config::CACHE_RETENT_GAME, -1), PlayerPrefs::GetInt(Config::COUNT_DAY_PLAY_GAME, 0),
                PlayerPrefs::GetString(Config::TIME_FIRST_OPEN_GAME, "-1")};
    }
    // User properties sent so far, as "name=value".
    static std::vector<std::string> Properties() {
        std::vector<std::string> out;
        for (const auto& r : sdk::Analytics::UserProperties()) out.push_back(r.name + "=" + r.value);
        return out;
    }
    // 100 ns ticks from 1601-01-01 UTC.
    static std::string FileTime(engine::DateTime utc) {
        return std::to_string((utc.UnixMilliseconds() + 11644473600000LL) * 10000LL);
    }
};

using Props = std::vector<std::string>;

} // namespace

TEST_F(ConfigCounters, RemoveAdIsFlushedAtOnceAndOnlyOneMeansRemoved) {
    EXPECT_FALSE(Config::GetRemoveAd());
    Config::SetRemoveAd();
    EXPECT_TRUE(Config::GetRemoveAd());
    harness->Crash(); // nothing unflushed survives a crash
    EXPECT_TRUE(Config::GetRemoveAd());
    EXPECT_EQ(PlayerPrefs::GetInt("remove_Ad"), 1);
    for (int other : {0, 2, -1}) {
        PlayerPrefs::SetInt("remove_Ad", other);
        EXPECT_FALSE(Config::GetRemoveAd()) << other;
    }
}

TEST_F(ConfigCounters, RatingIsFlushedAtOnceAndThePopupFlagOnlySkipsTheNextAppOpenAd) {
    Config::SetRate();
    harness->Crash();
    EXPECT_EQ(PlayerPrefs::GetInt("rate", 0), 1);
    EXPECT_TRUE(Config::showInterOnPause);
    Config::ActiveShowPopupRate();
    EXPECT_FALSE(Config::showInterOnPause);
    EXPECT_FALSE(PlayerPrefs::IsDirty());
}

TEST_F(ConfigCounters, FirstStartSetsEveryCounterAndBothUserProperties) {
    SetLocal(At(2024, 3, 10, 15, 30), 120);
    Launch();
    // Local midnight of the first day, taken to UTC: 2024-03-09 22:00.
    EXPECT_EQ(Read(), (Counters{70, 1, 0, 1, FileTime(At(2024, 3, 9, 22, 0))}));
    EXPECT_EQ(Properties(), (Props{"days_playing=1", "level_reach=1"}));
    // All of it was flushed.
    harness->Crash();
    EXPECT_EQ(Read(), (Counters{70, 1, 0, 1, FileTime(At(2024, 3, 9, 22, 0))}));
}

TEST_F(ConfigCounters, LaunchesAcrossDatesCountDaysOfTheYearAndDaysSinceTheFirstStart) {
    // Each launch in turn: when, then the counters and the user properties it adds.
    struct Step {
        engine::DateTime local;
        int dayCheck, countActive, cache, countPlay;
        Props added;
    };
    const Step steps[] = {
        {At(2023, 12, 30, 9), 364, 1, 0, 1, {"days_playing=1", "level_reach=1"}},
        {At(2023, 12, 30, 23, 59), 364, 1, 0, 1, {}},          // same day
        {At(2024, 1, 1, 0, 1), 1, 2, 2, 2, {"days_playing=2"}}, // new year: day 1, two days on
        {At(2024, 1, 2, 12), 2, 3, 3, 3, {"days_playing=3"}},
        {At(2024, 1, 2, 18), 2, 3, 3, 3, {}},
        {At(2024, 1, 5, 8), 5, 4, 6, 4, {"days_playing=4"}},
        {At(2024, 1, 3, 8), 3, 5, 6, 4, {"days_playing=5"}},   // clock set back: a new day of the year, no retention
        // A year and a day after the last counted start with nothing in between: day of the year 3
        // again (2025 is no leap year), so it is not counted; the retention counter still grows.
        {At(2025, 1, 3, 8), 3, 5, 370, 5, {}},
    };
    std::size_t seen = 0;
    bool first = true;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.local.ToIsoString());
        if (first) {
            SetLocal(s.local);
            Launch();
            first = false;
        } else {
            RelaunchAt(s.local);
        }
        const Counters c = Read();
        EXPECT_EQ(c.dayCheck, s.dayCheck);
        EXPECT_EQ(c.countActive, s.countActive);
        EXPECT_EQ(c.cache, s.cache);
        EXPECT_EQ(c.countPlay, s.countPlay);
        const Props all = Properties();
        EXPECT_EQ(Props(all.begin() + std::ptrdiff_t(seen), all.end()), s.added);
        seen = all.size();
    }
}

TEST_F(ConfigCounters, ATimeZoneChangeMakesTheDayCountUnreadableAndChangesNoRetentionCounter) {
    SetLocal(At(2024, 6, 1, 10), 120);
    Launch();
    // Three days later, one hour further west: the first day's midnight is now 23:00 the day before.
    RelaunchAt(At(2024, 6, 4, 10), 60);
    EXPECT_TRUE(log.Contains("error parse fire", engine::LogLevel::Error));
    const Counters c = Read();
    EXPECT_EQ(c.cache, 0);
    EXPECT_EQ(c.countPlay, 1);
    // The day-of-year counter does not care about zones.
    EXPECT_EQ(c.countActive, 2);
    // Back in the first zone the count reads again.
    log.Clear();
    RelaunchAt(At(2024, 6, 5, 10), 120);
    EXPECT_FALSE(log.Contains("error parse fire"));
    EXPECT_EQ(Read().cache, 4);
    EXPECT_EQ(Read().countPlay, 2);
}

TEST_F(ConfigCounters, AnUnreadableFirstStartTimeIsLoggedAndChangesNoCounter) {
    SetLocal(At(2024, 6, 1, 10));
    Launch();
    for (const char* bad : {"abc", "", "12x", "99999999999999999999999"}) {
        SCOPED_TRACE(bad);
        PlayerPrefs::SetString(Config::TIME_FIRST_OPEN_GAME, bad);
        PlayerPrefs::Save();
        log.Clear();
        RelaunchAt(At(2024, 6, 9, 10));
        EXPECT_TRUE(log.Contains("error parse fire", engine::LogLevel::Error));
        EXPECT_EQ(Read().cache, 0);
        EXPECT_EQ(Read().countPlay, 1);
        EXPECT_EQ(PlayerPrefs::GetString(Config::TIME_FIRST_OPEN_GAME), bad);
    }
}

TEST_F(ConfigCounters, WithoutAnalyticsNeitherCounterMovesAndNoPropertyIsSent) {
    sdk::Analytics::ScriptDependencyStatus(sdk::DependencyStatus::UnavailableMissing);
    SetLocal(At(2024, 6, 1, 10));
    Launch();
    EXPECT_EQ(Read(), (Counters{-1, 0, -1, 0, "-1"}));
    EXPECT_TRUE(Properties().empty());
    EXPECT_TRUE(log.Contains("UnavailableMissing", engine::LogLevel::Error));
}

TEST(ConfigStatics, ANewProcessStartsFromTheBuiltInPolicy) {
    Config::ACTIVE_INTER_ADS = false;
    Config::TIME_INTER_AUTO_INGAME = 3.0f;
    Config::FIRST_LOAD_ADS_DONE = true;
    Config::ResetStatics();
    EXPECT_TRUE(Config::ACTIVE_INTER_ADS);
    EXPECT_FALSE(Config::ENABLE_GMA_FLAG_GDPR);
    EXPECT_FALSE(Config::ENABLE_INTER_BACK_POPUP);
    EXPECT_TRUE(Config::isCheckConnetNetwork);
    EXPECT_EQ(Config::TIME_INTER_AUTO_INGAME, 29.0f);
    EXPECT_FALSE(Config::FIRST_LOAD_ADS_DONE);
    EXPECT_TRUE(Config::showInterOnPause);
    EXPECT_EQ(Config::currLevel, 3);
}
