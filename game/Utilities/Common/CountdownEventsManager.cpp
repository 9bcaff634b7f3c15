#include "game/Utilities/Common/CountdownEventsManager.h"

#include "game/Utilities/Common/MiscExtension.h"

#include <algorithm>

namespace Utilities::Common {

CountdownEventsManager::~CountdownEventsManager() { Clear(); }

void CountdownEventsManager::Register(const EventPtr& pEvent) {
    if (!pEvent) return;
    if (pEvent->owner_ == this) return;
    if (pEvent->id != 0) {
        for (auto& e : mCountdownEvents_) {
            if (e->id != pEvent->id) continue;
            e->owner_ = nullptr;
            e = pEvent;
            pEvent->owner_ = this;
            return;
        }
    }
    pEvent->owner_ = this;
    mCountdownEvents_.push_back(pEvent);
}

void CountdownEventsManager::EraseAt(std::size_t index) {
    mCountdownEvents_[index]->owner_ = nullptr;
    mCountdownEvents_.erase(mCountdownEvents_.begin() + std::ptrdiff_t(index));
}

void CountdownEventsManager::UnRegister(int pId) {
    for (std::size_t i = 0; i < mCountdownEvents_.size(); ++i)
        if (mCountdownEvents_[i]->id == pId) return EraseAt(i);
}

void CountdownEventsManager::UnRegister(const EventPtr& pEvent) {
    if (!pEvent || pEvent->owner_ != this) return;
    auto it = std::find(mCountdownEvents_.begin(), mCountdownEvents_.end(), pEvent);
    if (it != mCountdownEvents_.end()) EraseAt(std::size_t(it - mCountdownEvents_.begin()));
}

void CountdownEventsManager::Clear() {
    for (auto& e : mCountdownEvents_) e->owner_ = nullptr;
    mCountdownEvents_.clear();
}

void CountdownEventsManager::End(const EventPtr& pEvent) {
    // The callback may have removed, replaced or re-registered it: act on this very event only.
    if (pEvent->owner_ != this) return;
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
    const std::vector<EventPtr> snapshot(mCountdownEvents_.rbegin(), mCountdownEvents_.rend());
    for (const EventPtr& e : snapshot) {
        if (e->owner_ != this) continue;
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
