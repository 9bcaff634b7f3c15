#pragma once
// The mascot shown while the customer boost is on: it dances, now and then waves, and its voice
// follows the sound volume.
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/audio/AudioSource.h"

namespace Tovanix {

class NPCMascot : public engine::Component, public engine::AnimationEventReceiver {
    ENGINE_COMPONENT(NPCMascot)

    static constexpr int kWaveFrom = 80; // a draw in [0, 100) at or above this waves
    static constexpr float kFadeSeconds = 0.2f;

    static inline engine::Ref<NPCMascot> ins;
    engine::Ref<engine::AudioSource> aus;
    engine::Ref<engine::Animator> m_Anim; // states "Dance" and "Hello"

    // Makes it the scene's mascot, whose voice the sound hub keeps at the sound volume.
    void Register();
    // The end of each clip: wave one time in five, else dance on.
    void ResetAnim();
    // Shows it dancing.
    void SetActiveMascot();

    bool OnAnimationEvent(std::string_view eventName) override;
    void Awake() override;
    void Start() override;
};

} // namespace Tovanix
