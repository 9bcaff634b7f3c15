/*
 * Carries actions from any thread to the main thread through one locked queue of routines. The
 * convenience forms wrap an action in a routine that waits first, and all end in the one overload
 * that checks for a dispatcher and pushes. Update of the registered dispatcher swaps the queue out
 * and starts each routine as a coroutine of its own. Awake registers the first object and
 * OnDestroy clears only its own registration, while the queue is a separate static that no
 * dispatcher owns.
 */
#include "game/services/MainThreadDispatcher.h"

#include "engine/GameObject.h"
#include "engine/Log.h"

#include <deque>
#include <exception>
#include <mutex>
#include <utility>

namespace {

// Created on first use and never replaced, so it outlives every dispatcher object.
struct Queue {
    std::recursive_mutex lock;
    std::deque<engine::Routine> items;
};

// The local static is built on the first call, and the language guarantees a single construction
// even when several threads arrive together.
Queue& TheQueue() {
    static Queue q;
    return q;
}

void LogMissing() {
    engine::Log::Error("MainThreadDispatcher: no dispatcher in the scene; add a MainThreadDispatcher component "
                       "to an object that lives for the whole run");
}

} // namespace

MainThreadDispatcher* MainThreadDispatcher::Instance() {
    MainThreadDispatcher* d = instance_.load();
    if (!d) LogMissing();
    return d;
}

bool MainThreadDispatcher::Exists() { return instance_.load() != nullptr; }

bool MainThreadDispatcher::Enqueue(engine::Routine routine) {
    // A refusal destroys the routine together with its action, so the false result is the caller's
    // only sign that the action will not run.
    if (!Exists()) {
        LogMissing();
        return false;
    }
    if (!routine.Valid()) {
        engine::Log::Warning("MainThreadDispatcher: an empty routine was not queued");
        return false;
    }
    Queue& q = TheQueue();
    std::lock_guard guard(q.lock);
    q.items.push_back(std::move(routine));
    return true;
}

bool MainThreadDispatcher::Enqueue(std::function<void()> action) { return Enqueue(ActionWrapper(std::move(action))); }

bool MainThreadDispatcher::Enqueue1Frame(std::function<void()> action) {
    return Enqueue(ActionWrapper1Frame(std::move(action)));
}

bool MainThreadDispatcher::EnqueueTime1(std::function<void()> action) {
    return Enqueue(ActionWrapperTime1(std::move(action)));
}

bool MainThreadDispatcher::EnqueueTime2(std::function<void()> action) {
    return Enqueue(ActionWrapperTime2(std::move(action)));
}

bool MainThreadDispatcher::Enqueue(std::function<void(bool)> action, bool value) {
    return Enqueue(ActionWrapper(std::move(action), value));
}

bool MainThreadDispatcher::Enqueue(std::function<void(std::string)> action, std::string value) {
    return Enqueue(ActionWrapper(std::move(action), std::move(value)));
}

// The action is taken by value because a coroutine keeps its parameters in its own frame; a
// reference would dangle once the caller had returned.
engine::Routine MainThreadDispatcher::ActionWrapper(std::function<void()> action) {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    // Calling an empty std::function throws, so an empty action simply ends the routine here.
    if (action) action();
}

engine::Routine MainThreadDispatcher::ActionWrapper1Frame(std::function<void()> action) {
    co_await engine::NextFrame();
    if (action) action();
}

engine::Routine MainThreadDispatcher::ActionWrapperTime1(std::function<void()> action) {
    // Read when the routine starts, on the dispatcher that runs it.
    MainThreadDispatcher* d = instance_.load();
    // The dispatcher's own setting counts; 1 s is the fallback when none is registered as the
    // routine starts.
    co_await engine::WaitForSeconds{d ? d->timeWait1s : 1.0f};
    if (action) action();
}

engine::Routine MainThreadDispatcher::ActionWrapperTime2(std::function<void()> action) {
    MainThreadDispatcher* d = instance_.load();
    co_await engine::WaitForSeconds{d ? d->timeWait2s : 2.0f};
    if (action) action();
}

engine::Routine MainThreadDispatcher::ActionWrapper(std::function<void(bool)> action, bool value) {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    if (action) action(value);
}

engine::Routine MainThreadDispatcher::ActionWrapper(std::function<void(std::string)> action, std::string value) {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    if (action) action(std::move(value));
}

std::size_t MainThreadDispatcher::QueuedCount() {
    Queue& q = TheQueue();
    std::lock_guard guard(q.lock);
    return q.items.size();
}

void MainThreadDispatcher::ClearQueue() {
    // Destroying a routine destroys what its action captured, and that may run foreign code; the
    // swap keeps such code out of the lock.
    std::deque<engine::Routine> dropped;
    {
        Queue& q = TheQueue();
        std::lock_guard guard(q.lock);
        dropped.swap(q.items);
    }
    // The routines are destroyed here, outside the lock.
}

void MainThreadDispatcher::Awake() {
    MainThreadDispatcher* expected = nullptr;
    // The exchange succeeds only while nothing is registered. A plain store would let a second
    // dispatcher displace the first.
    if (!instance_.compare_exchange_strong(expected, this))
        engine::Log::Warning(engine::Str("MainThreadDispatcher: '", gameObject()->name(),
                                 "' is a second dispatcher; the first one stays registered"));
}

void MainThreadDispatcher::Update() {
    if (instance_.load() != this) return; // a second dispatcher does no work
    // Take the whole batch under the lock, start it outside: the lock is never held while game code
    // runs. What is queued meanwhile waits for the next frame.
    std::deque<engine::Routine> batch;
    {
        Queue& q = TheQueue();
        std::lock_guard guard(q.lock);
        batch.swap(q.items);
    }
    while (!batch.empty()) {
        if (!gameObject()->activeInHierarchy()) {
            // A started item switched the dispatcher off: the rest waits for the next drain.
            Queue& q = TheQueue();
            std::lock_guard guard(q.lock);
            // Going backwards keeps the order: with A, B, C left over and D queued meanwhile, C, B
            // and A are pushed to the front in turn, which gives A, B, C, D.
            for (auto it = batch.rbegin(); it != batch.rend(); ++it) q.items.push_front(std::move(*it));
            return;
        }
        // Taken out of the batch before it starts, so an item that throws is not tried again and
        // the loop goes on with the next one.
        engine::Routine item = std::move(batch.front());
        batch.pop_front();
        try {
            StartCoroutine(std::move(item));
        } catch (const std::exception& e) {
            engine::Log::Error(engine::Str("MainThreadDispatcher: an item failed to start: ", e.what()));
        } catch (...) {
            engine::Log::Error("MainThreadDispatcher: an item failed to start");
        }
    }
}

void MainThreadDispatcher::OnDestroy() {
    MainThreadDispatcher* self = this;
    // Has an effect only if this object is the registered one; destroying a second dispatcher
    // leaves the first in place.
    instance_.compare_exchange_strong(self, nullptr);
}
