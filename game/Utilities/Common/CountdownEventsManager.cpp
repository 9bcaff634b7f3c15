#include "game/Utilities/Common/CountdownEventsManager.h"

#include "game/Utilities/Common/MiscExtension.h"

#include <algorithm>

namespace Utilities::Common {

void CountdownEventsManager::End(const EventPtr& pEvent) {
    // The callback may have removed, replaced or re-registered it: act on this very event only.
    if (!Owns(pEvent)) return;
    if (pEvent->autoRestart)
        pEvent->Restart();
    else
        UnRegister(pEvent);
}

void CountdownEventsManager::Tick(float pScaledDelta, float pUnscaledDelta, double pUnscaledNow) {
    double offset = 0.0;
    if (mTimeBeforePause_ > 0.0) {
        offset = pUnscaledNow - mTimeBeforePause_;
        mTimeBeforePause_ = 0.0;
    }
    // Callbacks may add, remove or clear events while we walk: walk a snapshot and skip whatever
    // is no longer registered here. Events added now are first counted on the next frame.
    const std::vector<EventPtr> snapshot(events_.rbegin(), events_.rend());
    for (const EventPtr& e : snapshot) {
        if (!Owns(e)) continue;
        e->mElapsed_ += e->unscaledTime ? float(pUnscaledDelta + offset) : pScaledDelta;
        if (e->breakCondition && e->breakCondition()) {
            End(e);
        } else if (e->mElapsed_ >= e->waitTime) {
            MiscExtension::Raise(e->doSomething, e->mElapsed_ - e->waitTime);
            End(e);
        }
    }
}

} // namespace Utilities::Common
