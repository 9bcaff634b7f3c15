#pragma once
// The utility library's scheduler, for code that is not a scene component: an action after a
// delay, an action once a condition holds, a per-frame update, an action on a later frame.
// Everything is driven by one hidden persistent CoroutineMediator. Main thread only.
#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace Utilities::Common {

class IUpdate;
template <class Event>
class EventRegistry;
class CountdownEventsManager;
class ConditionEventsManager;

using ConditionalDelegate = std::function<bool()>;

class WaitUtil {
public:
    // Held by shared_ptr: the scheduler and the caller share it, and removal is by identity.
    class CountdownEvent : public std::enable_shared_from_this<CountdownEvent> {
    public:
        CountdownEvent() = default;
        explicit CountdownEvent(int pId) : id(pId) {}
        CountdownEvent(const CountdownEvent& other);
        CountdownEvent& operator=(const CountdownEvent&) = delete;

        int id = 0; // 0: anonymous; a non-zero id replaces an event with the same id
        std::function<void(float)> doSomething; // called with the overshoot in seconds
        ConditionalDelegate breakCondition;     // true: ends the event without doSomething
        float waitTime = 0.0f;
        bool unscaledTime = false;
        bool autoRestart = false;

        float Elapsed() const { return mElapsed_; }
        float ElapsedOffset() const { return mElapsedOffset_; }
        bool IsTimeOut() const { return mElapsed_ >= waitTime; }
        float Remain() const { return mElapsed_ < waitTime ? waitTime - mElapsed_ : 0.0f; }
        void AddElapsedTime(float v) { mElapsed_ += v; }
        void Restart() { mElapsed_ = mElapsedOffset_ = 0.0f; }
        void SetElapsedOffset(float v) { mElapsedOffset_ = v; }
        void SetId(int pId) { id = pId; }
        // Restarts the count and registers this event (it must be held by a shared_ptr).
        void Run();
        // Copies every field of `other` but autoRestart.
        void Set(const CountdownEvent& other);
        bool isRegistered() const { return owner_ != nullptr; }

    private:
        friend class Utilities::Common::CountdownEventsManager;
        template <class>
        friend class Utilities::Common::EventRegistry;
        float mElapsed_ = 0.0f;
        float mElapsedOffset_ = 0.0f;
        const void* owner_ = nullptr; // the manager it is registered with
    };

    class ConditionEvent : public std::enable_shared_from_this<ConditionEvent> {
    public:
        ConditionEvent() = default;
        explicit ConditionEvent(int pId) : id(pId) {}
        ConditionEvent(const ConditionEvent& other);
        ConditionEvent& operator=(const ConditionEvent&) = delete;

        int id = 0;
        ConditionalDelegate triggerCondition;
        std::function<void()> onTrigger;
        std::function<void()> onUpdate; // every frame on which the condition is false

        void Set(const ConditionEvent& other); // id and the three callbacks
        void Start();                          // registers this event (held by a shared_ptr)
        bool isRegistered() const { return owner_ != nullptr; }

    private:
        template <class>
        friend class Utilities::Common::EventRegistry;
        const void* owner_ = nullptr;
    };

    using CountdownEventPtr = std::shared_ptr<CountdownEvent>;
    using ConditionEventPtr = std::shared_ptr<ConditionEvent>;

    static CountdownEventPtr Start(CountdownEventPtr pEvent);
    static CountdownEventPtr Start(float pTime, std::function<void(float)> pDoSomething);
    static CountdownEventPtr Start(float pTime, bool pUnscaledTime, std::function<void(float)> pDoSomething);
    static ConditionEventPtr Start(ConditionEventPtr pEvent);
    static ConditionEventPtr Start(ConditionalDelegate pTriggerCondition, std::function<void()> pDoSomething);

    static void RemoveCountdownEvent(int pId);
    static void RemoveCountdownEvent(const CountdownEventPtr& pEvent);
    static void RemoveConditionEvent(int pId);
    static void RemoveConditionEvent(const ConditionEventPtr& pEvent);

    // The scheduler keeps only a weak hold: an update that is gone drops out by itself.
    static void AddUpdate(const std::shared_ptr<IUpdate>& pUpdate);
    static void RemoveUpdate(const std::shared_ptr<IUpdate>& pUpdate);

    // Runs on a later frame, one queued action per frame, in order.
    static void Enqueue(std::function<void()> pDoSomething);

    // Calls pOnTaskFinished on the main thread once the task has finished (value or exception);
    // an empty future counts as finished.
    template <class T>
    static std::shared_future<T> WaitTask(std::shared_future<T> pTask, std::function<void()> pOnTaskFinished) {
        Start([pTask] { return !pTask.valid() || pTask.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
              std::move(pOnTaskFinished));
        return pTask;
    }
};

} // namespace Utilities::Common
