/*
 * Switches the hand to the animation and props of its handType, which the caller sets before
 * calling SetObj.
 */
#include "game/world/Hand.h"

#include "engine/Animator.h"
#include "engine/Log.h"

#include <string>

namespace Tovanix {

void Hand::SetObj() {
    std::string_view state = HandTypeName(handType);
    if (engine::Animator* anim = m_Anim.Get()) {
        if (anim->HasState(state))
            anim->Play(state, 0.0f);
        else
            engine::Log::Warning("Hand '" + name() + "': no animation \"" + std::string(state) + "\"");
    }
    // Hiding comes first, so a prop listed under two types ends up shown when either is current.
    for (const DataHand& d : dataHands)
        if (engine::GameObject* prop = d.obj.Get(); prop && d.handType != handType) prop->SetActive(false);
    for (const DataHand& d : dataHands) {
        engine::GameObject* prop = d.obj.Get();
        if (!prop || d.handType != handType) continue;
        prop->SetActive(true);
        obj = prop;
    }
}

} // namespace Tovanix
