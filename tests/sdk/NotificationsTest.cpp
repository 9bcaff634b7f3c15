// The notification stand-in keeps the device's pending set in a file across launches.
#include "SdkTestSupport.h"

#include "engine/DataPaths.h"
#include "sdk/Notifications.h"

#include <fstream>

using sdk::Notifications;

namespace {

// Resets before and after each test, so that what is held in memory does not pass from one test to
// the next.
class NotificationsSdk : public sdk_test::SdkTest {
protected:
    NotificationsSdk() { Notifications::Reset(); }
    ~NotificationsSdk() override { Notifications::Reset(); }
    // A day and hour in May 2024. The result is dereferenced unchecked, so the arguments must form
    // a valid date.
    static engine::DateTime At(int d, int h) { return *engine::DateTime::FromCivil(2024, 5, d, h); }
};

} // namespace

TEST_F(NotificationsSdk, APendingSetSurvivesANewProcessUntilCancelled) {
    Notifications::RegisterChannel({"c", "Channel", "About", 3});
    // A positive id means the notification was accepted; 0 means it was refused, as the unknown
    // channel below shows.
    EXPECT_GT(Notifications::Schedule("t1", "x1", At(2, 12), "c"), 0);
    EXPECT_GT(Notifications::Schedule("t2", "x2", At(3, 21), "c"), 0);
    Notifications::Reset(); // a new process reads the file
    const auto kept = Notifications::Scheduled();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].title, "t2");
    EXPECT_EQ(kept[1].fireTime, At(3, 21));
    EXPECT_EQ(Notifications::Channels().size(), 1u);
    // Ids go on from the file's.
    EXPECT_GT(Notifications::Schedule("t3", "x3", At(4, 12), "c"), kept[1].id);
    Notifications::CancelAll();
    // Forces another read of the file, so an empty list proves that the cancellation was saved and
    // not just made in memory.
    Notifications::Reset();
    EXPECT_TRUE(Notifications::Scheduled().empty());
    EXPECT_EQ(Notifications::Channels().size(), 1u); // channels stay registered
}

TEST_F(NotificationsSdk, AnUnknownChannelIsRefusedAndABrokenFileStartsEmpty) {
    EXPECT_EQ(Notifications::Schedule("t", "x", At(2, 12), "nope"), 0);
    EXPECT_TRUE(Logged("no channel 'nope'"));
    // The temporary stream closes at the end of this statement, so the broken text is on disk
    // before the reset.
    std::ofstream(engine::DataPaths::File(Notifications::kFileName)) << "{ broken";
    Notifications::Reset();
    EXPECT_TRUE(Notifications::Scheduled().empty());
    EXPECT_TRUE(Logged("unreadable"));
}
