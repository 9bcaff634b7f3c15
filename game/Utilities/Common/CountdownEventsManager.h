#pragma once
#include "game/Utilities/Common/EventRegistry.h"
#include "game/Utilities/Common/WaitUtil.h"

namespace Utilities::Common {

// The countdown events of the scheduler, ticked once per frame from the last to the first.
class CountdownEventsManager : public EventRegistry<WaitUtil::CountdownEvent> {
public:
    // unscaledNow: the current unscaled time, for the catch-up after a pause.
    void Tick(float pScaledDelta, float pUnscaledDelta, double pUnscaledNow);
    // The app came back from a pause.
    void OnResumed(double pUnscaledNow) { mTimeBeforePause_ = pUnscaledNow; }

private:
    void End(const EventPtr& pEvent);

    double mTimeBeforePause_ = 0.0; // 0: nothing recorded
};

} // namespace Utilities::Common
