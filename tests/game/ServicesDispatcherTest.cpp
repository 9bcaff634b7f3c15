// The main-thread dispatcher: which frame a queued action runs in, from which thread it may be
// queued, and what happens when there is no dispatcher.
#include "ServicesTestSupport.h"

#include "engine/Time.h"
#include "game/services/MainThreadDispatcher.h"
#include "sdk/Pump.h"

#include <atomic>
#include <functional>
#include <map>
#include <stdexcept>
#include <thread>
#include <utility>

using namespace services_test;

namespace {

// Runs a hook in its Update; made before or after the dispatcher to land before or after its drain.
struct FrameHook : engine::Component {
    ENGINE_COMPONENT(FrameHook)
    std::function<void()> onUpdate;
    // The hook is moved out of onUpdate before it is called, so it runs once and a hook may store
    // a new one while it is running. An empty slot is skipped, since calling an empty
    // std::function throws.
    void Update() override {
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
};

enum class Moment { BeforeDrain, AfterDrain, WorkerBetweenFrames, PumpWorker };
enum class Form { TwoFrames, OneFrame, Bool, Text, Time1, Time2 };

const char* Name(Moment m) {
    switch (m) {
    case Moment::BeforeDrain: return "before the drain";
    case Moment::AfterDrain: return "after the drain";
    case Moment::WorkerBetweenFrames: return "worker thread between frames";
    case Moment::PumpWorker: return "SDK worker thread at frame start";
    }
    return "?";
}

const char* Name(Form f) {
    switch (f) {
    case Form::TwoFrames: return "Enqueue(action)";
    case Form::OneFrame: return "Enqueue1Frame";
    case Form::Bool: return "Enqueue(action, bool)";
    case Form::Text: return "Enqueue(action, text)";
    case Form::Time1: return "EnqueueTime1";
    case Form::Time2: return "EnqueueTime2";
    }
    return "?";
}

class Dispatcher : public ServicesTest {
protected:
    Dispatcher() {
        // Creation order is update order here: the hook made first runs ahead of the drain, the
        // hook made last runs behind it. Swapping these lines would shift the expected frames by
        // one.
        before = engine::GameObject::Create("before")->AddComponent<FrameHook>();
        dispatcherObject = engine::GameObject::Create("services");
        dispatcher = dispatcherObject->AddComponent<MainThreadDispatcher>();
        after = engine::GameObject::Create("after")->AddComponent<FrameHook>();
        Frames(1); // everything started
    }

    static std::int64_t Now() { return engine::Time::frameCount(); }

    // Queues one action of `form`; it records the frame it runs in.
    static bool Queue(Form form, std::atomic<std::int64_t>& ranAt) {
        // Holds a reference to the caller's counter, so that counter has to outlive the queued
        // action.
        auto mark = [&ranAt] { ranAt = Now(); };
        switch (form) {
        case Form::TwoFrames: return MainThreadDispatcher::Enqueue(std::function<void()>(mark));
        case Form::OneFrame: return MainThreadDispatcher::Enqueue1Frame(mark);
        case Form::Time1: return MainThreadDispatcher::EnqueueTime1(mark);
        case Form::Time2: return MainThreadDispatcher::EnqueueTime2(mark);
        case Form::Bool:
            // Records the frame if the true passed along arrives; a lost argument then shows as an
            // action that never ran.
            return MainThreadDispatcher::Enqueue(std::function<void(bool)>([&ranAt](bool v) {
                                                     if (v) ranAt = Now();
                                                 }),
                                                 true);
        case Form::Text:
            return MainThreadDispatcher::Enqueue(std::function<void(std::string)>([&ranAt](std::string v) {
                                                     receivedText = std::move(v);
                                                     ranAt = Now();
                                                 }),
                                                 std::string("placement"));
        }
        return false;
    }

    // Queues at `moment` of the next frame F and returns F.
    std::int64_t QueueAt(Moment moment, Form form, std::atomic<std::int64_t>& ranAt) {
        // Called between frames, so the counter still shows the last finished frame and the next
        // tick will be F.
        const std::int64_t f = Now() + 1;
        switch (moment) {
        case Moment::BeforeDrain: before->onUpdate = [form, &ranAt] { EXPECT_TRUE(Queue(form, ranAt)); }; break;
        case Moment::AfterDrain: after->onUpdate = [form, &ranAt] { EXPECT_TRUE(Queue(form, ranAt)); }; break;
        case Moment::WorkerBetweenFrames:
            // Joined at once, so the item is in the queue before the next frame starts and the
            // outcome does not depend on thread timing.
            std::thread([form, &ranAt] { EXPECT_TRUE(Queue(form, ranAt)); }).join();
            break;
        case Moment::PumpWorker:
            sdk::Pump::Install();
            // The posted action is delivered during frame F, ahead of the drain, which is why the
            // table expects the same counts as for BeforeDrain. The thread check proves that it
            // really came from another thread.
            sdk::Pump::Post([form, &ranAt] {
                EXPECT_NE(std::this_thread::get_id(), mainThread);
                EXPECT_TRUE(Queue(form, ranAt));
            }, sdk::Delivery::Worker);
            break;
        }
        return f;
    }

