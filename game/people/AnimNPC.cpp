/*
 * Plays a shopper's animation states and turns the events named in the clips into game steps such
 * as taking goods, showing money or moving on to the next state. The SetAnim methods go through
 * PlayAnimation to the animator, and clip events come back through OnAnimationEvent to the Event
 * methods, which act on the NPC or start another state. When a state cannot be played, RunEventsOf
 * performs its steps directly, so the shopper does not wait for an event that never comes.
 * GetStart has to supply the NPC first, since steps that need it do nothing without one.
 */
#include "game/people/AnimNPC.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "game/people/NPC.h"
#include "game/people/NpcChatBox.h"
#include "game/world/GameController.h"
#include "game/world/MusicController.h"

#include <algorithm>
#include <cmath>

namespace Tovanix {

namespace {

// The caller names a field of MusicController rather than a clip, so the field is read only after
// the controller is known to exist.
void PlayInGame(engine::AudioClipPtr MusicController::*clip) {
    if (MusicController* hub = MusicController::ins) hub->SetSoundInGame(hub->*clip);
}

// Unlike PlayInGame, this plays through the NPC's own audio source, after SeVolumeNPC has run.
void Voice(NPC* npc, engine::AudioClipPtr MusicController::*clip) {
    MusicController* hub = MusicController::ins;
    if (!npc || !hub) return;
    npc->SeVolumeNPC();
    if (engine::AudioSource* source = npc->ausNPC.Get()) source->PlayOneShot(hub->*clip);
}

void Emoji(NPC* npc, int id) {
    GameController* gc = GameController::ins;
    if (!npc || !gc) return;
    engine::Vector3 p = npc->transform()->position();
    gc->SpawnEmojiNpc(id, p.x, p.y + AnimNPC::kEmojiHeight, p.z);
}

} // namespace

void AnimNPC::GetStart(NPC* npc) {
    nPC = npc;
    // An animator that is already assigned is kept; the lookup only fills an empty reference.
    if (!m_Anim) m_Anim = GetComponent<engine::Animator>();
}

// Returns true only the first time a key is seen. Keys are remembered per component, so two
// shoppers with the same problem each log it once.
bool AnimNPC::WarnOnce(const std::string& key, const std::string& message) {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return false;
    warned_.push_back(key);
    engine::Log::Warning(message);
    return true;
}

void AnimNPC::PlayAnimation(AnimType type) {
    const std::string_view name = AnimTypeName(type);
    // Must be set before any steps run, because they can move on to another state. Without an
    // animator, Pay runs EventPay inside this call and lastState_ ends as PayIdle; setting it
    // afterwards would put Pay back.
    lastState_ = type;
    engine::Animator* anim = m_Anim.Get();
    if (!anim || !anim->controller()) {
        WarnOnce("animator", engine::Str("AnimNPC on '", this->name(), "': no animator; the clips' steps run at once"));
        RunEventsOf(type);
        return;
    }
    if (!anim->HasState(name)) {
        WarnOnce(std::string(name), engine::Str("AnimNPC on '", this->name(), "': controller '", anim->controller()->name,
                                         "' has no state '", name, "'; its steps run at once"));
        RunEventsOf(type);
        return;
    }
    if (type == AnimType::WalkHoldingBasket) anim->Play(name);
    else anim->CrossFadeInFixedTime(name, kCrossFadeSeconds);
}

// Stands in for the clip's events, in the order the steps depend on: goods are taken before the
// pick-up ends, and the money or card is shown before the change to PayIdle. Idle and PayIdle,
// which these steps lead to, have no steps of their own, so a missing state there does not recurse
// further.
void AnimNPC::RunEventsOf(AnimType type) {
    switch (type) {
    case AnimType::PickingUp_1:
    case AnimType::PickingUp_2:
    case AnimType::PickingUp_3:
    case AnimType::PickingUp_4:
    case AnimType::PickingUp_5:
        EventPickUp();
        EndEventPickUp();
        break;
    case AnimType::Disappointed: EventEndDisappointed(); break;
    case AnimType::Pay:
        EventTypePayment();
        EventPay();
        break;
    case AnimType::PaymentFailed: EventEndPaymentFailed(); break;
    // Looping states, and the waiting clips whose end only draws the next waiting clip: nothing
    // waits on them (running the waiting ones at once would draw for ever).
    default: break;
    }
}

void AnimNPC::SetAnimIdle() { PlayAnimation(AnimType::Idle); }
void AnimNPC::SetAnimWalk() { PlayAnimation(AnimType::WalkHoldingBasket); }
void AnimNPC::SetWalkSpeed(float metresPerSecond) {
    engine::Animator* anim = m_Anim.Get();
    if (!anim || !anim->controller()) return;
    // The rate is relative to kWalkClipSpeed: moving at twice that speed plays the clip at 2.
    // Negative speeds give 0, and a non-finite speed falls back to the normal rate of 1.
    const float rate = std::isfinite(metresPerSecond) ? std::max(metresPerSecond, 0.0f) / kWalkClipSpeed : 1.0f;
    // All three walk states get the rate, so changing from one to another keeps the pace.
    for (AnimType walk : {AnimType::Walk, AnimType::WalkHoldingBag, AnimType::WalkHoldingBasket})
        if (anim->HasState(AnimTypeName(walk))) anim->SetSpeedMultiplier(AnimTypeName(walk), rate);
}

void AnimNPC::SetAnimPay() { PlayAnimation(AnimType::Pay); }
void AnimNPC::SetAnimPayIdle() { PlayAnimation(AnimType::PayIdle); }
void AnimNPC::SetAnimDisappointed() { PlayAnimation(AnimType::Disappointed); }

// EventEndWaitingForPayment comes back here, so a waiting clip that carries that event draws its
// successor when it ends.
void AnimNPC::SetAnimWaitingForPayment() {
    switch (engine::Random::Range(0, 3)) {
    case 0: PlayAnimation(AnimType::WaitingForPayment_1); break;
    case 1: PlayAnimation(AnimType::WaitingForPayment_2); break;
    default: PlayAnimation(AnimType::Idle); break;
    }
}

AnimType AnimNPC::PickUpAnim(int rackIndex) {
    // Clamping means a level beyond either bound still yields a reach clip, and with it the
    // pick-up steps.
    switch (std::clamp(rackIndex, kLowestRackIndex, kHighestRackIndex)) {
    case 0: return AnimType::PickingUp_1;
    case 1: return AnimType::PickingUp_2;
    case 2: return AnimType::PickingUp_3;
    case 3:
    case 4: return AnimType::PickingUp_4; // level 4 reaches as level 3 does
    default: return AnimType::PickingUp_5;
    }
}

void AnimNPC::SetAnimPickUp(int rackIndex) {
    // The key includes the level, so each different wrong level is reported once.
    if (rackIndex < kLowestRackIndex || rackIndex > kHighestRackIndex)
        WarnOnce(engine::Str("rack:", rackIndex), engine::Str("AnimNPC on '", name(), "': rack level ", rackIndex,
                                                              " has no reach clip; the nearest level's plays"));
    PlayAnimation(PickUpAnim(rackIndex));
}

void AnimNPC::SetAnimSuccessfulPayment() {
    PlayAnimation(engine::Random::Range(0, 2) == 1 ? AnimType::SuccessfulPayment_1 : AnimType::SuccessfulPayment_2);
    Emoji(nPC.Get(), 2);
}

void AnimNPC::SetSoundPaymentSuccess() {
    const int r = engine::Random::Range(0, 2);
    NPC* npc = nPC.Get();
    // A missing NPC takes the female lines, as does one of any gender value other than Male;
    // SetAnimPaymentFailed follows the same rule.
    if (npc && npc->typeGender == TypeGender::Male)
        PlayInGame(r == 1 ? &MusicController::successfulPaymentMale : &MusicController::thankYouMale);
    else
        PlayInGame(r == 1 ? &MusicController::successfulPaymentFamale : &MusicController::thankYouFamale);
}

void AnimNPC::SetAnimPaymentFailed() {
    NPC* npc = nPC.Get();
    if (npc && npc->typeGender == TypeGender::Male) {
        PlayInGame(&MusicController::paymentFailedMale_1);
    } else {
        PlayInGame(engine::Random::Range(0, 2) == 0 ? &MusicController::paymentFailedFamale_1
                                                    : &MusicController::paymentFailedFamale_2);
    }
    // If the state cannot be played, this call already runs EventEndPaymentFailed, and the shopper
    // is in PayIdle by the time it returns.
    PlayAnimation(AnimType::PaymentFailed);
}

// Keeps the prop's active state, outline and collider in step. The outline covers the renderers
// found through the prop's children, but the collider is looked up on the prop itself.
void AnimNPC::ActiveMoney(engine::GameObject* prop, bool on) {
    if (!prop) return;
    prop->SetActive(on);
    for (engine::Renderer* r : prop->GetComponentsInChildren<engine::Renderer>(true)) r->outline = on;
    if (auto* collider = prop->GetComponent<engine::Collider>()) collider->SetEnabled(on);
}

// --- events ------------------------------------------------------------------------------------

void AnimNPC::EventPickUp() {
    if (NPC* npc = nPC.Get()) npc->PickUpGoods();
}

void AnimNPC::EndEventPickUp() {
    NPC* npc = nPC.Get();
    if (!npc || !npc->IsShopping()) return; // left or queued meanwhile: it stands as it is now
    // Idle goes first, so that it cannot replace a state started by LookAgainAfterPickUp.
    SetAnimIdle();
    npc->LookAgainAfterPickUp();
}

void AnimNPC::EventEndDisappointed() {
    if (NPC* npc = nPC.Get()) npc->EndDisappointed();
}

// Bypasses PlayAnimation to use a fade time of its own, and therefore has to record lastState_
// itself. A missing state passes without a warning; PayIdle has no steps that would be lost.
void AnimNPC::EventPay() {
    engine::Animator* anim = m_Anim.Get();
    const std::string_view state = AnimTypeName(AnimType::PayIdle);
    lastState_ = AnimType::PayIdle;
    if (anim && anim->HasState(state)) anim->CrossFadeInFixedTime(state, kPayIdleFadeSeconds);
}

void AnimNPC::EventTypePayment() {
    NPC* npc = nPC.Get();
    if (!npc) return;
    // A draw below kCashChance picks cash, otherwise the card; at a chance of 0 it would be the
    // card every time. ActiveMoney ignores a prop that is not set.
    const bool cash = engine::Random::Range(0, 100) < kCashChance;
    ActiveMoney(cash ? npc->money.Get() : npc->bankCard.Get(), true);
}

void AnimNPC::EventEndWaitingForPayment() { SetAnimWaitingForPayment(); }

void AnimNPC::EventEndPaymentFailed() { SetAnimPayIdle(); }

void AnimNPC::EventSound_FemaleWaitingForPayment() { Voice(nPC.Get(), &MusicController::female_WaitingForPayment); }

void AnimNPC::EventSound_MaleWaitingForPayment() {
    NPC* npc = nPC.Get();
    Voice(npc, &MusicController::male_WaitingForPayment);
    Emoji(npc, 1);
    // Voice and Emoji accept a null NPC, but reading npcChatBox does not, hence the extra test in
    // the condition below.
    if (engine::Random::Range(0, 100) < 50)
        if (NpcChatBox* box = npc ? npc->npcChatBox.Get() : nullptr) box->Talk(engine::Random::Range(2, 4));
}

// The strings have to match the event names stored in the clips, so renaming a method must not
// change them. False tells the caller that the name is not handled here. RunEventsOf calls the
// methods directly and does not pass through this function.
bool AnimNPC::OnAnimationEvent(std::string_view e) {
    if (e == "EventPickUp") EventPickUp();
    else if (e == "EndEventPickUp") EndEventPickUp();
    else if (e == "EventEndDisappointed") EventEndDisappointed();
    else if (e == "EventPay") EventPay();
    else if (e == "EventTypePayment") EventTypePayment();
    else if (e == "EventEndWaitingForPayment") EventEndWaitingForPayment();
    else if (e == "EventEndPaymentFailed") EventEndPaymentFailed();
    else if (e == "EventSound_FemaleWaitingForPayment") EventSound_FemaleWaitingForPayment();
    else if (e == "EventSound_MaleWaitingForPayment") EventSound_MaleWaitingForPayment();
    else return false;
    return true;
}

} // namespace Tovanix
