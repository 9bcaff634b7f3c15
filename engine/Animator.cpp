/*
 * Keeps a list of enabled animators and steps each one after the scripts' update. Requests turn a
 * state name into an index and then either switch at once through Enter or start a fade through
 * FadeTo. A step moves the outgoing state without events, then the current one, raising the events
 * it passes in time order. Handlers may call back into the animator in the middle of that pass, so
 * every state change bumps generation_ and the pass stops when it sees a new value. Bad controller
 * data is replaced by usable defaults and warned about once per key.
 */
#include "engine/Animator.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Float frame steps rarely land exactly on an event's moment; within this much it counts as reached.
constexpr double kEventSlack = 1e-6;
// A tiny clip at a high speed could otherwise spin through millions of cycles in one frame.
constexpr double kMaxCyclesPerStep = 1000.0;
// The name getters return a reference, so the case without a state needs an object that outlives
// the call.
const std::string kNoName;
} // namespace

// Steps every enabled animator once per frame, after the scripts' Update.
class AnimatorSystem final : public EngineSystem {
public:
    // The search keeps an animator from being listed, and so stepped, twice per frame.
    void Add(Animator* a) {
        if (std::find(list_.begin(), list_.end(), a) == list_.end()) list_.push_back(a);
    }
    void Remove(Animator* a) {
        auto it = std::find(list_.begin(), list_.end(), a);
        if (it == list_.end()) return;
        *it = nullptr; // the list may be mid-iteration
        // Erasing here would shift the entries under a running pass; the empty slots are dropped
        // once the pass ends.
        dirty_ = true;
    }
    void OnAfterUpdate() override {
        float dt = Time::deltaTime();
        // Animators enabled by an event handler wait for the next frame.
        std::size_t n = list_.size();
        // Indexed because a handler may enable another animator, and the resulting push_back can
        // reallocate the list and invalidate iterators.
        for (std::size_t i = 0; i < n; ++i)
            if (Animator* a = list_[i]) a->Advance(dt);
        if (dirty_) {
            std::erase(list_, nullptr);
            dirty_ = false;
        }
    }

private:
    std::vector<Animator*> list_;
    bool dirty_ = false;
};

Animator::Animator(std::shared_ptr<const AnimatorController> controller) : controller_(std::move(controller)) {}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    warned_.clear();
    // Multipliers are stored by state index, which means nothing in another controller.
    multipliers_.clear();
    current_ = {};
    previous_ = {};
    fading_ = false;
    // Bumped here as well as in Enter: with a null or stateless controller Enter is not reached,
    // yet a running event pass must still stop.
    ++generation_;
    if (controller_) {
        int d = controller_->DefaultStateIndex();
        if (d >= 0) Enter(d, 0.0);
        else WarnOnce("empty", Str("animator on '", gameObject() ? name() : std::string("?"),
                                   "': controller '", controller_->name, "' has no states"));
    }
}

void Animator::OnEnable() {
    Engine::Current()->GetOrCreateSystem<AnimatorSystem>().Add(this);
    // The constructor stores a controller without entering a state, so the default state starts
    // here. A state that is already set, such as one kept through a disable, carries on.
    if (current_.state < 0 && controller_) {
        int d = controller_->DefaultStateIndex();
        if (d >= 0) Enter(d, 0.0);
    }
}

void Animator::OnDisable() {
    // GetSystem rather than GetOrCreateSystem: leaving the list is no reason to create the system.
    if (auto* sys = Engine::Current()->GetSystem<AnimatorSystem>()) sys->Remove(this);
    if (!keepStateOnDisable_ && controller_) {
        int d = controller_->DefaultStateIndex();
        if (d >= 0) Enter(d, 0.0);
    }
}

// --- requests ---

void Animator::Play(std::string_view state) {
    int i = Resolve(state);
    // Also leaves a running fade towards this state alone, and a finished non-looping state stays
    // at its end.
    if (i < 0 || i == current_.state) return;
    Enter(i, 0.0);
}

void Animator::Play(std::string_view state, float normalizedTime) {
    int i = Resolve(state);
    if (i < 0) return;
    if (!std::isfinite(normalizedTime) || normalizedTime < 0.0f) {
        Log::Warning(Str("animator on '", name(), "': start time ", normalizedTime, " for '", state,
                         "' refused; it starts at 0"));
        normalizedTime = 0.0f;
    }
    const auto& st = controller_->states[std::size_t(i)];
    // A looping state keeps its whole cycles, so 2.25 starts a quarter into cycle 2; a non-looping
    // one is cut to 1.
    Enter(i, st.loop ? double(normalizedTime) : std::min(1.0, double(normalizedTime)));
}

void Animator::CrossFade(std::string_view state, float normalizedDuration) {
    int i = Resolve(state);
    if (i < 0) return;
    float seconds = 0.0f;
    if (current_.state >= 0 && std::isfinite(normalizedDuration) && normalizedDuration > 0.0f) {
        // The fraction is taken of the time one pass really needs: length 2 at rate 0.5 takes 4 s,
        // so 0.25 fades for 1 s. speed_ is left out because Advance already scales the fade's
        // elapsed time by it. At rate 0 the plain length is used, which avoids dividing by zero.
        double speed = RateOf(current_.state);
        double length = LengthOf(current_.state);
        seconds = float(normalizedDuration * (speed > 0.0 ? length / speed : length));
    }
    FadeTo(i, seconds);
}

