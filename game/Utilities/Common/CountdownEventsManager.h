#pragma once
#include "game/Utilities/Common/WaitUtil.h"

#include <vector>

namespace Utilities::Common {

// The countdown events of the scheduler, ticked once per frame from the last to the first.
class CountdownEventsManager {
public:
    using EventPtr = WaitUtil::CountdownEventPtr;

    CountdownEventsManager() = default;
    CountdownEventsManager(const CountdownEventsManager&) = delete;
    CountdownEventsManager& operator=(const CountdownEventsManager&) = delete;
    ~CountdownEventsManager();

    // A non-zero id already present is replaced in its place; otherwise appended. Registering
    // the same event twice keeps one entry.
    void Register(const EventPtr& pEvent);
    void UnRegister(int pId);
    void UnRegister(const EventPtr& pEvent);
    bool IsEmpty() const { return mCountdownEvents_.empty(); }
    std::size_t Count() const { return mCountdownEvents_.size(); }
    const std::vector<EventPtr>& Events() const { return mCountdownEvents_; }
    // Drops every event (each reads as unregistered afterwards, even during a tick).
    void Clear();

    // unscaledNow: the current unscaled time, for the catch-up after a pause.
    void Tick(float pScaledDelta, float pUnscaledDelta, double pUnscaledNow);
    // The app came back from a pause.
    void OnResumed(double pUnscaledNow) { mTimeBeforePause_ = pUnscaledNow; }

private:
    void End(const EventPtr& pEvent);
    void EraseAt(std::size_t index);

    std::vector<EventPtr> mCountdownEvents_;
    double mTimeBeforePause_ = 0.0; // 0: nothing recorded
};

} // namespace Utilities::Common
