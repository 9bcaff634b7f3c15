#include "game/Utilities/Common/ConditionEventsManager.h"

#include "game/Utilities/Common/MiscExtension.h"

#include <algorithm>

namespace Utilities::Common {

void ConditionEventsManager::Tick() {
    // Same rule as the countdowns: a snapshot, and only events still registered here are polled.
    const std::vector<EventPtr> snapshot(events_.rbegin(), events_.rend());
    for (const EventPtr& e : snapshot) {
        if (!Owns(e)) continue;
        if (e->triggerCondition && e->triggerCondition()) {
            // Off the list before the action runs, so the action may register it again.
            UnRegister(e);
            MiscExtension::Raise(e->onTrigger);
        } else {
            MiscExtension::Raise(e->onUpdate);
        }
    }
}

} // namespace Utilities::Common