    // Ticks until the action ran (or `limit` frames passed).
    void RunUntil(const std::atomic<std::int64_t>& ranAt, int limit) {
        for (int i = 0; i < limit && ranAt < 0; ++i) Frames(1);
    }

    static inline std::string receivedText; // main thread only
    static inline std::thread::id mainThread = std::this_thread::get_id();
    FrameHook* before = nullptr;
    FrameHook* after = nullptr;
    engine::GameObject* dispatcherObject = nullptr;
    MainThreadDispatcher* dispatcher = nullptr;
};

} // namespace

TEST_F(Dispatcher, FrameAnActionRunsInByMomentFormAndTimeScale) {
    // Frames after F, the frame of the queueing (or, between frames, the next one); -1: not within 300 frames.
    // Timed forms wait scaled time at 60 frames per second.
    struct Case {
        Moment moment;
        Form form;
        float timeScale;
        int runsAfter;
    };
    // The drain starts the wait. Queued before the drain of frame 10, a two-frame action runs in
    // 12; queued after it, it is picked up in 11 and runs in 13. The same shift of one turns 60
    // into 61 and 120 into 121 for the timed forms, whose waits are one and two seconds at 60
    // frames per second.
    const Case cases[] = {
        {Moment::BeforeDrain, Form::TwoFrames, 1, 2},  {Moment::BeforeDrain, Form::OneFrame, 1, 1},
        {Moment::BeforeDrain, Form::Bool, 1, 2},       {Moment::BeforeDrain, Form::Text, 1, 2},
        {Moment::BeforeDrain, Form::Time1, 1, 60},     {Moment::BeforeDrain, Form::Time2, 1, 120},
        {Moment::AfterDrain, Form::TwoFrames, 1, 3},   {Moment::AfterDrain, Form::OneFrame, 1, 2},
        {Moment::AfterDrain, Form::Bool, 1, 3},        {Moment::AfterDrain, Form::Text, 1, 3},
        {Moment::AfterDrain, Form::Time1, 1, 61},      {Moment::AfterDrain, Form::Time2, 1, 121},
        {Moment::WorkerBetweenFrames, Form::TwoFrames, 1, 2}, {Moment::WorkerBetweenFrames, Form::OneFrame, 1, 1},
        {Moment::WorkerBetweenFrames, Form::Text, 1, 2},      {Moment::WorkerBetweenFrames, Form::Time1, 1, 60},
        {Moment::PumpWorker, Form::TwoFrames, 1, 2},   {Moment::PumpWorker, Form::OneFrame, 1, 1},
        {Moment::PumpWorker, Form::Bool, 1, 2},        {Moment::PumpWorker, Form::Time2, 1, 120},
        // Frame waits go on while the game stands still; timed ones do not.
        {Moment::BeforeDrain, Form::TwoFrames, 0, 2},  {Moment::BeforeDrain, Form::OneFrame, 0, 1},
        {Moment::WorkerBetweenFrames, Form::Bool, 0, 2}, {Moment::PumpWorker, Form::Text, 0, 2},
        {Moment::BeforeDrain, Form::Time1, 0, -1},     {Moment::WorkerBetweenFrames, Form::Time2, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Name(c.moment) << ", " << Name(c.form) << ", time scale " << c.timeScale);
        engine::Time::SetTimeScale(c.timeScale);
        std::atomic<std::int64_t> ranAt{-1};
        const std::int64_t f = QueueAt(c.moment, c.form, ranAt);
        RunUntil(ranAt, 300);
        if (c.runsAfter < 0) {
            EXPECT_EQ(ranAt, -1);
            // Once time runs again the wait ends.
            engine::Time::SetTimeScale(1);
            RunUntil(ranAt, 300);
            // The 300 frames at scale zero end with f + 299, so a wait that had run out in the
            // meantime would finish in f + 300, the first frame after. A later frame shows that
            // the standstill added nothing to the wait.
            EXPECT_GT(ranAt, f + 300);
        } else {
            EXPECT_EQ(ranAt - f, c.runsAfter);
        }
        if (c.form == Form::Text) {
            // Emptied after the check, so that the next text case cannot pass on the value left by
            // this one.
            EXPECT_EQ(std::exchange(receivedText, ""), "placement");
        }
        engine::Time::SetTimeScale(1);
        Frames(3);
    }
}

TEST_F(Dispatcher, ThreeCallbacksOnTwoThreadsInOneFrameRunTogetherInQueueOrder) {
    std::vector<std::pair<int, std::int64_t>> ran; // touched on the main thread only
    auto record = [&ran](int id) { return [&ran, id] { ran.emplace_back(id, engine::Time::frameCount()); }; };
    // Joining one thread before starting the next fixes the queue order at 1, 2, 3; without it the
    // order would be up to the scheduler.
    std::thread([&] { MainThreadDispatcher::Enqueue(std::function<void()>(record(1))); }).join();
    std::thread([&] { MainThreadDispatcher::Enqueue(std::function<void()>(record(2))); }).join();
    std::thread([&] { MainThreadDispatcher::Enqueue(std::function<void()>(record(3))); }).join();
    const std::int64_t f = engine::Time::frameCount() + 1;
    Frames(3);
    ASSERT_EQ(ran.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ran[i].first, i + 1);
        EXPECT_EQ(ran[i].second, f + 2);
    }
}

