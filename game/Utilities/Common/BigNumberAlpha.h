#pragma once

namespace Utilities::Common {

// A number shown as readableValue * 10^pow, with the readable part at most twelve digits.
struct BigNumberAlpha {
    static constexpr int MAX_READ_LENGTH = 12;
    static constexpr double MAX_READ_VALUE = 999'999'999'999.0;

    float readableValue = 0.0f;
    int pow = 0;
    int valueLength = 1; // digits of the readable part's whole number (at least 1)

    // Divides the readable part by ten until it fits MAX_READ_VALUE; infinity and NaN are left
    // as they are.
    void Normalize();
    void UpdateValueLength();
};

} // namespace Utilities::Common
