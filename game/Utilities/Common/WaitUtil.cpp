/*
 * Front door to the CoroutineMediator: it builds countdown and condition events and passes them,
 * along with updates and queued functions, to the mediator instance. Each forwarding call looks
 * the instance up anew and does nothing when there is none. Events are shared objects, so the
 * pointer a caller gets back from Start is the same one the mediator was given, and it can be used
 * later to remove the event.
 */
#include "game/Utilities/Common/WaitUtil.h"

#include "engine/Log.h"
#include "game/Utilities/Common/CoroutineMediator.h"

namespace Utilities::Common {

// A copy is a fresh event (not shared with the original's owner) with every field of it.
WaitUtil::CountdownEvent::CountdownEvent(const CountdownEvent& other)
    : std::enable_shared_from_this<CountdownEvent>(), autoRestart(other.autoRestart) {
    // autoRestart is set in the initializer list because Set does not carry it over.
    Set(other);
}

// Overwrites the target's settings and its elapsed time, so it takes up the other's count where
// that stands. The target keeps its own autoRestart.
void WaitUtil::CountdownEvent::Set(const CountdownEvent& other) {
    id = other.id;
    doSomething = other.doSomething;
    breakCondition = other.breakCondition;
    waitTime = other.waitTime;
    unscaledTime = other.unscaledTime;
    mElapsed_ = other.mElapsed_;
    mElapsedOffset_ = other.mElapsedOffset_;
}

void WaitUtil::CountdownEvent::Run() {
    Restart();
    // lock() yields null for an event on the stack or held by value, where shared_from_this()
    // would throw. Restart has already run by then, so such an event is reset but not scheduled.
    CountdownEventPtr self = weak_from_this().lock();
    if (!self) {
        engine::Log::Error("WaitUtil: CountdownEvent::Run needs an event held by a shared_ptr; not scheduled");
        return;
    }
    WaitUtil::Start(self);
}

WaitUtil::ConditionEvent::ConditionEvent(const ConditionEvent& other)
    : std::enable_shared_from_this<ConditionEvent>() {
    Set(other);
}

// Copies the callbacks themselves; whatever they captured by pointer or reference is then shared
// by both events.
void WaitUtil::ConditionEvent::Set(const ConditionEvent& other) {
    id = other.id;
    triggerCondition = other.triggerCondition;
    onTrigger = other.onTrigger;
    onUpdate = other.onUpdate;
}

void WaitUtil::ConditionEvent::Start() {
    ConditionEventPtr self = weak_from_this().lock();
    if (!self) {
        engine::Log::Error("WaitUtil: ConditionEvent::Start needs an event held by a shared_ptr; not scheduled");
        return;
    }
    // The qualification is needed: a plain Start would find this class's own member, which takes
    // no argument.
    WaitUtil::Start(self);
}

WaitUtil::CountdownEventPtr WaitUtil::Start(CountdownEventPtr pEvent) {
    // The event is returned even without a mediator, so a non-null result does not prove that it
    // was scheduled.
    if (auto* m = CoroutineMediator::Instance()) m->WaitForSecond(pEvent);
    return pEvent;
}

WaitUtil::CountdownEventPtr WaitUtil::Start(float pTime, std::function<void(float)> pDoSomething) {
    // Short form on scaled time: the false is pUnscaledTime.
    return Start(pTime, false, std::move(pDoSomething));
}

WaitUtil::CountdownEventPtr WaitUtil::Start(float pTime, bool pUnscaledTime, std::function<void(float)> pDoSomething) {
    // id, breakCondition and autoRestart keep their defaults; a caller who needs them must build
    // the event and pass it to the pointer overload.
    auto e = std::make_shared<CountdownEvent>();
    e->waitTime = pTime;
    e->unscaledTime = pUnscaledTime;
    e->doSomething = std::move(pDoSomething);
    return Start(std::move(e));
}

WaitUtil::ConditionEventPtr WaitUtil::Start(ConditionEventPtr pEvent) {
    if (auto* m = CoroutineMediator::Instance()) m->WaitForCondition(pEvent);
    return pEvent;
}

WaitUtil::ConditionEventPtr WaitUtil::Start(ConditionalDelegate pTriggerCondition, std::function<void()> pDoSomething) {
    auto e = std::make_shared<ConditionEvent>();
    e->triggerCondition = std::move(pTriggerCondition);
    e->onTrigger = std::move(pDoSomething);
    // The returned pointer is the handle for RemoveConditionEvent, as no id is assigned here.
    return Start(std::move(e));
}

void WaitUtil::RemoveCountdownEvent(int pId) {
    if (auto* m = CoroutineMediator::Instance()) m->RemoveTimeAction(pId);
}

void WaitUtil::RemoveCountdownEvent(const CountdownEventPtr& pEvent) {
    if (auto* m = CoroutineMediator::Instance()) m->RemoveTimeAction(pEvent);
}

void WaitUtil::RemoveConditionEvent(int pId) {
    if (auto* m = CoroutineMediator::Instance()) m->RemoveTriggerAction(pId);
}

void WaitUtil::RemoveConditionEvent(const ConditionEventPtr& pEvent) {
    if (auto* m = CoroutineMediator::Instance()) m->RemoveTriggerAction(pEvent);
}

void WaitUtil::AddUpdate(const std::shared_ptr<IUpdate>& pUpdate) {
    if (auto* m = CoroutineMediator::Instance()) m->AddUpdate(pUpdate);
}

void WaitUtil::RemoveUpdate(const std::shared_ptr<IUpdate>& pUpdate) {
    if (auto* m = CoroutineMediator::Instance()) m->RemoveUpdate(pUpdate);
}

void WaitUtil::Enqueue(std::function<void()> pDoSomething) {
    // Without a mediator the function is dropped and not run later.
    if (auto* m = CoroutineMediator::Instance()) m->Enqueue(std::move(pDoSomething));
}

} // namespace Utilities::Common