TEST_F(Dispatcher, ManyThreadsQueueingWhileFramesRunLoseNothingAndKeepEachThreadsOrder) {
    constexpr int kThreads = 6, kEach = 300;
    // The workers just hand on a reference to the map; the actions that write to it run on the
    // main thread, which is why it has no lock.
    std::map<int, std::vector<int>> seen; // main thread only
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The threads spin until go is set, so they start queueing close together and while frames
        // are being ticked, not one after another.
        threads.emplace_back([t, &seen, &go] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                const auto action = [t, i, &seen] { seen[t].push_back(i); };
                if (i % 2) MainThreadDispatcher::Enqueue(std::function<void()>(action));
                else MainThreadDispatcher::Enqueue1Frame(action); // a one-frame item queued later may overtake
            }
        });
    }
    go = true;
    for (int i = 0; i < 400; ++i) {
        Frames(1);
        bool done = true;
        for (int t = 0; t < kThreads; ++t) done = done && seen[t].size() == std::size_t(kEach);
        if (done) break;
    }
    for (auto& th : threads) th.join();
    // After the joins nothing more can be queued, and an item that missed the last drain needs
    // three frames: one to be drained in and two to wait.
    Frames(3);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), std::size_t(kEach)) << "thread " << t;
        // Within one form, one thread's actions keep their order.
        std::vector<int> odd, even;
        // Odd numbers went through the two-frame form and even ones through the one-frame form. If
        // 1 and 2 are drained in the same frame, 2 runs a frame ahead of 1, so the full list need
        // not be sorted, but both halves must be.
        for (int i : seen[t]) (i % 2 ? odd : even).push_back(i);
        EXPECT_TRUE(std::is_sorted(odd.begin(), odd.end()));
        EXPECT_TRUE(std::is_sorted(even.begin(), even.end()));
    }
}

TEST_F(Dispatcher, AnActionQueuedInsideARunningActionRunsTwoFramesAfterTheNextDrain) {
    std::int64_t outer = -1, inner = -1;
    before->onUpdate = [&] {
        MainThreadDispatcher::Enqueue(std::function<void()>([&] {
            outer = engine::Time::frameCount();
            MainThreadDispatcher::Enqueue(std::function<void()>([&] { inner = engine::Time::frameCount(); }));
        }));
    };
    // With the hook running in F, the outer action runs in F + 2, the inner one is drained in F +
    // 3 and runs in F + 5, so six of these eight frames are needed.
    Frames(8);
    ASSERT_GT(outer, 0);
    // Actions run after the updates, so the inner one waits for the next frame's drain.
    EXPECT_EQ(inner, outer + 3);
}

