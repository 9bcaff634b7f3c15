#pragma once
// Hands work from the ad SDKs' callback threads to the main thread.
//
// A callback queues an item under the one lock of the services layer; once per frame, on the main
// thread, the dispatcher empties the queue and each item starts a short routine on the dispatcher's
// object that runs the real action a little later:
//
//   form                       runs (queued before the dispatcher's Update of frame F)
//   Enqueue(action)            frame F + 2
//   Enqueue1Frame(action)      frame F + 1
//   EnqueueTime1 / Time2       1 s / 2 s of scaled time later (stands still at time scale 0)
//
// Queued after the dispatcher's Update of frame F, everything moves one frame later. Items queued in
// one frame run in queue order. The queue outlives dispatcher objects: a new dispatcher drains what
// an earlier one left.
//
// Every operation here is static and safe from any thread. Without a live dispatcher nothing is
// queued: the call logs an error and returns false (it never throws, on any thread).
#include "engine/Component.h"
#include "engine/Routine.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

class MainThreadDispatcher : public engine::Component {
    ENGINE_COMPONENT(MainThreadDispatcher)

    // The registered dispatcher, or nullptr with an error logged when there is none.
    static MainThreadDispatcher* Instance();
    // A live dispatcher is registered.
    static bool Exists();

    // Queues a routine that will be started on the dispatcher's object.
    static bool Enqueue(engine::Routine routine);
    // Convenience forms: each queues the matching wrapper below.
    static bool Enqueue(std::function<void()> action);
    static bool Enqueue1Frame(std::function<void()> action);
    static bool EnqueueTime1(std::function<void()> action);
    static bool EnqueueTime2(std::function<void()> action);
    static bool Enqueue(std::function<void(bool)> action, bool value);
    static bool Enqueue(std::function<void(std::string)> action, std::string value);

    // The wrappers: routines that wait, then run the action. Building one does nothing until it is
    // queued and drained.
    static engine::Routine ActionWrapper(std::function<void()> action);          // two frames
    static engine::Routine ActionWrapper1Frame(std::function<void()> action);    // one frame
    static engine::Routine ActionWrapperTime1(std::function<void()> action);     // 1 s scaled
    static engine::Routine ActionWrapperTime2(std::function<void()> action);     // 2 s scaled
    static engine::Routine ActionWrapper(std::function<void(bool)> action, bool value);
    static engine::Routine ActionWrapper(std::function<void(std::string)> action, std::string value);

    // Items waiting for the next drain.
    static std::size_t QueuedCount();
    // Drops every queued item (tests; a finished run).
    static void ClearQueue();

    // The waits of the timed forms, in scaled seconds.
    float timeWait1s = 1.0f;
    float timeWait2s = 2.0f;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static inline std::atomic<MainThreadDispatcher*> instance_{nullptr};
};
