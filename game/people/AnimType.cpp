/*
 * Turns each animator state value into the state name the animator is asked for, through one
 * switch with a case per enumerator.
 */
#include "game/people/AnimType.h"

namespace Tovanix {

std::string_view AnimTypeName(AnimType type) {
    switch (type) {
    case AnimType::Idle: return "Idle";
    case AnimType::Walk: return "Walk";
    case AnimType::WalkHoldingBag: return "WalkHoldingBag";
    case AnimType::WalkHoldingBasket: return "WalkHoldingBasket";
    case AnimType::PickingUp_3: return "PickingUp_3";
    case AnimType::PickingUp_2: return "PickingUp_2";
    case AnimType::PickingUp_1: return "PickingUp_1";
    case AnimType::Pay: return "Pay";
    case AnimType::PayIdle: return "PayIdle";
    case AnimType::PickingUp_4: return "PickingUp_4";
    case AnimType::Waiting: return "Waiting";
    case AnimType::Disappointed: return "Disappointed";
    case AnimType::PickingUp_5: return "PickingUp_5";
    case AnimType::WaitingForPayment_1: return "WaitingForPayment_1";
    case AnimType::WaitingForPayment_2: return "WaitingForPayment_2";
    case AnimType::SuccessfulPayment_1: return "SuccessfulPayment_1";
    case AnimType::SuccessfulPayment_2: return "SuccessfulPayment_2";
    case AnimType::PaymentFailed: return "PaymentFailed";
    }
    // Reached only by a value outside the enumeration, such as a cast of 18, and gives an empty
    // view. The switch has no default, so a compiler that warns about unhandled enumerators can
    // point out a new state without a name.
    return {};
}

} // namespace Tovanix
