/*
 * Implements the base component mostly by forwarding. Identity questions go to the owning
 * GameObject, while routines, delayed calls and enable changes go to the current Engine with this
 * component as the owner. Those engine calls therefore need a current engine.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RoutineScheduler.h"

namespace engine {

// Only the Object part and the enabled flag are copied. The owner, the awake and start flags and
// the list positions take their defaults, so a clone begins its own lifecycle.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

// Unlike transform(), which returns null, this and the tag functions need the component to be
// attached.
const std::string& Component::name() const { return gameObject_->name(); }

const std::string& Component::tag() const { return gameObject_->tag(); }

bool Component::CompareTag(std::string_view t) const { return gameObject_->CompareTag(t); }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    bool was = enabled_;
    enabled_ = value;
    // The flag is already changed here, so the engine is handed the old value too. A detached
    // component just keeps the new flag.
    if (gameObject_) Engine::Current()->ComponentEnabledChanged(this, was);
}

bool Component::isActiveAndEnabled() const {
    // Stays false until the component has awoken, even if it is enabled on an active object.
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && awoken_;
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!gameObject_ || !gameObject_->activeInHierarchy()) {
        Log::Warning(Str("routine not started: '", gameObject_ ? gameObject_->name() : std::string("?"),
                         "' is inactive"));
        return {};
    }
    return Engine::Current()->routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    // A handle belonging to another component is ignored.
    if (handle && Engine::Current()->routines().OwnerOf(handle.id) == this) Engine::Current()->routines().Stop(handle);
}

void Component::StopAllCoroutines() { Engine::Current()->routines().StopAll(this); }

void Component::Invoke(std::string name, float delay, std::function<void()> fn) {
    Engine* e = Engine::Current();
    e->AddInvoke(this, std::move(name), e->time().time + double(std::max(0.0f, delay)), -1.0f, std::move(fn));
}

void Component::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> fn) {
    Engine* e = Engine::Current();
    // Written as a negated comparison so that NaN also ends up as a single call; -1 is the same
    // rate Invoke passes.
    if (!(rate > 0.0f)) {
        Log::Warning(Str("InvokeRepeating '", name, "' needs a positive rate; it runs once"));
        rate = -1.0f;
    }
    e->AddInvoke(this, std::move(name), e->time().time + double(std::max(0.0f, delay)), rate, std::move(fn));
}

void Component::CancelInvoke(std::string_view name) { Engine::Current()->CancelInvokes(this, name, false); }
void Component::CancelInvoke() { Engine::Current()->CancelInvokes(this, {}, true); }
bool Component::IsInvoking(std::string_view name) const { return Engine::Current()->HasInvoke(this, name, false); }
bool Component::IsInvoking() const { return Engine::Current()->HasInvoke(this, {}, true); }

} // namespace engine
