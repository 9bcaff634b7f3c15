#pragma once
#include "game/Utilities/Common/EventRegistry.h"
#include "game/Utilities/Common/WaitUtil.h"

namespace Utilities::Common {

// The condition events of the scheduler, polled once per frame from the last to the first.
class ConditionEventsManager : public EventRegistry<WaitUtil::ConditionEvent> {
public:
    void Tick();
};

} // namespace Utilities::Common
