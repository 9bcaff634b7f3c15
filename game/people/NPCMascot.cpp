/*
 * Keeps the mascot moving by a chain of clip events: "ResetAnim" arrives in OnAnimationEvent,
 * which has ResetAnim fade into the next clip. Register publishes it as ins and hands its voice to
 * the sound hub.
 */
#include "game/people/NPCMascot.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "game/world/MusicController.h"

namespace Tovanix {

void NPCMascot::Register() {
    ins = this;
    MusicController::mascotSource = aus;
}

void NPCMascot::Awake() { Register(); }

void NPCMascot::Start() {
    if (engine::AudioSource* source = aus.Get())
        if (MusicController* hub = MusicController::ins) source->SetVolume(hub->volumeSound);
}

void NPCMascot::ResetAnim() {
    engine::Animator* anim = m_Anim.Get();
    if (!anim) return;
    anim->CrossFadeInFixedTime(engine::Random::Range(0, 100) >= kWaveFrom ? "Hello" : "Dance", kFadeSeconds);
}

void NPCMascot::SetActiveMascot() {
    // A repeated call on a shown mascot must not restart its dance.
    if (gameObject()->activeSelf()) return;
    gameObject()->SetActive(true);
    if (engine::Animator* anim = m_Anim.Get()) anim->Play("Dance");
}

bool NPCMascot::OnAnimationEvent(std::string_view eventName) {
    if (eventName != "ResetAnim") return false;
    ResetAnim();
    return true;
}

} // namespace Tovanix
