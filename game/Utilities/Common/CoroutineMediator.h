#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "game/Utilities/Common/ConditionEventsManager.h"
#include "game/Utilities/Common/CountdownEventsManager.h"
#include "game/Utilities/Common/IUpdate.h"
#include "game/Utilities/Common/WaitUtil.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace Utilities::Common {

// The scheduler's hidden persistent object. It ticks in the late-update phase and switches
// itself off while it has nothing to do; every registration switches it on again. Routines
// started on it (CoroutineUtil) run whether it is switched on or not: the engine stops routines
// only when their object is deactivated or destroyed.
class CoroutineMediator final : public engine::Component {
    ENGINE_COMPONENT(CoroutineMediator)

    CoroutineMediator() = default;
    // A copy never shares the original's events.
    CoroutineMediator(const CoroutineMediator& other) : engine::Component(other) {}

    // The live scheduler of the current engine, made on first use (an engine must be running).
    static CoroutineMediator* Instance();
    // The scheduler if one is alive, without making one: safe after its engine has gone.
    static CoroutineMediator* Existing() { return mInstance_.Get(); }

    WaitUtil::CountdownEventPtr WaitForSecond(WaitUtil::CountdownEventPtr pEvent);
    WaitUtil::ConditionEventPtr WaitForCondition(WaitUtil::ConditionEventPtr pEvent);
    std::shared_ptr<IUpdate> AddUpdate(const std::shared_ptr<IUpdate>& pUpdate);
    void RemoveUpdate(const std::shared_ptr<IUpdate>& pUpdate);
    void Enqueue(std::function<void()> pDoSomething);
    void RemoveTimeAction(int pId) { mCountdownEventsManager_->UnRegister(pId); }
    void RemoveTimeAction(const WaitUtil::CountdownEventPtr& pEvent) { mCountdownEventsManager_->UnRegister(pEvent); }
    void RemoveTriggerAction(int pId) { mConditionEventsManager_->UnRegister(pId); }
    void RemoveTriggerAction(const WaitUtil::ConditionEventPtr& pEvent) { mConditionEventsManager_->UnRegister(pEvent); }
    // Forgets everything scheduled and switches the scheduler off.
    void Clear();

    const CountdownEventsManager& countdownEvents() const { return *mCountdownEventsManager_; }
    const ConditionEventsManager& conditionEvents() const { return *mConditionEventsManager_; }
    std::size_t queuedActions() const { return mListQueueActions_.size(); }

    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;

private:
    static CoroutineMediator* CreatInstance();
    bool HasWork() const;
    void RunUpdates(float unscaledDelta);

    struct UpdateEntry {
        IUpdate* key; // identity only; never called through
        std::weak_ptr<IUpdate> target;
    };

    static engine::Ref<CoroutineMediator> mInstance_;
    std::shared_ptr<CountdownEventsManager> mCountdownEventsManager_ = std::make_shared<CountdownEventsManager>();
    std::shared_ptr<ConditionEventsManager> mConditionEventsManager_ = std::make_shared<ConditionEventsManager>();
    std::vector<UpdateEntry> mUpdateList_;
    std::deque<std::function<void()>> mListQueueActions_;
};

} // namespace Utilities::Common
