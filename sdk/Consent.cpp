/*
 * Plays out a scripted consent flow: an update decides whether a form is needed, and showing that
 * form settles whether ads may be requested. Both steps share one State under one mutex, post
 * their answers to the pump and take the lock again when those answers run. The update has to
 * answer before the form step, because only a status of Required makes the form appear. Caller
 * callbacks run after the lock is released, so they can query the status from inside.
 */
#include "sdk/Consent.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "sdk/Pump.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace sdk {
namespace {

struct State {
    std::mutex mutex;
    ConsentScript script;
    ConsentStatus status = ConsentStatus::Unknown;
    bool canRequestAds = false;
    int updateCalls = 0;
    int formsShown = 0;
    ConsentRequestParameters lastParameters;
};

State& S() {
    static State s;
    return s;
}

Generation& Gen() {
    static Generation g;
    return g;
}


} // namespace

void ConsentInformation::Update(ConsentRequestParameters parameters,
                                std::function<void(std::optional<ConsentFormError>)> onMainThread) {
    // The call is counted and its parameters kept even when the script never answers. The script's
    // values are copied now, so a later Script call does not alter an answer under way.
    Pump::Install();
    State& s = S();
    std::lock_guard lock(s.mutex);
    ++s.updateCalls;
    s.lastParameters = parameters;
    if (s.script.neverAnswer) return;
    const std::optional<ConsentFormError> error = s.script.updateError;
    const bool required = s.script.formRequired;
    const std::uint64_t gen = Gen().Current();
    Pump::Post([gen, error, required, onMainThread] {
        if (Gen().Current() != gen) return;
        if (!error) {
            State& st = S();
            std::lock_guard l(st.mutex);
            // Obtained is final until Reset: a later update cannot ask for the form again or take
            // back what the form allowed. An update that fails leaves both fields as they were.
            if (st.status != ConsentStatus::Obtained) {
                st.status = required ? ConsentStatus::Required : ConsentStatus::NotRequired;
                st.canRequestAds = !required;
            }
        }
        if (onMainThread) onMainThread(error);
    }, Delivery::MainThread, std::max(1, s.script.updateFrames));
}

bool ConsentInformation::CanRequestAds() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.canRequestAds;
}

ConsentStatus ConsentInformation::consentStatus() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.status;
}

void ConsentForm::LoadAndShowConsentFormIfRequired(std::function<void(std::optional<ConsentFormError>)> onMainThread) {
    Pump::Install();
    State& s = S();
    std::lock_guard lock(s.mutex);
    if (s.script.neverAnswer) return;
    const std::uint64_t gen = Gen().Current();
    // Unknown, NotRequired and Obtained all answer without an error and without counting a form.
    if (s.status != ConsentStatus::Required) {
        Pump::Post([gen, onMainThread] {
            if (Gen().Current() == gen && onMainThread) onMainThread(std::nullopt);
        });
        return;
    }
    ++s.formsShown;
    engine::Log::Info("consent: the consent form is shown");
    const std::optional<ConsentFormError> error = s.script.formError;
    const bool allows = s.script.canRequestAdsAfterForm;
    Pump::PostWhenDue(Gen(), engine::Time::realtimeSinceStartupAsDouble() + s.script.formSeconds, [error, allows, onMainThread] {
        if (!error) {
            // A form that fails leaves the status at Required, so the next call shows it again.
            State& st = S();
            std::lock_guard l(st.mutex);
            st.status = ConsentStatus::Obtained;
            st.canRequestAds = allows;
        }
        if (onMainThread) onMainThread(error);
    });
}

void ConsentInformation::Script(ConsentScript script) {
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.script = std::move(script);
}

int ConsentInformation::updateCalls() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.updateCalls;
}

int ConsentInformation::formsShown() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.formsShown;
}

ConsentRequestParameters ConsentInformation::lastParameters() {
    State& s = S();
    std::lock_guard lock(s.mutex);
    return s.lastParameters;
}

void ConsentInformation::Reset() {
    // An answer posted before the bump no longer matches the generation it captured, so it neither
    // changes the fresh state nor calls back.
    Gen().Bump();
    State& s = S();
    std::lock_guard lock(s.mutex);
    s.script = ConsentScript{};
    s.status = ConsentStatus::Unknown;
    s.canRequestAds = false;
    s.updateCalls = s.formsShown = 0;
    s.lastParameters = {};
}

} // namespace sdk
