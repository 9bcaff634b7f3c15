/*
 * Scales a float down by tens while raising its exponent, then counts the digits before the
 * decimal point.
 */
#include "game/Utilities/Common/BigNumberAlpha.h"

#include <cmath>

namespace Utilities::Common {

void BigNumberAlpha::Normalize() {
    // Infinity divided by ten stays infinite, so the loop would never end.
    if (std::isfinite(readableValue)) {
        while (std::fabs(double(readableValue)) > MAX_READ_VALUE) {
            readableValue /= 10.0f;
            ++pow;
        }
    }
    UpdateValueLength();
}

void BigNumberAlpha::UpdateValueLength() {
    double whole = std::floor(std::fabs(double(readableValue)));
    valueLength = 1;
    if (!std::isfinite(whole)) return;
    while (whole >= 10.0 && valueLength < 64) {
        whole = std::floor(whole / 10.0);
        ++valueLength;
    }
}

} // namespace Utilities::Common
