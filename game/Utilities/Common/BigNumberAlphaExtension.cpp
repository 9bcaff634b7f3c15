/*
 * Turns a plain float into a normalized BigNumberAlpha: 5e12 becomes about 5e11 with pow 1.
 */
#include "game/Utilities/Common/BigNumberAlphaExtension.h"

namespace Utilities::Common {

BigNumberAlpha BigNumberAlphaExtension::ToBigNumber(float pNumber) {
    BigNumberAlpha n;
    n.readableValue = pNumber;
    n.pow = 0;
    n.Normalize();
    return n;
}

} // namespace Utilities::Common
