// How the stand-ins answer: later than the call, in order, on the main thread or a worker, and an
// event list that tolerates handlers leaving during a raise.
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "sdk/Event.h"
#include "sdk/Pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The pump is shared by the whole process, so answers left by one test would run in the next. It
// is emptied on both sides.
class PumpTest : public ::testing::Test {
protected:
    PumpTest() { sdk::Pump::Clear(); }
    ~PumpTest() override { sdk::Pump::Clear(); }
};

} // namespace

TEST_F(PumpTest, AnswersComeAtALaterRunNeverInsideTheCallAndInPostingOrder) {
    std::vector<int> got;
    sdk::Pump::Post([&] { got.push_back(1); });
    // The 3 counts runs: the answer is due at the third RunDue. The first run gives 1 and 3, the
    // second nothing, and the third gives 2.
    sdk::Pump::Post([&] { got.push_back(2); }, sdk::Delivery::MainThread, 3);
    sdk::Pump::Post([&] { got.push_back(3); });
    EXPECT_TRUE(got.empty());
    sdk::Pump::RunDue();
    EXPECT_EQ(got, (std::vector<int>{1, 3}));
    sdk::Pump::RunDue();
    EXPECT_EQ(got.size(), 2u);
    sdk::Pump::RunDue();
    EXPECT_EQ(got, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(sdk::Pump::Pending(), 0u);
}

TEST_F(PumpTest, AnAnswerPostedWhileAnsweringWaitsForTheNextRun) {
    int second = 0;
    // The inner answer is added while a run is under way. It must not join that run, or an answer
    // that posts itself again would never let it end.
    sdk::Pump::Post([&] { sdk::Pump::Post([&] { ++second; }); });
    sdk::Pump::RunDue();
    EXPECT_EQ(second, 0);
    sdk::Pump::RunDue();
    EXPECT_EQ(second, 1);
}

TEST_F(PumpTest, WorkerAnswersRunOffTheMainThreadAndTheRunWaitsForThem) {
    // Needs no lock, as RunDue returns only after the worker's answer has finished.
    std::thread::id where;
    std::atomic<int> order{0};
    int workerAt = -1, mainAt = -1;
    sdk::Pump::Post([&] {
        where = std::this_thread::get_id();
        workerAt = order++;
    }, sdk::Delivery::Worker);
    sdk::Pump::Post([&] { mainAt = order++; });
    sdk::Pump::RunDue();
    EXPECT_NE(where, std::this_thread::get_id());
    EXPECT_EQ(where, sdk::Pump::WorkerThreadId());
    // The worker's answer was posted first, so it takes 0 and the main thread's answer waits for
    // it and takes 1.
    EXPECT_EQ(workerAt, 0);
    EXPECT_EQ(mainAt, 1);
}

TEST_F(PumpTest, TheEngineDrivesThePumpAtFrameStartAndDropsWhatIsLeftWhenItEnds) {
    engine::Log::SetStderrEnabled(false);
    std::int64_t frame = -1;
    int late = 0;
    {
        engine::Harness h;
        h.Frames(2);
        sdk::Pump::Install();
        // Two frames have passed before the post, so the answer must run in the third one.
        sdk::Pump::Post([&] { frame = engine::Time::frameCount(); });
        // Due only after 100 runs, so it is still pending when the harness ends at the closing
        // brace. RunDue afterwards shows that it was dropped and not merely delayed.
        sdk::Pump::Post([&] { ++late; }, sdk::Delivery::MainThread, 100);
        h.Frames(1);
        EXPECT_EQ(frame, 3);
        EXPECT_EQ(sdk::Pump::Pending(), 1u);
    }
    EXPECT_EQ(sdk::Pump::Pending(), 0u);
    sdk::Pump::RunDue();
    EXPECT_EQ(late, 0);
    engine::Log::SetStderrEnabled(true);
}

TEST_F(PumpTest, AFailingAnswerIsLoggedAndTheOthersStillCome) {
    engine::Log::SetStderrEnabled(false);
    bool after = false;
    sdk::Pump::Post([] { throw std::runtime_error("sdk broke"); });
    // An exception that left a thread's function would end the process, so the worker's failures
    // have to be caught on the worker itself.
    sdk::Pump::Post([] { throw std::runtime_error("worker broke"); }, sdk::Delivery::Worker);
    sdk::Pump::Post([&] { after = true; });
    EXPECT_NO_THROW(sdk::Pump::RunDue());
    EXPECT_TRUE(after);
    // Switched off above because the failures are logged on purpose, and back on for the tests
    // that follow.
    engine::Log::SetStderrEnabled(true);
}

TEST(SdkEvent, AHandlerThatRemovesItselfDuringARaiseIsSafeAndNotCalledAgain) {
    sdk::Event<int> loaded;
    std::vector<std::string> calls;
    // Declared before the handlers, which read the tokens only when raised, after they have been
    // assigned.
    sdk::Event<int>::Token self = 0, other = 0;
    self = loaded.Subscribe([&](int v) {
        calls.push_back("self " + std::to_string(v));
        loaded.Unsubscribe(self);
    });
    loaded.Subscribe([&](int v) {
        calls.push_back("remover " + std::to_string(v));
        loaded.Unsubscribe(other); // one not yet called in this raise
        loaded.Subscribe([&](int w) { calls.push_back("added " + std::to_string(w)); });
    });
    other = loaded.Subscribe([&](int v) { calls.push_back("other " + std::to_string(v)); });
    // Three handlers are subscribed, but "other" is removed before its turn and "added" joins too
    // late for this raise, so only two are called.
    loaded.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"self 1", "remover 1"}));
    calls.clear();
    loaded.Raise(2);
    // The handler added in the first raise is now called. The remover adds another one, which
    // again has to wait for the next raise.
    EXPECT_EQ(calls, (std::vector<std::string>{"remover 2", "added 2"}));
}

TEST(SdkEvent, SubscribingUnsubscribingAndRaisingFromManyThreadsAtOnceIsSafe) {
    sdk::Event<int> paid;
    std::atomic<long> sum{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] {
            while (!stop) paid.Raise(1);
        });
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < 2000; ++n) {
                // Comes and goes while the other threads raise, so a raise may meet the list at
                // any point of the change.
                auto t = paid.Subscribe([&](int v) { sum += v; });
                paid.Unsubscribe(t);
            }
        });
    // Stays subscribed throughout, so the sum goes on rising to 5000 even after the two
    // subscribing threads are done.
    auto kept = paid.Subscribe([&](int v) { sum += v; });
    while (sum < 5000) std::this_thread::yield();
    // Set only after the sum is reached; until then the raising threads must keep running, or the
    // wait above would not end.
    stop = true;
    for (auto& t : threads) t.join();
    // Every passing handler was removed by its own thread, so only the kept one is left.
    EXPECT_EQ(paid.Count(), 1u);
    EXPECT_TRUE(paid.Unsubscribe(kept));
    // A token works once; removing it again reports false.
    EXPECT_FALSE(paid.Unsubscribe(kept));
}
