#include "game/Utilities/Common/ConditionEventsManager.h"

#include "game/Utilities/Common/MiscExtension.h"

#include <algorithm>

namespace Utilities::Common {

ConditionEventsManager::~ConditionEventsManager() { Clear(); }

void ConditionEventsManager::Register(const EventPtr& pEvent) {
    if (!pEvent) return;
    if (pEvent->owner_ == this) return;
    if (pEvent->id != 0) {
        for (auto& e : mConditionEvents_) {
            if (e->id != pEvent->id) continue;
            e->owner_ = nullptr;
            e = pEvent;
            pEvent->owner_ = this;
            return;
        }
    }
    pEvent->owner_ = this;
    mConditionEvents_.push_back(pEvent);
}

void ConditionEventsManager::EraseAt(std::size_t index) {
    mConditionEvents_[index]->owner_ = nullptr;
    mConditionEvents_.erase(mConditionEvents_.begin() + std::ptrdiff_t(index));
}

void ConditionEventsManager::UnRegister(int pId) {
    for (std::size_t i = 0; i < mConditionEvents_.size(); ++i)
        if (mConditionEvents_[i]->id == pId) return EraseAt(i);
}

void ConditionEventsManager::UnRegister(const EventPtr& pEvent) {
    if (!pEvent || pEvent->owner_ != this) return;
    auto it = std::find(mConditionEvents_.begin(), mConditionEvents_.end(), pEvent);
    if (it != mConditionEvents_.end()) EraseAt(std::size_t(it - mConditionEvents_.begin()));
}

void ConditionEventsManager::Clear() {
    for (auto& e : mConditionEvents_) e->owner_ = nullptr;
    mConditionEvents_.clear();
}

void ConditionEventsManager::Tick() {
    // Same rule as the countdowns: a snapshot, and only events still registered here are polled.
    const std::vector<EventPtr> snapshot(mConditionEvents_.rbegin(), mConditionEvents_.rend());
    for (const EventPtr& e : snapshot) {
        if (e->owner_ != this) continue;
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
