#pragma once
// A customer's animator states; each name is the state that is played.
#include <string_view>

namespace Tovanix {

enum class AnimType : int {
    Idle = 0,
    Walk = 1,
    WalkHoldingBag = 2,
    WalkHoldingBasket = 3,
    PickingUp_3 = 4,
    PickingUp_2 = 5,
    PickingUp_1 = 6,
    Pay = 7,
    PayIdle = 8,
    PickingUp_4 = 9,
    Waiting = 10,
    Disappointed = 11,
    PickingUp_5 = 12,
    WaitingForPayment_1 = 13,
    WaitingForPayment_2 = 14,
    SuccessfulPayment_1 = 15,
    SuccessfulPayment_2 = 16,
    PaymentFailed = 17,
};

inline constexpr int kAnimTypeCount = 18;

std::string_view AnimTypeName(AnimType type); // "" outside the enumeration

} // namespace Tovanix
