#pragma once
// The close-up hand of a cage rack: feeding, stroking and wiping droppings, each seen through
// its own camera while the main view and the action buttons are away and the player stands
// still. The clip's end event gives everything back; a clip that never raises it gives it back
// anyway, a little after the clip's length.
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "game/world/HandUpdateType.h"

#include <string_view>
#include <vector>

namespace Tovanix {

class Excrement;

class HandUpdate : public engine::Component, public engine::AnimationEventReceiver {
    ENGINE_COMPONENT(HandUpdate)

    // How long past its clip's length a close-up may wait for its end event.
    static constexpr float kEndEventGraceSeconds = 2.0f;

    HandUpdateType handType = HandUpdateType::Food;
    std::vector<engine::Ref<engine::GameObject>> listCam; // 0 feeding, 1 stroking, 2 wiping
    std::vector<engine::Ref<engine::GameObject>> listObj; // the close-up's props
    engine::Ref<engine::Animator> m_Anim;
    engine::Ref<Excrement> excrement; // the droppings being wiped

    void HandFoods();
    void HandCaress();
    void HandWipeShit();
    // Close-up camera `id` alone; buttons and main view away; the player held.
    void SetAciveCam(int id);
    // Prop `id` alone.
    void SetActiveObj(int id);
    // The end of a close-up: hand and cameras hidden, buttons and main view back, and the
    // player let go if this close-up is what holds it.
    void ResetData();
    // The wiped droppings go back to the pool and leave their pet's list.
    void EventEndWipeShit();

    bool isPlaying() const { return playing_; }
    bool holdsPlayer() const { return lockedPlayer_; }

    bool OnAnimationEvent(std::string_view eventName) override;
    void Update() override;
    void OnDisable() override;

private:
    void Release();
    void Begin(std::string_view state, int cam);
    float ClipSeconds(std::string_view state) const;

    bool playing_ = false;
    bool lockedPlayer_ = false;
    float elapsed_ = 0.0f;
    float limit_ = 0.0f;
    std::string_view state_;
};

} // namespace Tovanix
