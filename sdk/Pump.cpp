/*
 * Queues callbacks in one shared list and delivers them frame by frame. Post stamps an item with
 * the tick at which it is due; RunDue advances the tick, takes the due items out under the lock
 * and runs them after releasing it. A Worker item goes to a single long-lived thread while RunDue
 * waits for it, so the callbacks of a batch run one at a time. Timed posts use the same queue and
 * post themselves again until the clock reaches their time.
 */
#include "sdk/Pump.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

namespace sdk {
namespace {

// due is a tick number, not a time: posted at tick 7 with 3 frames, an item gets 10 and runs in
// the third RunDue after that.
struct Item {
    std::function<void()> callback;
    Delivery delivery;
    std::int64_t due;
};

// An exception that got out of a callback would skip the rest of the batch, or end the process if
// it left the worker thread. An empty function is ignored.
void RunGuarded(const std::function<void()>& fn) {
    try {
        if (fn) fn();
    } catch (const std::exception& e) {
        engine::Log::Error(engine::Str("sdk: a callback failed: ", e.what()));
    } catch (...) {
        engine::Log::Error("sdk: a callback failed");
    }
}

// One worker thread that runs handed-over callbacks while the main thread waits for them.
class Worker {
public:
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void Run(std::function<void()> fn) {
        std::unique_lock lock(mutex_);
        // Started on the first job, so a program that posts no worker callbacks has no extra
        // thread. The new thread blocks on the mutex until the wait below releases it.
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Loop(); });
            id_ = thread_.get_id();
        }
        job_ = std::move(fn);
        hasJob_ = true;
        wake_.notify_all();
        done_.wait(lock, [this] { return !hasJob_; });
    }

    std::thread::id Id() {
        std::lock_guard lock(mutex_);
        return id_;
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || hasJob_; });
            if (stop_) return;
            std::function<void()> fn = std::move(job_);
            // Unlocked while the callback runs, so the callback can ask for the worker's id, which
            // takes the same mutex.
            lock.unlock();
            RunGuarded(fn);
            lock.lock();
            hasJob_ = false;
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::function<void()> job_;
    bool hasJob_ = false;
    bool stop_ = false;
    std::thread thread_;
    std::thread::id id_;
};

struct State {
    std::mutex mutex;
    std::vector<Item> items;
    std::int64_t tick = 0;
};

State& S() {
    static State s;
    return s;
}

Worker& TheWorker() {
    static Worker w;
    return w;
}

class PumpSystem final : public engine::EngineSystem {
public:
    ~PumpSystem() override { Pump::Clear(); }
    void OnFrameStart() override { Pump::RunDue(); }
};

} // namespace

void Pump::Post(std::function<void()> callback, Delivery delivery, int frames) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.items.push_back(Item{std::move(callback), delivery, s.tick + std::max(1, frames)});
}

void Pump::Install() {
    if (engine::Engine* e = engine::Engine::Current()) e->GetOrCreateSystem<PumpSystem>();
}

void Pump::RunDue() {
    std::vector<Item> due;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        ++s.tick;
        auto split = std::stable_partition(s.items.begin(), s.items.end(),
                                           [&](const Item& i) { return i.due <= s.tick; });
        due.assign(std::make_move_iterator(s.items.begin()), std::make_move_iterator(split));
        s.items.erase(s.items.begin(), split);
    }
    // The batch has left the queue and the lock is free, so a callback can post again; its item is
    // due at a later tick and waits for a later RunDue.
    for (Item& item : due) {
        if (item.delivery == Delivery::Worker)
            TheWorker().Run(std::move(item.callback));
        else
            RunGuarded(item.callback);
    }
}

std::size_t Pump::Pending() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.items.size();
}

void Pump::Clear() {
    std::vector<Item> dropped;
    {
        State& s = S();
        std::lock_guard lock(s.mutex);
        dropped.swap(s.items);
    }
    if (!dropped.empty()) engine::Log::Info(engine::Str("sdk: ", dropped.size(), " pending answers dropped"));
}

std::thread::id Pump::WorkerThreadId() { return TheWorker().Id(); }

namespace {
void PostWhenDueAt(const Generation& generation, std::uint64_t expected, double due, std::function<void()> callback,
                   Delivery delivery) {
    Pump::Post(
        [&generation, expected, due, delivery, callback = std::move(callback)]() mutable {
            // expected was taken at the first post, so a Bump in between ends the chain without
            // calling back. Otherwise this polls once per frame: with due 2.0 and the clock at 1.9
            // it posts itself again for the next one.
            if (generation.Current() != expected) return;
            if (engine::Time::realtimeSinceStartupAsDouble() + 1e-9 < due)
                return PostWhenDueAt(generation, expected, due, std::move(callback), delivery);
            callback();
        },
        delivery, 1);
}
} // namespace

void Pump::PostWhenDue(const Generation& generation, double dueRealSeconds, std::function<void()> callback,
                       Delivery delivery) {
    PostWhenDueAt(generation, generation.Current(), dueRealSeconds, std::move(callback), delivery);
}

} // namespace sdk
