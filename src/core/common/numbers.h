#pragma once
// Rounding and number texts as the reports expect them.
#include <optional>
#include <string>
#include <string_view>

namespace kalvoro {

// Rounds half to even on the exact binary value: 0.125 -> 0.12, 2.675 -> 2.67.
double round_half_even(double value, int decimals);

// Fixed-decimal text rounded half to even on the exact binary value. A result that
// rounds to zero never carries a minus sign.
std::string format_fixed(double value, int decimals);

// The shortest text that reads back as the same double; a whole real keeps ".0"
// (1.0, 0.1, 1.25, 1e-05, 1e+16), the way the stored payloads and signatures print reals.
std::string shortest_real(double value);

// A whole, finite number written without decimals, else shortest_real.
std::string number_text(double value);

// The largest count a double carries exactly (2^53); every count the reports show stays
// far below it.
inline constexpr double kLargestExactCount = 9007199254740992.0;

// A real that is already whole (after ceil or rounding) as a count. Throws
// InvalidInputError "Jumlah terlalu besar untuk dihitung: {value}" when it is not finite
// or beyond kLargestExactCount either way, instead of wrapping to a meaningless number.
long long checked_count(double whole);

// The largest length, width or height in metres that a drawn or entered element may
// have: far past any building, and small enough that areas and volumes of such sizes,
// times any count, stay finite.
inline constexpr double kLargestPhysicalSizeM = 1.0e6;

// A size in metres as it stands. Throws InvalidInputError "{what} terlalu besar: {value} m
// (paling besar 1000000 m)." when it is not finite or beyond kLargestPhysicalSizeM either
// way, so that no infinite area reaches a report.
double checked_size_m(double metres, std::string_view what);

// Parses a whole trimmed text as a finite number ("  2.5 " -> 2.5); "", "abc",
// "2.5x", "nan" and "inf" give nothing.
std::optional<double> parse_number(std::string_view text);

}  // namespace kalvoro