TEST_F(Dispatcher, ASecondDispatcherLeavesTheFirstRegisteredAndDoesNoWork) {
    auto* second = engine::GameObject::Create("second")->AddComponent<MainThreadDispatcher>();
    EXPECT_TRUE(log.Contains("second dispatcher"));
    EXPECT_EQ(MainThreadDispatcher::Instance(), dispatcher);
    bool ran = false;
    MainThreadDispatcher::Enqueue(std::function<void()>([&] { ran = true; }));
    Frames(3);
    EXPECT_TRUE(ran);
    // The second never drains, even while the first is switched off; the first catches up after.
    dispatcher->SetEnabled(false);
    bool waited = false;
    MainThreadDispatcher::Enqueue(std::function<void()>([&] { waited = true; }));
    Frames(5);
    EXPECT_FALSE(waited);
    // The count is still one, so the item was held in the shared queue and not taken by the second
    // dispatcher.
    EXPECT_EQ(MainThreadDispatcher::QueuedCount(), 1u);
    dispatcher->SetEnabled(true);
    // The pause does not count towards the wait: it begins with the drain in the first of these
    // frames and ends in the third.
    Frames(3);
    EXPECT_TRUE(waited);
    engine::Destroy(second->gameObject());
    Frames(1);
    EXPECT_EQ(MainThreadDispatcher::Instance(), dispatcher);
}

TEST_F(Dispatcher, WithoutADispatcherNothingIsQueuedAndEveryThreadGetsALoggedErrorNotAThrow) {
    engine::Destroy(dispatcherObject);
    Frames(1);
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    log.Clear();
    EXPECT_EQ(MainThreadDispatcher::Instance(), nullptr);
    EXPECT_TRUE(log.Contains("no dispatcher", engine::LogLevel::Error));

    bool ran = false;
    std::thread([&] {
        EXPECT_NO_THROW({
            EXPECT_EQ(MainThreadDispatcher::Instance(), nullptr);
            EXPECT_FALSE(MainThreadDispatcher::Enqueue(std::function<void()>([&] { ran = true; })));
            EXPECT_FALSE(MainThreadDispatcher::EnqueueTime2([&] { ran = true; }));
        });
    }).join();
    // The refused actions set the same flag as the one queued below, so an item left over here
    // could make the last check pass by itself.
    EXPECT_EQ(MainThreadDispatcher::QueuedCount(), 0u);
    EXPECT_GE(log.Count("no dispatcher"), 3);

    // A new dispatcher works as the first did.
    engine::GameObject::Create("services2")->AddComponent<MainThreadDispatcher>();
    EXPECT_TRUE(MainThreadDispatcher::Exists());
    MainThreadDispatcher::Enqueue(std::function<void()>([&] { ran = true; }));
    Frames(3);
    EXPECT_TRUE(ran);
}

TEST_F(Dispatcher, ItemsLeftInTheQueueWhenTheDispatcherGoesAreDrainedByTheNextOne) {
    bool started = false, leftOver = false;
    // Queued before destruction: started on the old object, it ends with it and never runs.
    MainThreadDispatcher::Enqueue(std::function<void()>([&] { started = true; }));
    // This drain takes the first action out of the queue and starts its two-frame wait on the
    // dispatcher's object, which ties it to that object's life.
    Frames(1);
    // Queued after the drain of the frame in which the dispatcher is destroyed: still in the queue.
    after->onUpdate = [&] {
        MainThreadDispatcher::Enqueue(std::function<void()>([&] { leftOver = true; }));
        engine::Destroy(dispatcherObject);
    };
    Frames(1);
    EXPECT_FALSE(MainThreadDispatcher::Exists());
    EXPECT_EQ(MainThreadDispatcher::QueuedCount(), 1u);
    // The started action would have come due in the first of these frames, so three give it ample
    // time to show up.
    Frames(3);
    EXPECT_FALSE(started);
    EXPECT_FALSE(leftOver);

    // The queue outlives the dispatcher that served it, so the new one finds the item left behind,
    // drains it in its first frame and runs it two frames later.
    engine::GameObject::Create("services2")->AddComponent<MainThreadDispatcher>();
    Frames(3);
    EXPECT_TRUE(leftOver);
    EXPECT_FALSE(started);
}

TEST_F(Dispatcher, AFailingActionEndsOnlyItsOwnRoutine) {
    bool second = false;
    MainThreadDispatcher::Enqueue(std::function<void()>([] { throw std::runtime_error("boom"); }));
    MainThreadDispatcher::Enqueue(std::function<void()>([&] { second = true; }));
    // Both items are drained in the same frame and come due in the same one, the throwing one
    // first, so the second has to run after the exception.
    Frames(3);
    EXPECT_TRUE(second);
    EXPECT_TRUE(log.Contains("boom", engine::LogLevel::Error));
    bool later = false;
    MainThreadDispatcher::Enqueue(std::function<void()>([&] { later = true; }));
    Frames(3);
    EXPECT_TRUE(later);
}
