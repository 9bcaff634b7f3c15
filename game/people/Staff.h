#pragma once
// On each staff and greeter body: passes the body's animation events on to whoever they are for.
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace Tovanix {

class NPCCleaningStaff;
class NPCSalesperson;
class StoreEmployee;
class NPCMascot;

class Staff : public engine::Component, public engine::AnimationEventReceiver {
    ENGINE_COMPONENT(Staff)

    engine::Ref<NPCCleaningStaff> cleaningStaff;
    engine::Ref<NPCSalesperson> salesperson;
    engine::Ref<StoreEmployee> storeEmployee; // not read
    engine::Ref<NPCMascot> mascot;            // not read
    engine::Ref<engine::Animator> m_Anim;     // the body's

    // "EndAnimWorking" goes to the cashier, the care, sweeping and idle ends to the cleaner; "ResetAnim" sends a greeter's body to a dance or a wave.
    bool OnAnimationEvent(std::string_view eventName) override;
};

} // namespace Tovanix
