/*
 * Declares a stateless conversion from a float to the normalized value-and-exponent form.
 */
#pragma once
#include "game/Utilities/Common/BigNumberAlpha.h"

namespace Utilities::Common {

class BigNumberAlphaExtension {
public:
    static BigNumberAlpha ToBigNumber(float pNumber);
};

} // namespace Utilities::Common
