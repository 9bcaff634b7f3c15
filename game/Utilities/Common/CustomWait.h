#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "game/Utilities/Common/WaitUtil.h"

#include <functional>

namespace Utilities::Common {

// A self-contained countdown on scaled time, run as a routine on the scheduler's object.
// Not copyable: its routine refers to it; destroying it stops the routine.
class CustomWait {
public:
    CustomWait() = default;
    CustomWait(const CustomWait&) = delete;
    CustomWait& operator=(const CustomWait&) = delete;
    ~CustomWait() { Kill(); }

    std::function<void()> onStart;
    std::function<void()> onComplete;
    ConditionalDelegate breakCondition; // true: stops without onComplete
    std::function<void()> onBreak;      // kept for callers; never called
    float waitTime = 0.0f;
    float offsetTime = 0.0f; // seconds already counted at the start

    void Run();
    // 1 - remainTime / waitTime (above 1 once the overshoot is counted). With no wait time it
    // is 0 until the wait has completed and 1 afterwards.
    float GetProgress() const;
    void Kill();
    void Dispose() { Kill(); }

    float progress() const { return GetProgress(); }
    bool isRunning() const { return isRunning_; }
    float remainTime() const { return remainTime_; }

private:
    engine::Routine IEWait();

    engine::RoutineHandle handle_;
    engine::Ref<engine::Component> host_; // the routine's owner; a handle means nothing without it
    bool isRunning_ = false;
    bool completed_ = false;
    float remainTime_ = 0.0f;
};

} // namespace Utilities::Common
