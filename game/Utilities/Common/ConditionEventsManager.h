#pragma once
#include "game/Utilities/Common/WaitUtil.h"

#include <vector>

namespace Utilities::Common {

// The condition events of the scheduler, polled once per frame from the last to the first.
class ConditionEventsManager {
public:
    using EventPtr = WaitUtil::ConditionEventPtr;

    ConditionEventsManager() = default;
    ConditionEventsManager(const ConditionEventsManager&) = delete;
    ConditionEventsManager& operator=(const ConditionEventsManager&) = delete;
    ~ConditionEventsManager();

    void Register(const EventPtr& pEvent);
    void UnRegister(int pId);
    void UnRegister(const EventPtr& pEvent);
    bool IsEmpty() const { return mConditionEvents_.empty(); }
    std::size_t Count() const { return mConditionEvents_.size(); }
    const std::vector<EventPtr>& Events() const { return mConditionEvents_; }
    void Clear();

    void Tick();

private:
    void EraseAt(std::size_t index);

    std::vector<EventPtr> mConditionEvents_;
};

} // namespace Utilities::Common