void Animator::CrossFadeInFixedTime(std::string_view state, float seconds) {
    int i = Resolve(state);
    if (i < 0) return;
    FadeTo(i, std::isfinite(seconds) ? seconds : 0.0f);
}

void Animator::SetSpeed(float speed) {
    if (!std::isfinite(speed) || speed < 0.0f) {
        Log::Warning(Str("animator on '", gameObject() ? name() : std::string("?"), "': speed ", speed,
                         " refused; it stays ", speed_));
        return;
    }
    speed_ = speed;
}

void Animator::SetSpeedMultiplier(std::string_view state, float multiplier) {
    int i = Resolve(state);
    if (i < 0) return;
    if (!std::isfinite(multiplier) || multiplier < 0.0f) {
        WarnOnce(Str("multiplier:", state), Str("animator on '", gameObject() ? name() : std::string("?"),
                                                "': speed multiplier ", multiplier, " for '", state, "' refused"));
        return;
    }
    // Gaps are filled with 1: setting index 3 first makes four entries, and states 0 to 2 keep
    // their normal rate.
    if (multipliers_.size() <= std::size_t(i)) multipliers_.resize(std::size_t(i) + 1, 1.0f);
    multipliers_[std::size_t(i)] = multiplier;
}

float Animator::GetSpeedMultiplier(std::string_view state) const {
    // Asks the controller directly instead of using Resolve, so a query for an unknown state logs
    // nothing.
    const int i = controller_ ? controller_->FindState(state) : -1;
    return i >= 0 && std::size_t(i) < multipliers_.size() ? multipliers_[std::size_t(i)] : 1.0f;
}

bool Animator::HasState(std::string_view state) const { return controller_ && controller_->FindState(state) >= 0; }

const std::string& Animator::GetCurrentStateName() const {
    return current_.state >= 0 ? controller_->states[std::size_t(current_.state)].name : kNoName;
}

const std::string& Animator::GetPreviousStateName() const {
    return fading_ && previous_.state >= 0 ? controller_->states[std::size_t(previous_.state)].name : kNoName;
}

float Animator::transitionProgress() const {
    return fading_ && fadeDuration_ > 0.0f ? Mathf::Clamp01(fadeElapsed_ / fadeDuration_) : 1.0f;
}

void Animator::Enter(int state, double normalizedTime) {
    current_ = {state, normalizedTime, true};
    previous_ = {};
    fading_ = false;
    fadeDuration_ = fadeElapsed_ = 0.0f;
    ++generation_;
}

void Animator::FadeTo(int state, float seconds) {
    // Written as a negated comparison so that NaN also counts as no fade. Without a current state
    // there is nothing to fade from.
    if (!(seconds > 0.0f) || current_.state < 0) {
        Enter(state, 0.0);
        return;
    }
    // An interrupted fade carries on from the state it was heading to.
    previous_ = current_;
    // When fading to the same state, previous_ and current_ share the index but keep separate
    // times.
    current_ = {state, 0.0, true};
    fading_ = true;
    fadeDuration_ = seconds;
    fadeElapsed_ = 0.0f;
    ++generation_;
}

// Returns the state's index, or -1 after a warning. The key includes the name, so each unknown
// state is reported once until SetController clears the list.
int Animator::Resolve(std::string_view state) {
    if (!controller_) {
        WarnOnce("nocontroller", Str("animator on '", gameObject() ? name() : std::string("?"),
                                     "' has no controller; '", state, "' not played"));
        return -1;
    }
    int i = controller_->FindState(state);
    if (i < 0)
        WarnOnce(Str("state:", state), Str("animator on '", gameObject() ? name() : std::string("?"),
                                           "': no state '", state, "' in controller '", controller_->name, "'"));
    return i;
}

// The result is greater than 0, which the divisions in the advance methods depend on.
double Animator::LengthOf(int state) {
    const auto& st = controller_->states[std::size_t(state)];
    if (std::isfinite(st.length) && st.length > 0.0f) return st.length;
    WarnOnce(Str("length:", st.name),
             Str("controller '", controller_->name, "': state '", st.name, "' has length ", st.length, "; 1 s used"));
    return 1.0;
}

double Animator::SpeedOf(int state) {
    const auto& st = controller_->states[std::size_t(state)];
    if (std::isfinite(st.speed) && st.speed >= 0.0f) return st.speed;
    WarnOnce(Str("speed:", st.name),
             Str("controller '", controller_->name, "': state '", st.name, "' has speed ", st.speed, "; 1 used"));
    return 1.0;
}

double Animator::RateOf(int state) {
    const double m = std::size_t(state) < multipliers_.size() ? double(multipliers_[std::size_t(state)]) : 1.0;
    return SpeedOf(state) * m;
}

bool Animator::WarnOnce(std::string key, const std::string& message) {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return false;
    warned_.push_back(std::move(key));
    Log::Warning(message);
    return true;
}

