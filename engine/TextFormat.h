#pragma once
// The number texts shown across the game. None of them depend on the process locale.
#include <string>

namespace engine {

// Fixed decimals ("F2"): the exact binary value rounded half to even, as printf("%.*f") does.
// A result that rounds to zero never carries a minus sign. decimals is clamped to [0, 30].
std::string FormatFixed(double v, int decimals);

// The general float text: up to 7 significant digits (exact value rounded half to even),
// trailing zeros and a trailing point dropped; scientific ("1.5E+07", "1E-05") when the decimal
// exponent is >= 7 or < -4. -0 prints as "0"; NaN as "NaN"; infinities as "Infinity"/"-Infinity".
std::string FormatGeneral(float v);

// At least two digits: 7 -> "07", -3 -> "-03", 123 -> "123".
std::string FormatTwoDigits(int v);

// A whole number without separators, rounded half to even: 2.5 -> "2", 3.5 -> "4".
std::string FormatWhole(double v);

// Money to cents: v * 100 in float, rounded half to even, then / 100 in float.
float RoundCents(float v);

// "$" + FormatGeneral(v).
std::string MoneyText(float v);

} // namespace engine
