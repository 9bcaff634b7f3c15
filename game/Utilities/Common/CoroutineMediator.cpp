/*
 * Runs deferred work from LateUpdate in a fixed order: countdown events, condition events,
 * per-frame updates, then one queued action. The scheduling methods store the work and enable the
 * component, and LateUpdate leaves it enabled only while work remains. Callbacks may add, remove
 * or clear work as they run, hence the snapshots, the local shared pointers and the removal of an
 * action before it is called. The single instance is created on demand and survives scene loads.
 */
#include "game/Utilities/Common/CoroutineMediator.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

#include <algorithm>

namespace Utilities::Common {

engine::Ref<CoroutineMediator> CoroutineMediator::mInstance_;

CoroutineMediator* CoroutineMediator::Instance() {
    if (CoroutineMediator* live = mInstance_.Get()) return live;
    return CreatInstance();
}

CoroutineMediator* CoroutineMediator::CreatInstance() {
    engine::GameObject* go = engine::GameObject::Create("CoroutineMedator");
    engine::DontDestroyOnLoad(go);
    auto* mediator = go->AddComponent<CoroutineMediator>();
    mInstance_ = mediator;
    return mediator;
}

WaitUtil::CountdownEventPtr CoroutineMediator::WaitForSecond(WaitUtil::CountdownEventPtr pEvent) {
    if (!pEvent) return pEvent;
    // A rejected event is still returned, so a non-null result does not prove that it was
    // scheduled.
    if (!pEvent->doSomething) {
        engine::Log::Error("WaitUtil: a countdown event needs an action; not scheduled");
        return pEvent;
    }
    mCountdownEventsManager_->Register(pEvent);
    SetEnabled(true);
    return pEvent;
}

WaitUtil::ConditionEventPtr CoroutineMediator::WaitForCondition(WaitUtil::ConditionEventPtr pEvent) {
    if (!pEvent) return pEvent;
    if (!pEvent->triggerCondition || !pEvent->onTrigger) {
        engine::Log::Error("WaitUtil: a condition event needs a condition and an action; not scheduled");
        return pEvent;
    }
    mConditionEventsManager_->Register(pEvent);
    SetEnabled(true);
    return pEvent;
}

std::shared_ptr<IUpdate> CoroutineMediator::AddUpdate(const std::shared_ptr<IUpdate>& pUpdate) {
    if (!pUpdate) return pUpdate;
    // Entries are matched by address, so adding an object twice keeps one entry. The list does not
    // own the object; the caller has to keep it alive.
    auto same = [&](const UpdateEntry& e) { return e.key == pUpdate.get(); };
    if (std::none_of(mUpdateList_.begin(), mUpdateList_.end(), same)) mUpdateList_.push_back({pUpdate.get(), pUpdate});
    SetEnabled(true);
    return pUpdate;
}

void CoroutineMediator::RemoveUpdate(const std::shared_ptr<IUpdate>& pUpdate) {
    std::erase_if(mUpdateList_, [&](const UpdateEntry& e) { return e.key == pUpdate.get(); });
}

void CoroutineMediator::Enqueue(std::function<void()> pDoSomething) {
    mListQueueActions_.push_back(std::move(pDoSomething));
    SetEnabled(true);
}

void CoroutineMediator::Clear() {
    // A tick in progress keeps its own hold on the old managers; clearing them first makes it
    // skip whatever it has not reached yet.
    mCountdownEventsManager_->Clear();
    mConditionEventsManager_->Clear();
    // New managers receive whatever a running action registers after the clear, apart from those a
    // tick may still be walking.
    mCountdownEventsManager_ = std::make_shared<CountdownEventsManager>();
    mConditionEventsManager_ = std::make_shared<ConditionEventsManager>();
    mUpdateList_.clear();
    mListQueueActions_.clear();
    SetEnabled(false);
}

bool CoroutineMediator::HasWork() const {
    return !mCountdownEventsManager_->IsEmpty() || !mConditionEventsManager_->IsEmpty() || !mUpdateList_.empty() ||
           !mListQueueActions_.empty();
}

// Goes from the newest entry to the oldest over a snapshot of addresses, looking each one up again
// because an update may change the list and invalidate iterators. The addresses are only compared,
// not dereferenced.
void CoroutineMediator::RunUpdates(float unscaledDelta) {
    std::vector<IUpdate*> snapshot;
    snapshot.reserve(mUpdateList_.size());
    for (auto it = mUpdateList_.rbegin(); it != mUpdateList_.rend(); ++it) snapshot.push_back(it->key);
    for (IUpdate* key : snapshot) {
        auto it = std::find_if(mUpdateList_.begin(), mUpdateList_.end(), [&](const UpdateEntry& e) { return e.key == key; });
        if (it == mUpdateList_.end()) continue; // removed by an earlier update this frame
        // Holds the target until its Update returns, even if that call drops the last other owner.
        // An expired target is removed from the list instead.
        std::shared_ptr<IUpdate> target = it->target.lock();
        if (!target) {
            mUpdateList_.erase(it);
            continue;
        }
        target->Update(unscaledDelta);
    }
}

void CoroutineMediator::LateUpdate() {
    // Local holds: an action may call Clear(), which replaces the managers mid-tick.
    std::shared_ptr<CountdownEventsManager> countdowns = mCountdownEventsManager_;
    countdowns->Tick(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime(), engine::Time::unscaledTimeAsDouble());
    // Fetched after the countdowns have run, so if one of them called Clear(), the replacement
    // manager is ticked.
    std::shared_ptr<ConditionEventsManager> conditions = mConditionEventsManager_;
    conditions->Tick();
    RunUpdates(engine::Time::unscaledDeltaTime());
    // One action per frame: three queued together take three frames.
    if (!mListQueueActions_.empty()) {
        // Off the queue before it runs, so it may enqueue or clear freely.
        std::function<void()> action = std::move(mListQueueActions_.front());
        mListQueueActions_.pop_front();
        if (action) action();
    }
    // Decided last, because the callbacks above may have added work or removed the rest of it.
    SetEnabled(HasWork());
}

void CoroutineMediator::OnApplicationPause(bool paused) {
    if (!paused) mCountdownEventsManager_->OnResumed(engine::Time::unscaledTimeAsDouble());
}

} // namespace Utilities::Common
