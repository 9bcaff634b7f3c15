#pragma once
// A customer's animator driver: plays its states by name and takes the events its clips raise,
// from which several steps of the visit and of the payment go on. A state the controller lacks,
// or no animator at all, never holds the visit up: the state's own events run at once.
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "game/people/AnimType.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class GameObject;
}

namespace Tovanix {

class NPC;

class AnimNPC : public engine::Component, public engine::AnimationEventReceiver {
    ENGINE_COMPONENT(AnimNPC)

    static constexpr float kCrossFadeSeconds = 0.2f;
    static constexpr float kPayIdleFadeSeconds = 2.0f;
    static constexpr float kEmojiHeight = 2.0f;
    static constexpr int kCashChance = 60; // of 100: cash, else the card
    // Rack levels with a reach clip of their own; a level outside takes the nearest.
    static constexpr int kLowestRackIndex = 0;
    static constexpr int kHighestRackIndex = 5;
    // The ground speed (m/s) the walk clips' stride covers at their own rate: at it a planted
    // foot stays put.
    static constexpr float kWalkClipSpeed = 1.75f;

    engine::Ref<NPC> nPC;
    engine::Ref<engine::Animator> m_Anim;

    // Links the customer and takes the animator of this object (at the customer's set-up).
    void GetStart(NPC* npc);

    // WalkHoldingBasket plays at once (walking asks for it every frame); every other state
    // cross-fades in 0.2 s.
    void PlayAnimation(AnimType type);
    void SetAnimIdle();
    void SetAnimWalk();
    // Keeps the walk states' cycle in step with the ground speed (every frame).
    void SetWalkSpeed(float metresPerSecond);
    void SetAnimPay();
    void SetAnimPayIdle();
    void SetAnimDisappointed();
    void SetAnimWaitingForPayment();
    // The reach clip of a rack level: 0 to 5 each have one.
    void SetAnimPickUp(int rackIndex);
    static AnimType PickUpAnim(int rackIndex);
    void SetAnimSuccessfulPayment();
    void SetSoundPaymentSuccess();
    void SetAnimPaymentFailed();
    // A payment prop shown or hidden with its outline and its collider.
    static void ActiveMoney(engine::GameObject* prop, bool on);

    // The clips' events.
    void EventPickUp();
    void EndEventPickUp();
    void EventEndDisappointed();
    void EventPay();
    void EventTypePayment();
    void EventEndWaitingForPayment();
    void EventEndPaymentFailed();
    void EventSound_FemaleWaitingForPayment();
    void EventSound_MaleWaitingForPayment();
    bool OnAnimationEvent(std::string_view eventName) override;

    // The state last asked for, played or not (Idle before the first).
    AnimType lastState() const { return lastState_; }

private:
    // The events a clip of `type` would have raised, for a state that cannot play.
    void RunEventsOf(AnimType type);
    bool WarnOnce(const std::string& key, const std::string& message);

    AnimType lastState_ = AnimType::Idle;
    std::vector<std::string> warned_;
};

} // namespace Tovanix
