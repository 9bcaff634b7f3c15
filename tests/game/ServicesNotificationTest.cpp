// The reminder schedule a launch leaves behind.
#include "ServicesTestSupport.h"

#include "engine/DataPaths.h"
#include "game/services/Notification.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

using namespace services_test;

namespace {

// Title and text are kept together, so a title shown with the text of another pair counts as a
// miss.
const std::set<std::pair<std::string, std::string>> kPairs = {
    {"The new day has come", "Let's open the store \xE2\x9D\xA4\xEF\xB8\x8F\xEF\xB8\x8F"},
    {"Moew moew\xF0\x9F\x92\xA7", "These pets are so cute \xF0\x9F\x98\x8D"},
    {"Ding! Ding! Ding!", "The Customers are waiting\xF0\x9F\xA4\x91\xF0\x9F\xA4\x91"},
};

class Reminders : public ServicesTest {
protected:
    void LaunchAt(engine::DateTime local) {
        // The clock has to be set before the component starts, because the launch hour decides the
        // schedule. The offset of three hours would show up if the times were given in UTC: 12:00
        // would read 09:00.
        SetLocal(local, 180);
        engine::GameObject::Create("notification")->AddComponent<Notification>();
        Frames(1);
    }
    static std::vector<std::string> Times() {
        std::vector<std::string> out;
        for (const auto& n : sdk::Notifications::Scheduled()) out.push_back(n.fireTime.ToIsoString().substr(0, 16));
        return out;
    }
    // 12:00 and 21:00 on days 1..7, 14 and 28 after `today`.
    static std::vector<std::string> Later(engine::DateTime today) {
        // Expects midnight in today, since the hours are added to it. Nine days with two times
        // each give 18 entries, in ascending order.
        std::vector<std::string> out;
        for (int d : {1, 2, 3, 4, 5, 6, 7, 14, 28})
            for (int h : {12, 21}) out.push_back(today.AddDays(d).AddHours(h).ToIsoString().substr(0, 16));
        return out;
    }
};

} // namespace

TEST_F(Reminders, TheLaunchHourDecidesTodaysReminderAndEighteenOthersFollow) {
    struct Case {
        int hour, minute;
        const char* today; // today's reminder, or nullptr
        std::size_t total;
    };
    // The cases sit on both sides of the two limits: 8:59 still gets noon and 9:00 gets 21:00;
    // 17:59 still gets 21:00 and 18:00 gets none.
    const Case cases[] = {
        {0, 0, "12:00", 19}, {8, 59, "12:00", 19}, {9, 0, "21:00", 19},
        {17, 59, "21:00", 19}, {18, 0, nullptr, 18}, {23, 59, nullptr, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        Relaunch();
        // On the last day of a month, day 1 is already 2024-02-01, so the later dates depend on
        // the carry into the next month.
        const engine::DateTime day = At(2024, 1, 31);
        LaunchAt(day.AddHours(c.hour).AddMinutes(c.minute));
        std::vector<std::string> expected;
        if (c.today) expected.push_back("2024-01-31T" + std::string(c.today));
        for (auto& t : Later(day)) expected.push_back(t);
        EXPECT_EQ(Times(), expected);
        EXPECT_EQ(sdk::Notifications::Scheduled().size(), c.total);
    }
}

TEST_F(Reminders, EachReminderCarriesOneOfTheThreePairsOnTheReminderChannel) {
    LaunchAt(At(2024, 2, 20, 7, 30));
    EXPECT_EQ(sdk::Notifications::Channels(), (std::vector<sdk::NotificationChannel>{
                                                  {"channel_id", "Notifications Channel", "Reminder notifications", 3}}));
    std::set<std::pair<std::string, std::string>> used;
    for (const auto& n : sdk::Notifications::Scheduled()) {
        EXPECT_EQ(n.channelId, "channel_id");
        EXPECT_TRUE(kPairs.count({n.title, n.text})) << n.title << " / " << n.text;
        used.insert({n.title, n.text});
    }
    // 19 independent draws out of three (fixed seed): all three show up.
    EXPECT_EQ(used.size(), 3u);
}

TEST_F(Reminders, ASecondLaunchOnTheSameDayReplacesTheWholeSet) {
    LaunchAt(At(2024, 2, 20, 7, 30));
    Relaunch();
    // The first launch left 19 entries with one for noon today, while this one plans 18. Appending
    // would give 37, and merging by time would keep the noon entry.
    LaunchAt(At(2024, 2, 20, 19, 0));
    EXPECT_EQ(Times(), Later(At(2024, 2, 20)));
    // What the device keeps is the file: one set, one channel.
    std::ifstream in(engine::DataPaths::File(sdk::Notifications::kFileName));
    const auto doc = nlohmann::json::parse(in);
    EXPECT_EQ(doc["scheduled"].size(), 18u);
    EXPECT_EQ(doc["channels"].size(), 1u);
    EXPECT_EQ(doc["scheduled"][0]["fire_time"], "2024-02-21T12:00:00.000");
}

TEST_F(Reminders, NothingLandsBetweenTheNamedDaysAcrossALeapMonthEnd) {
    LaunchAt(At(2024, 2, 28, 10));
    const auto times = Times();
    // A launch at 10:00 puts one entry for today at index 0, so noon of day n up to 7 is at index
    // 2n - 1, which is 13 for day 7. Days 14 and 28 follow directly at 15 and 17. The size is
    // asserted first because the indexes below rely on it.
    ASSERT_EQ(times.size(), 19u);
    EXPECT_EQ(times[0], "2024-02-28T21:00");
    EXPECT_EQ(times[1], "2024-02-29T12:00");
    EXPECT_EQ(times[13], "2024-03-06T12:00"); // day 7
    EXPECT_EQ(times[14], "2024-03-06T21:00");
    EXPECT_EQ(times[15], "2024-03-13T12:00"); // day 14
    EXPECT_EQ(times[17], "2024-03-27T12:00"); // day 28
    EXPECT_EQ(times[18], "2024-03-27T21:00");
}