// --- playback ---

void Animator::Advance(float deltaTime) {
    // The negated test also rejects a NaN step.
    if (!(deltaTime > 0.0f) || !controller_ || current_.state < 0) return;
    double step = double(deltaTime) * speed_;
    if (!(step > 0.0)) return;
    if (fading_) {
        // The outgoing state must move before events are raised, since a handler may start a new
        // fade and replace previous_.
        AdvanceSilently(previous_, step);
        fadeElapsed_ += float(step);
        // Summed float steps can end a hair below the duration; the small tolerance saves an extra
        // frame of fading.
        if (fadeElapsed_ >= fadeDuration_ * (1.0f - 1e-5f)) {
            fading_ = false;
            previous_ = {};
        }
    }
    AdvanceWithEvents(step);
}

void Animator::AdvanceSilently(Playback& pb, double step) {
    if (pb.state < 0) return;
    // Step 0.1 s at rate 2 and length 4 adds 0.05 of a cycle.
    pb.time += step * RateOf(pb.state) / LengthOf(pb.state);
    if (!controller_->states[std::size_t(pb.state)].loop) pb.time = std::min(pb.time, 1.0);
    pb.fresh = false;
}

void Animator::AdvanceWithEvents(double step) {
    const AnimatorStateData& st = controller_->states[std::size_t(current_.state)];
    double t0 = current_.time;
    double t1 = t0 + step * RateOf(current_.state) / LengthOf(current_.state);
    if (!st.loop) t1 = std::min(t1, 1.0);
    bool fresh = current_.fresh;
    current_.fresh = false;
    if (st.events.empty() || t1 <= t0) {
        current_.time = t1;
        return;
    }

    // Every event moment k + e (cycle k) in (t0, t1], or [t0, t1] on the first step, in time order.
    double lo = fresh ? t0 - kEventSlack : t0 + kEventSlack;
    double hi = t1 + kEventSlack;
    double firstCycle = 0.0, lastCycle = 0.0;
    if (st.loop) {
        // One cycle earlier is included because an event at 1.0 in cycle 1 falls on time 2.0,
        // where a fresh start may begin. The floor at 0 keeps such an end event from firing at
        // time 0.
        firstCycle = std::max(0.0, std::floor(t0) - 1.0);
        lastCycle = std::floor(hi);
        if (lastCycle - firstCycle > kMaxCyclesPerStep) {
            WarnOnce(Str("cycles:", st.name), Str("animator on '", name(), "': state '", st.name,
                                                  "' ran too many cycles in one frame; some events dropped"));
            // Keeps the latest cycles, so the earliest events are the ones dropped.
            firstCycle = lastCycle - kMaxCyclesPerStep;
        }
    }
    std::vector<Hit> hits;
    for (double k = firstCycle; k <= lastCycle; k += 1.0) {
        for (std::size_t i = 0; i < st.events.size(); ++i) {
            float e = st.events[i].normalizedTime;
            double x = k + (std::isfinite(e) ? Mathf::Clamp01(e) : 0.0);
            if ((fresh ? x >= lo : x > lo) && x <= hi) hits.push_back({x, int(i)});
        }
    }
    // Events need not be listed by time, and the end of one cycle coincides with the start of the
    // next. Ties in time go by list index.
    std::sort(hits.begin(), hits.end(),
              [](const Hit& a, const Hit& b) { return a.time != b.time ? a.time < b.time : a.event < b.event; });

    // A handler may switch state, disable the animator or deactivate the object: stop there.
    const std::uint64_t generation = generation_;
    auto controller = controller_; // keeps the event names alive even if a handler swaps controllers
    for (const Hit& h : hits) {
        // Handlers that read normalizedTime() see the event's own moment. The clamp removes the
        // slack, so time stays within this step.
        current_.time = std::clamp(h.time, t0, t1);
        RaiseEvent(controller->states[std::size_t(current_.state)].events[std::size_t(h.event)].functionName);
        // Leaves without writing t1, which would overwrite the time of a state the handler has
        // just entered. The generation test comes first, so current_.state still fits `controller`
        // on the next turn. The enabled test is needed too, because disabling with
        // keepStateOnDisable_ set changes no generation.
        if (generation != generation_ || !isActiveAndEnabled()) return;
    }
    current_.time = t1;
}

void Animator::RaiseEvent(const std::string& eventName) {
    // Receivers are gathered before any is called, because a handler may add or remove components
    // and disturb a walk over the live list.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : gameObject()->components())
        if (dynamic_cast<AnimationEventReceiver*>(c.get())) receivers.emplace_back(c.get());
    bool handled = false;
    // The call stands left of the `||`, so every receiver is asked even after one has handled the
    // event.
    for (auto& r : receivers)
        if (auto* rc = dynamic_cast<AnimationEventReceiver*>(r.Get())) handled = rc->OnAnimationEvent(eventName) || handled;
    if (!handled)
        WarnOnce(Str("event:", eventName),
                 Str("animation event '", eventName, "' on '", name(), "' has no receiver"));
}

} // namespace engine
