#pragma once
// Plays named states of a shared controller and raises the clips' events on its own object.
//
//     struct AnimNPC : Component, AnimationEventReceiver {
//         ENGINE_COMPONENT(AnimNPC)
//         bool OnAnimationEvent(std::string_view e) override {
//             if (e == "EventPickUp") { PickUp(); return true; }
//             return false;
//         }
//     };
//
// Animators advance after every script's Update and before LateUpdate, on scaled time, so a
// Play or CrossFade made in Update shows in the same frame. Nothing moves at time scale 0 or
// while the component is disabled. On a model's root (Model::Instantiate) a ModelInstance reads
// the state, its time and the fade's weight just before a frame is drawn and poses the joints
// from the clips of the same names; headless, nothing samples and the joints keep their rest.
#include "engine/AnimatorController.h"
#include "engine/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Implemented by components that take animation events. Every component of the animator's
// object that implements it is asked, in component order, enabled or not (a relay may be
// switched off and still forward). A virtual method survives Instantiate, a stored callback
// capturing `this` would not.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    // True when this component has a handler for the event.
    virtual bool OnAnimationEvent(std::string_view eventName) = 0;
};

class AnimatorSystem;

class Animator final : public Component {
    ENGINE_COMPONENT(Animator)

    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
    // Starts the default state at once.
    void SetController(std::shared_ptr<const AnimatorController> controller);

    // Switches at once. A no-op when the state is already current (callers repeat it every frame).
    void Play(std::string_view state);
    // Always (re)starts the state at the given normalized time, the current one included.
    void Play(std::string_view state, float normalizedTime);
    // Fades over a fraction of the outgoing state's length. A fade to the current state restarts it.
    void CrossFade(std::string_view state, float normalizedDuration);
    // Fades over `seconds` of animator time. A fade to the current state restarts it.
    void CrossFadeInFixedTime(std::string_view state, float seconds);

    float speed() const { return speed_; }
    void SetSpeed(float speed); // negative or non-finite values are refused
    // One state's rate on top of speed() and the state's own speed, 1 until set: a walk cycle
    // kept in step with the ground speed, set every frame. Events keep their normalized times.
    // Negative or non-finite values are refused; a new controller forgets them all.
    void SetSpeedMultiplier(std::string_view state, float multiplier);
    float GetSpeedMultiplier(std::string_view state) const; // 1 for a state the controller lacks
    // Off (the default): disabling the component or its object sends it back to the default state.
    bool keepStateOnDisable() const { return keepStateOnDisable_; }
    void SetKeepStateOnDisable(bool keep) { keepStateOnDisable_ = keep; }

    bool HasState(std::string_view state) const;
    // The state last asked for; during a fade it is the incoming one. Empty without a controller.
    const std::string& GetCurrentStateName() const;
    // Looping states count whole cycles in the integer part; others stop at 1.
    float normalizedTime() const { return float(current_.time); }
    bool IsInTransition() const { return fading_; }
    // The outgoing state of a fade, for whoever blends the two; empty when not fading.
    const std::string& GetPreviousStateName() const;
    float previousNormalizedTime() const { return fading_ ? float(previous_.time) : 0.0f; }
    // Weight of the current state: rises from 0 to 1 over a fade, 1 otherwise.
    float transitionProgress() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimatorSystem;

    struct Playback {
        int state = -1;
        double time = 0.0; // normalized
        bool fresh = true; // nothing played yet: an event exactly at the start time still fires
    };
    struct Hit {
        double time;
        int event;
    };

    void Advance(float deltaTime);
    void AdvanceSilently(Playback& pb, double step);
    void AdvanceWithEvents(double step);
    void RaiseEvent(const std::string& eventName);
    void Enter(int state, double normalizedTime);
    void FadeTo(int state, float seconds);
    int Resolve(std::string_view state);
    double LengthOf(int state);
    double SpeedOf(int state);
    // The state's own speed times its multiplier: normalized time per animator second is this over the length.
    double RateOf(int state);
    bool WarnOnce(std::string key, const std::string& message);

    std::shared_ptr<const AnimatorController> controller_;
    Playback current_;
    Playback previous_;
    bool fading_ = false;
    float fadeDuration_ = 0.0f;
    float fadeElapsed_ = 0.0f;
    float speed_ = 1.0f;
    std::vector<float> multipliers_; // by state index; missing entries are 1
    bool keepStateOnDisable_ = false;
    std::uint64_t generation_ = 0; // bumped by every state change, so an event pass knows to stop
    std::vector<std::string> warned_;
};

} // namespace engine
